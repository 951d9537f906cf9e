/*
 * Converts minutiae to and from packed template bytes, and those bytes to and from base64 text.
 * Unpacking doubles as the validity check: text decoding returns bytes only when they unpack.
 * Positions and angles are rounded when packed, so a round trip gives near values, not always
 * identical ones.
 */
#include "TemplateCodec.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace fingerprint {
namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kHeader = 2;
constexpr int kPerMinutia = 6;
}  // namespace

QByteArray PackTemplate(const std::vector<Minutia>& minutiae) {
  // Minutiae beyond kMaxMinutiae are dropped from the end.
  const int n = std::min<int>(int(minutiae.size()), kMaxMinutiae);
  QByteArray out(kHeader + n * kPerMinutia, '\0');
  out[0] = char(kTemplateVersion);
  out[1] = char(n);
  for (int i = 0; i < n; ++i) {
    const Minutia& m = minutiae[size_t(i)];
    char* p = out.data() + kHeader + i * kPerMinutia;
    qToLittleEndian<uint16_t>(uint16_t(std::clamp(std::lround(m.x), 0L, 65535L)), p);
    qToLittleEndian<uint16_t>(uint16_t(std::clamp(std::lround(m.y), 0L, 65535L)), p + 2);
    // A quarter turn gives 128; a half turn gives 256, which the mask wraps to 0, the same ridge
    // direction.
    p[4] = char(uint8_t(std::lround(m.angle / kPi * 256.0) & 0xFF));
    p[5] = char(m.kind);
  }
  return out;
}

std::optional<std::vector<Minutia>> UnpackTemplate(const QByteArray& value) {
  if (value.size() < kHeader || uint8_t(value[0]) != kTemplateVersion) return std::nullopt;
  const int n = uint8_t(value[1]);
  // The length must fit exactly: two minutiae need 2 + 2 * 6 = 14 bytes, no more and no less.
  if (n > kMaxMinutiae || value.size() != kHeader + n * kPerMinutia) return std::nullopt;
  std::vector<Minutia> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const char* p = value.constData() + kHeader + i * kPerMinutia;
    Minutia& m = out[size_t(i)];
    m.x = qFromLittleEndian<uint16_t>(p);
    m.y = qFromLittleEndian<uint16_t>(p + 2);
    m.angle = float(uint8_t(p[4]) * kPi / 256.0);
    m.kind = uint8_t(p[5]);
  }
  return out;
}

QByteArray EncodeText(const QByteArray& value) { return value.toBase64(); }

QByteArray DecodeText(const QByteArray& text) {
  if (text.size() > kMaxTemplateText) return {};
  const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || !UnpackTemplate(*decoded)) return {};
  return *decoded;
}

}  // namespace fingerprint
