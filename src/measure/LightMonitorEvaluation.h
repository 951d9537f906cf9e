#pragma once
// The numerics of the double-beam light monitoring, without threads, link or
// windows.  The monitor alternates 15-s phases of sample light and reference
// light; after each phase one of the evaluations below turns the phase's
// live points into reference signals or into corrected sample-light levels,
// and decides whether the levels have become stable.  Once stable, every
// sample evaluation gives one level point per channel and, every scan
// interval, one row of levels.
//
// Phase numbers c count from 1: sample evaluations have odd c, reference
// evaluations even c.  The first evaluation (c = 1) sees an empty window,
// c = 2 gives the initial reference, c = 3 the first levels and the
// baseline; stability can come at c = 5 at the earliest and sets c back to 3.
//
// LightMonitorThread drives these from its thread; the sample page resets
// the levels before each scan.  One thread at a time.
#include <QString>
#include <QStringList>
#include <vector>

#include "core/SampleRecords.h"

class Method;
class Session;

namespace LightMonitor {

constexpr int kWindowPoints = 650;       // newest points of a phase that are evaluated
constexpr double kFlatSlope = 0.7;       // HalfSlope below this: a flat window
constexpr double kPlotStep = 1500;       // x units (live points) per 30-s cycle
constexpr int kGaugeMaximum = 200;

// A point of a level plot.
struct LevelPoint {
  int Channel = 0;
  double X = 0;
  double Y = 0;
};

// The signal axis of a level plot: level x 0.98 .. level x 1.02 with the
// label format "####0.00", or -0.02 .. 0.02 (no format change) for a level
// below 0.001.
struct LevelAxis {
  double Minimum = 0;
  double Maximum = 0;
  bool SetFormat = false;
};
LevelAxis AxisForLevel(double level);

// What a sample evaluation asks of the windows and of the phase count.
struct SampleOutcome {
  int PhaseCount = 0;               // c after the evaluation (3 when it brought stability)
  bool BecameStable = false;
  std::vector<LevelPoint> Points;   // only channels of the mask, in order
  bool SetAxes = false;             // the evaluation brought stability
  LevelAxis Axes[3];
};

// The state of one scan.
struct Levels {
  bool Stable = false;                 // MonitorStable
  double CurrentReference[3] = {0, 0, 0};
  double InitialReference[3] = {0, 0, 0};
  double LastReference[3] = {0, 0, 0};
  double SampleLevel[3] = {0, 0, 0};
  double PreviousSampleLevel[3] = {0, 0, 0};
  double HalfSlope[3] = {0, 0, 0};
  double BaselineLevel[3] = {0, 0, 0};
  double StableLevel[3] = {0, 0, 0};
  std::vector<double> BaselineHistory[3];
  std::vector<DOUBLE_CHANNEL_DATA_STRUCT> LevelHistory;

  // Start of a scan: not stable, histories empty, initial, last and
  // previous references and levels, baseline and stable level 0.  The
  // current reference, the levels and the half slopes keep their values.
  void Reset();
};

// Drops the oldest points while more than `keep` remain.
void KeepNewest(TDoubleChannelDataList& window, int keep = kWindowPoints);

// After a reference phase c (the window is cut to its newest 650 points).
void EvaluateReference(Method& method, Session& session, Levels& s, int c, TDoubleChannelDataList& window);

// After a sample phase c (the window is cut to its newest 650 points);
// `channelMask` bit 0 A, 1 B, 2 C.
SampleOutcome EvaluateSample(Levels& s, int c, TDoubleChannelDataList& window, int channelMask);

// The pieces of EvaluateSample, for tests of single rules.
// Level and half slope of each channel from the window (no rounding of the
// window; the level through RoundValue).
void WindowLevels(const TDoubleChannelDataList& window, double level[3], double halfSlope[3]);
// Correction of channel ch at phase c with the trend t.
void CorrectChannel(Levels& s, int c, int ch, const double trend[3]);
// Stability test at channel ch; true when it brought stability (the levels
// are then averaged with the previous ones and taken as stable levels).
bool TestStability(Levels& s, int channelMask);

// Row step after the sample evaluation that left the phase count at c:
// whether a row is due (stable, c >= 3 and (c div 2 - 1) a multiple of
// scanInterval div 30).  Never due for an interval below 30.
bool RowDue(int c, bool stable, int scanInterval);
// The rows of a complete scan: scanTime div scanInterval + 1 (1 for an
// interval of 0 or less).
int ScanRows(int scanTime, int scanInterval);
// Gauge position for `rows` written: rows x 200 div (scanTime div
// scanInterval); 0 when that divisor is 0.
int GaugePosition(int rows, int scanTime, int scanInterval);
// The cells of a row: the caption (rowIndex + 1) and each channel of the
// configuration with "0.00"; the caption only for a configuration outside
// 0..6.
QStringList RowCells(int rowIndex, const double level[3], int channelMode);

}  // namespace LightMonitor
