#pragma once
// The 12-byte frame of the instrument line and the value encodings shared by
// every command and reply.
//
//   to the instrument:   dest, 0xFF, command (or module), data..., checksum
//   from the instrument: 0xFF, source, echo (or module/kind), status..., checksum
//
// The checksum (byte 11) is the low 8 bits of the sum of bytes 0 to 10.
#include <array>
#include <cstdint>

using LinkFrame = std::array<uint8_t, 12>;

enum : uint8_t {
  kMainUnitAddress = 1,     // the spectrometer's main unit
  kAccessoryAddress = 40,   // the speciation accessory
  kStreamSource = 170,      // unsolicited data from the instrument
  kWorkstationAddress = 255 // this program; frames from the instrument start with it
};

inline uint8_t FrameChecksum(const uint8_t* bytes) {
  unsigned sum = 0;
  for (int i = 0; i < 11; ++i) sum += bytes[i];
  return static_cast<uint8_t>(sum & 0xFF);
}

// Low 8 bits of the sum of bytes 0 to 10 equal byte 11.
inline bool IsFrameChecksumValid(const LinkFrame& frame) {
  return FrameChecksum(frame.data()) == frame[11];
}

// True for the source addresses a frame from the instrument may carry.
inline bool IsAcceptedSource(uint8_t source) {
  return source == kMainUnitAddress || source == kAccessoryAddress || source == kStreamSource;
}

// Unsigned 16-bit value, high byte first.
inline uint16_t ReadU16(const LinkFrame& frame, int high) {
  return static_cast<uint16_t>((frame[high] << 8) | frame[high + 1]);
}
inline void PutU16(uint8_t* bytes, uint32_t value) {
  bytes[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
  bytes[1] = static_cast<uint8_t>(value & 0xFF);
}

// A fractional value as it travels: multiplied by `factor`, truncated toward
// zero, low 16 bits.
uint16_t ScaledU16(double value, double factor);
