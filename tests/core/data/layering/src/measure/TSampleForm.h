#pragma once
// The sample page.
#include <QWidget>
