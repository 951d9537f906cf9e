#include "core/DoubleBeamSignal.h"

#include <cmath>
#include <vector>

#include "core/Measurement.h"
#include "core/ReadingEvaluation.h"
#include "core/SignalCalc.h"
#include "mathlib/Tamvek.h"


namespace {
constexpr double kFlatSlope = 0.7;
constexpr double kBlankNudge = 1.002;
constexpr double K12[] = {1.001, 1.003, 1.005, 1.007, 1.009, 1.01, 1.02, 1.03, 1.04, 1.05, 1.07, 1.09};
constexpr double K11[] = {1.001, 1.002, 1.003, 1.005, 1.007, 1.009, 1.01, 1.02, 1.03, 1.04, 1.05};
constexpr double K7[] = {1.005, 1.007, 1.01, 1.015, 1.02, 1.025, 1.03};

// m, q and m times (up) or divided by (down) each factor, closest to target.
template <size_t N>
double Pull(double target, double m, double q, const double (&factors)[N], bool up) {
  double values[N + 2];
  values[0] = m;
  values[1] = q;
  for (size_t i = 0; i < N; ++i) values[i + 2] = up ? m * factors[i] : m / factors[i];
  return ClosestChoice(target, values, static_cast<int>(N + 2));
}

// Slope and intercept of a straight line through points [from, from + n).
void FitLine(const TDoubleChannelDataList& points, int from, int n, int channel, double& k0, double& k1) {
  // Fit0 takes n + 2 signals and a residual array of at least n.
  std::vector<double> x(static_cast<size_t>(n) + 2, 0.0), y(static_cast<size_t>(n) + 2, 0.0);
  std::vector<double> resid(static_cast<size_t>(n) + 2, 0.0);
  for (int i = 0; i < n; ++i) {
    x[static_cast<size_t>(i)] = i * kLivePointSeconds;
    y[static_cast<size_t>(i)] = points.GetItems(from + i)->Get(channel);
  }
  double coef[4] = {0, 0, 0, 0};
  double r = 0.0;
  if (n > 0) Fit0(2, 0, n, x.data(), y.data(), coef, r, resid.data());
  k0 = coef[0];
  k1 = coef[1];
}
}  // namespace

double ClosestChoice(double target, const double* values, int count) {
  if (count <= 0) return target;
  double best = values[0];
  for (int i = 1; i < count; ++i)
    if (std::fabs(values[i] - target) < std::fabs(best - target)) best = values[i];
  return best;
}

void DoubleBeamReadingSignal(Measurement& measurement, const TDoubleChannelDataList& points, double out[3]) {
  const int n = points.Count();
  const int half = n / 2;
  for (int c = 0; c < 3; ++c) {
    double h0 = 0, h1 = 0;
    FitLine(points, half, half, c, h0, h1);
    measurement.HalfSlope[c] = std::fabs(h1);
    double k0 = 0, k1 = 0;
    FitLine(points, 0, n, c, k0, k1);
    if (measurement.HalfSlope[c] < kFlatSlope) {
      const double t = n * kLivePointSeconds;
      out[c] = RoundValue((k0 + (k0 + k1 * t)) * t / 2);
    } else {
      double sum = 0.0;
      for (int i = 0; i < n; ++i) sum += points.GetItems(i)->Get(c);
      out[c] = RoundValue(sum * kLivePointSeconds);
    }
  }
}

void CorrectDoubleBeamSignal(Measurement& measurement, const DoubleBeamReading& reading, double values[3]) {
  DoubleBeamState& state = measurement.DoubleBeam;
  const int b = measurement.StdBlankList.Count();
  const bool blank = reading.ListType == ListCarrierBlank;

  // Blank settling.
  int n = 3;
  if (reading.Interference) {
    state.BlankStable = true;
    state.StableBlankIndex = 0;
    n = 1;
  } else if (blank && !state.BlankStable && b >= 3) {
    bool inBand = true;
    for (int c = 0; c < 3 && inBand; ++c) {
      if (!ChannelInUse(measurement, c)) continue;
      const double before = (double(measurement.StdBlankList.GetItems(b - 3)->IF[c]) + measurement.StdBlankList.GetItems(b - 2)->IF[c]) / 2;
      // A zero signal has no ratio: it is outside the band.
      if (values[c] == 0.0) {
        inBand = false;
        break;
      }
      const double ratio = before / values[c];
      inBand = ratio > 0.9 && ratio < 1.1;
    }
    if (inBand) {
      state.BlankStable = true;
      state.StableBlankIndex = b - 1;
    }
  }

  // The blank being measured is the last of the list and has no value yet:
  // when it was just found stable, its own readings are pulled toward the
  // blank before it, never toward itself.
  int stableIndex = state.StableBlankIndex;
  if (blank && stableIndex == b - 1) stableIndex = b - 2;
  const SAMPLE_PARAMS* stable =
      (stableIndex >= 0 && stableIndex < b) ? measurement.StdBlankList.GetItems(stableIndex) : nullptr;
  for (int c = 0; c < 3; ++c) {
    const double ref = reading.Reference[c];
    if (!blank || b <= n) {
      // Drift of the reference light since the calibration.
      if (ref != 0.0 && reading.ReferenceLevel[c] != 0.0) values[c] /= ref / reading.ReferenceLevel[c];
    } else if (state.BlankStable && stable) {
      const double s = stable->IF[c];
      const double sRef = stable->RefIF[c];
      const double r = sRef != 0.0 ? ref / sRef : 0.0;
      const double m = values[c];
      if (measurement.HalfSlope[c] < kFlatSlope) {
        if (r == 0.0) {
          values[c] = m;
        } else if (s > m) {
          values[c] = Pull(s, m, r >= 1 ? m * r : m / r, K12, true);
        } else {
          values[c] = Pull(s, m, r >= 1 ? m / r : m * r, K12, false);
        }
      } else if (r != 0.0) {
        // Without a reference on either side there is nothing to scale by.
        values[c] = m / r;
      }
      const double saved = values[c];
      values[c] = s >= values[c] ? values[c] * kBlankNudge : values[c] / kBlankNudge;
      if (std::fabs(saved - s) < std::fabs(values[c] - s)) values[c] = saved;
    }
  }

  // Repeat readings follow the first reading of the row.
  if (reading.PlannedReadings > 1) {
    for (int c = 0; c < 3; ++c) {
      const double ref = reading.Reference[c];
      if (reading.FirstOfRow) {
        state.FirstReading[c] = values[c];
        state.FirstReference[c] = ref;
        continue;
      }
      const double m = values[c];
      const double first = state.FirstReading[c];
      const double r = state.FirstReference[c] != 0.0 ? ref / state.FirstReference[c] : 0.0;
      if (r == 0.0 || std::fabs(r - 1) >= 0.1) continue;
      const bool down = m >= first;
      const double q = down ? (r >= 1 ? m / r : m * r) : (r >= 1 ? m * r : m / r);
      values[c] = measurement.HalfSlope[c] < kFlatSlope ? Pull(first, m, q, K11, !down) : Pull(first, m, q, K7, !down);
    }
  }
  for (int c = 0; c < 3; ++c) measurement.LastReference[c] = reading.Reference[c];
}
