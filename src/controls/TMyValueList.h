#pragma once
// A list of doubles with running extremes.  Max and Min are high-water
// marks: the first value added to an empty list sets both, later values only
// widen them, deleting or overwriting never narrows them, and clearing the
// list resets both to 0.
#include <vector>

class TMyValueList {
 public:
  TMyValueList() = default;

  int Count() const { return static_cast<int>(FValues.size()); }
  double GetValue(int index) const;            // 0 outside the list
  void SetValue(int index, double value);      // extremes untouched
  double Max() const { return FMax; }
  double Min() const { return FMin; }

  void Add(double value);
  void Delete(int index);                      // extremes untouched
  void ClearList();
  void CheckMinMax(double value);

  // Contiguous storage for fast drawing.
  const double* Data() const { return FValues.data(); }

 private:
  std::vector<double> FValues;
  double FMax = 0.0;
  double FMin = 0.0;
};
