// Planted fault: a self-diagnosis procedure (SelfCheck*) includes a widget.
#include <QString>
#include <QtWidgets/QLabel>
