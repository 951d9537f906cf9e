#pragma once
// Grid-line settings of one axis.  Color and Style always notify, Visible
// only when it changes.
#include <functional>

#include "controls/ControlTypes.h"

class TMyGrid {
 public:
  TMyGrid() = default;

  TColor Color() const { return FColor; }
  TPenStyle Style() const { return FStyle; }
  bool Visible() const { return FVisible; }

  void SetColor(TColor value) {
    FColor = value;
    Changed();
  }
  void SetStyle(TPenStyle value) {
    FStyle = value;
    Changed();
  }
  void SetVisible(bool value) {
    if (FVisible == value) return;
    FVisible = value;
    Changed();
  }
  void Changed() {
    if (OnChange) OnChange(this);
  }

  std::function<void(TMyGrid*)> OnChange;

 private:
  TColor FColor = clBlack;
  TPenStyle FStyle = psDot;
  bool FVisible = true;
};
