#pragma once
// Settings of the peak and valley marks of a series.  Every setter raises
// OnChange only when the value actually changes.
#include <functional>

#include "controls/ControlTypes.h"

enum TMyMarkStyle { tmsYValue, tmsXValue, tmsXYValue, tmsNumber };
enum TMyMarkShowStyle { tmwPeak, tmwVale, tmwBoth };
enum TMyMarkOrientation { tmoHorz, tmoVert };

class TMySeriesMark {
 public:
  TMySeriesMark() = default;

  TColor PeakBackColor() const { return FPeakBackColor; }
  TColor ValeBackColor() const { return FValeBackColor; }
  TBrushStyle BackStyle() const { return FBackStyle; }
  TColor BorderColor() const { return FBorderColor; }
  bool ShowBorder() const { return FShowBorder; }
  bool Ctrl3D() const { return FCtrl3D; }
  TColor ArrowsColor() const { return FArrowsColor; }
  bool ShowArrows() const { return FShowArrows; }
  int ArrowsLength() const { return FArrowsLength; }
  bool Visible() const { return FVisible; }
  double PeakThreshold() const { return FPeakThreshold; }
  TMyMarkStyle Style() const { return FStyle; }
  TMyMarkShowStyle ShowStyle() const { return FShowStyle; }
  TMyMarkOrientation Orientation() const { return FOrientation; }

  void SetPeakBackColor(TColor v) { Set(FPeakBackColor, v); }
  void SetValeBackColor(TColor v) { Set(FValeBackColor, v); }
  void SetBackStyle(TBrushStyle v) { Set(FBackStyle, v); }
  void SetBorderColor(TColor v) { Set(FBorderColor, v); }
  void SetShowBorder(bool v) { Set(FShowBorder, v); }
  void SetCtrl3D(bool v) { Set(FCtrl3D, v); }
  void SetArrowsColor(TColor v) { Set(FArrowsColor, v); }
  void SetShowArrows(bool v) { Set(FShowArrows, v); }
  void SetArrowsLength(int v) { Set(FArrowsLength, v); }
  void SetVisible(bool v) { Set(FVisible, v); }
  void SetPeakThreshold(double v) { Set(FPeakThreshold, v); }
  void SetStyle(TMyMarkStyle v) { Set(FStyle, v); }
  void SetShowStyle(TMyMarkShowStyle v) { Set(FShowStyle, v); }
  void SetOrientation(TMyMarkOrientation v) { Set(FOrientation, v); }

  void Change(TMySeriesMark* sender) {
    if (OnChange) OnChange(sender);
  }

  std::function<void(TMySeriesMark*)> OnChange;

 private:
  template <typename T>
  void Set(T& field, T value) {
    if (field == value) return;
    field = value;
    Change(this);
  }

  TColor FPeakBackColor = 0x80FFFF;
  TColor FValeBackColor = 0x80FFFF;
  TBrushStyle FBackStyle = bsSolid;
  TColor FBorderColor = clBlack;
  bool FShowBorder = true;
  bool FCtrl3D = true;
  TColor FArrowsColor = clBlack;
  bool FShowArrows = true;
  int FArrowsLength = 0;
  bool FVisible = false;
  double FPeakThreshold = 1.0;
  TMyMarkStyle FStyle = tmsYValue;
  TMyMarkShowStyle FShowStyle = tmwBoth;
  TMyMarkOrientation FOrientation = tmoHorz;
};
