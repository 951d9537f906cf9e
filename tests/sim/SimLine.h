#pragma once
// The workstation's end of the simulator's pseudo-terminal, for tests that
// play the workstation by hand: frames go out as written, and a reader
// thread takes every frame the simulator sends, so the line never backs up
// while a test waits.  Live points (source 0xAA, kind 0) and replies of the
// main unit are kept with the monotonic time they were read.
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

class SimLine {
 public:
  struct LivePoint {
    uint16_t raw[3];
    uint16_t seq;
    // The value the workstation shows with its default filter, unsmoothed.
    double Shown(int channel) const { return raw[channel] * 0.1 / 3.0 - 100.0; }
  };
  struct ReplyFrame {
    int command;
    int status;
    int64_t atNs;
    size_t liveBefore;  // live points read before this reply
  };
  using Frame = std::array<uint8_t, 12>;

  static int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
  }

  // A main-unit command as the workstation sends it: "01 FF <command>"
  // and up to eight data bytes (the rest 0), then the checksum.
  static Frame Command(int command, std::initializer_list<int> data = {}) {
    Frame f{1, 0xFF, uint8_t(command)};
    int i = 3;
    for (int d : data) f[i++] = uint8_t(d);
    unsigned sum = 0;
    for (int k = 0; k < 11; ++k) sum += f[k];
    f[11] = uint8_t(sum);
    return f;
  }
  // The same with the data in a list.

  template <typename List>
  static Frame CommandOf(int command, const List& data) {
    Frame f = Command(command);
    int i = 3;
    for (int d : data) f[i++] = uint8_t(d);
    unsigned sum = 0;
    for (int k = 0; k < 11; ++k) sum += f[k];
    f[11] = uint8_t(sum);
    return f;
  }

  explicit SimLine(const QString& path) {
    fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios tio{};
    if (fd_ >= 0 && tcgetattr(fd_, &tio) == 0) {
      cfmakeraw(&tio);
      tcsetattr(fd_, TCSANOW, &tio);
    }
    if (fd_ >= 0) reader_ = std::thread([this] { Read(); });
  }
  ~SimLine() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  SimLine(const SimLine&) = delete;
  SimLine& operator=(const SimLine&) = delete;

  bool Ok() const { return fd_ >= 0; }

  // Writes the frame; returns the time just before the write.
  int64_t Send(const Frame& f) {
    const int64_t at = NowNs();
    size_t done = 0;
    while (done < f.size()) {
      const ssize_t n = ::write(fd_, f.data() + done, f.size() - done);
      if (n > 0) done += size_t(n);
      else QThread::msleep(1);
    }
    return at;
  }

  // Points and replies so far.
  size_t LiveCount() {
    std::lock_guard lock(mutex_);
    return live_.size();
  }
  std::vector<LivePoint> Live(size_t from = 0) {
    std::lock_guard lock(mutex_);
    return std::vector<LivePoint>(live_.begin() + std::ptrdiff_t(std::min(from, live_.size())), live_.end());
  }
  std::vector<ReplyFrame> Replies() {
    std::lock_guard lock(mutex_);
    return replies_;
  }
  int CountReplies(int command) {
    int n = 0;
    for (const ReplyFrame& r : Replies()) n += r.command == command;
    return n;
  }

  // Waits until `ready` holds (checked whenever a frame came in), at most
  // `timeoutMs`.
  bool WaitFor(const std::function<bool()>& ready, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    std::unique_lock lock(mutex_);
    while (true) {
      lock.unlock();
      const bool done = ready();
      lock.lock();
      if (done) return true;
      if (timer.elapsed() >= timeoutMs) return false;
      changed_.wait_for(lock, std::chrono::milliseconds(20));
    }
  }
  // The next `n` live points from index `from` on (LiveCount() before the
  // step they should show); empty when they did not come in time.
  std::vector<LivePoint> Collect(size_t from, size_t n, int timeoutMs) {
    if (!WaitFor([&] { return LiveCount() >= from + n; }, timeoutMs)) return {};
    auto points = Live(from);
    points.resize(n);
    return points;
  }
  // The first reply to `command` after the `index`-th one (0 = the first).
  bool WaitReply(int command, int index, int timeoutMs, ReplyFrame* out = nullptr) {
    return WaitFor(
        [&] {
          int seen = 0;
          for (const ReplyFrame& r : Replies()) {
            if (r.command != command) continue;
            if (seen++ == index) {
              if (out) *out = r;
              return true;
            }
          }
          return false;
        },
        timeoutMs);
  }

 private:
  void Read() {
    std::vector<uint8_t> buffer;
    uint8_t chunk[512];
    while (!stop_) {
      pollfd pfd{fd_, POLLIN, 0};
      if (::poll(&pfd, 1, 20) <= 0) continue;
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n <= 0) continue;
      const int64_t at = NowNs();
      buffer.insert(buffer.end(), chunk, chunk + n);
      size_t i = 0;
      std::lock_guard lock(mutex_);
      while (buffer.size() - i >= 12) {
        const uint8_t* p = buffer.data() + i;
        unsigned sum = 0;
        for (int k = 0; k < 11; ++k) sum += p[k];
        if (p[0] != 0xFF || uint8_t(sum) != p[11]) {
          ++i;
          continue;
        }
        if (p[1] == 0xAA && p[2] == 0) {
          live_.push_back(LivePoint{{uint16_t(p[3] << 8 | p[4]), uint16_t(p[5] << 8 | p[6]),
                                     uint16_t(p[7] << 8 | p[8])},
                                    uint16_t(p[9] << 8 | p[10])});
        } else if (p[1] == 1) {
          replies_.push_back(ReplyFrame{p[2], p[3], at, live_.size()});
        }
        i += 12;
      }
      buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(i));
      changed_.notify_all();
    }
  }

  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<LivePoint> live_;
  std::vector<ReplyFrame> replies_;
};
