#pragma once
// The bars' pictures as the build stores them: the premultiplied ARGB
// pixels of a square picture, row by row, in runs.  Each run starts with a
// byte h: below 128, h + 1 pixels follow as they are; from 128, the one
// pixel that follows stands h - 127 times.  A pixel is four bytes, least
// significant first.  Reading one is a copy: nothing to inflate or
// unfilter, which a PNG of the same picture needs.
#include <QByteArray>
#include <QImage>

// `picture` (any format) packed; empty for a picture that is not square.
QByteArray PackPicture(const QImage& picture);

// The picture `size` pixels square packed in `packed`, in
// QImage::Format_ARGB32_Premultiplied; a null image when `packed` does not
// hold exactly such a picture.
QImage UnpackPicture(const QByteArray& packed, int size);
