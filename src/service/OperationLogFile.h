#pragma once
// Where the operation log lives: "qelto.mdb" in the program's folder.
#include <QString>

QString OperationLogFileName();
