#pragma once
// Value encodings of the instrument line used by the command senders.
//
// 8-bit values are the low byte of the argument; 16-bit values travel high
// byte first; fractional values are multiplied by their factor in double
// precision, truncated toward zero and sent as their low 16 bits.
#include <cmath>
#include <cstdint>

namespace LineValues {

inline uint8_t Low(int v) { return static_cast<uint8_t>(v & 0xFF); }
inline uint8_t High(int v) { return static_cast<uint8_t>((v >> 8) & 0xFF); }

// `value` * `factor` truncated toward zero, low 16 bits.  A value that is not
// a number or lies beyond any 16-bit reading (it cannot be converted to an
// integer) is sent as 0.
inline int Scaled(double value, double factor) {
  const double v = std::trunc(value * factor);
  if (!std::isfinite(v) || v >= 9.0e18 || v <= -9.0e18) return 0;
  return static_cast<int>(static_cast<int64_t>(v) & 0xFFFF);
}

// Time byte with a minimum: smaller times are raised to `minimum`; the low
// byte of the result is sent.
inline uint8_t TimeAtLeast(int t, int minimum) { return Low(t < minimum ? minimum : t); }

// Writes `v` as 16 bits, high byte first, at data[at], data[at + 1].
inline void Put16(uint8_t* data, int at, int v) {
  data[at] = High(v);
  data[at + 1] = Low(v);
}

}  // namespace LineValues
