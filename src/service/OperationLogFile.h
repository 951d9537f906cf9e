#pragma once
// Where the operation log lives: "qelto.mdb" in the program's folder (or
// its place in the user's copy of another user's tree, TreeFiles.h).
#include <QString>

QString OperationLogFileName();
