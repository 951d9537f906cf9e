#include "link/FrameAssembler.h"

#include <algorithm>
#include <cstring>

void FrameAssembler::Feed(const uint8_t* bytes, size_t n, const Sink& sink) {
  while (n > 0) {
    const size_t take = std::min(n, kCapacity - size_);
    std::memcpy(buffer_ + size_, bytes, take);
    size_ += take;
    bytes += take;
    n -= take;
    Extract(sink);
  }
}

void FrameAssembler::Extract(const Sink& sink) {
  size_t r = 0;
  while (size_ - r >= 12) {
    if (buffer_[r] != 0xFF || !IsAcceptedSource(buffer_[r + 1])) {
      ++r;
      ++skipped_;
      continue;
    }
    LinkFrame frame;
    std::memcpy(frame.data(), buffer_ + r, 12);
    r += 12;
    if (!IsFrameChecksumValid(frame)) {
      ++checksumErrors_;
      continue;
    }
    ++frames_;
    sink(frame);
  }
  // What stays can only be the start of a frame: drop bytes before the next
  // 0xFF (and a 0xFF whose source byte is already there and is not accepted).
  while (r < size_ && (buffer_[r] != 0xFF || (r + 1 < size_ && !IsAcceptedSource(buffer_[r + 1])))) {
    ++r;
    ++skipped_;
  }
  if (r > 0) {
    std::memmove(buffer_, buffer_ + r, size_ - r);
    size_ -= r;
  }
}
