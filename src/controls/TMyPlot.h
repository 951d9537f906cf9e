#pragma once
// TMyPlot: the owner-drawn x/y chart control.  It draws a body framed by four
// axes (labels, ticks, grid lines, titles) and then every series of its
// series list clipped to the body; converts between values and pixels;
// fits its ranges to the data with tidy limits; zooms with the mouse
// (animated, with an undo history); paints without flicker through an
// off-screen bitmap; and prints, copies and saves itself.
//
// Live data: a point appended to a line series draws only its new segment
// into the display buffer, and the strips show on the screen at most 25
// times a second (PaintPacer); the plot is redrawn in
// full only after an invalidation (settings, ranges, resize, zoom).  The
// screen is always painted through the display buffer, buffered display or
// not (the window is double-buffered, so it looks the same); the setting
// decides how the plot is drawn onto other targets.
#include <QImage>
#include <QMenu>
#include <QHash>
#include <QPointer>
#include <QLine>
#include <QStaticText>
#include <QVarLengthArray>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "controls/ControlTypes.h"
#include "controls/PaintPacer.h"
#include "controls/TMyAxis.h"
#include "controls/TMyMemBitmap.h"
#include "controls/TMySeries.h"
#include "controls/TMySeriesList.h"
#include "controls/TMyUndoZoom.h"


class QFontMetrics;
class QPainter;

enum TMyZoomStyle { tzsFrame, tzsSolid };

class TMyPlot : public QWidget {
  Q_OBJECT
 public:
  explicit TMyPlot(QWidget* owner = nullptr);
  ~TMyPlot() override;

