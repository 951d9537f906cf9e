#include "foundation/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace TextCodec {
namespace {

// One pass of iconv over a whole text.  A sequence it cannot convert is
// replaced and the pass goes on after it with the same descriptor, so even a
// text made only of such sequences costs one pass.  iconv descriptors are not
// thread safe: each conversion opens its own.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (Open()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Open() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts `in`.  At a sequence that cannot be converted (or is cut off at
  // the end), `skip` says how many input bytes it takes and `replacement` is
  // written instead.
  template <typename Skip>
  QByteArray Convert(const QByteArray& in, qsizetype outPerIn, const char* replacement, Skip skip) {
    QByteArray out;
    if (!Open()) return out;
    out.resize(in.size() * outPerIn + 16);
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    qsizetype used = 0;
    // iconv reconverts up to a few kilobytes around a sequence it refuses,
    // so after one the input goes in small pieces, growing again while the
    // text converts: a text full of such sequences stays linear.
    constexpr size_t kSmallPiece = 16;
    size_t piece = inLeft;
    while (inLeft > 0) {
      const size_t take = std::min(inLeft, std::max<size_t>(piece, kSmallPiece));
      size_t takeLeft = take;
      char* outPtr = out.data() + used;
      size_t outLeft = static_cast<size_t>(out.size() - used);
      const size_t rc = iconv(cd_, &inPtr, &takeLeft, &outPtr, &outLeft);
      const int error = errno;
      used = out.size() - static_cast<qsizetype>(outLeft);
      inLeft -= take - takeLeft;
      if (rc != static_cast<size_t>(-1)) {
        piece = take * 2;
        continue;
      }
      if (error == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      if (error == EINVAL && inLeft > takeLeft) {
        // The piece ended inside a character: take more next time.
        piece = take * 2;
        continue;
      }
      // A sequence that cannot be converted, or one cut off at the end:
      // replace it and go on after it.
      const qsizetype replacementSize = static_cast<qsizetype>(std::strlen(replacement));
      if (out.size() - used < replacementSize) out.resize(out.size() * 2 + replacementSize);
      std::memcpy(out.data() + used, replacement, static_cast<size_t>(replacementSize));
      used += replacementSize;
      const size_t n = std::min(inLeft, skip(reinterpret_cast<const unsigned char*>(inPtr), inLeft));
      inPtr += n;
      inLeft -= n;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      piece = kSmallPiece;
    }
    out.truncate(used);
    return out;
  }

 private:
  iconv_t cd_;
};

// The length of the UTF-8 sequence starting at `p` (at least 1).
size_t Utf8Length(const unsigned char* p, size_t left) {
  size_t n = 1;
  if (p[0] >= 0xF0) n = 4;
  else if (p[0] >= 0xE0) n = 3;
  else if (p[0] >= 0xC0) n = 2;
  return std::min(n, left);
}

}  // namespace

QByteArray ToLocal8(const QString& text) {
  // Plain ASCII texts (numbers, file names, most names) are their own
  // code page 936 bytes.
  bool ascii = true;
  for (const QChar c : text)
    if (c.unicode() >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return text.toLatin1();
  // A character code page 936 cannot hold becomes '?'.  Code page 936 never
  // needs more bytes than UTF-8 for a character.
  Converter converter("CP936", "UTF-8");
  return converter.Convert(text.toUtf8(), 1, "?", Utf8Length);
}

QString FromLocal8(const QByteArray& bytes) {
  // Code page 936 keeps the bytes below 0x80 as ASCII: plain texts (numbers,
  // most names) need no conversion.
  bool ascii = true;
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return QString::fromLatin1(bytes);
  // A byte that starts no valid character becomes U+FFFD and the next byte
  // is read afresh.  Two bytes of code page 936 take at most three in UTF-8.
  Converter converter("UTF-8", "CP936");
  return QString::fromUtf8(converter.Convert(bytes, 2, "\xEF\xBF\xBD", [](const unsigned char*, size_t) { return size_t{1}; }));
}

QByteArray ToLocal8Cut(const QString& text, int maxBytes) {
  if (maxBytes <= 0) return {};
  QByteArray bytes = ToLocal8(text);
  if (bytes.size() <= maxBytes) return bytes;
  // Walk the lead bytes so the cut never lands inside a double-byte character.
  int keep = 0;
  while (keep < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[keep]);
    const int len = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
    if (keep + len > maxBytes) break;
    keep += len;
  }
  return bytes.left(keep);
}

void WriteField(char* field, int width, const QString& text) {
  if (width <= 0) return;
  std::memset(field, 0, static_cast<size_t>(width));
  const QByteArray bytes = ToLocal8Cut(text, width - 1);
  std::memcpy(field, bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString ReadField(const char* field, int width) {
  if (width <= 0) return {};
  const void* zero = std::memchr(field, 0, static_cast<size_t>(width));
  const int len = zero ? static_cast<int>(static_cast<const char*>(zero) - field) : width;
  return FromLocal8(QByteArray(field, len));
}

QString Unencodable(const QString& text) {
  QString found;
  if (FromLocal8(ToLocal8(text)) == text) return found;
  for (char32_t c : text.toUcs4()) {
    const QString one = QString::fromUcs4(&c, 1);
    if (FromLocal8(ToLocal8(one)) != one && !found.contains(one)) found += one;
  }
  return found;
}

}  // namespace TextCodec
