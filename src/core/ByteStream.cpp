#include "core/ByteStream.h"

#include "core/TextCodec.h"

void ByteWriter::Text(const QString& text, int width) {
  if (width <= 0) return;
  QByteArray field(width, '\0');
  TextCodec::WriteField(field.data(), width, text);
  data_.append(field);
}

QString ByteReader::Text(int width) {
  if (!Need(width)) return {};
  QString s = TextCodec::ReadField(data_.constData() + pos_, width);
  pos_ += width;
  return s;
}
