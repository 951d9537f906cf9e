#include "controls/TMyPointList.h"

#include <climits>
#include <cstddef>

TMyPoint TMyPointList::Item(int index) const {
  if (index < 0 || index >= Count()) return TMyPoint();
  return FPoints[static_cast<std::size_t>(index)];
}

void TMyPointList::Add(double x, double y) {
  if (Count() == INT_MAX) return;
  FPoints.emplace_back(x, y);
  if (Count() == 1) {
    FMaxX = FMinX = x;
    FMaxY = FMinY = y;
    return;
  }
  if (x > FMaxX) FMaxX = x;
  if (x < FMinX) FMinX = x;
  if (y > FMaxY) FMaxY = y;
  if (y < FMinY) FMinY = y;
}

void TMyPointList::Clear() {
  FPoints.clear();
  FMaxX = FMinX = FMaxY = FMinY = 0.0;
}
