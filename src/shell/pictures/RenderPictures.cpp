// Build tool: draws the tool-bar and module-bar pictures (our SVG drawings)
// at the sizes the bars show them, as the program draws them, and writes a
// C++ source that holds their pixels packed (RenderedPicture(), see
// shell/RenderedPictures.h and shell/PackedPicture.h).  A start then reads a
// picture instead of drawing it.  A picture that would not read back to the
// very pixels drawn is left out; the program then draws it itself.
//
//   qelto_render_pictures OUTPUT.cpp SIZES FILE.svg...
//   SIZES: "tool_=24,32;module_=40" (the sizes for each name prefix)
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <cstdio>

#include "shell/PackedPicture.h"

namespace {

// As the program draws a picture (ShellImages.cpp, RenderSvg).
QPixmap Draw(const QString& file, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(file);
  if (!renderer.isValid()) return {};
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  renderer.render(&p, QRectF(0, 0, size, size));
  return pixmap;
}

QList<int> SizesOf(const QString& name, const QString& table) {
  QList<int> sizes;
  for (const QString& entry : table.split(u';', Qt::SkipEmptyParts)) {
    const QString prefix = entry.section(u'=', 0, 0);
    if (!name.startsWith(prefix)) continue;
    for (const QString& s : entry.section(u'=', 1).split(u',', Qt::SkipEmptyParts)) sizes << s.toInt();
  }
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  // The tool draws into memory only.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: qelto_render_pictures OUTPUT.cpp SIZES FILE.svg...\n");
    return 2;
  }
  QByteArray data, entries;
  int offset = 0;
  for (int i = 3; i < args.size(); ++i) {
    const QString name = QFileInfo(args[i]).completeBaseName();
    if (name.toUtf8().size() >= 32) {
      std::fprintf(stderr, "qelto_render_pictures: name too long: %s\n", qPrintable(name));
      return 1;
    }
    for (int size : SizesOf(name, args[2])) {
      const QPixmap drawn = Draw(args[i], size);
      if (drawn.isNull()) {
        std::fprintf(stderr, "qelto_render_pictures: cannot draw %s\n", qPrintable(args[i]));
        return 1;
      }
      const QImage pixels = drawn.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
      const QByteArray packed = PackPicture(pixels);
      if (packed.isEmpty() || UnpackPicture(packed, size) != pixels) {
        std::fprintf(stderr, "qelto_render_pictures: %s at %d left to the program\n", qPrintable(name), size);
        continue;
      }
      // One block of bytes and a table of offsets: constant data without
      // pointers, so nothing of it is written at load time.
      entries += "    {\"" + name.toUtf8() + "\", " + QByteArray::number(size) + ", " +
                 QByteArray::number(offset) + ", " + QByteArray::number(packed.size()) + "},\n";
      for (int b = 0; b < packed.size(); ++b, ++offset) {
        if (offset % 20 == 0) data += "\n ";
        data += ' ' + QByteArray::number(uchar(packed[b])) + ',';
      }
    }
  }
  QByteArray out = "// Made by qelto_render_pictures from the SVG drawings; do not edit.\n"
                   "#include \"shell/RenderedPictures.h\"\n\nnamespace {\n\n"
                   "const unsigned char kPictureBytes[] = {" +
                   data +
                   "\n 0};\n\nstruct Picture {\n  char name[32];\n  int size;\n  int offset;\n  int length;\n};\n"
                   "const Picture kPictures[] = {\n" +
                   entries +
                   "};\n\n}  // namespace\n\n"
                   "QByteArray RenderedPicture(const QString& name, int size) {\n"
                   "  for (const Picture& p : kPictures)\n"
                   "    if (p.size == size && name == QLatin1String(p.name))\n"
                   "      return QByteArray::fromRawData(reinterpret_cast<const char*>(kPictureBytes) + p.offset, "
                   "p.length);\n"
                   "  return {};\n}\n";
  QFile file(args[1]);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size()) {
    std::fprintf(stderr, "qelto_render_pictures: cannot write %s\n", qPrintable(args[1]));
    return 1;
  }
  return 0;
}
