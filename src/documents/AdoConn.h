#pragma once
// One database connection for one user operation: constructed, used for one
// or two statements, closed and destroyed within that operation.  Each
// instance opens its own uniquely named QtSql connection on "data.mdb" in
// the program's folder and removes it again in Close.
//
// The texts of a statement are bound parameters (the statement holds only
// "?" placeholders); ids are written into the statement as numbers.
#include <QString>
#include <QVariantList>

#include "Recordset.h"

class AdoConn {
 public:
  AdoConn();
  virtual ~AdoConn();
  AdoConn(const AdoConn&) = delete;
  AdoConn& operator=(const AdoConn&) = delete;

  // Opens the database.  False when the file is missing, is not a
  // database or is refused (a link in the station: Refused() says why);
  // nothing is shown.
  bool Connect();
  // Runs a query.  Connects on demand; when that fails the record set is
  // not open.  A statement that fails leaves the record set not open too:
  // the caller meets the failure at its first read.
  Recordset& OpenRecordset(const QString& sql, const QVariantList& params = {});
  // Runs a statement that returns no rows; false when it (or the
  // connection) failed.  Nothing is shown.
  bool Execute(const QString& sql, const QVariantList& params = {});
  // Why the last Execute failed (the database's words, or that the file
  // could not be opened); empty after a success.
  const QString& LastError() const { return lastError_; }
  // Closes the record set and the connection; never fails.
  void Close();

  // Why the file was refused before it was opened, naming it; else empty.
  const QString& Refused() const { return refused_; }
  // The database file this connection opens.
  const QString& DatabaseFile() const { return file_; }
  // How many connections are open in the process (for the tests).
  static int OpenConnections();

 private:
  QString file_;
  QString name_;
  bool connected_ = false;
  bool closed_ = false;
  QString lastError_;
  QString refused_;
  Recordset recordset_;
};
