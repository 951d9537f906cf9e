#include "shell/ShellImages.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <utility>

#include "shell/PackedPicture.h"
#include "shell/RenderedPictures.h"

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
  // Drawn at build time at the sizes the bars show.
  const QByteArray rendered = RenderedPicture(name, size);
  if (!rendered.isEmpty()) {
    QImage ready = UnpackPicture(rendered, size);
    if (!ready.isNull()) return QPixmap::fromImage(std::move(ready));
  }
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

// An icon drawn from one of our SVG pictures when a size of it is first
// asked for (most buttons only ever show one size, some never show), and
// kept.  Sizes answer as for a set of pictures of the listed sizes: the
// largest that fits; other modes are made from the normal picture by the
// style, as for any picture icon.
class SvgPictureEngine : public QIconEngine {
 public:
  SvgPictureEngine(QString name, QList<int> sizes, bool lighter, bool hotWhenActiveOrOn = false)
      : name_(std::move(name)), sizes_(std::move(sizes)), lighter_(lighter), hotWhenActiveOrOn_(hotWhenActiveOrOn) {}

  QIconEngine* clone() const override { return new SvgPictureEngine(*this); }
  QString key() const override { return QStringLiteral("QeltoSvgPicture"); }
  bool isNull() override { return false; }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> out;
    for (int s : sizes_) out.append(QSize(s, s));
    return out;
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int room = std::min(size.width(), size.height());
    int best = 0;
    for (int s : sizes_)
      if (s <= room) best = std::max(best, s);
    // Smaller than every picture: the smallest, scaled down to fit.
    if (best == 0) best = room;
    return QSize(best, best);
  }

  // A picture given for one mode and state is
  // shown for it instead of the drawing.
  void addPixmap(const QPixmap& picture, QIcon::Mode mode, QIcon::State state) override {
    if (!picture.isNull()) given_.insert(Slot(mode, state), picture);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const int side = actualSize(size, mode, state).width();
    if (side <= 0) return {};
    const auto given = given_.constFind(Slot(mode, state));
    if (given != given_.cend()) {
      if (given->width() <= side && given->height() <= side) return *given;
      return given->scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (Hot(mode, state)) return Drawn(side, true);
    const qint64 key = qint64(side) * 8 + int(mode);
    const auto found = drawn_.constFind(key);
    if (found != drawn_.cend()) return *found;
    QPixmap picture = Drawn(side, lighter_);
    if ((mode == QIcon::Disabled || mode == QIcon::Selected) && qobject_cast<QApplication*>(QCoreApplication::instance())) {
      QStyleOption option;
      option.palette = QApplication::palette();
      const QPixmap made = QApplication::style()->generatedIconPixmap(mode, picture, &option);
      if (!made.isNull()) picture = made;
    }
    drawn_.insert(key, picture);
    return picture;
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    if (scale <= 1.0) return pixmap(size, mode, state);
    QPixmap picture = pixmap(size * scale, mode, state);
    picture.setDevicePixelRatio(scale);
    return picture;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const QPixmap picture = pixmap(rect.size(), mode, state);
    if (picture.isNull()) return;
    // Centred in the rectangle, as a picture icon paints.
    QRect target(QPoint(0, 0), picture.size());
    target.moveCenter(rect.center());
    painter->drawPixmap(target, picture);
  }

 private:
  static int Slot(QIcon::Mode mode, QIcon::State state) { return int(mode) * 2 + int(state); }

  // A module button's hot picture: under the pointer and while checked.
  bool Hot(QIcon::Mode mode, QIcon::State state) const {
    return hotWhenActiveOrOn_ && (mode == QIcon::Active || (mode == QIcon::Normal && state == QIcon::On));
  }

  // The drawing at `side`, lighter or not; the slot after the modes' keeps
  // the lighter one.
  QPixmap Drawn(int side, bool lighter) {
    const qint64 key = qint64(side) * 8 + (lighter == lighter_ ? int(QIcon::Normal) : 7);
    const auto found = drawn_.constFind(key);
    if (found != drawn_.cend()) return *found;
    QPixmap picture = RenderSvg(name_, side);
    if (lighter && !picture.isNull()) picture = Lighter(picture);
    drawn_.insert(key, picture);
    return picture;
  }

  QString name_;
  QList<int> sizes_;
  bool lighter_;
  bool hotWhenActiveOrOn_;
  QHash<qint64, QPixmap> drawn_;
  QHash<int, QPixmap> given_;
};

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

constexpr const char* kModulePictures[] = {"module_instrument", "module_setup", "module_samples",
                                           "module_standards", "module_report"};

}  // namespace

QString ToolImageResource(int index) {
  for (const ToolPicture& t : kToolPictures)
    if (t.index == index) return QString::fromLatin1(t.svg);
  return {};
}

QIcon ModuleImage(int index, bool hot) {
  if (index < 0 || index >= 5) return {};
  return QIcon(new SvgPictureEngine(QString::fromLatin1(kModulePictures[index]), {40}, hot));
}

QIcon ModuleButtonImage(int index) {
  if (index < 0 || index >= 5) return {};
  return QIcon(new SvgPictureEngine(QString::fromLatin1(kModulePictures[index]), {40}, false, true));
}

QIcon ToolImage(int index) {
  if (index < 0 || index >= ToolImageCount) return {};
  for (const ToolPicture& t : kToolPictures) {
    if (t.index != index) continue;
    const QIcon own(new SvgPictureEngine(QString::fromLatin1(t.svg), {24, 32}, false));
    // A standard action takes the desktop's icon theme when it has one.
    if (t.themeName) return QIcon::fromTheme(QString::fromLatin1(t.themeName), own);
    return own;
  }
  return {};
}
