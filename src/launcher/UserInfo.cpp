/*
 * Converts an account between its struct and the fixed-size record of the users file. ToBytes and
 * FromBytes work from the same offsets, so a changed offset or width moves both together and no
 * longer fits files already written. The fields hold raw bytes; text is converted only in the
 * accessors.
 */
#include "launcher/UserInfo.h"

#include <QtEndian>
#include <cstring>

#include "foundation/TextCodec.h"

namespace {
constexpr int kNameAt = 0;
constexpr int kDigestAt = 20;
constexpr int kRightCountAt = 56;
constexpr int kRightsAt = 60;
constexpr int kDescriptionAt = 69;
constexpr int kTemplateAt = 169;

void PutField(QByteArray& record, int at, int width, const QByteArray& text) {
  // Shorter text relies on the record being zeroed beforehand; longer text is cut at the width and
  // gets no NUL.
  std::memcpy(record.data() + at, text.constData(), size_t(std::min<qsizetype>(text.size(), width)));
}

QByteArray GetField(const char* data, int at, int width) {
  const char* field = data + at;
  const void* nul = std::memchr(field, 0, size_t(width));
  return QByteArray(field, nul ? int(static_cast<const char*>(nul) - field) : width);
}
}  // namespace

QByteArray USER_INFO::ToBytes() const {
  // The zeros also fill the gaps at 53 to 55 and 1709 to 1711.
  QByteArray record(kSize, '\0');
  PutField(record, kNameAt, kNameWidth, Name);
  PutField(record, kDigestAt, kDigestWidth, PasswordDigest);
  qToLittleEndian<int32_t>(RightCount, record.data() + kRightCountAt);
  std::memcpy(record.data() + kRightsAt, Rights.data(), Rights.size());
  PutField(record, kDescriptionAt, kDescriptionWidth, Description);
  PutField(record, kTemplateAt, kTemplateWidth, Template);
  return record;
}

USER_INFO USER_INFO::FromBytes(const char* data) {
  USER_INFO u;
  u.Name = GetField(data, kNameAt, kNameWidth);
  u.PasswordDigest = GetField(data, kDigestAt, kDigestWidth);
  u.RightCount = qFromLittleEndian<int32_t>(data + kRightCountAt);
  // Nine bytes are copied whatever RightCount says.
  std::memcpy(u.Rights.data(), data + kRightsAt, u.Rights.size());
  u.Description = GetField(data, kDescriptionAt, kDescriptionWidth);
  u.Template = GetField(data, kTemplateAt, kTemplateWidth);
  return u;
}

QString USER_INFO::NameText() const { return TextCodec::FromLocal8(Name); }
// At most 19 bytes, which hold nine two-byte characters.
void USER_INFO::SetName(const QString& name) { Name = TextCodec::ToLocal8Cut(name, kNameWidth - 1); }
QString USER_INFO::DescriptionText() const { return TextCodec::FromLocal8(Description); }
void USER_INFO::SetDescription(const QString& text) {
  Description = TextCodec::ToLocal8Cut(text, kDescriptionWidth - 1);
}

USER_INFO NoUser() {
  USER_INFO u;
  // Needed because a fresh record has all rights at 0, which means granted.
  u.Rights.fill(1);
  return u;
}
