// The fitting exports: Fit0 (the one the workstation calls), Fit and PolyFit.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "mathlib/OrthoFit.h"
#include "mathlib/PolyFitCore.h"
#include "mathlib/Tamvek.h"

using tamvek::EvalPoly;
using tamvek::FitStatus;
using tamvek::kMaxTerms;

namespace {

// Fit0 stops one term short of the 20 that Fit accepts, so m = 20 takes its failure path.
constexpr int kFit0MaxTerms = 19;
constexpr int kFit0Slots = 4;
constexpr int kFitSlots = 10;

void ZeroSlots(double* coef, int count) {
  for (int k = 0; k < count; ++k) coef[k] = 0.0;
}

// Points from first to last - 1; 0 when there are none (or too many for an int).
int PointCount(int first, int last) {
  // Subtracting in 64 bits keeps a range such as first = -1, last = INT_MAX from overflowing
  // before it is rejected.
  const long long n = static_cast<long long>(last) - first;
  return (n <= 0 || n > INT_MAX) ? 0 : static_cast<int>(n);
}

// Rounds to single precision; false when the value is outside the float range.
bool Narrow(double v, float& out) {
  // The test is negated so that NaN, which fails every ordered comparison, is refused along with
  // infinities and values that are too large.
  if (!(std::fabs(v) <= static_cast<double>(FLT_MAX))) return false;
  out = static_cast<float>(v);
  return true;
}

// Linear correlation of x and y with every partial sum and every L term held
// in single precision. False on an overflow of the float range.
bool SinglePrecisionCorrelation(const double* x, const double* y, int n, double& r) {
  float sx = 0.0f, sy = 0.0f, sxx = 0.0f, syy = 0.0f, sxy = 0.0f;
  for (int i = 0; i < n; ++i) {
    const double xi = x[i];
    const double yi = y[i];
    // Each sum is widened, added to and rounded back at every point, so the order of the points
    // can change the result. A sum of 16777216 stays there when 1 is added, because a float cannot
    // hold 16777217.
    if (!Narrow(static_cast<double>(sx) + xi, sx) || !Narrow(static_cast<double>(sy) + yi, sy) ||
        !Narrow(static_cast<double>(sxx) + xi * xi, sxx) ||
        !Narrow(static_cast<double>(syy) + yi * yi, syy) ||
        !Narrow(static_cast<double>(sxy) + xi * yi, sxy))
      return false;
  }
  const double dsx = sx, dsy = sy;
  float lxx = 0.0f, lyy = 0.0f, lxy = 0.0f;
  if (!Narrow(static_cast<double>(sxx) - dsx * dsx / n, lxx) ||
      !Narrow(static_cast<double>(syy) - dsy * dsy / n, lyy) ||
      !Narrow(static_cast<double>(sxy) - dsx * dsy / n, lxy))
    return false;
  r = 0.0;
  // Rounding can bring either spread to zero or below; r then stays 0 and the root never sees a
  // negative product.
  if (lxx > 0.0f && lyy > 0.0f) {
    r = static_cast<double>(lxy) / std::sqrt(static_cast<double>(lxx) * static_cast<double>(lyy));
  }
  return std::isfinite(r);
}

// The same correlation in double precision. False on overflow.
bool DoublePrecisionCorrelation(const double* x, const double* y, int n, double& r) {
  double sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
  for (int i = 0; i < n; ++i) {
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    syy += y[i] * y[i];
    sxy += x[i] * y[i];
  }
  const double lxx = sxx - sx * sx / n;
  const double lyy = syy - sy * sy / n;
  const double lxy = sxy - sx * sy / n;
  // An infinity or NaN in any of the sums carries through to one of these three terms, so the sums
  // need no test of their own.
  if (!std::isfinite(lxx) || !std::isfinite(lyy) || !std::isfinite(lxy)) return false;
  r = 0.0;
  if (lxx > 0.0 && lyy > 0.0) r = lxy / std::sqrt(lxx * lyy);
  return std::isfinite(r);
}

// Relative standard deviation (percent) of the non-zero x values.
bool NonZeroRsd(const double* x, int n, double& rsd) {
  // Both passes skip zeros, so count, mean and ss describe the same values. For 0, 9 and 11 the
  // count is 2, the mean 10 and ss 2, which gives about 14.14 percent.
  int count = 0;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    if (x[i] != 0.0) {
      ++count;
      sum += x[i];
    }
  }
  rsd = 0.0;
  // With one value the divisor count - 1 would be 0; this counts as success with rsd = 0, not as a
  // fault.
  if (count <= 1) return true;
  const double mean = sum / count;
  double ss = 0.0;
  for (int i = 0; i < n; ++i) {
    if (x[i] != 0.0) ss += (x[i] - mean) * (x[i] - mean);
  }
  if (!std::isfinite(mean) || !std::isfinite(ss)) return false;
  if (ss >= 0.0 && mean != 0.0) rsd = std::sqrt(ss / (count - 1)) / mean * 100.0;
  return std::isfinite(rsd);
}

}  // namespace

