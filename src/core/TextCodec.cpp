#include "core/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace TextCodec {
namespace {

// iconv descriptors are not thread safe; each conversion opens its own.
QByteArray Convert(const char* to, const char* from, const QByteArray& in, bool* ok) {
  *ok = true;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    *ok = false;
    return {};
  }
  QByteArray out;
  std::vector<char> buffer(static_cast<size_t>(in.size()) * 4 + 16);
  char* inPtr = const_cast<char*>(in.constData());
  size_t inLeft = static_cast<size_t>(in.size());
  while (true) {
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    const size_t rc = iconv(cd, inLeft ? &inPtr : nullptr, &inLeft, &outPtr, &outLeft);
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
  iconv_close(cd);
  return out;
}

}  // namespace

QByteArray ToLocal8(const QString& text) {
  // Convert character by character so one unmappable character becomes '?'
  // instead of failing the whole text.
  QByteArray out;
  out.reserve(text.size() * 2);
  const QByteArray utf8 = text.toUtf8();
  bool ok = false;
  QByteArray whole = Convert("CP936", "UTF-8", utf8, &ok);
  if (ok) return whole;
  for (qsizetype i = 0; i < text.size(); ++i) {
    qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    QByteArray one = Convert("CP936", "UTF-8", text.mid(i, len).toUtf8(), &ok);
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
  bool ok = false;
  QByteArray utf8 = Convert("UTF-8", "CP936", bytes, &ok);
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
      QByteArray pair = Convert("UTF-8", "CP936", bytes.mid(i, 2), &ok);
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
