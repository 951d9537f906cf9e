#pragma once
// The client of the laboratory database: the barcode look-up and the result
// upload over an SQLite file through QtSql.
//
// The file is named by the settings ("[LabDatabase] File" of Qelto.ini).
// It belongs to the laboratory and must exist with its two tables
//   Barcodes(Barcode, Items)      Items: element symbols joined by "_"
//   Results(SampleCode, Element, Concentration, UploadedAt)
// ConnectDB never creates anything: no file set, a missing file, a file that
// is no database or lacks a table fail, and LastError() names the file.
// Every statement binds its values; no user name or password is used.
//
// Locks: the connection waits at most kBusyTimeoutMs for another writer.
// UploadAll stores the rows of one user action in one transaction (all or
// nothing) and, while the file stays locked, asks its caller whether to try
// again, so the caller keeps its window responsive between tries.
//
// The workstation holds one connection at a time (LabDatabase()); it is
// opened by whoever needs it first and closed by the upload at its end.
// GUI thread only.
#include <QList>
#include <QString>
#include <functional>

// The calls the barcode window makes of the laboratory database.
class ILabDatabase {
 public:
  virtual ~ILabDatabase() = default;
  virtual bool IsConnect() const = 0;
  virtual bool ConnectDB() = 0;
  virtual void DisConnect() = 0;
  // The analysis items of `barcode` joined by "_"; a null QString when the
  // database has no record of it, when no connection is open or when the
  // look-up failed (LastError() then says why).
  virtual QString GetCodeInfo(const QString& barcode) = 0;
  // Why the last ConnectDB, GetCodeInfo or upload failed (naming the file);
  // empty after a call that succeeded.
  virtual QString LastError() const = 0;
};

struct LabResult {
  QString sampleCode;
  QString element;
  QString concentration;
};

enum class LabUploadOutcome {
  Stored,   // every row is in the database
  Busy,     // the file stayed locked by another writer: nothing stored
  Stopped,  // the caller gave up (Esc): nothing stored
  Failed,   // the database refused the rows: nothing stored
};

class LabDatabaseClient : public ILabDatabase {
 public:
  static constexpr int kBusyTimeoutMs = 200;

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
  // Opens the existing database file and checks its two tables.  An open
  // connection is left as it is.
  bool ConnectDB() override;
  // Closes the connection; nothing happens when none is open.
  void DisConnect() override;
  QString GetCodeInfo(const QString& barcode) override;
  QString LastError() const override;
  // Stores one result with the current time (UTC, ISO 8601).  False when no
  // connection is open or the row could not be written.
  bool UploadConc(const QString& sampleCode, const QString& element, const QString& concentration);

  // Stores `rows` in one transaction.  While the file is locked, `keepTrying`
  // is called between tries (it may run the event loop); false ends the wait
  // (`Busy`, or `Stopped` when `stopped` says the user asked).  `rowStored`
  // (optional) is called after each row; false stops and rolls back.
  LabUploadOutcome UploadAll(const QList<LabResult>& rows, const std::function<bool()>& keepTrying,
                             const std::function<bool(int stored)>& rowStored = {},
                             const std::function<bool()>& stopped = {});

 private:
  bool Fail(const QString& what, const QString& detail);

  QString connectionName_;
  QString fileName_;
  QString lastError_;
  bool open_ = false;
};

// The workstation's one client (created on first use, never destroyed while
// the program runs).
LabDatabaseClient& LabDatabase();
