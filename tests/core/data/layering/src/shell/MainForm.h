#pragma once
// Above the lower libraries: may include widgets.
#include <QWidget>
