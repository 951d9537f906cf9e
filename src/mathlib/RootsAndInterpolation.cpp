// Real roots of a polynomial equation (Newton's method with deflation) and
// Lagrange interpolation between samples.
#include <cmath>
#include <exception>
#include <vector>

#include "mathlib/Tamvek.h"

namespace {

constexpr double kMinLeading = 0.00001;
constexpr double kMinDerivative = 1e-15;
constexpr double kNudge = 0.0001;
constexpr double kStepTolerance = 0.000001;
constexpr int kMaxSteps = 100;
// A starting value at a flat spot is moved by kNudge; far enough means the
// derivative stays unusable and the root is given up.
constexpr int kMaxNudges = 1000000;

// Finds one root of the degree-m polynomial C (descending powers) from t,
// then replaces C[0..m-1] by the quotient C / (t - root). False when the
// iteration does not converge or overflows.
bool NewtonRoot(double* C, double* b, int m, double& t) {
  int steps = 0;
  int nudges = 0;
  for (;;) {
    b[0] = C[0];
    double d = 0.0;
    for (int j = 1; j <= m; ++j) {
      b[j] = t * b[j - 1] + C[j];
      d = t * d + b[j - 1];
    }
    if (!std::isfinite(b[m]) || !std::isfinite(d)) return false;
    if (std::fabs(d) < kMinDerivative) {
      const double moved = t + kNudge;
      if (moved == t || ++nudges > kMaxNudges) return false;
      t = moved;
      continue;
    }
    const double delta = b[m] / d;
    if (!std::isfinite(delta)) return false;
    if (std::fabs(delta) < kStepTolerance) {
      for (int j = 0; j < m; ++j) C[j] = b[j];
      return true;
    }
    if (steps == kMaxSteps) return false;
    t = t - delta;
    ++steps;
  }
}

// Absolute value of an index difference (wide enough for any two ints).
long long IntAbs(long long v) { return v < 0 ? -v : v; }

}  // namespace

extern "C" {

int SKNR(int n, double* a, double* roots, double y) {
  if (n < 1) return 0;
  if (std::fabs(a[n]) < kMinLeading || std::isnan(a[n])) return 0;
  try {
    std::vector<double> C(static_cast<size_t>(n) + 1);
    std::vector<double> b(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) C[i] = a[n - i];
    C[n] = C[n] - y;
    if (n == 1) {
      const double root = -C[1] / C[0];
      if (!std::isfinite(root)) return 0;
      roots[1] = root;
      return 1;
    }
    for (int k = 1; k <= n; ++k) {
      double t = roots[k];
      if (!NewtonRoot(C.data(), b.data(), n + 1 - k, t)) return 0;
      roots[k] = t;
    }
    return 1;
  } catch (const std::exception&) {  // work storage could not be had
    return 0;
  }
}

void CalcInsertValue(double* x, double* y, int start, int end, int w, int count, double* ox,
                     double* oy, int* first, int* last) {
  if (IntAbs(static_cast<long long>(start) - end) < w || count < 1) return;
  const int half = w / 2;
  int o = start;
  for (int i = start; i < end; ++i) {
    ox[o] = x[i];
    oy[o] = y[i];
    const double h = std::fabs(x[i] - x[i + 1]) / count;
    double t = x[i];
    const int lo = i - half + 1;
    const int hi = i + half;
    for (int step = 0; step < count; ++step) {
      t = t + h;
      double value = 0.0;
      for (int k = lo; k <= hi; ++k) {
        double num = 1.0;
        double den = 1.0;
        for (int j = lo; j <= hi; ++j) {
          if (j == k) continue;
          num *= t - x[j];
          den *= x[k] - x[j];
        }
        if (den == 0.0) return;  // two equal abscissae in the window
        value += y[k] * num / den;
      }
      ++o;
      ox[o] = t;
      oy[o] = value;
    }
    ++o;
  }
  if (first != nullptr) *first = start;
  if (last != nullptr) *last = o - 1;
}

}  // extern "C"
