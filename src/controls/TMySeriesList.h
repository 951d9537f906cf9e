#pragma once
// The series of a plot, drawn in list order.  DelSeries and ClearSeries free
// series; RemoveSeries and RemoveAll only unlink them.
#include <QList>

class TMySeries;

class TMySeriesList {
 public:
  TMySeriesList() = default;
  ~TMySeriesList();
  TMySeriesList(const TMySeriesList&) = delete;
  TMySeriesList& operator=(const TMySeriesList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  int AddSeries(TMySeries* series);
  void DelSeries(int index);
  void DelSeries(TMySeries* series) { DelSeries(IndexOfSeries(series)); }
  void ClearSeries();
  void RemoveSeries(int index);
  void RemoveSeries(TMySeries* series) { RemoveSeries(IndexOfSeries(series)); }
  void RemoveAll();
  TMySeries* GetSeries(int index) const;
  TMySeries* Series(int index) const { return GetSeries(index); }
  void SetSeries(int index, TMySeries* series);
  int IndexOfSeries(const TMySeries* series) const;

 private:
  QList<TMySeries*> FItems;
};
