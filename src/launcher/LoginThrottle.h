#pragma once
// Slows down guessing at the login: after three failed tries of one user
// (password or finger), each further try of that user must wait, 1 s after
// the third failure and twice as long after each further one, at most
// 30 s.  A successful login clears the user's count.  The launcher's
// throttle keeps its counts in the users files' folder (the file
// "logins.dat" beside the users files), so a restart does not clear them;
// without that folder they last as long as the launcher runs.  When the
// file cannot be written (a full disk) the counts are kept in memory, never
// dropped for what the file still holds, and StoreProblem() says why until
// a write succeeds again.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>

class LoginThrottle {
 public:
  static constexpr int kFreeTries = 3;
  static constexpr qint64 kFirstWaitMs = 1000;
  static constexpr qint64 kLongestWaitMs = 30000;

  // The launcher's: the wall clock, the counts kept in the user's folder.
  LoginThrottle();
  // `nowMs` gives the time in ms (tests pass their own); the counts are
  // kept in the file `storePath` gives (none: in memory only).
  explicit LoginThrottle(std::function<qint64()> nowMs, std::function<QString()> storePath = {});

  // The launcher's own throttle, shared by its login dialogs.
  static LoginThrottle& Instance();

  // Milliseconds `user` must still wait before the next try (never more
  // than the longest wait, whatever the clock did); 0: may try.
  qint64 WaitMs(const QByteArray& user);
  void Failed(const QByteArray& user);
  void Succeeded(const QByteArray& user);

  // The file the counts could not be written to (its reason in `reason`),
  // once per failure: empty afterwards, and while the counts are stored.
  QString TakeStoreProblem(QString* reason = nullptr);

 private:
  struct Record {
    int failures = 0;
    qint64 allowedAt = 0;
  };
  // The counts as last stored (kept when the file cannot be read).
  void Load();
  void Save();

  std::function<qint64()> now_;
  std::function<QString()> store_;
  QHash<QByteArray, Record> records_;
  bool unsaved_ = false;  // records_ holds counts the file lacks
  QString storeProblem_;  // the file not yet reported
  QString storeReason_;
};
