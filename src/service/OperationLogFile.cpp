#include "service/OperationLogFile.h"

#include <QDir>

#include "core/Constants.h"

QString OperationLogFileName() { return QDir(ProgramFolder()).filePath(QStringLiteral("qelto.mdb")); }
