#include "core/ByteStream.h"

#include "foundation/TextCodec.h"

void ByteWriter::Reserve(qsizetype bytes) {
  if (bytes <= limit_) return;
  if (bytes < size_) bytes = size_;
  data_.resize(size_);  // detaches a shared array, keeping the bytes written
  data_.reserve(bytes);
  data_.resize(bytes);
  buf_ = data_.data();
  limit_ = bytes;
}

void ByteWriter::Grow(qsizetype n) {
  const qsizetype need = size_ + n;
  qsizetype capacity = std::max<qsizetype>(data_.size(), 64);
  while (capacity < need) capacity *= 2;
  Reserve(capacity);
}

void ByteWriter::Text(const QString& text, int width) {
  if (width <= 0) return;
  char* field = Room(width);
  std::memset(field, 0, static_cast<size_t>(width));
  TextCodec::WriteField(field, width, text);
  size_ += width;
}

QString ByteReader::Text(int width) {
  if (!Need(width)) return {};
  QString s = TextCodec::ReadField(data_ + pos_, width);
  pos_ += width;
  return s;
}
