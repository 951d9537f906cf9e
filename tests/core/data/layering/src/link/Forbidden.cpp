// Planted faults for the layering check's own test.
#include <QSerialPort>
#include "core/Allowed.h"
#  include "shell/MainForm.h"
#include "../widgets/EscWatcher.h"
#include <QPainter>
