// Planted faults: the foundation uses the workstation model and Qt Gui.
#include "foundation/Allowed.h"
#include <QString>
#include "core/Allowed.h"
#include <QPainter>
