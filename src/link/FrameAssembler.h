#pragma once
// Reassembles 12-byte frames from the bytes read off the line.
//
// A frame starts at a 0xFF byte followed by an accepted source (1, 40 or
// 170) and is taken once 12 bytes are there.  Bytes before a 0xFF are
// discarded; a 0xFF followed by another source is passed over; a frame with
// a wrong checksum is dropped whole.  Every complete frame of the bytes fed
// is handed on at once, and what stays queued (an incomplete frame) is
// always shorter than a frame, so the buffer never overflows.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "link/LinkFrame.h"

class FrameAssembler {
 public:
  using Sink = std::function<void(const LinkFrame&)>;

  // Feeds bytes; calls `sink` for every good frame completed by them.
  void Feed(const uint8_t* bytes, size_t n, const Sink& sink);
  // Bytes queued for an incomplete frame.
  size_t Queued() const { return size_; }
  void Reset() { size_ = 0; }

  uint64_t FramesTaken() const { return frames_; }
  uint64_t ChecksumErrors() const { return checksumErrors_; }
  uint64_t BytesSkipped() const { return skipped_; }

 private:
  void Extract(const Sink& sink);

  static constexpr size_t kCapacity = 256;
  uint8_t buffer_[kCapacity] = {};
  size_t size_ = 0;
  uint64_t frames_ = 0;
  uint64_t checksumErrors_ = 0;
  uint64_t skipped_ = 0;
};
