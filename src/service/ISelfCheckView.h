#pragma once
// What the self-diagnosis procedures ask of the wizard's pages: texts in
// panes, progress bars laid over panes, points on the charts, the page of
// the test that runs.  The wizard implements it; the procedures run without
// widgets.  Every pane shows "?" until it is given a text.
#include <QString>
#include <cstdint>

enum class SelfCheckPane : uint8_t {
  // Basic information.
  InstName, MainSn, ProdData, Producer, MainVer,
  // Status checks; Link1..Link6 in the order of the links checked.
  InstNameState, AutoSamplerState, AutoSAState, ArState, LampState,
  Link1, Link2, Link3, Link4, Link5, Link6,
  // Light source, atomizer.
  LampChangeState, HeatState1, HeatState2, FurnaceState,
  // Optics.
  SettingState, LightInitState, MotorAInitState, MotorBInitState, MotorCInitState, LightState,
  // Signal processing.
  DacAdcState, SetState,
  // Gas path: the conditions, then per valve test its two pressures and
  // its verdict.
  ArValue, LiquidState, MotorSpeed,
  Test1, Test11, Test111, Test2, Test22, Test222, Test3, Test33, Test333, Test4, Test44, Test444,
  Count
};

// The progress bars: the gas-source wait of the status page, the lamp
// information, the heating checks and the gas-path phases.
enum class SelfCheckBar : uint8_t { GasSource, LampInfo, Heating, GasPath, Count };

enum class SelfCheckSeries : uint8_t {
  // Power: analog +5, +12, -12, digital +5, +12, +400 V.
  A5v, A12v, A12neg, D5v, D12v, D400v,
  // The 100 and 200 degree holds.
  Hold100, Hold200,
  // High voltage read back; fluorescence by furnace height of channels A, B, C.
  HighVoltage, FluorescenceA, FluorescenceB, FluorescenceC,
  Count
};

// Places the pages scroll to while a procedure runs.
enum class SelfCheckSpot : uint8_t { Suggestions, AtomizerTop, FurnaceMotor, SignalTop, DacAdc };

class ISelfCheckView {
 public:
  virtual ~ISelfCheckView() = default;
  virtual void SetText(SelfCheckPane pane, const QString& text) = 0;
  virtual QString Text(SelfCheckPane pane) const = 0;
  // Shows a pane a progress bar was laid over.
  virtual void ShowPane(SelfCheckPane pane) = 0;
  // Lays `bar` over `pane` (same place and size) at `value` and hides the
  // pane; Uncover shows the pane again and hides the bar.
  virtual void Cover(SelfCheckBar bar, SelfCheckPane pane, int value) = 0;
  virtual void Uncover(SelfCheckBar bar, SelfCheckPane pane) = 0;
  virtual void SetProgress(SelfCheckBar bar, int value) = 0;
  virtual void SetProgressRange(SelfCheckBar bar, int minimum, int maximum) = 0;
  virtual void HideProgress(SelfCheckBar bar) = 0;
  // A cell of the lamp-current table: current step 0..4, channel 0..2.
  virtual void SetLampCell(int step, int channel, const QString& text) = 0;
  virtual void Append(SelfCheckSeries series, double x, double y) = 0;
  // The fluorescence curve of channel 0..2 drawn or not; the value axis
  // fitted to the curves drawn.
  virtual void ShowFluorescence(int channel, bool shown) = 0;
  virtual void FitFluorescence() = 0;
  virtual void ScrollTo(SelfCheckSpot spot) = 0;
  // Module test 0..5 is ticked in the list of page 2.
  virtual bool Ticked(int test) const = 0;
  // Shows the page of module test 0..5.
  virtual void ShowTestPage(int test) = 0;
  // Next and Back unusable while a page's work runs; Release puts them back
  // as they were.
  virtual void HoldPaging() = 0;
  virtual void ReleasePaging() = 0;
  // The suggestion text of the status checks (lines end with CR LF).
  virtual void ShowSuggestions(const QString& text) = 0;
};
