#include "shell/ShellImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace {

QPixmap Blank(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

QPixmap StatusPicture(const QString& name) {
  QPixmap pixmap = Blank(16);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  if (name == QLatin1String("ONLINE")) {
    p.setBrush(QColor(0x20, 0xB0, 0x20));
    p.setPen(QColor(0x10, 0x60, 0x10));
    p.drawEllipse(2, 2, 12, 12);
  } else if (name == QLatin1String("OFFLINE")) {
    p.setBrush(QColor(0xC0, 0x20, 0x20));
    p.setPen(QColor(0x60, 0x10, 0x10));
    p.drawEllipse(2, 2, 12, 12);
  } else if (name == QLatin1String("BUSY")) {
    p.setBrush(QColor(0xF0, 0xC0, 0x20));
    p.setPen(QColor(0x80, 0x60, 0x00));
    p.drawEllipse(2, 2, 12, 12);
    p.drawLine(8, 4, 8, 8);
    p.drawLine(8, 8, 11, 10);
  } else if (name == QLatin1String("USER")) {
    p.setBrush(QColor(0x40, 0x70, 0xC0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(5, 1, 6, 6);
    p.drawRoundedRect(2, 8, 12, 8, 3, 3);
  } else {
    return {};
  }
  return pixmap;
}

// The pictures are our own drawings, kept as SVG resources (in this static
// library, registered on first use) and rendered at the size the bars use.
static void InitImageResources() {
  static const bool done = [] {
    Q_INIT_RESOURCE(ShellImages);
    return true;
  }();
  (void)done;
}

namespace {

QPixmap RenderSvg(const QString& name, int size) {
  InitImageResources();
  QPixmap pixmap = Blank(size);
  QSvgRenderer renderer(QStringLiteral(":/shell/images/%1.svg").arg(name));
  if (!renderer.isValid()) return {};
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  renderer.render(&p, QRectF(0, 0, size, size));
  return pixmap;
}

// The highlighted variant: the picture a little lighter.
QPixmap Lighter(QPixmap pixmap) {
  QPainter p(&pixmap);
  p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  p.fillRect(pixmap.rect(), QColor(255, 255, 255, 70));
  return pixmap;
}

// Tool image index -> picture and, for the four standard actions, the name
// of the freedesktop theme icon that stands for them.
struct ToolPicture {
  int index;
  const char* svg;
  const char* themeName;
};
constexpr ToolPicture kToolPictures[] = {
    {0, "tool_new", "document-new"},     {1, "tool_open", "document-open"},
    {2, "tool_save", "document-save"},   {3, "tool_print", "document-print"},
    {4, "tool_start", nullptr},          {5, "tool_auto", nullptr},
    {6, "tool_stop", nullptr},           {7, "tool_recal", nullptr},
    {8, "tool_comm", nullptr},           {9, "tool_wash", nullptr},
    {12, "tool_lamp_lit", nullptr},      {35, "tool_lamp_change", nullptr},
    {14, "tool_fire_off", nullptr},      {37, "tool_fire_on", nullptr},
    {15, "tool_uv_off", nullptr},        {38, "tool_uv_on", nullptr},
    {16, "tool_heat_off", nullptr},      {39, "tool_heat_on", nullptr},
    {18, "tool_cool_off", nullptr},      {40, "tool_cool_on", nullptr},
    {19, "tool_stir_off", nullptr},      {41, "tool_stir_on", nullptr},
    {42, "tool_beam_single", nullptr},   {43, "tool_beam_double", nullptr},
};

}  // namespace

QString ToolImageResource(int index) {
  for (const ToolPicture& t : kToolPictures)
    if (t.index == index) return QString::fromLatin1(t.svg);
  return {};
}

QIcon ModuleImage(int index, bool hot) {
  static const char* names[] = {"module_instrument", "module_setup", "module_samples", "module_standards",
                                "module_report"};
  if (index < 0 || index >= 5) return {};
  const QPixmap pixmap = RenderSvg(QString::fromLatin1(names[index]), 40);
  return QIcon(hot ? Lighter(pixmap) : pixmap);
}

QIcon ToolImage(int index) {
  if (index < 0 || index >= ToolImageCount) return {};
  for (const ToolPicture& t : kToolPictures) {
    if (t.index != index) continue;
    QIcon own;
    own.addPixmap(RenderSvg(QString::fromLatin1(t.svg), 32));
    own.addPixmap(RenderSvg(QString::fromLatin1(t.svg), 24));
    // A standard action takes the desktop's icon theme when it has one.
    if (t.themeName) return QIcon::fromTheme(QString::fromLatin1(t.themeName), own);
    return own;
  }
  return {};
}
