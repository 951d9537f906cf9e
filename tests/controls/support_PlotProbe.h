#pragma once
// A plot that counts full-repaint requests, for tests.
#include "controls/TMyPlot.h"

class CountingPlot : public TMyPlot {
 public:
  using TMyPlot::TMyPlot;
  void Invalidate() override {
    ++invalidations;
    TMyPlot::Invalidate();
  }
  int invalidations = 0;
};