  // ---- Properties -------------------------------------------------------
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  TColor BodyColor() const { return FBodyColor; }
  void SetBodyColor(TColor value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut value);
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle value);
  bool BufferedDisplay() const { return FBufferedDisplay; }
  void SetBuffered(bool value);

  bool AllowZoom = true;
  TMyZoomStyle ZoomStyle = tzsFrame;
  TPenStyle ZoomFrameLineStyle = psDot;
  TColor ZoomFrameColor = clBlack;
  TColor ZoomFillColor = 0xB4F0A0;

  TMyAxis* LeftAxis() const { return FLeftAxis.get(); }
  TMyAxis* TopAxis() const { return FTopAxis.get(); }
  TMyAxis* RightAxis() const { return FRightAxis.get(); }
  TMyAxis* BottomAxis() const { return FBottomAxis.get(); }
  TMySeriesList* SeriesList() const { return FSeriesList.get(); }
  TMySeries* GetSeries(int index) const;
  void SetSeries(int index, TMySeries* series);
  TMySeries* Series(int index) const { return GetSeries(index); }

  // Menu opened on release of the right button.  A menu whose dynamic
  // property "AutoPopup" is false is never opened by the plot.
  QMenu* PopupMenu() const { return FPopupMenu.data(); }
  void SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }

  // The device the last buffered paint was shown on (the control itself:
  // temporary targets are never kept).
  QPaintDevice* DCanvas() const { return FDCanvas; }
  int DWidth() const { return FDWidth; }
  int DHeight() const { return FDHeight; }

  // ---- Events -----------------------------------------------------------
  std::function<void(TMyPlot*)> OnBeforeDraw;
  std::function<void(TMyPlot*)> OnAfterDraw;
  std::function<void(TMyPlot*, TMyRect)> OnBeforeZoom;
  std::function<void(TMyPlot*, TMyRect)> OnAfterZoom;
  std::function<void(TMyPlot*, TMyAxis*, int labelIndex, double value, QString& labelText)> OnGetAxisLabel;
  std::function<void(TMyPlot*, bool& allowPopup)> OnPopupMenuPopuping;
  std::function<void(TMyPlot*, TMouseButton, TShiftState, int x, int y)> OnMouseDown;
  std::function<void(TMyPlot*, TMouseButton, TShiftState, int x, int y)> OnMouseUp;
  std::function<void(TMyPlot*, TShiftState, int x, int y)> OnMouseMove;
  std::function<void(TMyPlot*)> OnClick;
  std::function<void(TMyPlot*)> OnDblClick;
  // A key pressed while the plot has the focus (Qt key code; the handler
  // may change it).
  std::function<void(TMyPlot*, int& key, TShiftState)> OnKeyDown;

  // ---- Drawing ----------------------------------------------------------
  // Asks for a full repaint (several requests in a row give one paint).
  virtual void Invalidate();
  // OnBeforeDraw, PaintTo(the control, its client rectangle), OnAfterDraw.
  void Paint(QPainter& canvas);
  // Draws the whole plot into R; returns at once when a draw is running.
  void DrawPlot(QPainter& canvas, const TRect& R);
  void DrawBorder(QPainter& canvas, const TRect& R);
  void DrawBody(QPainter& canvas);
  void DrawAxis(QPainter& canvas);
  void DrawSeries(QPainter& canvas);
  bool Painting() const { return FPainting; }
  // The painter of the paint in progress while OnAfterDraw runs (handlers
  // draw their marks with it); null otherwise.
  QPainter* AfterDrawCanvas() const { return FAfterDrawCanvas; }

  // ---- Output -----------------------------------------------------------
  // Draws the plot into R of the painter's device, through the off-screen
  // bitmap when BufferedDisplay is on.  The plot's font is put on the painter.
  void PaintTo(QPainter& canvas, const TRect& R);
  // Draws the plot into R unbuffered, in the font the caller has put on the
  // painter, one device pixel per pen.  Returns false (drawing nothing) when
  // called from inside a draw of this plot, which could never finish first.
  bool PrintTo(QPainter& canvas, const TRect& R);
  void CopyToClipboard();
  // Writes the plot as a BMP file (through a temporary file: an older file
  // stays whole on failure); false with the reason in `error`.
  bool SaveToBitmapFile(const QString& fileName, QString* error = nullptr);

  // ---- Conversions and ranges -------------------------------------------
  void ValueToPoint(double X, double Y, QPoint* point) const;
  void PointToValue(QPoint point, double* X, double* Y) const;
  TRect BodyRect() const { return FBody; }
  TMyRect GetAxisBound() const;
  void SetAxisBound(const TMyRect& r);
  bool GetSeriesAutoSize(TMyRect* R, int index, bool activeOnly);
  void AutoSize();
  static double GetNearDouble(double value, bool up);
  static bool GetGridPos(int k, double upper, double lower, double& result);
  static TColor GetReverseColor(TColor color);
  void GetAxisLabel(TMyAxis* axis, int labelIndex, double value, QString& text);

  // ---- Zoom ------------------------------------------------------------
  void Zoom(const TMyRect& r);
  void Zoom(double left, double top, double right, double bottom);
  void UndoZoom(int n);
  TMyUndoZoom* ZoomHistory() const { return FUndoZoom.get(); }
  bool Zooming() const { return FZooming; }
  bool ZoomBusy() const { return FZoomBusy; }

  // ---- Mouse (the control's own handling; Qt events arrive here) --------
  virtual void MouseDown(TMouseButton button, TShiftState shift, int X, int Y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int X, int Y);
  virtual void MouseMove(TShiftState shift, int X, int Y);
  void DrawZoomRect(int X, int Y);
  // XORs the rectangle being dragged over the picture (done by the paint).
  void PaintZoomRect(QPainter& canvas);
  void DoZoom();
  void DoZoomSub(double left, double top, double right, double bottom);

  // ---- Live segments (used by TMySeries::AddXY) ---------------------------
  // The display buffer when it holds the current screen picture, else null
  // (buffered display or not: the screen is always painted through it).
  QImage* LiveCanvas();
  QSize LiveCanvasSize() const;
  // The buffer changed inside `rect`: that strip is shown with the others
  // of the live points at the pacer's rate (PaintPacer), not once a point.
  void LiveCanvasChanged(const QRect& rect);
  // No buffer to draw on: make sure the next paint shows the new data.
  void LiveCanvasUnavailable();

  // Maps values to pixels with the bounds and body of the latest draw.
  struct Mapper {
    TRect B;
    double XMin, XMax, YMin, YMax, sx, sy;
    QPoint Map(double X, double Y) const {
      int x = AddClamped(B.Left, TruncToInt(X * sx - XMin * sx));
      int y = AddClamped(B.Bottom, -TruncToInt(Y * sy - YMin * sy));
      // Exact values snap to the edges, in this order.
      if (X == XMax) x = B.Right;
      if (X == XMin) x = B.Left;
      if (Y == YMax) y = B.Top;
      if (Y == YMin) y = B.Bottom;
      return QPoint(x, y);
    }
    static int AddClamped(int a, int b) {
      const long long v = static_cast<long long>(a) + b;
      return v > 2147483647LL ? 2147483647 : v < -2147483648LL ? -2147483647 - 1 : static_cast<int>(v);
    }
  };
  Mapper GetMapper() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct LabelText {
    QStaticText text;
    int advance = 0;
  };
  struct AxisPaint;
  void BeginLabels(QPainter& canvas);
  const LabelText& CachedLabel(QPainter& canvas, const QFontMetrics& fm, const QString& text);
  void DrawLabel(QPainter& canvas, int x, int y, const LabelText& label);
  void PaintToImpl(QPainter& canvas, const TRect& R, bool screen);
  void DrawAxisLeftRight(QPainter& canvas, AxisPaint& paint, TMyAxis* axis, bool left);
  void DrawAxisBottom(QPainter& canvas, AxisPaint& paint);
  void DrawAxisTop(QPainter& canvas, AxisPaint& paint);
  void AddVerticalTicks(AxisPaint& paint, int y);
  void AddHorizontalTicks(AxisPaint& paint, int x);
  QString LabelFor(const QString& format, double value);
  void DrawLineBatch(QPainter& canvas, const QVarLengthArray<QLine, 32>& lines, const QColor& color,
                     Qt::PenStyle style);
  void FlushAxisLines(QPainter& canvas, AxisPaint& paint, TMyAxis* grid, TMyAxis* first, TMyAxis* second);
  void DrawFrame(QPainter& canvas, const TRect& R);
  void FireAfterDraw(QPainter& canvas);
  // Frame, body and axes of R; from the kept static picture when nothing
  // they depend on changed since it was drawn.
  void DrawStaticLayer(QPainter& canvas, const TRect& R);
  int TickLengthOf(const TMyAxis* axis, int W) const;
  int OuterTickAllowance(const TMyAxis* axis, int W) const;
  void FireLabelMouse(int kind, TMouseButton button, TShiftState shift, int X, int Y);

  TColor FColor = clBtnFace;
  TColor FBodyColor = clWhite;
  TBevelCut FBevelOuter = bvNone;
  TBevelCut FBevelInner = bvNone;
  TFormBorderStyle FBorderStyle = bsNone;
  bool FBufferedDisplay = true;
  QPointer<QMenu> FPopupMenu;
  QPaintDevice* FDCanvas = nullptr;
  int FDWidth = 0;
  int FDHeight = 0;

  TRect FBody;
  QPoint FZoomStart;
  QPoint FZoomEnd;
  QPoint FZoomLast;
  bool FZooming = false;
  bool FZoomBusy = false;
  bool FPainting = false;
  QPainter* FAfterDrawCanvas = nullptr;
  bool FDestroying = false;
  // True while the display buffer holds the picture on screen, laid out with
  // the current body rectangle; a full redraw is pending otherwise.
  bool FScreenCurrent = false;
  bool FFullRedraw = true;
  // The live strips drawn into the buffer and not shown yet.
  QRect FLiveDirty;
  std::unique_ptr<PaintPacer> FLivePacer;

  QHash<QString, LabelText> FLabelCache;
  QHash<QPair<QString, double>, QString> FLabelTexts;
  // A patterned grid line drawn once, copied for every line like it.
  struct LineStrip {
    QImage image;
    int length = 0;
    bool vertical = false;
    bool reversed = false;
    QRgb color = 0;
    int style = 0;
    bool smooth = false;
  };
  std::vector<LineStrip> FLineStrips;
  QString FLabelCacheKey;
  // Everything but the series, as drawn for the key below: a plot drawn
  // again unchanged (an exposure, a repeated copy, a print preview) copies
  // it instead of drawing frame, grid and labels again.  Invalidate()
  // changes the generation; the rest of the key covers what a draw takes
  // from its painter and the settings written around Invalidate().
  struct StaticKey {
    quint64 generation = 0;
    QSize size;
    int format = 0;
    int hints = 0;
    QString font;
    int bevels = 0;
    bool operator==(const StaticKey&) const = default;
  };
  struct StaticLayer {
    StaticKey key;
    bool drawn = false;  // `image` holds the layer of `key`
    QImage image;
    TRect body;
    QList<TRect> labelRects[4];
    QStringList labelTexts[4];
  };
  StaticLayer FStatic;
  quint64 FGeneration = 0;
  std::unique_ptr<TMyMemBitmap> FBitmap;
  std::unique_ptr<TMyAxis> FLeftAxis;
  std::unique_ptr<TMyAxis> FTopAxis;
  std::unique_ptr<TMyAxis> FRightAxis;
  std::unique_ptr<TMyAxis> FBottomAxis;
  std::unique_ptr<TMySeriesList> FSeriesList;
  std::unique_ptr<TMyUndoZoom> FUndoZoom;
};
