/*
 * Allocates the image, leaving it null, hence not valid, when a side is outside 1 to 32767.
 */
#include "controls/TMyMemBitmap.h"

void TMyMemBitmap::CreateHandles() {
  FImage = QImage();
  if (FWidth <= 0 || FHeight <= 0 || FWidth > 32767 || FHeight > 32767) return;
  FImage = QImage(FWidth, FHeight, QImage::Format_RGB32);
}

void TMyMemBitmap::Recreate(int width, int height) {
  FreeHandles();
  FWidth = width;
  FHeight = height;
  CreateHandles();
}
