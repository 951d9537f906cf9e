#pragma once
// The off-screen bitmap of a plot: an RGB image of a given size.  A bitmap
// that could not be allocated is not valid.
#include <QImage>

class TMyMemBitmap {
 public:
  TMyMemBitmap(int width, int height) : FWidth(width), FHeight(height) { CreateHandles(); }

  void CreateHandles();
  void FreeHandles() { FImage = QImage(); }
  bool GetValid() const { return !FImage.isNull(); }
  void Recreate(int width, int height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  QImage& Image() { return FImage; }
  const QImage& Image() const { return FImage; }

 private:
  QImage FImage;
  int FWidth;
  int FHeight;
};
