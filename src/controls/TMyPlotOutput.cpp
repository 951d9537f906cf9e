// Output of TMyPlot: screen painting through the off-screen bitmap, printing,
// the clipboard and bitmap files.
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QBuffer>

#include "controls/TMyPlot.h"
#include "foundation/SafeFile.h"
#include "foundation/StationFile.h"

void TMyPlot::PaintTo(QPainter& canvas, const TRect& R) {
  PaintToImpl(canvas, R, canvas.device() == this);
}

namespace {

// A painter on which the plot can be drawn directly with the picture the
// display buffer would give: a device that lays text out as the buffer
// does (same resolution and pixel ratio), no transformation, no opacity and
// the plain composition.
bool DrawsLikeBuffer(const QPainter& canvas) {
  static const QImage probe(1, 1, QImage::Format_RGB32);
  const QPaintDevice* device = canvas.device();
  return device && device->logicalDpiX() == probe.logicalDpiX() && device->logicalDpiY() == probe.logicalDpiY() &&
         device->devicePixelRatio() == probe.devicePixelRatio() && canvas.transform().isIdentity() &&
         canvas.opacity() == 1.0 && canvas.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// The render hints a new painter on the display buffer starts with.
QPainter::RenderHints BufferHints() {
  static const QPainter::RenderHints hints = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    QPainter painter(&image);
    return painter.renderHints();
  }();
  return hints;
}

}  // namespace

void TMyPlot::PaintToImpl(QPainter& canvas, const TRect& R, bool screen) {
  canvas.setFont(font());
  FDWidth = R.Width();
  FDHeight = R.Height();
  const bool direct = !screen && DrawsLikeBuffer(canvas);
  // The screen always gets its picture through the bitmap: the window is
  // double-buffered anyway, so an unbuffered plot looks the same there, and
  // the kept picture is what live segments are drawn into (a plot that
  // redrew itself for every new point would spend its time redrawing).
  // BufferedDisplay decides how every other target is drawn.
  if ((FBufferedDisplay || screen) && !direct) {
    // A bitmap that could not be made (for instance at size 0) is tried
    // again on the next paint instead of giving up buffering for good.
    if (!FBitmap->GetValid() || FDWidth != FBitmap->Width() || FDHeight != FBitmap->Height())
      FBitmap->Recreate(FDWidth, FDHeight);
    if (FBitmap->GetValid()) {
      {
        QPainter bitmapCanvas(&FBitmap->Image());
        bitmapCanvas.setFont(font());
        DrawPlot(bitmapCanvas, TRect(0, 0, FDWidth, FDHeight));
      }
      FDCanvas = canvas.device();
      canvas.drawImage(R.Left, R.Top, FBitmap->Image());
      // Temporary targets are never kept: live segments go to the
      // control's own display.
      if (!screen) FDCanvas = this;
      FScreenCurrent = screen;
      return;
    }
  }
  if (FBufferedDisplay && direct) {
    // Temporary targets (clipboard and file bitmaps) never flicker: the
    // plot goes straight onto them, with the hints of the display buffer and
    // limited to R as the copy of the buffer was.  Live segments still go
    // to the control's own display once it has been redrawn.
    const QPaintDevice* device = canvas.device();
    const bool whole = !canvas.hasClipping() && R.Left <= 0 && R.Top <= 0 && R.Right >= device->width() &&
                       R.Bottom >= device->height();
    canvas.save();
    canvas.setRenderHints(~QPainter::RenderHints(), false);
    canvas.setRenderHints(BufferHints(), true);
    if (!whole) canvas.setClipRect(R.ToQRect(), Qt::IntersectClip);
    DrawPlot(canvas, R);
    canvas.restore();
    FScreenCurrent = false;
    return;
  }
  DrawPlot(canvas, R);
  FScreenCurrent = false;
}

bool TMyPlot::PrintTo(QPainter& canvas, const TRect& R) {
  // A draw of this plot can only be running further up this same call
  // stack (a handler that pumps events); it cannot finish first, so a
  // bounded wait is all that makes sense.
  for (int i = 0; FPainting && i < 100; ++i) QCoreApplication::processEvents();
  if (FPainting) return false;
  DrawPlot(canvas, R);
  // The body rectangle now belongs to the printed page.
  FScreenCurrent = false;
  return true;
}

void TMyPlot::CopyToClipboard() {
  QImage image(width(), height(), QImage::Format_RGB32);
  if (image.isNull()) return;
  const TBevelCut outer = FBevelOuter, inner = FBevelInner;
  FBevelOuter = bvNone;
  FBevelInner = bvNone;
  {
    QPainter canvas(&image);
    PaintToImpl(canvas, TRect(0, 0, width(), height()), false);
  }
  FBevelOuter = outer;
  FBevelInner = inner;
  QGuiApplication::clipboard()->setImage(image);
}

bool TMyPlot::SaveToBitmapFile(const QString& fileName, QString* error) {
  const auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  try {
    QImage image(width(), height(), QImage::Format_RGB32);
    if (image.isNull()) return fail(QStringLiteral("the picture could not be made"));
    {
      QPainter canvas(&image);
      PaintToImpl(canvas, TRect(0, 0, width(), height()), false);
    }
    // The folder part is everything before the last separator; a bare name
    // has none, and the empty folder neither exists nor can be created.
    const QString name = QDir::fromNativeSeparators(fileName);
    const qsizetype slash = name.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : name.left(slash);
    if (slash == 0) {
      // a file in the root folder
    } else if (folder.isEmpty()) {
      return fail(QStringLiteral("no folder was given"));
    } else {
      QString why;  // one level only
      if (!StationFile::MakeFolder(folder, &why)) return fail(QStringLiteral("the folder could not be made: ") + why);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP")) return fail(QStringLiteral("the picture could not be made"));
    QString why;
    if (!SafeFile::Write(name, bytes, &why)) return fail(why);
    return true;
  } catch (...) {
    return fail(QStringLiteral("out of memory"));
  }
}
