#pragma once
// One account of Dorvi's users file: a record of 1712 bytes, read and
// written field by field at fixed offsets (little-endian):
//     0  20  Name            8-bit text, zero filled
//    20  33  PasswordDigest  32 lowercase hex digits and a NUL
//    53   3  padding
//    56   4  RightCount      signed, always 9
//    60   9  Rights          per right 0 granted, 1 denied
//    69 100  Description     8-bit text, zero filled
//   169 1540 Template        fingerprint template text, zero filled
//  1709   3  padding
// Text fields keep their bytes as stored; a field is never read past its
// width, so a name that fills all 20 bytes stays a 20-byte name.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

struct USER_INFO {
  static constexpr int kSize = 1712;
  static constexpr int kRightCount = 9;
  static constexpr int kNameWidth = 20;
  static constexpr int kDigestWidth = 33;
  static constexpr int kDescriptionWidth = 100;
  static constexpr int kTemplateWidth = 1540;

  QByteArray Name;
  QByteArray PasswordDigest;
  int32_t RightCount = kRightCount;
  std::array<uint8_t, kRightCount> Rights{};  // 0 granted, 1 denied
  QByteArray Description;
  QByteArray Template;

  // The record as stored.
  QByteArray ToBytes() const;
  // The record of `data`, which holds at least kSize bytes.
  static USER_INFO FromBytes(const char* data);

  // Text fields from and to QString (code page 936; cut at a character
  // boundary to the field width less the NUL).
  QString NameText() const;
  void SetName(const QString& name);
  QString DescriptionText() const;
  void SetDescription(const QString& text);

  bool Granted(int right) const { return right >= 0 && right < kRightCount && Rights[right] == 0; }
  void SetRight(int right, bool granted) {
    if (right >= 0 && right < kRightCount) Rights[right] = granted ? 0 : 1;
  }
};

// The record of nobody logged in: empty texts, every right denied.
USER_INFO NoUser();
