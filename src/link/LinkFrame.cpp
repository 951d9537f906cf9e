#include "link/LinkFrame.h"

#include <cmath>

uint16_t ScaledU16(double value, double factor) {
  const double scaled = std::trunc(value * factor);
  if (!std::isfinite(scaled)) return 0;
  // Keep the low 16 bits of the integer (two's complement for negatives).
  const double wrapped = std::fmod(scaled, 65536.0);
  const auto whole = static_cast<int64_t>(wrapped);
  return static_cast<uint16_t>(static_cast<uint64_t>(whole) & 0xFFFF);
}
