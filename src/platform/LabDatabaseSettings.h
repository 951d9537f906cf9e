#pragma once
// Where the laboratory database is, as the settings name it
// ("[LabDatabase]" of Qelto.ini, core/Settings.h): a file, or a server
// (platform/LabDatabaseClient.h).
#include <QString>

// Where a server database is.  An empty driver or "QSQLITE" means the file.
struct LabDatabaseServer {
  QString driver;        // a QtSql driver name, e.g. "QPSQL"
  QString host;          // empty: the driver's default (the local machine)
  int port = 0;          // 0: the driver's default
  QString database;
  QString user;
  QString passwordFile;  // empty: no password is sent
};

struct LabDatabaseSettings {
  QString fileName;  // the database file; empty: none
  LabDatabaseServer server;
};