namespace tamvek {

bool PolyFitCore(int m, const double* x, const double* y, int n, double* coef, double* R,
                 double* stats) {
  // Clearing runs with the caller's m, before it is limited, so slots beyond the fitted terms end
  // as 0. With m = 5 and n = 3, five slots are cleared and three are filled.
  for (int k = 0; k < m; ++k) coef[k] = 0.0;
  m = std::min(m, n);
  m = std::min(m, kMaxTerms);
  if (m < 1) return false;

  double z = 0.0;
  // Dividing each x before adding keeps the running sum from overflowing where a plain sum of
  // large values would.
  for (int i = 0; i < n; ++i) z += x[i] / n;
  double A[kMaxTerms];
  // The fit goes into the local A, so a failure here leaves coef cleared and not half written.
  if (OrthoFit(x, y, n, z, m, A) != FitStatus::Ok) return false;
  for (int k = 0; k < m; ++k) coef[k] = A[k];

  if (stats != nullptr) {
    double sumSq = 0.0, sumAbs = 0.0, maxAbs = 0.0;
    for (int i = 0; i < n; ++i) {
      const double e = EvalPoly(A, m, x[i] - z) - y[i];
      sumSq += e * e;
      sumAbs += std::fabs(e);
      maxAbs = std::max(maxAbs, std::fabs(e));
    }
    // A NaN error can slip past std::max but not past the sums, so testing them covers maxAbs too.
    // The test comes before the first store, so stats is written whole or not at all.
    if (!std::isfinite(sumSq) || !std::isfinite(sumAbs)) return false;
    stats[0] = sumSq;
    stats[1] = sumAbs;
    stats[2] = maxAbs;
  }

  if (R == nullptr) return true;
  // Correlation index: the fitted values are taken about the plain mean of x.
  double sx = 0.0, sy = 0.0;
  for (int i = 0; i < n; ++i) {
    sx += x[i];
    sy += y[i];
  }
  const double xbar = sx / n;
  const double ybar = sy / n;
  double explained = 0.0, total = 0.0;
  for (int i = 0; i < n; ++i) {
    const double d = x[i] - xbar;
    double power = 1.0;
    double fitted = A[0];
    for (int k = 1; k < m; ++k) {
      power *= d;
      fitted += A[k] * power;
    }
    explained += (fitted - ybar) * (fitted - ybar);
    total += (y[i] - ybar) * (y[i] - ybar);
  }
  // When every y equals ybar there is no variation to explain and the division has no meaning. The
  // coefficients and statistics stored above stay valid for the caller.
  if (total == 0.0 || !std::isfinite(total) || !std::isfinite(explained)) return false;
  const double index = std::sqrt(explained / total);
  if (!std::isfinite(index)) return false;
  *R = index;
  return true;
}

}  // namespace tamvek

extern "C" {

void Fit0(int m, int first, int last, double* x, double* y, double* coef, double& r,
          double* resid) {
  // Sized from the caller's m even when it is out of range: m = 25 clears 25 slots on failure, m =
  // 0 clears 4.
  const int slots = std::max(m, kFit0Slots);
  const auto fail = [&] {
    ZeroSlots(coef, slots);
    r = 0.0;
  };
  const int n = PointCount(first, last);
  if (m < 1 || m > kFit0MaxTerms || n == 0) return fail();

  const double* px = x + first;
  const double* py = y + first;
  double A[kMaxTerms];
  // Centre 0.0 gives coefficients in plain powers of x, unlike PolyFitCore, whose powers are taken
  // about the mean.
  if (tamvek::OrthoFit(px, py, n, 0.0, m, A) != FitStatus::Ok) return fail();

  if (resid != nullptr) {
    for (int i = 0; i < n; ++i) {
      const double e = EvalPoly(A, m, px[i]) - py[i];
      if (!std::isfinite(e)) return fail();
      resid[first + i] = e;
    }
  }
  for (int k = 0; k < m; ++k) coef[k] = A[k];
  for (int k = m; k < kFit0Slots; ++k) coef[k] = 0.0;

  // Correlation: from here on a fault leaves the fitted coefficients and r = 0.
  double value = 0.0;
  // The linear correlation keeps its sign, so a falling line gives a negative r; the index used
  // for three or more terms is a square root and is never negative.
  if (m <= 2) {
    if (!SinglePrecisionCorrelation(px, py, n, value)) value = 0.0;
  } else {
    double scratch[kMaxTerms];
    double index = 0.0;
    // This second fit is centred, so its coefficients differ from those already in coef and go to
    // scratch. The limit of 1.0 below removes a rounding excess.
    if (tamvek::PolyFitCore(m, px, py, n, scratch, &index, nullptr))
      value = std::min(index, 1.0);
  }
  r = value;
}

bool Fit(int m, int first, int last, double* x, double* y, double* coef, double& r, double& rsd) {
  const int n = PointCount(first, last);
  const double* px = x + first;
  const double* py = y + first;
  double A[kMaxTerms];
  // The range test on m must come before OrthoFit, because A has room for only kMaxTerms terms.
  if (m < 1 || m > kMaxTerms || n == 0 || tamvek::OrthoFit(px, py, n, 0.0, m, A) != FitStatus::Ok) {
    ZeroSlots(coef, std::max(m, kFitSlots));
    r = 0.0;
    return true;
  }
  for (int k = 0; k < m; ++k) coef[k] = A[k];
  for (int k = m; k < kFitSlots; ++k) coef[k] = 0.0;

  double value = 0.0;
  if (!DoublePrecisionCorrelation(px, py, n, value)) {
    r = 0.0;
    return true;
  }
  r = value;
  double spread = 0.0;
  if (NonZeroRsd(px, n, spread)) rsd = spread;
  return true;
}

void PolyFit(int m, double* x, double* y, int n, double* coef, double* R, double* stats) {
  // PolyFitCore stores the index only as its last step, so a failed call leaves *R unset and it is
  // zeroed here.
  if (!tamvek::PolyFitCore(m, x, y, n, coef, R, stats) && R != nullptr) *R = 0.0;
}

}  // extern "C"
