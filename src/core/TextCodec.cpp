#include "core/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace TextCodec {
namespace {

// iconv descriptors are not thread safe: each conversion opens its own, and
// keeps it for the pieces it falls back to (opening one costs far more than
// converting a character).
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (Open()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Open() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // `in` converted from its first byte with a fresh conversion state; *ok is
  // false on an invalid or incomplete input (the output then holds what was
  // converted before it).
  QByteArray Convert(const QByteArray& in, bool* ok) {
    *ok = Open();
    if (!*ok) return {};
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    QByteArray out;
    std::vector<char> buffer(static_cast<size_t>(in.size()) * 4 + 16);
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    while (true) {
      char* outPtr = buffer.data();
      size_t outLeft = buffer.size();
      const size_t rc = iconv(cd_, inLeft ? &inPtr : nullptr, &inLeft, &outPtr, &outLeft);
      out.append(buffer.data(), static_cast<qsizetype>(buffer.size() - outLeft));
      if (rc != static_cast<size_t>(-1)) {
        if (inLeft == 0) break;
        continue;
      }
      if (errno == E2BIG) continue;
      // Invalid or incomplete input: give up and let the caller fall back.
      *ok = false;
      break;
    }
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

QByteArray ToLocal8(const QString& text) {
  Converter converter("CP936", "UTF-8");
  bool ok = false;
  QByteArray whole = converter.Convert(text.toUtf8(), &ok);
  if (ok) return whole;
  // Convert character by character so one unmappable character becomes '?'
  // instead of failing the whole text.
  QByteArray out;
  out.reserve(text.size() * 2);
  for (qsizetype i = 0; i < text.size(); ++i) {
    qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    QByteArray one = converter.Convert(text.mid(i, len).toUtf8(), &ok);
    out.append(ok ? one : QByteArray("?"));
    i += len - 1;
  }
  return out;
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
  Converter converter("UTF-8", "CP936");
  bool ok = false;
  QByteArray utf8 = converter.Convert(bytes, &ok);
  if (ok) return QString::fromUtf8(utf8);
  // Fall back byte pair by byte pair.
  QString out;
  for (qsizetype i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      out.append(QChar(c));
      ++i;
      continue;
    }
    if (c != 0x80 && c != 0xFF && i + 1 < bytes.size()) {
      QByteArray pair = converter.Convert(bytes.mid(i, 2), &ok);
      if (ok) {
        out.append(QString::fromUtf8(pair));
        i += 2;
        continue;
      }
    }
    out.append(QChar(0xFFFD));
    ++i;
  }
  return out;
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

}  // namespace TextCodec
