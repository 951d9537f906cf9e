/*
 * Builds the log's path anew from the program folder on each call.
 */
#include "service/OperationLogFile.h"

#include "foundation/Constants.h"
#include "foundation/TreeFiles.h"

QString OperationLogFileName() { return WritablePath(ProgramFolder() + QStringLiteral("qelto.mdb"), TreeCopy::Fresh); }
