#pragma once
// The zoom history of a plot: copies of value bounds, oldest first, no
// capacity limit.
#include <QList>

#include "controls/ControlTypes.h"

class TMyUndoZoom {
 public:
  TMyUndoZoom() = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  void Clear() { FItems.clear(); }
  int Add(const TMyRect& r) {
    FItems.append(r);
    return Count() - 1;
  }
  int Add(double left, double top, double right, double bottom) {
    return Add(TMyRect(left, top, right, bottom));
  }
  void Delete(int index) {
    if (index >= 0 && index < Count()) FItems.removeAt(index);
  }
  // A copy of the entry, or all zero outside the history.
  TMyRect GetItem(int index) const {
    if (index < 0 || index >= Count()) return TMyRect(0, 0, 0, 0);
    return FItems[index];
  }

 private:
  QList<TMyRect> FItems;
};
