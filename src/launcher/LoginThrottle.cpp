#include "launcher/LoginThrottle.h"

#include <QElapsedTimer>
#include <algorithm>

LoginThrottle::LoginThrottle(std::function<qint64()> nowMs) : now_(std::move(nowMs)) {
  if (!now_) {
    now_ = [] {
      static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
      }();
      return clock.elapsed();
    };
  }
}

LoginThrottle& LoginThrottle::Instance() {
  static LoginThrottle throttle;
  return throttle;
}

qint64 LoginThrottle::WaitMs(const QByteArray& user) const {
  const auto found = records_.constFind(user);
  if (found == records_.constEnd()) return 0;
  return std::max<qint64>(0, found->allowedAt - now_());
}

void LoginThrottle::Failed(const QByteArray& user) {
  Record& r = records_[user];
  ++r.failures;
  if (r.failures < kFreeTries) return;
  const int doublings = std::min(r.failures - kFreeTries, 16);
  r.allowedAt = now_() + std::min(kLongestWaitMs, kFirstWaitMs << doublings);
}

void LoginThrottle::Succeeded(const QByteArray& user) { records_.remove(user); }
