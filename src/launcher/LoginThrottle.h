#pragma once
// Slows down guessing at the login: after three failed tries of one user
// (password or finger), each further try of that user must wait, 1 s after
// the third failure and twice as long after each further one, at most
// 30 s.  A successful login clears the user's count.  The counts live as
// long as the launcher runs.
#include <QByteArray>
#include <QHash>
#include <functional>

class LoginThrottle {
 public:
  static constexpr int kFreeTries = 3;
  static constexpr qint64 kFirstWaitMs = 1000;
  static constexpr qint64 kLongestWaitMs = 30000;

  // `nowMs` gives a monotonic time in ms (tests pass their own).
  explicit LoginThrottle(std::function<qint64()> nowMs = {});

  // The launcher's own throttle, shared by its login dialogs.
  static LoginThrottle& Instance();

  // Milliseconds `user` must still wait before the next try; 0: may try.
  qint64 WaitMs(const QByteArray& user) const;
  void Failed(const QByteArray& user);
  void Succeeded(const QByteArray& user);

 private:
  struct Record {
    int failures = 0;
    qint64 allowedAt = 0;
  };
  std::function<qint64()> now_;
  QHash<QByteArray, Record> records_;
};
