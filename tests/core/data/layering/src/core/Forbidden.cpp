// Planted faults for the layering check's own test.
#include "core/Allowed.h"
#include <QString>
#include <QWidget>
#include <QtPrintSupport/QPrinter>
#include "widgets/ModalDialogs.h"
#include <vector>
#include "link/Forbidden.h"
