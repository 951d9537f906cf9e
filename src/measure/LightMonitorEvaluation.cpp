/*
 * Turns windows of three-channel readings into light levels corrected for reference drift, and
 * works out the rows and gauge position of a scan. The phase count c and the shared Levels state
 * drive it: EvaluateReference records the references, and EvaluateSample measures the window,
 * updates the baseline, corrects each channel and tests for stability. The initial reference is
 * taken at phase 2 and the baseline at phase 3, so those phases must be evaluated before later
 * corrections can use them. Once stability is reached the phase returns to 3, and levels are
 * collected for the trend and the plot.
 */
#include "measure/LightMonitorEvaluation.h"

#include <cmath>

#include "core/FormatFloat.h"
#include "core/SignalCalc.h"
#include "core/WindowRoutines.h"
#include "mathlib/Tamvek.h"

namespace LightMonitor {

namespace {

constexpr double kPointSeconds = 0.02;
constexpr double kTrendStep = 15;
constexpr int kTrendFromPhase = 11;
// SelectCandidate depends on there being twelve factors: its loop bounds and the 14 candidate
// slots must change with this table.
constexpr double kCorrectionFactors[] = {1.001, 1.003, 1.005, 1.007, 1.009, 1.01,
                                         1.02,  1.03,  1.04,  1.05,  1.07,  1.09};
constexpr double kBaselineNudge = 1.002;
constexpr double kStableNudge = 1.001;

bool InMask(int channelMask, int ch) { return (channelMask >> ch) & 1; }

// Intercept and slope of the straight line through (x[k], y[k]), k < n.
void FitStraightLine(std::vector<double>& x, std::vector<double>& y, double& a, double& b) {
  // Taken before the vectors grow, so the zeros added as padding are never part of the fit.
  const int n = static_cast<int>(x.size());
  a = 0;
  b = 0;
  if (n <= 0) return;
  // Fit0 wants room for two more signals than points and a residual per point.
  x.resize(static_cast<size_t>(n) + 2, 0.0);
  y.resize(static_cast<size_t>(n) + 2, 0.0);
  std::vector<double> resid(static_cast<size_t>(n) + 2, 0.0);
  // Fit0 writes at least four coefficient slots even for a two-term line.
  double coef[4] = {0, 0, 0, 0};
  double r = 0;
  Fit0(2, 0, n, x.data(), y.data(), coef, r, resid.data());
  a = coef[0];
  b = coef[1];
}

// Line over points [from, from + n) of channel ch, x in steps of 0.02 s.
void FitWindow(const TDoubleChannelDataList& window, int from, int n, int ch, double& a, double& b) {
  std::vector<double> x, y;
  x.reserve(static_cast<size_t>(n) + 2);
  y.reserve(static_cast<size_t>(n) + 2);
  for (int k = 0; k < n; ++k) {
    // Time starts at 0 at the point numbered from, so the intercept a belongs to that point and
    // not to the start of the window.
    x.push_back(kPointSeconds * k);
    y.push_back(window.GetItems(from + k)->Get(ch));
  }
  FitStraightLine(x, y, a, b);
}

// Slope of each channel over the level history, x in steps of 15.
void Trend(const Levels& s, int c, double t[3]) {
  // A trend of 0 places no condition on the side of the baseline in SelectCandidate; it stays 0
  // until the levels are stable and phase 11 is reached.
  for (int ch = 0; ch < 3; ++ch) t[ch] = 0;
  if (!s.Stable || c < kTrendFromPhase) return;
  for (int ch = 0; ch < 3; ++ch) {
    std::vector<double> x, y;
    for (size_t k = 0; k < s.LevelHistory.size(); ++k) {
      x.push_back(kTrendStep * static_cast<double>(k));
      y.push_back(s.LevelHistory[k].Get(ch));
    }
    double a = 0;
    FitStraightLine(x, y, a, t[ch]);
  }
}

// The candidate nearest to the baseline b, on the side that works against
// the trend t.
double SelectCandidate(double s, double b, double r1, double t) {
  // Holds the level itself, the level scaled by the reference ratio, and twelve fixed steps, the
  // scaled ones moving toward the baseline. With s = 102, b = 100.5 and r1 = 1, no trend picks 102
  // / 1.01 = 100.99, while a rising trend accepts only values below b and picks 102 / 1.02 = 100.
  double candidates[14];
  candidates[0] = s;
  const bool above = s >= b;
  if (above)
    candidates[1] = r1 >= 1 ? s / r1 : s * r1;
  else
    candidates[1] = r1 >= 1 ? s * r1 : s / r1;
  for (int k = 0; k < 12; ++k)
    candidates[k + 2] = above ? s / kCorrectionFactors[k] : s * kCorrectionFactors[k];
  double best = candidates[0];
  for (int k = 1; k < 14; ++k) {
    const double x = candidates[k];
    if (!(std::fabs(x - b) < std::fabs(best - b))) continue;
    if (t > 0 && !(x < b)) continue;
    if (t < 0 && !(x > b)) continue;
    best = x;
  }
  return best;
}

}  // namespace

LevelAxis AxisForLevel(double level) {
  LevelAxis axis;
  // A level of 5 gives an axis from 4.9 to 5.1. Tiny and negative levels take the fixed range,
  // since scaling a negative level would put the minimum above the maximum.
  if (level >= 0.001) {
    axis.Minimum = level * 0.98;
    axis.Maximum = level * 1.02;
    axis.SetFormat = true;
  } else {
    axis.Minimum = -0.02;
    axis.Maximum = 0.02;
  }
  return axis;
}

void Levels::Reset() {
  // Zeros here mean "no value yet" to the later steps: they hold back the reference correction,
  // the stability test and the baseline update. SampleLevel, HalfSlope and CurrentReference are
  // left as they are, and the next evaluations overwrite them.
  Stable = false;
  for (int ch = 0; ch < 3; ++ch) {
    InitialReference[ch] = 0;
    LastReference[ch] = 0;
    PreviousSampleLevel[ch] = 0;
    BaselineLevel[ch] = 0;
    StableLevel[ch] = 0;
    BaselineHistory[ch].clear();
  }
  LevelHistory.clear();
}

void KeepNewest(TDoubleChannelDataList& window, int keep) {
  // With 7 points and keep = 5, extra is 2 and points 2 to 6 survive in their order.
  const int extra = window.Count() - keep;
  if (extra <= 0) return;
  TDoubleChannelDataList newest;
  for (int i = extra; i < window.Count(); ++i) newest.Add(*window.GetItems(i));
  window.Clear();
  for (int i = 0; i < newest.Count(); ++i) window.Add(*newest.GetItems(i));
}

void EvaluateReference(Method& method, Session& session, Levels& s, int c, TDoubleChannelDataList& window) {
  // The old reference must be saved before ComputeChannelSignals overwrites it, because
  // CorrectChannel compares the two.
  if (c > 2)
    for (int ch = 0; ch < 3; ++ch) s.LastReference[ch] = s.CurrentReference[ch];
  KeepNewest(window);
  ComputeChannelSignals(method, session, window, s.CurrentReference);
  if (c == 2)
    for (int ch = 0; ch < 3; ++ch) s.InitialReference[ch] = s.CurrentReference[ch];
}

void WindowLevels(const TDoubleChannelDataList& window, double level[3], double halfSlope[3]) {
  const int n = window.Count();
  const int h = n / 2;
  for (int ch = 0; ch < 3; ++ch) {
    double a = 0, b = 0;
    // Only the second half decides flatness. For an odd count the last point is left out: 5 points
    // give h = 2 and use points 2 and 3. The next fit reuses a and b for the whole window.
    FitWindow(window, h, h, ch, a, b);
    halfSlope[ch] = std::fabs(b);
    FitWindow(window, 0, n, ch, a, b);
    double value = 0;
    if (halfSlope[ch] < kFlatSlope) {
      // The line is extended one step past the last point, so the trapezoid spans n steps just as
      // the sum below does. For a = 10, b = 0 and n = 50 both give 10.
      const double e = a + b * kPointSeconds * n;
      value = (a + e) * n * kPointSeconds * 0.5;
    } else {
      for (int k = 0; k < n; ++k) value += window.GetItems(k)->Get(ch) * kPointSeconds;
    }
    level[ch] = RoundValue(value);
  }
}

void CorrectChannel(Levels& s, int c, int ch, const double trend[3]) {
  const double sl = s.SampleLevel[ch];
  const double b = s.BaselineLevel[ch];
  const double current = s.CurrentReference[ch];
  const double initial = s.InitialReference[ch];
  const bool bothReferences = current != 0 && initial != 0;
  // Up to phase 3 only the reference ratio is applied: a level of 50 with references 100 initially
  // and 80 now becomes 62.5.
  if (c <= 3) {
    if (bothReferences) s.SampleLevel[ch] = sl * initial / current;
    return;
  }
  const double r1 = initial != 0 ? current / initial : 0;
  const double r2 = s.LastReference[ch] != 0 ? current / s.LastReference[ch] : 0;
  // The candidate search needs a flat signal and a reference within 10 percent of the last one. A
  // missing last reference makes r2 = 0, which leads to the plain ratio instead.
  if (s.HalfSlope[ch] < kFlatSlope && r2 > 0.9 && r2 < 1.1) {
    // Without an initial reference there is no drift to correct: the level
    // stays (the drift candidate would divide by zero).
    if (r1 != 0) s.SampleLevel[ch] = SelectCandidate(sl, b, r1, trend[ch]);
  } else if (bothReferences) {
    s.SampleLevel[ch] = sl * initial / current;
  }

  // Nudge toward the baseline unless that overshoots.
  double x = s.SampleLevel[ch];
  // With b = 100, a level of 100.3 moves to about 100.1, but 100.05 would land near 99.85, farther
  // away, and is kept.
  double nudged = x > b ? x / kBaselineNudge : x * kBaselineNudge;
  if (std::fabs(nudged - b) <= std::fabs(x - b)) s.SampleLevel[ch] = nudged;

  // Nudge toward the stable level, never past it.
  const double l = s.StableLevel[ch];
  // Read again because the baseline nudge may have changed the level.
  x = s.SampleLevel[ch];
  if (x > l) {
    nudged = x / kStableNudge;
    if (!(nudged < l)) s.SampleLevel[ch] = nudged;
  } else {
    nudged = x * kStableNudge;
    if (!(nudged > l)) s.SampleLevel[ch] = nudged;
  }
}

bool TestStability(Levels& s, int channelMask) {
  int inMask = 0;
  for (int ch = 0; ch < 3; ++ch)
    if (InMask(channelMask, ch)) ++inMask;
  int steady = 0;
  for (int j = 0; j < 3; ++j) {
    // A masked channel without a previous level is not counted, so steady falls short of inMask
    // and the result is false.
    if (!InMask(channelMask, j) || s.PreviousSampleLevel[j] == 0) continue;
    const double q = s.SampleLevel[j] / s.PreviousSampleLevel[j];
    if (!(q > 0.998 && q < 1.002)) break;
    ++steady;
  }
  if (inMask == 0 || steady != inMask) return false;
  s.Stable = true;
  // All three channels are averaged, including those outside the mask, and the mean becomes the
  // target of the later stable nudge.
  for (int j = 0; j < 3; ++j) {
    s.SampleLevel[j] = (s.SampleLevel[j] + s.PreviousSampleLevel[j]) / 2;
    s.StableLevel[j] = s.SampleLevel[j];
  }
  return true;
}

SampleOutcome EvaluateSample(Levels& s, int c, TDoubleChannelDataList& window, int channelMask) {
  SampleOutcome out;
  // Must run before WindowLevels replaces SampleLevel; TestStability compares the two.
  if (c > 1)
    for (int ch = 0; ch < 3; ++ch) s.PreviousSampleLevel[ch] = s.SampleLevel[ch];
  KeepNewest(window);
  WindowLevels(window, s.SampleLevel, s.HalfSlope);

  if (c >= 3) {
    for (int ch = 0; ch < 3; ++ch) {
      const double level = s.SampleLevel[ch];
      const bool references = s.InitialReference[ch] != 0 && s.CurrentReference[ch] != 0;
      const double corrected = references ? level * s.InitialReference[ch] / s.CurrentReference[ch] : level;
      if (c == 3) s.BaselineLevel[ch] = level;
      if (s.BaselineLevel[ch] == 0) continue;
      const double q = level / s.BaselineLevel[ch];
      // The raw level decides whether a reading counts, but the corrected one is stored. The
      // history starts empty, so its first entry replaces the phase 3 baseline entirely; a level
      // of 106 against a baseline of 100 is ignored.
      if (q > 0.95 && q < 1.05 && s.Stable) {
        std::vector<double>& history = s.BaselineHistory[ch];
        history.push_back(corrected);
        double sum = 0;
        for (double v : history) sum += v;
        s.BaselineLevel[ch] = sum / static_cast<double>(history.size());
      }
    }
  }

  double trend[3];
  // Computed before the loop below adds to LevelHistory, so the trend rests on earlier evaluations
  // alone.
  Trend(s, c, trend);

  for (int ch = 0; ch < 3; ++ch) {
    CorrectChannel(s, c, ch, trend);
    if (!s.Stable && TestStability(s, channelMask)) {
      out.BecameStable = true;
      // The channels still to come in this loop then get the plain reference ratio, and plotting
      // starts at position 0, since 3 / 2 - 1 = 0.
      c = 3;
    }
    if (s.Stable) {
      s.LevelHistory.emplace_back(static_cast<float>(s.SampleLevel[0]), static_cast<float>(s.SampleLevel[1]),
                                  static_cast<float>(s.SampleLevel[2]));
      if (InMask(channelMask, ch)) out.Points.push_back({ch, (c / 2 - 1) * kPlotStep, s.SampleLevel[ch]});
    }
  }
  // The axes follow the levels once the evaluation that brought stability
  // has corrected every channel.
  if (out.BecameStable) {
    out.SetAxes = true;
    for (int j = 0; j < 3; ++j) out.Axes[j] = AxisForLevel(s.SampleLevel[j]);
  }
  out.PhaseCount = c;
  return out;
}

bool RowDue(int c, bool stable, int scanInterval) {
  // Intervals under 30 give 0 and never make a row due. An interval of 90 gives 3, so rows fall
  // due at phases 3, 9 and 15.
  const int every = scanInterval / 30;
  if (c < 3 || !stable || every <= 0) return false;
  return (c / 2 - 1) % every == 0;
}

// The extra row is the one at time 0: a time of 300 with an interval of 60 gives 6 rows.
int ScanRows(int scanTime, int scanInterval) { return scanInterval > 0 ? scanTime / scanInterval + 1 : 1; }

int GaugePosition(int rows, int scanTime, int scanInterval) {
  const int rowsOfScan = scanInterval > 0 ? scanTime / scanInterval : 0;
  // Multiplying first keeps the fraction that integer division of rows by rowsOfScan would drop.
  return rowsOfScan > 0 ? rows * kGaugeMaximum / rowsOfScan : 0;
}

QStringList RowCells(int rowIndex, const double level[3], int channelMode) {
  // The first cell shows the row number counted from 1, while rowIndex counts from 0.
  QStringList cells{QString::number(rowIndex + 1)};
  for (int ch : ChannelsOfConfig(channelMode)) cells << FormatFloat("0.00", level[ch]);
  return cells;
}

}  // namespace LightMonitor
