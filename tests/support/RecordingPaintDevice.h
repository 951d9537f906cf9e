#pragma once
// A paint device that draws nothing and records what a painter does on it:
// every text with its position and font, every line, every rectangle (with
// the brush that fills it) and every pixmap or image, in device coordinates
// (the painter's transform applied), in drawing order.
//
//   RecordingPaintDevice device(800, 1100);   // 96 dpi unless told
//   {
//     QPainter painter(&device);
//     DrawSomething(painter);
//   }
//   for (const auto& t : device.Texts()) ... t.text, t.Top(), t.font ...
//
// A text's position is its baseline start as the painter hands it over;
// Top() gives the top of its line (baseline less the font's ascent on this
// device), the y a top-aligned text was asked for.  Lines from drawRect()
// and fillRect() arrive as rectangles, not as lines.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <memory>
#include <vector>

class RecordingPaintDevice : public QPaintDevice {
 public:
  struct Text {
    QString text;
    QPointF baseline;  // device coordinates
    QFont font;
    QColor color;      // the pen's colour
    int top = 0;       // baseline less ascent, rounded
    int index = 0;     // position among all recorded items
    double X() const { return baseline.x(); }
    int Top() const { return top; }
  };
  struct Line {
    QLineF line;
    QPen pen;
    int index = 0;
  };
  struct Rect {
    QRectF rect;
    QBrush brush;
    QPen pen;
    int index = 0;
  };

  explicit RecordingPaintDevice(int width, int height, int dpi = 96)
      : width_(width), height_(height), dpi_(dpi), engine_(std::make_unique<Engine>(this)) {}

  QPaintEngine* paintEngine() const override { return engine_.get(); }

  const std::vector<Text>& Texts() const { return texts_; }
  const std::vector<Line>& Lines() const { return lines_; }
  const std::vector<Rect>& Rects() const { return rects_; }
  int ImageCount() const { return images_; }
  int PathCount() const { return paths_; }
  int ItemCount() const { return next_; }

  // The recorded texts equal to `text`, in order.
  std::vector<Text> Find(const QString& text) const {
    std::vector<Text> found;
    for (const Text& t : texts_)
      if (t.text == text) found.push_back(t);
    return found;
  }
  // The first recorded text equal to `text`; a default Text (empty) if none.
  Text First(const QString& text) const {
    for (const Text& t : texts_)
      if (t.text == text) return t;
    return Text{};
  }
  bool Has(const QString& text) const { return !Find(text).empty(); }
  // Every recorded text that starts with `prefix`.
  std::vector<Text> StartingWith(const QString& prefix) const {
    std::vector<Text> found;
    for (const Text& t : texts_)
      if (t.text.startsWith(prefix)) found.push_back(t);
    return found;
  }
  // Horizontal lines (y1 == y2), in order.
  std::vector<Line> HorizontalLines() const {
    std::vector<Line> found;
    for (const Line& l : lines_)
      if (l.line.y1() == l.line.y2()) found.push_back(l);
    return found;
  }
  // The width of `text` in `font` on this device, as a painter measures it.
  int TextWidth(const QString& text, const QFont& font) const {
    return QFontMetrics(font, this).horizontalAdvance(text);
  }
  int TextHeight(const QFont& font) const { return QFontMetrics(font, this).height(); }

  void Clear() {
    texts_.clear();
    lines_.clear();
    rects_.clear();
    images_ = 0;
    paths_ = 0;
    next_ = 0;
  }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return width_;
      case PdmHeight: return height_;
      case PdmWidthMM: return width_ * 254 / (dpi_ * 10);
      case PdmHeightMM: return height_ * 254 / (dpi_ * 10);
      case PdmNumColors: return INT_MAX;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return dpi_;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    explicit Engine(RecordingPaintDevice* device) : QPaintEngine(AllFeatures), device_(device) {}
    bool begin(QPaintDevice*) override {
      transform_ = QTransform();
      pen_ = QPen();
      brush_ = QBrush();
      return true;
    }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState& state) override {
      const DirtyFlags dirty = state.state();
      if (dirty & DirtyTransform) transform_ = state.transform();
      if (dirty & DirtyPen) pen_ = state.pen();
      if (dirty & DirtyBrush) brush_ = state.brush();
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
      Text t;
      t.text = item.text();
      t.baseline = transform_.map(p);
      t.font = item.font();
      t.color = pen_.color();
      t.top = qRound(t.baseline.y() - QFontMetricsF(t.font, device_).ascent());
      t.index = device_->next_++;
      device_->texts_.push_back(t);
    }
    void drawLines(const QLineF* lines, int count) override {
      for (int i = 0; i < count; ++i) device_->lines_.push_back({transform_.map(lines[i]), pen_, device_->next_++});
    }
    void drawLines(const QLine* lines, int count) override {
      for (int i = 0; i < count; ++i)
        device_->lines_.push_back({transform_.map(QLineF(lines[i])), pen_, device_->next_++});
    }
    void drawRects(const QRectF* rects, int count) override {
      for (int i = 0; i < count; ++i)
        device_->rects_.push_back({transform_.mapRect(rects[i]), brush_, pen_, device_->next_++});
    }
    void drawRects(const QRect* rects, int count) override {
      for (int i = 0; i < count; ++i)
        device_->rects_.push_back({transform_.mapRect(QRectF(rects[i])), brush_, pen_, device_->next_++});
    }
    void drawPath(const QPainterPath&) override {
      ++device_->paths_;
      ++device_->next_;
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {
      ++device_->paths_;
      ++device_->next_;
    }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {
      ++device_->paths_;
      ++device_->next_;
    }
    void drawEllipse(const QRectF&) override {
      ++device_->paths_;
      ++device_->next_;
    }
    void drawPoints(const QPointF*, int) override { ++device_->next_; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {
      ++device_->images_;
      ++device_->next_;
    }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
      ++device_->images_;
      ++device_->next_;
    }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {
      ++device_->images_;
      ++device_->next_;
    }

   private:
    RecordingPaintDevice* device_;
    QTransform transform_;
    QPen pen_;
    QBrush brush_;
  };

  int width_;
  int height_;
  int dpi_;
  std::unique_ptr<Engine> engine_;
  std::vector<Text> texts_;
  std::vector<Line> lines_;
  std::vector<Rect> rects_;
  int images_ = 0;
  int paths_ = 0;
  int next_ = 0;
};
