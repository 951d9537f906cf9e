// Planted faults for the layering check's own test: a page library includes
// another page's headers (and one Qt module its line does not name).
#include "setup/Forbidden.h"
#include "widgets/ModalDialogs.h"
#include <QSvgRenderer>
#include "measure/TSampleForm.h"
#include "../report/ReportPage.h"
#include <QChart>
