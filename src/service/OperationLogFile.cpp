#include "service/OperationLogFile.h"

#include <QDir>

#include "foundation/Constants.h"

QString OperationLogFileName() { return QDir(ProgramFolder()).filePath(QStringLiteral("qelto.mdb")); }
