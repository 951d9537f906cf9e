#pragma once
// Frame bytes written as hex text, for tests that build or check the bytes
// on the wire.
#include <QByteArray>
#include <QString>
#include <QStringList>

// "01 FF 44" -> the bytes 0x01 0xFF 0x44 (spaces are ignored).
inline QByteArray Hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// A frame from the instrument: bytes 1-10 given, start byte and checksum added.
inline QByteArray FromInstrument(const char* bytes1to10) {
  QByteArray b = QByteArray(1, char(0xFF)) + Hex(bytes1to10);
  unsigned sum = 0;
  for (char c : b) sum += static_cast<uint8_t>(c);
  return b + char(sum & 0xFF);
}

// Frames written as hex text (as the simulator records them), cut before
// their checksum.
inline QStringList WithoutChecksums(const QStringList& frames) {
  QStringList out;
  for (const QString& f : frames) out << f.left(32);
  return out;
}
