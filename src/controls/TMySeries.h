#pragma once
// One data series of a TMyPlot: parallel X and Y value lists, how they are
// drawn (line and point markers), and peak/valley detection with marks.
// A point appended to a live line series draws its one new segment into the
// plot's display buffer at once; the plot itself is not redrawn.
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "controls/ControlTypes.h"
#include "controls/TMySeriesMark.h"
#include "controls/TMyValueList.h"

class QPainter;
class TMyPlot;
class TMyPointList;

enum TMySeriesStyle : std::uint8_t { tssLine, tssPoint, tssBar, tssArea };
// A set of TMySeriesStyle values, one bit each (bit = 1 << style).
using TMySeriesStyles = std::uint8_t;
constexpr TMySeriesStyles StyleBit(TMySeriesStyle s) { return static_cast<TMySeriesStyles>(1u << s); }

enum TMyPointStyle {
  tpsDot, tpsRectangle, tpsCircle, tpsTriangle, tpsDownTriangle, tpsCross, tpsDiagCross, tpsStar
};
enum TPeakValeType { tpvNone = 0, tpvPeak = 1, tpvVale = 2 };

class TMySeries : public QObject {
  Q_OBJECT
 public:
  explicit TMySeries(QObject* owner = nullptr);
  ~TMySeries() override;

  // Properties.
  double XValue(int i) const { return GetXV(i); }
  double YValue(int i) const { return GetYV(i); }
  double GetXV(int i) const { return FXList.GetValue(i); }
  double GetYV(int i) const { return FYList.GetValue(i); }
  void SetXV(int i, double v);
  void SetYV(int i, double v);
  double MinX() const { return FXList.Min(); }
  double MaxX() const { return FXList.Max(); }
  double MinY() const { return FYList.Min(); }
  double MaxY() const { return FYList.Max(); }
  int Count() const { return FYList.Count(); }
  int GetCount() const { return Count(); }
  bool IsEmpty() const { return FXList.Count() == 0 && FYList.Count() == 0; }
  int Index() const { return GetIndex(); }
  int GetIndex() const;

  bool Active() const { return FActive; }
  TColor LineColor() const { return FLineColor; }
  TColor FillColor() const { return FFillColor; }
  TPenStyle LineStyle() const { return FLineStyle; }
  TMySeriesStyles Styles() const { return FStyles; }
  TMyPointStyle PointStyle() const { return FPointStyle; }
  TMyPlot* Plot() const;
  TMySeriesMark* Mark() const { return FMark.get(); }
  const TMyValueList& XList() const { return FXList; }
  const TMyValueList& YList() const { return FYList; }

  void SetActive(bool v);
  void SetLineColor(TColor v);
  void SetFillColor(TColor v);
  void SetLineStyle(TPenStyle v);
  void SetPointStyle(TMyPointStyle v);
  void SetStyles(TMySeriesStyles v);
  // Attaches the series to `plot` (appending it to the plot's series list).
  void SetPlot(TMyPlot* plot);

  void Add(double y);
  void AddXY(double x, double y);
  bool IsLine() const { return FStyles == StyleBit(tssLine); }
  void Delete(int i);
  void Clear();
  void InvalidatePlot();

  // One step of the zig-zag peak/valley detector; a pass calls it for
  // i = 0, 1, 2, ...  The candidate outputs are written only when point i is
  // a new running high or low; `index` may be null.
  TPeakValeType CalcPeakVale(int i, double* x, double* y, int* index);
  void GetMarkList(TMyPointList* peaks, TMyPointList* vales);
  void DrawSeries(QPainter& canvas);
  void DrawSeriesMark(QPainter& canvas, QPoint point, const QString& text, bool isVale);
  void GetMarkText(int valueIndex, TPeakValeType type, int typeIndex, int totalIndex, QString& text);

  std::function<void(TMySeries*, int valueIndex, TPeakValeType type, int typeIndex, int totalIndex,
                     QString& markText)>
      OnGetMarkText;

 private:
  friend class TMyPlot;
  friend class TMySeriesList;
  void DrawLines(QPainter& canvas);   // fast path: plain line series

  struct Detector {
    double high = 0.0;
    double low = 0.0;
    bool rising = false;
  };

  bool FActive = true;
  TColor FLineColor = clBlack;
  TColor FFillColor = clRed;
  TPenStyle FLineStyle = psSolid;
  QPointer<TMyPlot> FPlot;  // cleared when the plot is destroyed
  TMySeriesStyles FStyles = StyleBit(tssLine);
  TMyPointStyle FPointStyle = tpsDot;
  TMyValueList FXList;
  TMyValueList FYList;
  std::unique_ptr<TMySeriesMark> FMark;
  Detector FDetector;
};
