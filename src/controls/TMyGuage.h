#pragma once
// TMyGuage: a progress gauge filled in proportion to Position between Min and
// Max, drawn as a shaded fill with a percentage text, as grid cells, or as a
// segmented "industrial" display.  It paints through an off-screen bitmap.
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "controls/ControlTypes.h"
#include "controls/PaintPacer.h"

enum TMyGuageTextAlign { gtAnearMin, gtCenter, gtAnearMax, gtFree };
enum TMyGuageOrientation { goHorz, goVert };
enum TMyGuageStyle { gsFill, gsGrid, gsIndustry };

class TMyGuage : public QWidget {
  Q_OBJECT
 public:
  explicit TMyGuage(QWidget* owner = nullptr);
  ~TMyGuage() override;

  TColor BackColor() const { return FBackColor; }
  TColor ForeColor() const { return FForeColor; }
  TColor TextBackColor() const { return FTextBackColor; }
  TColor TextForeColor() const { return FTextForeColor; }
  TBevelCut BevelOuter() const { return FBevelOuter; }
  TBevelCut BevelInner() const { return FBevelInner; }
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  TMyGuageTextAlign TextAlign() const { return FTextAlign; }
  TMyGuageOrientation Orientation() const { return FOrientation; }
  TMyGuageStyle Style() const { return FStyle; }
  int Max() const { return FMax; }
  int Min() const { return FMin; }
  int Position() const { return FPosition; }
  bool ShowText() const { return FShowText; }

  void SetBackColor(TColor v) { Set(FBackColor, v); }
  void SetForeColor(TColor v) { Set(FForeColor, v); }
  void SetTextBackColor(TColor v) { Set(FTextBackColor, v); }
  void SetTextForeColor(TColor v) { Set(FTextForeColor, v); }
  void SetBevelOuter(TBevelCut v) { Set(FBevelOuter, v); }
  void SetBevelInner(TBevelCut v) { Set(FBevelInner, v); }
  void SetBorderStyle(TFormBorderStyle v) { Set(FBorderStyle, v); }
  void SetTextAlign(TMyGuageTextAlign v) { Set(FTextAlign, v); }
  void SetOrientation(TMyGuageOrientation v) { Set(FOrientation, v); }
  void SetStyle(TMyGuageStyle v) { Set(FStyle, v); }
  void SetMax(int v) { Set(FMax, v); }      // Position is not clamped
  void SetMin(int v) { Set(FMin, v); }
  void SetShowText(bool v) { Set(FShowText, v); }
  // Stores and repaints when the value differs (and the picture with it:
  // a step smaller than a pixel that leaves the percentage as it was
  // leaves the shown picture alone); fires OnPosChange always.
  void SetPosition(int v);
  // 0 (the default): a position's new picture is painted at once.  Else at
  // most once per `ms` (PaintPacer): the gauge of a stream of live points
  // repaints at a fixed rate, and the newest position is always shown in the
  // end.  Changes of the other properties repaint at once either way.
  void SetPaintInterval(int ms);
  int PaintInterval() const { return FPacer ? FPacer->Interval() : 0; }

  // Repaints at once.
  virtual void Refresh();

  // The filled fraction: 0 when Max = Min, else (Position - Min) / |Max - Min|
  // + 0.0005, in single precision.
  float Fraction() const;
  // The percentage text, e.g. "29%".
  QString PercentText() const;
  // Draws the gauge into `r` of the painter.
  void DrawGuage(QPainter& canvas, TRect r);
  // The off-screen bitmap (null before the first paint).
  const QImage& Bitmap() const { return FBitmap; }

  // Mixes c1 towards c2: step `step` of `steps`, per colour component.
  static TColor BlendColor(TColor c1, TColor c2, int steps, int step);

  std::function<void(QObject* sender, int& pos)> OnPosChange;
  std::function<void(QObject* sender, QString& text)> OnDrawText;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  template <typename T>
  void Set(T& field, T value) {
    if (field == value) return;
    field = value;
    FPainted.valid = false;
    Refresh();
  }
  // What of the picture follows the position: the moving edge of the
  // filled part and the text (when drawn).
  struct PictureKey {
    bool valid = false;
    int edge = 0;
    QString text;
    bool operator==(const PictureKey&) const = default;
  };
  PictureKey PictureFor(TRect r) const;
  // Whether the position's picture differs from the one on the screen.
  bool PictureChanged() const;
  struct Shaped {
    QStaticText text;
    int advance = 0;
  };
  const Shaped& ShapedText(const QString& text);
  void resizeEvent(QResizeEvent* event) override;

  TColor FBackColor = clWhite;
  TColor FForeColor = clBlue;
  TColor FTextBackColor = clBlack;
  TColor FTextForeColor = clWhite;
  TBevelCut FBevelOuter = bvNone;
  TBevelCut FBevelInner = bvNone;
  TFormBorderStyle FBorderStyle = bsSingle;
  TMyGuageTextAlign FTextAlign = gtCenter;
  TMyGuageOrientation FOrientation = goHorz;
  TMyGuageStyle FStyle = gsFill;
  int FMax = 100;
  int FMin = 0;
  int FPosition = 0;
  bool FShowText = true;
  QImage FBitmap;
  // The key of the picture last painted on screen.
  PictureKey FPainted;
  // The texts drawn so far in the default font they were shaped for, at
  // the resolution they were measured at.
  std::unique_ptr<QFont> FTextFont;
  std::unique_ptr<QFontMetrics> FTextMetrics;
  int FTextDpi = 0;
  int FTextHeight = 0;
  QHash<QString, Shaped> FTexts;
  // Paces the position's repaints (null: at once).
  std::unique_ptr<PaintPacer> FPacer;
};
