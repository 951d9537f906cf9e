#include "controls/TMySeriesList.h"

#include "controls/TMySeries.h"

TMySeriesList::~TMySeriesList() { ClearSeries(); }

int TMySeriesList::AddSeries(TMySeries* series) {
  FItems.append(series);
  return Count() - 1;
}

void TMySeriesList::DelSeries(int index) {
  if (index < 0 || index >= Count()) return;
  TMySeries* series = FItems[index];
  if (!series) return;
  // Unlink first: the series may belong to another plot's list by now, and
  // this list must never keep a pointer to a freed series.
  FItems.removeAt(index);
  delete series;
}

void TMySeriesList::ClearSeries() {
  for (int i = Count() - 1; i >= 0; --i) {
    if (i < Count()) DelSeries(i);
  }
  FItems.clear();
}

void TMySeriesList::RemoveSeries(int index) {
  if (index < 0 || index >= Count()) return;
  FItems.removeAt(index);
}

void TMySeriesList::RemoveAll() { FItems.clear(); }

TMySeries* TMySeriesList::GetSeries(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[index];
}

void TMySeriesList::SetSeries(int index, TMySeries* series) {
  if (index < 0 || index >= Count()) return;
  FItems[index] = series;
}

int TMySeriesList::IndexOfSeries(const TMySeries* series) const {
  return static_cast<int>(FItems.indexOf(const_cast<TMySeries*>(series)));
}
