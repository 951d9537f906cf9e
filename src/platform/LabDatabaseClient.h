#pragma once
// The client of the laboratory database: the barcode look-up and the result
// upload through QtSql, over an SQLite file (the default) or a database
// server.
//
// The settings ("[LabDatabase]" of Qelto.ini) name the file, or the QtSql
// driver, host, port, database and user of a server (SetServer).  Either
// belongs to the laboratory and must hold its two tables
//   Barcodes(Barcode, Items)      Items: element symbols joined by "_"
//   Results(SampleCode, Element, Concentration, UploadedAt)
// ConnectDB never creates anything: no file set, a missing file, a file that
// is no database, a server that cannot be reached or refuses the login, and
// a missing table fail, and LastError() names the file or the server.
// Every statement binds its values and uses no dialect of one database.
//
// The server's password is never in Qelto.ini: it is the first line of a
// file that only its owner may read (LabDatabaseServer::passwordFile); a
// file others may read or change is refused.  The password is neither
// logged nor shown.
//
// Every request (the connect, the upload, the look-up) runs on a thread of
// its own while the caller's thread keeps handling its events; the caller
// learns nothing until the request has ended.  While a request runs, the
// stop check (SetStopCheck) is asked every kWatchMs: true gives the request
// up (nothing of it stays stored).  A request made while another one runs
// fails.  When the caller's event loops are told to end (the program
// exits), the running request is given up at once and EndedByExit() says
// so: the caller shows nothing then.
//
// Locks: the file connection waits at most kBusyTimeoutMs for another
// writer per statement.  The connect check and the look-up try again while
// the file stays locked, for kBusyWaitMs; UploadAll stores the rows of one
// user action in one transaction (all or nothing) and, while the file stays
// locked, asks its caller whether to try again.
//
// A server connection is opened within kConnectTimeoutS.  The session then
// bounds each lock wait to the statement time-out and each statement to it
// plus kLockFirstMs (PostgreSQL), so a lock is told as a lock; a server
// that stops answering altogether (a stopped process: the network still
// carries its packets) is given up by the
// client when nothing came back for the statement time-out plus
// kAnswerGraceS.  A server that goes away is found by the statement that
// fails: the connection is closed, so the next use opens a new one.
//
// The workstation makes one client at its start, with the settings' file or
// server (Configure), and hands it to the report page and the barcode
// window; its connection is opened by whoever needs it first and closed by
// the upload at its end.  GUI thread only.
#include <QList>
#include <QString>
#include <atomic>
#include <functional>

#include "platform/LabDatabaseSettings.h"

class QSqlError;

