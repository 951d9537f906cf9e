#pragma once
// 12-byte frames as the simulated instrument sends and receives them.
#include <array>
#include <cstdint>
#include <string>

namespace sim {

using Frame = std::array<uint8_t, 12>;

constexpr uint8_t kHostAddress = 0xFF;     // the workstation
constexpr uint8_t kMainUnit = 1;           // the spectrometer
constexpr uint8_t kAccessory = 40;         // the speciation accessory
constexpr uint8_t kStreamSource = 0xAA;    // unsolicited data

inline uint8_t Checksum(const uint8_t* bytes) {
  unsigned sum = 0;
  for (int i = 0; i < 11; ++i) sum += bytes[i];
  return static_cast<uint8_t>(sum & 0xFF);
}

inline void Seal(Frame& f) { f[11] = Checksum(f.data()); }

inline std::string Hex(const uint8_t* bytes, size_t n) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 0xF];
  }
  return s;
}

}  // namespace sim
