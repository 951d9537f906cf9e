// Planted faults: a widget-free file of the sample page includes widgets.
#include "measure/SampleIntake.h"
#include <QWidget>
#include "measure/TSampleForm.h"
#include "widgets/ModalDialogs.h"
#include "link/Forbidden.h"
#include <QColor>
