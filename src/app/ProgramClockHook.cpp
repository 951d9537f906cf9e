#include "app/ProgramClockHook.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QtGlobal>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "core/Status.h"
#include "foundation/Clock.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"

namespace {

// A safety net for a simulator that stopped answering, never a bound the
// run relies on.
constexpr int kAnswerLimitMs = 10000;
// How long a skip waits for the read-backs of its moment (they come within
// a few milliseconds; a closed line sends none).
constexpr int kReadbackLimitMs = 3000;

class SimulatorClockLine {
 public:
  ~SimulatorClockLine() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool Connect(const QByteArray& path) {
    sockaddr_un address{};
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }

  // Writes `line` and waits for the simulator's "OK <line>".
  bool Tell(const std::string& line) {
    const std::string out = line + '\n';
    size_t at = 0;
    while (at < out.size()) {
      const ssize_t n = ::send(fd_, out.data() + at, out.size() - at, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      at += size_t(n);
    }
    QDeadlineTimer limit(kAnswerLimitMs);
    for (;;) {
      const size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        const std::string answer = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return answer == "OK " + line;
      }
      pollfd p{fd_, POLLIN, 0};
      const int r = ::poll(&p, 1, int(std::max<qint64>(0, limit.remainingTime())));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      char text[256];
      const ssize_t n = ::read(fd_, text, sizeof text);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      buffer_.append(text, size_t(n));
    }
  }

 private:
  int fd_ = -1;
  std::string buffer_;
};

void OnSkip(SimulatorClockLine& line, Instrument& instrument, int64_t ms) {
  const std::atomic<uint32_t>& readbacks = instrument.Status().ReadbackFramesReceived[2];
  const uint32_t seen = readbacks.load(std::memory_order_acquire);
  if (!line.Tell("advance " + std::to_string(ms)) || !line.Tell("readback")) {
    qWarning("QELTO_PROGRAM_CLOCK: the simulator did not take a skip of %lld ms", static_cast<long long>(ms));
    return;
  }
  if (!instrument.Connected()) return;
  // The receive thread parses the read-backs (the last of the three frames
  // counts here); it needs no event of this thread.
  QDeadlineTimer limit(kReadbackLimitMs);
  while (readbacks.load(std::memory_order_acquire) == seen && !limit.hasExpired())
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

}  // namespace

bool StartProgramClockFromEnvironment(Instrument& instrument) {
  const QByteArray path = qgetenv("QELTO_PROGRAM_CLOCK");
  if (path.isEmpty()) return true;
  static SimulatorClockLine line;
  if (!line.Connect(path)) {
    qWarning("QELTO_PROGRAM_CLOCK: no simulator clock socket at %s", path.constData());
    return false;
  }
  Clock::SetTimeScale(1.0);
  Clock::SetManual(true);
  Clock::SetSkipHook([&instrument](int64_t ms) { OnSkip(line, instrument, ms); });
  return true;
}
