#pragma once
// A press as the matcher reads it: the grey pixels of a captured image.
#include <QImage>
#include <algorithm>

#include "FingerprintMatcher.h"

namespace fingerprint {

inline GreyImage GreyPress(const QImage& image) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  GreyImage g;
  g.width = grey.width();
  g.height = grey.height();
  g.pixels.resize(size_t(g.width) * size_t(g.height));
  for (int y = 0; y < g.height; ++y)
    std::copy_n(grey.constScanLine(y), g.width, g.pixels.data() + size_t(y) * size_t(g.width));
  return g;
}

}  // namespace fingerprint
