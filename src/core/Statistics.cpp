#include "core/Statistics.h"

#include <cmath>
#include <cstdint>

namespace {

// A result that overflowed or came from an invalid operation counts as 0.
double FiniteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

void MinMax(const double* x, int n, double& lo, double& hi) {
  lo = hi = x[0];
  for (int i = 1; i < n; ++i) {
    if (x[i] < lo) lo = x[i];
    if (x[i] > hi) hi = x[i];
  }
}

}  // namespace

double Mean(const double* x, int n) {
  if (n <= 0 || !x) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += x[i];
  return FiniteOrZero(sum / n);
}

double StdDev(const double* x, int n) {
  if (n <= 1 || !x) return 0.0;
  double sum = 0.0;
  double sumSq = 0.0;
  for (int i = 0; i < n; ++i) {
    sum += x[i];
    sumSq += x[i] * x[i];
  }
  // The denominator is an integer product; 64 bits keep it exact for any n.
  const int64_t denominator = static_cast<int64_t>(n) * (n - 1);
  const double v = (n * sumSq - sum * sum) / static_cast<double>(denominator);
  // Equal or nearly equal values can leave a tiny negative variance.
  if (!std::isfinite(v) || v <= 0.0) return 0.0;
  return FiniteOrZero(std::sqrt(v));
}

double RSDPercent(const double* x, int n) {
  if (n <= 0 || !x) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += x[i];
  if (sum == 0.0 || !std::isfinite(sum)) return 0.0;
  return FiniteOrZero(StdDev(x, n) / (sum / n) * 100.0);
}

double SpreadPercent(const double* x, int n) {
  if (n < 1 || !x || x[0] == 0.0) return 0.0;
  double lo, hi;
  MinMax(x, n, lo, hi);
  return FiniteOrZero((hi - lo) * 100.0 / x[0]);
}

double MaxDeviationPercent(const double* x, int n) {
  if (n < 1 || !x || x[0] == 0.0) return 0.0;
  double lo, hi;
  MinMax(x, n, lo, hi);
  const double below = x[0] - lo;
  const double above = hi - x[0];
  const double d = (below >= above) ? below : above;
  return FiniteOrZero(d * 100.0 / x[0]);
}
