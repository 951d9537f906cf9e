#pragma once
// Feeds libfprint's virtual image reader: FP_VIRTUAL_IMAGE names a socket
// the reader listens on while it is open; each press is [width, height]
// (two 32-bit integers) and the grey bytes; a negative width is a command
// (-2 with an error code: the reader fails with that error).  Sends run on
// a thread of their own (the reader in this process reads them while the
// test's event loop runs); the connection is made on the first send,
// retried until the reader listens.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "launcher/control/FingerprintMatcher.h"

namespace fingerprint_test {

class VirtualReader {
 public:
  // libfprint's error code of a reader that was unplugged.
  static constexpr int32_t kErrorRemoved = 0x100;

  explicit VirtualReader(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}
  ~VirtualReader() {
    {
      std::lock_guard l(mutex_);
      stop_ = true;
    }
    cv_.notify_one();
    thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  void Push(const fingerprint::GreyImage& image) {
    std::vector<uint8_t> bytes(8 + image.pixels.size());
    const int32_t header[2] = {image.width, image.height};
    std::memcpy(bytes.data(), header, 8);
    std::memcpy(bytes.data() + 8, image.pixels.data(), image.pixels.size());
    Queue(std::move(bytes));
  }
  // The reader reports that it was unplugged.
  void Unplug() {
    std::vector<uint8_t> bytes(8);
    const int32_t header[2] = {-2, kErrorRemoved};
    std::memcpy(bytes.data(), header, 8);
    Queue(std::move(bytes));
  }

 private:
  void Queue(std::vector<uint8_t> bytes) {
    std::lock_guard l(mutex_);
    queue_.push_back(std::move(bytes));
    cv_.notify_one();
  }
  bool Connect() {
    for (int i = 0; i < 500 && fd_ < 0; ++i) {
      const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
      if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        fd_ = s;
        break;
      }
      ::close(s);
      {
        std::unique_lock l(mutex_);
        if (cv_.wait_for(l, std::chrono::milliseconds(20), [&] { return stop_; })) return false;
      }
    }
    return fd_ >= 0;
  }
  bool SendAll(const std::vector<uint8_t>& data) {
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }
  void Run() {
    for (;;) {
      std::vector<uint8_t> bytes;
      {
        std::unique_lock l(mutex_);
        cv_.wait(l, [&] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        bytes = std::move(queue_.front());
        queue_.pop_front();
      }
      if ((fd_ < 0 && !Connect()) || !SendAll(bytes)) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
      }
    }
  }

  std::string path_;
  int fd_ = -1;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::vector<uint8_t>> queue_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace fingerprint_test
