#pragma once
// Templates of the software reader.
//
// Value form (bytes): version 1, the number of minutiae, then per minutia
// x and y (16-bit little-endian pixels), the ridge angle in 256ths of a half
// turn and the kind (1 ending, 3 bifurcation).  Text form: the value in
// base64, at most 1539 characters (150 minutiae).
#include <QByteArray>
#include <optional>
#include <vector>

#include "FingerprintMatcher.h"

namespace fingerprint {

inline constexpr int kTemplateVersion = 1;
inline constexpr int kMaxTemplateText = 1539;

QByteArray PackTemplate(const std::vector<Minutia>& minutiae);
// The minutiae of a value; nothing when it is not a template of ours.
std::optional<std::vector<Minutia>> UnpackTemplate(const QByteArray& value);
QByteArray EncodeText(const QByteArray& value);
// Empty when the text is no base64 of a valid template.
QByteArray DecodeText(const QByteArray& text);

}  // namespace fingerprint