// Why the last request failed, for a heading over LastError().
enum class LabFailure {
  None,
  Connect,   // no connection could be opened (no file, no server, a login refused, ...)
  Locked,    // another program or session held the file or table too long
  Stopped,   // the user gave the request up (Esc)
  NoAnswer,  // the server did not answer or finish in time
  Lost,      // the server went away during the request
  Refused,   // the database refused the statement
  Exiting,   // the program is closing
};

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
  // The kind of that failure; None after a call that succeeded.
  virtual LabFailure LastFailure() const { return LastError().isEmpty() ? LabFailure::None : LabFailure::Refused; }
  // Asked on the caller's thread while a request waits: true gives it up
  // (the Esc key).  Empty: nothing gives a request up but its time-outs.
  virtual void SetStopCheck(const std::function<bool()>& /*stopped*/) {}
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
  static constexpr int kBusyWaitMs = 3000;
  static constexpr int kConnectTimeoutS = 5;
  static constexpr int kStatementTimeoutS = 10;
  static constexpr int kAnswerGraceS = 5;
  static constexpr int kWatchMs = 50;
  // A server session's statement time-out is this much longer than its
  // lock time-out, so a statement that waits for a lock is told as such.
  static constexpr int kLockFirstMs = 1000;

  // `connectionName` names the QtSql connection; two clients need two names.
  explicit LabDatabaseClient(const QString& connectionName = QStringLiteral("LabDatabase"));
  ~LabDatabaseClient();
  LabDatabaseClient(const LabDatabaseClient&) = delete;
  LabDatabaseClient& operator=(const LabDatabaseClient&) = delete;

  // The database file the next ConnectDB opens; an open connection stays as
  // it is until DisConnect.
  void SetFileName(const QString& fileName);
  QString FileName() const;
  // The server the next ConnectDB opens instead of the file (see
  // LabDatabaseServer); an open connection stays as it is until DisConnect.
  void SetServer(const LabDatabaseServer& server);
  // Both, as the settings name them.
  void Configure(const LabDatabaseSettings& settings);
  const LabDatabaseServer& Server() const { return server_; }
  // True when the server, not the file, is used.
  bool UsesServer() const;
  // The time-out of each statement and lock wait on a server session (from
  // the next connection on); tests shorten it.
  void SetStatementTimeoutMs(int ms) { statementTimeoutMs_ = ms; }
  int StatementTimeoutMs() const { return statementTimeoutMs_; }
  // How long a server connection attempt may take (log-in included); tests
  // of a real server on a crowded machine lengthen it.
  void SetConnectTimeoutS(int s) { connectTimeoutS_ = s; }
  int ConnectTimeoutS() const { return connectTimeoutS_; }
  // How long the file connect check and look-up try again while the file
  // is locked; tests shorten it.
  void SetBusyWaitMs(int ms) { busyWaitMs_ = ms; }
  void SetStopCheck(const std::function<bool()>& stopped) override { stopCheck_ = stopped; }
  // The file, or the database and host of the server, as messages name it.
  QString Where() const;
  // True when the last request ended because the program is exiting.
  bool EndedByExit() const { return endedByExit_; }

  // True while a connection is open.
  bool IsConnect() const override;
  // Opens the existing database file, or logs in to the server, and checks
  // the two tables.  An open connection is left as it is.
  bool ConnectDB() override;
  // Closes the connection; nothing happens when none is open.  Called from
  // an event handled during a request, it gives the request up and closes
  // the connection once the request has ended.
  void DisConnect() override;
  QString GetCodeInfo(const QString& barcode) override;
  QString LastError() const override;
  LabFailure LastFailure() const override { return failure_; }
  // Stores one result with the current time (UTC, ISO 8601).  False when no
  // connection is open or the row could not be written.
  bool UploadConc(const QString& sampleCode, const QString& element, const QString& concentration);

  // Stores `rows` in one transaction.  While the file is locked, `keepTrying`
  // is called between tries (it may run the event loop); false ends the wait
  // (`Busy`, or `Stopped` when `stopped` says the user asked).  `rowStored`
  // (optional) is called after each row; false stops and rolls back.  The
  // callbacks run on the caller's thread while the rows go in on another.
  LabUploadOutcome UploadAll(const QList<LabResult>& rows, const std::function<bool()>& keepTrying,
                             const std::function<bool(int stored)>& rowStored = {},
                             const std::function<bool()>& stopped = {});

 private:
  struct Errand;
  enum class WaitEnd { Done, Stopped, TimedOut, Exiting };

  bool Fail(const QString& what, const QString& detail, LabFailure kind = LabFailure::Refused);
  void ClearError();
  bool ConnectFile();
  bool ConnectServer();
  // The end of both: a connection that failed (`ok` false) is removed,
  // otherwise the client counts as connected.  Returns `ok`.
  bool Connected(bool ok);
  // After a failed statement on a server: true when the server no longer
  // answers.
  bool LostServer();
  // Sets LastError() for a failed statement: on a server with its reason
  // or, when the server is gone, saying so (the connection is then closed
  // by CloseIfLost once the statement's objects are gone).
  bool StatementFailed(const QString& what, const QSqlError& error, const QString& table = QString());
  void CloseIfLost();
  bool Store(const QString& sampleCode, const QString& element, const QString& concentration);
  LabUploadOutcome Upload(const QList<LabResult>& rows, const std::function<bool()>& keepTrying,
                          const std::function<bool(int stored)>& rowStored, const std::function<bool()>& stopped);
  QString LookUp(const QString& barcode);

  // Runs `work` on a thread of its own, with the connection, while this
  // thread handles its events; gives it up on the stop check, after
  // `idleLimitMs` without a sign of progress (0: no limit) or when the
  // program exits.  A request already running: false with LastError().
  bool Begin();
  WaitEnd OffThread(const std::function<void()>& work, int idleLimitMs);
  // The end of a request that was given up: LastError() says how (`what`
  // names the request) and a server connection is closed.
  void GaveUp(WaitEnd end, const QString& what);
  // Ends the waits of the running request: a server statement fails at
  // once (its connection is shut); SQLite stops at its next step.
  void Abandon(Errand& errand);
  // On the request's thread: runs `question` on the caller's thread and
  // returns its answer (false once the request was given up).
  bool Ask(const std::function<bool()>& question);
  // On the request's thread: true once the request was given up.
  bool Abandoned() const;
  // On the request's thread: a sign of progress (a statement came back).
  void Alive();
  // On the request's thread: runs `statement` on the file while it is
  // locked, for busyWaitMs_ at most; false when it failed or was given up.
  bool WhileBusy(const std::function<bool()>& statement, const std::function<QSqlError()>& error);
  // The idle limit of statements on the current connection.
  int StatementLimitMs() const;
  void ForgetSocket();

  QString connectionName_;
  QString fileName_;
  LabDatabaseServer server_;
  QString lastError_;
  LabFailure failure_ = LabFailure::None;
  std::function<bool()> stopCheck_;
  int statementTimeoutMs_ = kStatementTimeoutS * 1000;
  int connectTimeoutS_ = kConnectTimeoutS;
  int busyWaitMs_ = kBusyWaitMs;
  Errand* errand_ = nullptr;  // the running request
  std::atomic<int> socket_{-1};  // a copy of the server connection's socket
  bool open_ = false;
  bool connecting_ = false;
  bool lost_ = false;
  bool closeAfter_ = false;   // DisConnect was asked during a request
  bool endedByExit_ = false;
};
