#pragma once
// 8-bit text at the program's boundaries (files, settings, serial frames) is
// code page 936.  Inside the program text is QString.
#include <QByteArray>
#include <QString>
#include <cstddef>

namespace TextCodec {

// QString -> code page 936 bytes (characters it cannot hold become '?').
QByteArray ToLocal8(const QString& text);
// Code page 936 bytes -> QString (invalid sequences become U+FFFD).
QString FromLocal8(const QByteArray& bytes);

// The characters of `text` code page 936 cannot hold (each once, in order);
// empty when ToLocal8 keeps the whole text.
QString Unencodable(const QString& text);

// Encodes `text` and cuts it to at most `maxBytes` bytes without splitting a
// double-byte character.
QByteArray ToLocal8Cut(const QString& text, int maxBytes);

// Fixed text field of `width` bytes: at most width-1 text bytes, zero filled.
void WriteField(char* field, int width, const QString& text);
// Reads a fixed text field up to its first zero byte, never past `width`.
QString ReadField(const char* field, int width);

}  // namespace TextCodec
