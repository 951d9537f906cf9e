#pragma once
// Little-endian writer and bounds-checked reader for the fixed-layout records
// of the program's files.  Records are written field by field, never by
// copying a C++ struct.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <algorithm>
#include <bit>
#include <cstring>

class ByteWriter {
 public:
  ByteWriter() = default;
  const QByteArray& Data() const { return data_; }
  QByteArray& Data() { return data_; }
  int Size() const { return static_cast<int>(data_.size()); }
  // Room for `bytes` in all, so a writer that knows its size allocates once.
  void Reserve(qsizetype bytes) { data_.reserve(bytes); }
  // Overwrites the byte at `pos` (already written).
  void SetU8At(int pos, uint8_t v) { data_[pos] = static_cast<char>(v); }

  void U8(uint8_t v) {
    Grow(1);
    data_.append(static_cast<char>(v));
  }
  void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
  void Bool(bool v) { U8(v ? 1 : 0); }
  void U16(uint16_t v) { Raw(&v, 2); }
  void I16(int16_t v) { Raw(&v, 2); }
  void U32(uint32_t v) { Raw(&v, 4); }
  void I32(int32_t v) { Raw(&v, 4); }
  void I64(int64_t v) { Raw(&v, 8); }
  void F32(float v) { Raw(&v, 4); }
  void F64(double v) { Raw(&v, 8); }
  void Bytes(const char* p, int n) {
    Grow(n);
    data_.append(p, n);
  }
  void Bytes(const QByteArray& b) {
    Grow(b.size());
    data_.append(b);
  }
  void Zeros(int n) { data_.append(n, '\0'); }
  // A fixed text field of `width` bytes (code page 936, at most width-1 bytes
  // of text, zero filled).
  void Text(const QString& text, int width);

 private:
  void Raw(const void* p, int n) {
    // The host is little-endian (amd64); a static_assert keeps it honest.
    static_assert(std::endian::native == std::endian::little, "little-endian host expected");
    Grow(n);
    data_.append(static_cast<const char*>(p), n);
  }
  // Doubles the buffer when `n` more bytes do not fit, so writing a large
  // file byte field by byte field stays linear.
  void Grow(qsizetype n) {
    const qsizetype need = data_.size() + n;
    if (need > data_.capacity()) data_.reserve(std::max<qsizetype>(need, 2 * data_.capacity()));
  }
  QByteArray data_;
};

class ByteReader {
 public:
  explicit ByteReader(const QByteArray& data, int start = 0, int end = -1)
      : data_(data), pos_(start), end_(end < 0 ? static_cast<int>(data.size()) : end) {}

  // False once any read went past the end; reads past the end give zeros.
  bool Ok() const { return ok_; }
  int Pos() const { return pos_; }
  int Remaining() const { return end_ > pos_ ? end_ - pos_ : 0; }
  void Seek(int pos) { pos_ = pos; }
  void Skip(int n) { if (Need(n)) pos_ += n; }

  uint8_t U8() { uint8_t v = 0; Raw(&v, 1); return v; }
  int8_t I8() { return static_cast<int8_t>(U8()); }
  bool Bool() { return U8() != 0; }
  uint16_t U16() { uint16_t v = 0; Raw(&v, 2); return v; }
  int16_t I16() { int16_t v = 0; Raw(&v, 2); return v; }
  uint32_t U32() { uint32_t v = 0; Raw(&v, 4); return v; }
  int32_t I32() { int32_t v = 0; Raw(&v, 4); return v; }
  int64_t I64() { int64_t v = 0; Raw(&v, 8); return v; }
  float F32() { float v = 0; Raw(&v, 4); return v; }
  double F64() { double v = 0; Raw(&v, 8); return v; }
  QByteArray Bytes(int n) {
    if (!Need(n)) return QByteArray(n > 0 ? n : 0, '\0');
    QByteArray b = data_.mid(pos_, n);
    pos_ += n;
    return b;
  }
  // Reads a fixed text field of `width` bytes up to its first zero byte.
  QString Text(int width);

 private:
  bool Need(int n) {
    if (n < 0 || pos_ + n > end_) {
      ok_ = false;
      pos_ = end_;
      return false;
    }
    return true;
  }
  void Raw(void* p, int n) {
    if (!Need(n)) return;
    std::memcpy(p, data_.constData() + pos_, static_cast<size_t>(n));
    pos_ += n;
  }
  const QByteArray& data_;
  int pos_;
  int end_;
  bool ok_ = true;
};
