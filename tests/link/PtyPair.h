#pragma once
// A bare pseudo-terminal for tests that look at the bytes the link writes
// (no simulator on the other side).
#include <QByteArray>
#include <QString>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

class PtyPair {
 public:
  PtyPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (!name) return;
    slavePath_ = QString::fromLocal8Bit(name);
    // Raw from the start, so nothing is echoed before the link opens it.
    keep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (keep_ >= 0 && tcgetattr(keep_, &tio) == 0) {
      cfmakeraw(&tio);
      tcsetattr(keep_, TCSANOW, &tio);
    }
  }
  ~PtyPair() {
    if (keep_ >= 0) ::close(keep_);
    if (master_ >= 0) ::close(master_);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool Ok() const { return master_ >= 0 && keep_ >= 0; }
  QString SlavePath() const { return slavePath_; }

  // Bytes the link wrote, waiting at most `waitMs` for the first.
  QByteArray Read(int waitMs = 200) {
    QByteArray out;
    pollfd pfd{master_, POLLIN, 0};
    if (::poll(&pfd, 1, waitMs) <= 0) return out;
    char buf[512];
    for (;;) {
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<int>(n));
      if (::poll(&pfd, 1, 20) <= 0) break;
    }
    return out;
  }
  // Bytes to the link (as if from the instrument).
  bool Write(const QByteArray& bytes) {
    return ::write(master_, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
  }

 private:
  int master_ = -1;
  int keep_ = -1;
  QString slavePath_;
};
