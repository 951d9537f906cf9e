#pragma once
// The client of the laboratory database: the barcode look-up and the result
// upload over an SQLite file through QtSql.
//
// The file is named by the settings ("[LabDatabase] File" of Qelto.ini);
// with no file set, or a file that cannot be opened as a database,
// ConnectDB fails.  The laboratory keeps the analysis items of each sample
// in the table
//   Barcodes(Barcode, Items)      Items: element symbols joined by "_"
// Results go into the table
//   Results(SampleCode, Element, Concentration, UploadedAt)
// which is created when missing.  Every statement binds its values; no user
// name or password is used, and the file name is never logged.
//
// The workstation holds one connection at a time (LabDatabase()); it is
// opened by whoever needs it first and closed by the upload at its end.
// GUI thread only.
#include <QString>

// The calls the barcode window makes of the laboratory database.
class ILabDatabase {
 public:
  virtual ~ILabDatabase() = default;
  virtual bool IsConnect() const = 0;
  virtual bool ConnectDB() = 0;
  virtual void DisConnect() = 0;
  // The analysis items of `barcode` joined by "_"; a null QString when the
  // database has no record of it (or no connection is open).
  virtual QString GetCodeInfo(const QString& barcode) = 0;
};

class LabDatabaseClient : public ILabDatabase {
 public:
  // `connectionName` names the QtSql connection; two clients need two names.
  explicit LabDatabaseClient(const QString& connectionName = QStringLiteral("LabDatabase"));
  ~LabDatabaseClient();
  LabDatabaseClient(const LabDatabaseClient&) = delete;
  LabDatabaseClient& operator=(const LabDatabaseClient&) = delete;

  // The database file the next ConnectDB opens; an open connection stays as
  // it is until DisConnect.
  void SetFileName(const QString& fileName);
  QString FileName() const;

  // True while a connection is open.
  bool IsConnect() const override;
  // Opens the database file and makes sure the results table exists.  False
  // when no file is set or the file cannot be opened or is no database; the
  // connection then stays closed.  An open connection is left as it is.
  bool ConnectDB() override;
  // Closes the connection; nothing happens when none is open.
  void DisConnect() override;
  QString GetCodeInfo(const QString& barcode) override;
  // Stores one result with the current time (UTC, ISO 8601).  False when no
  // connection is open or the row could not be written.
  bool UploadConc(const QString& sampleCode, const QString& element, const QString& concentration);

 private:
  QString connectionName_;
  QString fileName_;
  bool open_ = false;
};

// The workstation's one client (created on first use, never destroyed while
// the program runs).
LabDatabaseClient& LabDatabase();
