#pragma once
// The report page.
#include <QWidget>
