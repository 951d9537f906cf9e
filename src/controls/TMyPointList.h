#pragma once
// A list of (X, Y) points with running extremes (high-water marks reset only
// by Clear).  Receives the peaks and valleys a series finds.
#include <vector>

struct TMyPoint {
  double X = 0.0;
  double Y = 0.0;
  TMyPoint() = default;
  TMyPoint(double x, double y) : X(x), Y(y) {}
};

class TMyPointList {
 public:
  TMyPointList() = default;

  int Count() const { return static_cast<int>(FPoints.size()); }
  // A copy of point `index`, or (0, 0) outside the list.
  TMyPoint Item(int index) const;
  void Add(double x, double y);
  void Clear();

  double MaxX() const { return FMaxX; }
  double MinX() const { return FMinX; }
  double MaxY() const { return FMaxY; }
  double MinY() const { return FMinY; }

 private:
  std::vector<TMyPoint> FPoints;
  double FMaxX = 0.0;
  double FMinX = 0.0;
  double FMaxY = 0.0;
  double FMinY = 0.0;
};
