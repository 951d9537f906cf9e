// The three-term recurrence (Forsythe's method). Every step is done in the
// order below on purpose: the exact-zero norm tests and the rounding of the
// coefficients depend on it.
#include "mathlib/OrthoFit.h"

#include <cmath>

namespace tamvek {
namespace {

// A norm below this fraction of the size of the polynomial's terms (both
// squared) is cancellation noise: the polynomial vanishes on the points.
constexpr double kNegligibleNorm = 1e-18;

bool Negligible(double d2, double scale2) { return d2 <= kNegligibleNorm * scale2; }

bool Finite3(double a, double b, double c) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

template <bool kShift>
FitStatus OrthoFitImpl(const double* x, const double* y, int n, double shift, int m, double* A) {
  auto U = [x, shift](int i) {
    if constexpr (kShift) {
      return x[i] - shift;
    } else {
      (void)shift;
      return x[i];
    }
  };
  if (n <= 0) return FitStatus::NoPoints;

  double su = 0.0;
  double sy = 0.0;
  for (int i = 0; i < n; ++i) {
    su += U(i);
    sy += y[i];
  }
  const double xbar = su / n;
  const double ybar = sy / n;
  if (!std::isfinite(xbar) || !std::isfinite(ybar)) return FitStatus::Overflow;

  double B[kMaxTerms] = {};  // previous orthogonal polynomial
  double T[kMaxTerms] = {};  // current one
  double S[kMaxTerms] = {};  // next one
  B[0] = 1.0;
  A[0] = ybar;
  double d1 = n;
  if (m <= 1) return FitStatus::Ok;

  {
    // Distinct abscissae, counted until there are enough for the terms.
    double seen[kMaxTerms];
    int distinct = 0;
    for (int i = 0; i < n && distinct < m; ++i) {
      const double u = U(i);
      bool known = false;
      for (int k = 0; k < distinct && !known; ++k) known = seen[k] == u;
      if (!known) seen[distinct++] = u;
    }
    // All equal keeps its own outcome; otherwise too few for the terms.
    if (distinct == 1) return FitStatus::DegenerateFirst;
    if (distinct < m) return FitStatus::TooFewAbscissae;
  }

  // Degree 1: T = u - xbar.
  T[0] = -xbar;
  T[1] = 1.0;
  double d2 = 0.0;
  double c = 0.0;
  double g = 0.0;
  double scale2 = 0.0;
  for (int i = 0; i < n; ++i) {
    const double u = U(i);
    const double q = u - xbar;
    const double qq = q * q;
    d2 += qq;
    c += y[i] * q;
    g += u * qq;
    const double size = std::fabs(u) + std::fabs(xbar);
    scale2 += size * size;
  }
  if (d2 == 0.0 || Negligible(d2, scale2)) return FitStatus::DegenerateFirst;
  if (!Finite3(d2, c, g)) return FitStatus::Overflow;
  c = c / d2;
  double alpha = g / d2;
  double beta = d2 / d1;
  d1 = d2;
  A[1] = c * T[1];
  A[0] = A[0] + c * T[0];
  if (!Finite3(c, alpha, beta)) return FitStatus::Overflow;

  // Degrees 2 .. m-1: S = (u - alpha) T - beta B.
  for (int j = 2; j < m; ++j) {
    S[j] = T[j - 1];
    S[j - 1] = -alpha * T[j - 1] + T[j - 2];
    for (int k = j - 2; k >= 1; --k) S[k] = -alpha * T[k] + T[k - 1] - beta * B[k];
    S[0] = -alpha * T[0] - beta * B[0];

    d2 = 0.0;
    c = 0.0;
    g = 0.0;
    scale2 = 0.0;
    for (int i = 0; i < n; ++i) {
      const double u = U(i);
      double s = S[j];
      double size = std::fabs(S[j]);
      for (int k = j - 1; k >= 0; --k) {
        s = s * u + S[k];
        size = size * std::fabs(u) + std::fabs(S[k]);
      }
      const double ss = s * s;
      d2 += ss;
      c += y[i] * s;
      g += u * ss;
      scale2 += size * size;
    }
    if (d2 == 0.0 || Negligible(d2, scale2)) return FitStatus::DegenerateLater;
    if (!Finite3(d2, c, g)) return FitStatus::Overflow;
    c = c / d2;
    alpha = g / d2;
    beta = d2 / d1;
    d1 = d2;
    if (!Finite3(c, alpha, beta)) return FitStatus::Overflow;
    A[j] = c * S[j];
    T[j] = S[j];
    for (int k = j - 1; k >= 0; --k) {
      A[k] = A[k] + c * S[k];
      B[k] = T[k];
      T[k] = S[k];
    }
  }
  for (int k = 0; k < m; ++k) {
    if (!std::isfinite(A[k])) return FitStatus::Overflow;
  }
  return FitStatus::Ok;
}

}  // namespace

FitStatus OrthoFit(const double* x, const double* y, int n, double shift, int m, double* A) {
  if (shift == 0.0) return OrthoFitImpl<false>(x, y, n, shift, m, A);
  return OrthoFitImpl<true>(x, y, n, shift, m, A);
}

}  // namespace tamvek
