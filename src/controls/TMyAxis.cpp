/*
 * Keeps an axis's range in order and passes its changes on to the plot. Changes of the grid arrive
 * through its callback and take the same way as the axis's own. RangeSet runs the OnSetMinMax
 * handler before it asks for the repaint.
 */
#include "controls/TMyAxis.h"

#include <utility>

#include "controls/TMyPlot.h"

TMyAxis::TMyAxis() : FGrid(std::make_unique<TMyGrid>()) {
  FGrid->OnChange = [this](TMyGrid*) { Changed(); };
}

TMyAxis::~TMyAxis() = default;

void TMyAxis::Changed() {
  if (FPlot) FPlot->Invalidate();
}

void TMyAxis::RangeSet() {
  if (OnSetMinMax) OnSetMinMax(this);
  Changed();
}

void TMyAxis::SetMinimum(double value) {
  FMinimum = value;
  // The bounds swap rather than clamp: 150 set on 0 to 100 gives 100 to 150.
  if (FMinimum > FMaximum) std::swap(FMinimum, FMaximum);
  RangeSet();
}

void TMyAxis::SetMaximum(double value) {
  FMaximum = value;
  if (FMaximum < FMinimum) std::swap(FMinimum, FMaximum);
  RangeSet();
}

void TMyAxis::SetMinMax(double a, double b) {
  if (a < b) {
    FMinimum = a;
    FMaximum = b;
  } else {
    FMinimum = b;
    FMaximum = a;
  }
  RangeSet();
}

void TMyAxis::SetVisible(bool value) {
  FVisible = value;
  Changed();
}

void TMyAxis::SetTitle(const QString& value) {
  if (FTitle == value) return;
  FTitle = value;
  Changed();
}

void TMyAxis::SetLabelFormat(const QString& value) {
  if (FLabelFormat == value) return;
  FLabelFormat = value;
  Changed();
}
