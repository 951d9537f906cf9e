#include "controls/TMyValueList.h"

#include <climits>

double TMyValueList::GetValue(int index) const {
  if (index < 0 || index >= Count()) return 0.0;
  return FValues[static_cast<std::size_t>(index)];
}

void TMyValueList::SetValue(int index, double value) {
  if (index < 0 || index >= Count()) return;
  FValues[static_cast<std::size_t>(index)] = value;
}

void TMyValueList::Add(double value) {
  if (Count() == INT_MAX) return;
  FValues.push_back(value);
  CheckMinMax(value);
}

void TMyValueList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  FValues.erase(FValues.begin() + index);
}

void TMyValueList::ClearList() {
  FValues.clear();
  FValues.shrink_to_fit();
  FMax = 0.0;
  FMin = 0.0;
}

void TMyValueList::CheckMinMax(double value) {
  if (Count() == 1) {
    FMax = FMin = value;
    return;
  }
  if (value < FMin) FMin = value;
  if (value > FMax) FMax = value;
}
