#include "platform/TvwComm32.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/SerialPortNames.h"

namespace {

speed_t SpeedCode(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

int64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// How long a write may wait for the line to take its bytes.
constexpr int kWriteTimeoutMs = 2000;

}  // namespace

TvwComm32::TvwComm32() : wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TvwComm32::~TvwComm32() {
  Close();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

// Open and Close: a reader waiting for input holds the port shared, so it
// is woken first and keeps off the port until the change is done; then it
// is woken again to look at the port as it now is.
struct TvwComm32::ExclusiveUse {
  explicit ExclusiveUse(TvwComm32& port) : port(port) {
    ++port.exclusiveWaiting_;
    port.WakeInputWait();
  }
  ~ExclusiveUse() {
    --port.exclusiveWaiting_;
    port.WakeInputWait();
  }
  TvwComm32& port;
};

void TvwComm32::WakeInputWait() {
  if (wakeFd_ < 0) return;
  const uint64_t one = 1;
  while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void TvwComm32::SetBaudRate(int baud) { baud_ = baud; }
void TvwComm32::SetByteSize(int bits) { byteSize_ = bits; }
void TvwComm32::SetStopBits(int code) { stopBits_ = code; }
void TvwComm32::SetParity(int code) { parity_ = code; }

void TvwComm32::SetPortA(const QString& name) {
  std::lock_guard lock(nameMutex_);
  portName_ = name;
}

QString TvwComm32::PortA() const {
  std::lock_guard lock(nameMutex_);
  return portName_;
}

QString TvwComm32::DevicePath() const {
  std::lock_guard lock(nameMutex_);
  return devicePath_;
}

void TvwComm32::SetActive(bool active) {
  if (active) {
    if (!Active()) Open();
  } else {
    Close();
  }
}

bool TvwComm32::ApplyLineSettings(int fd) const {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  const speed_t speed = SpeedCode(baud_);
  if (speed == B0) return false;
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  switch (byteSize_.load()) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    default: tio.c_cflag |= CS8; break;
  }
  if (parity_ == OddParity) tio.c_cflag |= PARENB | PARODD;
  if (parity_ == EvenParity) tio.c_cflag |= PARENB;
  if (stopBits_ != OneStopBit) tio.c_cflag |= CSTOPB;
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return false;
  tcflush(fd, TCIOFLUSH);
  return true;
}

bool TvwComm32::Open() {
  const QString path = SerialPortNames::DevicePath(PortA());
  const ExclusiveUse use(*this);
  std::unique_lock lock(fdMutex_);
  if (fd_.load() >= 0) {
    ::close(fd_.load());
    fd_ = -1;
  }
  {
    std::lock_guard nameLock(nameMutex_);
    devicePath_ = path;
  }
  if (path.isEmpty()) return false;
  const QByteArray native = path.toLocal8Bit();
  const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  if (!isatty(fd) || !ApplyLineSettings(fd)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void TvwComm32::SetWaitComm() {}

void TvwComm32::Close() {
  const ExclusiveUse use(*this);
  std::unique_lock lock(fdMutex_);
  const int fd = fd_.exchange(-1);
  if (fd >= 0) ::close(fd);
}

int TvwComm32::WriteBuffer(const void* buffer, int n) {
  if (!buffer || n < 0) return 0;
  std::lock_guard writeLock(writeMutex_);
  std::shared_lock lock(fdMutex_);
  const int fd = fd_.load();
  if (fd < 0) return 0;
  const auto* p = static_cast<const unsigned char*>(buffer);
  int done = 0;
  const int64_t deadline = MonotonicMs() + kWriteTimeoutMs;
  while (done < n) {
    const ssize_t w = ::write(fd, p + done, static_cast<size_t>(n - done));
    if (w > 0) {
      done += static_cast<int>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return 0;
    const int64_t left = deadline - MonotonicMs();
    if (left <= 0) return 0;
    pollfd pfd{fd, POLLOUT, 0};
    if (::poll(&pfd, 1, static_cast<int>(left)) < 0 && errno != EINTR) return 0;
    if (pfd.revents & (POLLERR | POLLNVAL)) return 0;
  }
  // A reader idling while the link was down, or resting between reads, has
  // a reply to look for now.
  WakeReaderIfResting();
  return 1;
}

int TvwComm32::CheckCommEvent(int mask) {
  if (!(mask & 1)) return 0;
  std::shared_lock lock(fdMutex_);
  const int fd = fd_.load();
  if (fd < 0) return 0;
  int waiting = 0;
  if (::ioctl(fd, FIONREAD, &waiting) != 0) return 0;
  return waiting;
}

int TvwComm32::ReadBuffer(void* buffer, int n) {
  if (!buffer || n <= 0) return 0;
  std::shared_lock lock(fdMutex_);
  const int fd = fd_.load();
  if (fd < 0) return 0;
  for (;;) {
    const ssize_t r = ::read(fd, buffer, static_cast<size_t>(n));
    if (r < 0 && errno == EINTR) continue;
    return r > 0 ? static_cast<int>(r) : 0;
  }
}

namespace {

// Empties the wake-up counter.
void DrainWake(int wakeFd) {
  uint64_t count;
  while (::read(wakeFd, &count, sizeof count) > 0) {
  }
}

// poll() that retries on signals with what is left of the time.
int PollFor(pollfd* fds, nfds_t n, int realMs) {
  const int64_t deadline = MonotonicMs() + realMs;
  for (;;) {
    const int r = ::poll(fds, n, realMs);
    if (r >= 0 || errno != EINTR) return r;
    realMs = static_cast<int>(std::max<int64_t>(0, deadline - MonotonicMs()));
  }
}

}  // namespace

bool TvwComm32::WaitForInput(int realMs) {
  if (realMs < 0) realMs = 0;
  bool hangUp = false;
  if (exclusiveWaiting_.load() == 0) {
    std::shared_lock lock(fdMutex_);
    const int fd = fd_.load();
    if (fd >= 0) {
      pollfd pfd[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
      const int r = PollFor(pfd, wakeFd_ >= 0 ? 2 : 1, realMs);
      // A wake-up found here is used up whether or not bytes came with it:
      // the caller is awake and looks at the port and its flags now.  Left
      // in the counter it would end the caller's next rest at once.
      const bool woken = r > 0 && (pfd[1].revents & POLLIN);
      if (woken) DrainWake(wakeFd_);
      if (r > 0 && (pfd[0].revents & POLLIN)) return true;
      if (woken) return false;
      // Timed out: the full wait is done.  Otherwise (hang-up of the other
      // end, error) rest below, so a caller polling in a loop does not spin.
      if (r == 0) return false;
      hangUp = true;
    }
  }
  // Port closed, being opened or closed, or hung up: rest a little (at most
  // the asked time) unless woken.
  WaitForWake(hangUp ? std::min(realMs, 10) : realMs);
  return false;
}

void TvwComm32::WakeReaderIfResting() {
  // Sequentially consistent, like the reader's mark in Rest: either the
  // reader's question sees what the caller changed before this call, or
  // this load sees the reader resting.
  if (readerIdle_.load()) WakeInputWait();
}

bool TvwComm32::Rest(int realMs, const std::function<bool()>& mayRest) {
  // Without the wake-up counter nothing could end the rest early: no rest.
  if (realMs <= 0 || wakeFd_ < 0) return false;
  readerIdle_.store(true);
  const bool rest = mayRest();
  if (rest) {
    pollfd pfd{wakeFd_, POLLIN, 0};
    if (PollFor(&pfd, 1, realMs) > 0) DrainWake(wakeFd_);
  }
  readerIdle_.store(false);
  return rest;
}

void TvwComm32::WaitForWake(int realMs) {
  if (realMs <= 0) return;
  if (wakeFd_ < 0) {
    timespec ts{realMs / 1000, static_cast<long>(realMs % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
    return;
  }
  readerIdle_ = true;
  pollfd pfd{wakeFd_, POLLIN, 0};
  if (PollFor(&pfd, 1, realMs) > 0) DrainWake(wakeFd_);
  readerIdle_ = false;
}
