/*
 * Packs a square picture into runs of equal or differing pixels and unpacks it again. Both sides
 * work on premultiplied 32-bit pixels in row order, and a run may go on from one row into the
 * next.
 */
#include "shell/PackedPicture.h"


namespace {

// The longest run one header byte can hold: 127 for 128 differing pixels, 255 for 128 equal ones.
constexpr int kMaxRun = 128;

void AppendPixel(QByteArray& out, quint32 pixel) {
  for (int shift = 0; shift < 32; shift += 8) out.append(char((pixel >> shift) & 0xFF));
}

quint32 PixelAt(const uchar* p) {
  return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

}  // namespace

QByteArray PackPicture(const QImage& picture) {
  if (picture.isNull() || picture.width() != picture.height()) return {};
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QList<quint32> pixels;
  pixels.reserve(qsizetype(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) pixels.append(line[x]);
  }
  QByteArray out;
  qsizetype i = 0;
  // For the pixels A A A B C C the loop writes 130 A, then 0 B, then 129 C: 15 bytes for 24.
  while (i < pixels.size()) {
    qsizetype same = 1;
    while (i + same < pixels.size() && same < kMaxRun && pixels[i + same] == pixels[i]) ++same;
    if (same >= 2) {
      out.append(char(127 + same));
      AppendPixel(out, pixels[i]);
      i += same;
      continue;
    }
    // Pixels as they are, up to the next pair of equal ones.
    qsizetype count = 1;
    while (i + count < pixels.size() && count < kMaxRun &&
           !(i + count + 1 < pixels.size() && pixels[i + count] == pixels[i + count + 1]))
      ++count;
    out.append(char(count - 1));
    for (qsizetype k = 0; k < count; ++k) AppendPixel(out, pixels[i + k]);
    i += count;
  }
  return out;
}

QImage UnpackPicture(const QByteArray& packed, int size) {
  if (size <= 0) return {};
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  const qsizetype total = qsizetype(size) * size;
  qsizetype done = 0;
  const auto* in = reinterpret_cast<const uchar*>(packed.constData());
  const uchar* const end = in + packed.size();
  // Rows of a 32-bit image have no padding: the pixels are one block.
  auto* pixels = reinterpret_cast<quint32*>(image.bits());
  while (in < end) {
    const int h = *in++;
    const qsizetype count = h < 128 ? h + 1 : h - 127;
    // Tested before any pixel is written, so a run too long for the picture cannot write past its
    // end.
    if (count > total - done) return {};
    if (h < 128) {
      if (end - in < 4 * count) return {};
      for (qsizetype k = 0; k < count; ++k, in += 4) pixels[done + k] = PixelAt(in);
    } else {
      if (end - in < 4) return {};
      const quint32 pixel = PixelAt(in);
      in += 4;
      for (qsizetype k = 0; k < count; ++k) pixels[done + k] = pixel;
    }
    done += count;
  }
  // Data that end early would leave the remaining pixels unset, so no picture is given.
  if (done != total) return {};
  return image;
}
