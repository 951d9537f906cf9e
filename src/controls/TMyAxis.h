#pragma once
// Settings of one of the four axes of a TMyPlot, plus the rectangles and
// texts of the labels drawn last (for the label mouse events).  Every change
// asks the plot to repaint; the three range writers also report through
// OnSetMinMax, on every call.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "controls/ControlTypes.h"
#include "controls/TMyGrid.h"

class TMyPlot;

enum TMyTitleAlign { ttaLeft, ttaRight, ttaTop, ttaBottom, ttaCenter };
enum TMyTickStyle { ttsInner, ttsOuter };

class TMyAxis {
 public:
  TMyAxis();
  ~TMyAxis();
  TMyAxis(const TMyAxis&) = delete;
  TMyAxis& operator=(const TMyAxis&) = delete;

  TMyGrid* Grid() const { return FGrid.get(); }
  bool Visible() const { return FVisible; }
  const QString& Title() const { return FTitle; }
  bool LineVisible() const { return FLineVisible; }
  bool TickVisible() const { return FTickVisible; }
  int TickLength() const { return FTickLength; }
  TMyTitleAlign TitleAlign() const { return FTitleAlign; }
  TMyPlot* Plot() const { return FPlot; }
  double Maximum() const { return FMaximum; }
  double Minimum() const { return FMinimum; }
  const QString& LabelFormat() const { return FLabelFormat; }
  TColor LineColor() const { return FLineColor; }
  int Margin() const { return FMargin; }
  int TitleAngle() const { return FTitleAngle; }
  TMyTickStyle TickStyle() const { return FTickStyle; }
  int SplitValue() const { return FSplitValue; }
  TColor TickColor() const { return FTickColor; }

  void SetPlot(TMyPlot* plot) { FPlot = plot; }
  void SetMinimum(double value);
  void SetMaximum(double value);
  void SetMinMax(double a, double b);
  void SetVisible(bool value);
  void SetTitle(const QString& value);
  void SetLabelFormat(const QString& value);
  void SetLineVisible(bool value) { Set(FLineVisible, value); }
  void SetTickVisible(bool value) { Set(FTickVisible, value); }
  void SetTickLength(int value) { Set(FTickLength, value); }
  void SetTitleAlign(TMyTitleAlign value) { Set(FTitleAlign, value); }
  void SetLineColor(TColor value) { Set(FLineColor, value); }
  void SetMargin(int value) { Set(FMargin, value); }
  void SetTitleAngle(int value) { Set(FTitleAngle, value); }
  void SetTickStyle(TMyTickStyle value) { Set(FTickStyle, value); }
  void SetSplitValue(int value) { Set(FSplitValue, value); }
  void SetTickColor(TColor value) { Set(FTickColor, value); }

  // Asks the plot (when there is one) to repaint.
  void Changed();

  // Rectangles and texts of the labels of the latest draw, parallel lists;
  // index k is the LabelIndex of the label events.
  QList<TRect>& LabelRects() { return FLabelRects; }
  const QList<TRect>& LabelRects() const { return FLabelRects; }
  QStringList& LabelTexts() { return FLabelTexts; }
  const QStringList& LabelTexts() const { return FLabelTexts; }

  std::function<void(TMyAxis*, int labelIndex, TMouseButton, TShiftState, int x, int y)> OnLabelMouseUp;
  std::function<void(TMyAxis*, int labelIndex, TMouseButton, TShiftState, int x, int y)> OnLabelMouseDown;
  std::function<void(TMyAxis*, int labelIndex, int x, int y)> OnLabelMouseMove;
  std::function<void(TMyAxis*)> OnSetMinMax;

 private:
  template <typename T>
  void Set(T& field, T value) {
    if (field == value) return;
    field = value;
    Changed();
  }
  void RangeSet();

  std::unique_ptr<TMyGrid> FGrid;
  bool FVisible = true;
  QString FTitle;
  bool FLineVisible = true;
  bool FTickVisible = false;
  int FTickLength = 0;
  TMyTitleAlign FTitleAlign = ttaCenter;
  TMyPlot* FPlot = nullptr;
  double FMaximum = 100.0;
  double FMinimum = 0.0;
  QString FLabelFormat = QStringLiteral("##0.00##");
  TColor FLineColor = clBlack;
  int FMargin = 0;
  int FTitleAngle = 0;
  TMyTickStyle FTickStyle = ttsInner;
  int FSplitValue = 10;
  TColor FTickColor = clBlack;
  QList<TRect> FLabelRects;
  QStringList FLabelTexts;
};
