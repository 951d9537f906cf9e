#pragma once
// A paint device that records what is painted on it instead of drawing:
// each text with its baseline position and font, each line, and each
// rectangle with its brush colour (fills such as a sheet being wiped show
// up as rectangles).  Positions are in device pixels after the painter's
// transform.  Size and resolution are chosen by the test, so a page routine
// can be laid out on a device of any page size.
//
//   PaintItemRecorder page(QSize(800, 1100), 96);
//   { QPainter p(&page); DrawSomething(p); }
//   QVERIFY(page.Texts().contains("Page 1"));
#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextItem>
#include <algorithm>

class PaintItemRecorder : public QPaintDevice {
 public:
  struct Item {
    enum Kind { Text, Line, Rect } kind = Text;
    QString text;    // Text
    QPointF pos;     // Text: baseline start
    QFont font;      // Text
    QLineF line;     // Line
    QRectF rect;     // Rect
    QColor brush;    // Rect: the fill (invalid when not filled)
  };

  explicit PaintItemRecorder(QSize size = QSize(800, 1100), int dpi = 96)
      : size_(size), dpi_(dpi), engine_(this) {}
  ~PaintItemRecorder() override = default;

  QPaintEngine* paintEngine() const override { return &engine_; }

  const QList<Item>& Items() const { return items_; }
  void Clear() { items_.clear(); }
  // Every text in the order painted.
  QStringList Texts() const {
    QStringList texts;
    for (const Item& item : items_)
      if (item.kind == Item::Text) texts << item.text;
    return texts;
  }
  // The items painted after the last filled rectangle of `colour` that
  // covers at least the top-left quarter of the device (a wiped sheet);
  // every item when there is none.
  QList<Item> ItemsAfterLastWipe(const QColor& colour = Qt::white) const {
    qsizetype from = 0;
    for (qsizetype i = 0; i < items_.size(); ++i) {
      const Item& item = items_[i];
      if (item.kind == Item::Rect && item.brush == colour && item.rect.width() >= size_.width() / 2 &&
          item.rect.height() >= size_.height() / 2)
        from = i + 1;
    }
    return items_.mid(from);
  }
  static QStringList TextsOf(const QList<Item>& items) {
    QStringList texts;
    for (const Item& item : items)
      if (item.kind == Item::Text) texts << item.text;
    return texts;
  }
  // The texts on the baseline of the first text equal to `text`, left to
  // right; empty when there is none.
  QStringList LineOf(const QString& text) const {
    const Item* first = FindText(text);
    QList<const Item*> line;
    if (first)
      for (const Item& item : items_)
        if (item.kind == Item::Text && qAbs(item.pos.y() - first->pos.y()) < 0.5) line << &item;
    std::stable_sort(line.begin(), line.end(), [](const Item* a, const Item* b) { return a->pos.x() < b->pos.x(); });
    QStringList texts;
    for (const Item* item : line) texts << item->text;
    return texts;
  }
  // The first text item equal to `text`; null when none.
  const Item* FindText(const QString& text) const {
    for (const Item& item : items_)
      if (item.kind == Item::Text && item.text == text) return &item;
    return nullptr;
  }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      case PdmWidthMM: return size_.width() * 254 / (dpi_ * 10);
      case PdmHeightMM: return size_.height() * 254 / (dpi_ * 10);
      case PdmNumColors: return 0x7fffffff;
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
    explicit Engine(PaintItemRecorder* device) : QPaintEngine(AllFeatures), device_(device) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState& state) override {
      if (state.state() & DirtyTransform) transform_ = state.transform();
      if (state.state() & DirtyFont) font_ = state.font();
      if (state.state() & DirtyBrush) brush_ = state.brush();
    }
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override {
      Item item;
      item.kind = Item::Text;
      item.text = textItem.text();
      item.pos = transform_.map(p);
      item.font = textItem.font();
      device_->items_.append(item);
    }
    void drawLines(const QLineF* lines, int count) override {
      for (int i = 0; i < count; ++i) {
        Item item;
        item.kind = Item::Line;
        item.line = transform_.map(lines[i]);
        device_->items_.append(item);
      }
    }
    void drawLines(const QLine* lines, int count) override {
      for (int i = 0; i < count; ++i) {
        const QLineF line(lines[i]);
        drawLines(&line, 1);
      }
    }
    void drawRects(const QRectF* rects, int count) override {
      for (int i = 0; i < count; ++i) {
        Item item;
        item.kind = Item::Rect;
        item.rect = transform_.mapRect(rects[i]);
        if (brush_.style() != Qt::NoBrush) item.brush = brush_.color();
        device_->items_.append(item);
      }
    }
    void drawRects(const QRect* rects, int count) override {
      for (int i = 0; i < count; ++i) {
        const QRectF rect(rects[i]);
        drawRects(&rect, 1);
      }
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawEllipse(const QRectF&) override {}

   private:
    PaintItemRecorder* device_;
    QTransform transform_;
    QFont font_;
    QBrush brush_;
  };

  QSize size_;
  int dpi_;
  mutable Engine engine_;
  QList<Item> items_;
};
