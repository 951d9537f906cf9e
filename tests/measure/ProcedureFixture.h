#pragma once
// The measurement procedure against the instrument simulator: a fresh
// Instrument on the simulator (tests/support/SimInstrument.h), a fresh
// method, measurement and session, a sample page, a method that measures
// with the auto sampler in single-beam mode, and recorders of the busy texts,
// the run log, the reference-beam checks and the boxes shown.
//
// Program time runs on the program clock (tests/support/ProgramClock.h):
// the program's own waits (delays, the valve times) skip and the simulator
// follows each skip, while every reply wait keeps its length at the
// program's scale.  The simulator runs at a smaller scale than the program,
// so its replies and its live stream come well within the program's waits
// however loaded the machine is.
//
//   ProcedureFixture f;                        // program at scale 1, simulator at 0.02
//   QVERIFY(f.Start());
//   SAMPLE_PARAMS* s = f.AddRow(f.measurement.StdList, 0, {1, 4, 3}, {0, 0, 0});
//   f.page->Procedure().MeasureSample(ListStandard);
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <initializer_list>
#include <memory>
#include <optional>

#include "core/IMainWindowPanels.h"
#include "core/LiveRing.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/ReadingEvaluation.h"
#include "measure/FakeSamplePageHost.h"
#include "core/Session.h"
#include "foundation/Clock.h"
#include "foundation/MessageTable.h"
#include "measure/MeasureProcedure.h"
#include "measure/TSampleForm.h"
#include "support/FreshState.h"
#include "support/ProgramClock.h"
#include "support/ScriptedPresenter.h"
#include "support/SimInstrument.h"
#include "widgets/ModalDialogs.h"

#include "measure/SampleRows.h"

#ifndef QELTO_SOLUTIONS_FILE
#define QELTO_SOLUTIONS_FILE QELTO_SOURCE_DIR "/sim/examples/solutions.txt"
#endif

class RecordingPanels : public IMainWindowPanels {
 public:
  QStringList busy;
  int progressMax = 0;
  int progressTop = 0;
  void ShowBusy(const QString& text, bool, int) override { busy << text; }
  void ShowProgress(int maximum, int position) override {
    progressMax = maximum;
    progressTop = std::max(progressTop, position);
  }
};

struct ProcedureFixture : FreshState {  // the state first: it outlives the rest
  // The scales of the program clock: reply waits at `program`, the
  // simulator's replies, step durations and live stream at `simulator`.
  struct ProgramClockAt {
    double program = 1.0;
    double simulator = 0.02;
  };

  // For a case whose reply never comes: the program waits out the whole
  // reply wait, so its clock runs faster (still a quarter as fast as the
  // simulator's).
  static constexpr ProgramClockAt kLostReply{0.08, 0.02};

  ProcedureFixture() : ProcedureFixture(ProgramClockAt{}) {}
  explicit ProcedureFixture(ProgramClockAt at, QStringList extra = {}) : ProcedureFixture(at.simulator, extra) {
    programScale_ = at.program;
    clock.emplace();
  }
  // Program and simulator both at `scale` on real time only (no skips).
  explicit ProcedureFixture(double scale, QStringList extra = {})
      : sim(scale, QStringList{QStringLiteral("--timing=plausible"),
                               QStringLiteral("--solutions=") + QStringLiteral(QELTO_SOLUTIONS_FILE)} +
                       extra) {
    sim.UseState(method, measurement, session);
    method.MeasureParams.IsASC = 1;
    method.MeasureParams.StdZeroRepeat = method.MeasureParams.StdRepeat = method.MeasureParams.UnkRepeat = 1;
    method.MeasureParams.IsAutoRepeat = 0;
    method.MeasureParams.ManualDelayTime = 6;
    method.MeasureParams.ReadTime = 15;
    method.MeasureParams.DelayTime = 4;
    method.MeasureParams.ReadType = 0;
    method.MeasureParams.BlankLimit = 4.0;
    method.MeasureParams.ReMeasureBlank = 0;
    method.SamplingParams.WorkMode = 0;
    method.SamplingParams.HClFirsAmt = 1.0;
    method.SamplingParams.HClSecondAmt = 1.6;
    method.SamplingParams.SampleAmt = 1.0;
    method.SamplingParams.IsClena = 0;
    method.StockParams.IsAutoStd = 0;
    method.AscParams.BlankStdPos = 1;
    method.ChannelParams.ChannelConfig = 6;
    method.SystemParams.AutoDraw = 1;
    method.SystemParams.HighConcCheck = 0;
    method.SystemParams.RackChangePrompt = 0;
    method.SystemParams.DataFileOpen = 0;
    measurement.LampChannelMask = 7;
    for (uint16_t& s : measurement.LampStates) s = LampInUse;
    method.DelayB = 2.8;
    method.FirstCarrierValveTime = 1.25 * 1.0 + 2.8;
    method.SecondCarrierValveTime = 1.25 * 1.6 + 2.8;
    method.SampleValveTime = 1.25 * 1.0 + 2.8;
    for (int c = 0; c < 3; ++c) method.CurveType[c] = 1;
    measurement.DoubleBeamMode = 0;

    host.runLog = [this](const QString& line) { runLog << line; };
    host.checkReferenceBeam = [this](int channel) { referenceChecks << channel; };
    SetModalRunner([](QDialog&) { return int(QDialog::Accepted); });
    measurement.LinkUpQuery = [this] { return sim.Get().Connected(); };
  }

  ~ProcedureFixture() {
    page.reset();
    clock.reset();
    sim.Shutdown();
    SetModalRunner({});
  }

  // Simulator up, the page made.  The live stream runs.
  bool Start() {
    if (!StartInstrument()) return false;
    page = std::make_unique<TSampleForm>(sim.Get(), method, measurement, session, panels, host);
    return true;
  }
  // Simulator up and the program clock following it, no page.
  bool StartInstrument() {
    if (!sim.Start()) return false;
    if (clock) {
      Clock::SetTimeScale(programScale_);
      clock->Follow(sim.Sim());
    }
    return true;
  }

  // A row of `list` numbered `key` (-1: not yet numbered) at rack, tray
  // type, vial position, with the standards' concentrations.
  SAMPLE_PARAMS* AddRow(TSampleList& list, int key, std::initializer_list<int> place,
                        std::initializer_list<float> conc = {0, 0, 0}) {
    SAMPLE_PARAMS* row = AddSampleRow(list, key, false);
    auto p = place.begin();
    row->Area = uint16_t(p[0]);
    row->Disk = uint16_t(p[1]);
    row->Cup = uint16_t(p[2]);
    int c = 0;
    for (float v : conc) row->Conc[c++] = v;
    if (&list == &measurement.StdList) measurement.StdDeleteList.Add(SAMPLE_DOFIT(0));
    return row;
  }
  // One unmeasured standard numbered 0, the first of the list, at rack 1,
  // tray type `tray`, position `cup`.
  SAMPLE_PARAMS* OneStandard(int tray = 1, int cup = 3, std::initializer_list<float> conc = {2, 0.4f, 1}) {
    return AddRow(measurement.StdList, 0, {1, tray, cup}, conc);
  }

  // Stops the live stream and returns once the program has taken every
  // frame sent before the stop: the read-backs asked for after it come
  // behind them on the line.  On a loaded machine the points sent just
  // before a stop are otherwise read after it, and count as new.
  bool StreamOff() {
    if (!sim.Control("stream off")) return false;
    const auto readbacks = [this] {
      uint32_t n = 0;
      for (const auto& kind : sim.Get().Status().ReadbackFramesReceived) n += kind.load();
      return n;
    };
    const uint32_t before = readbacks();
    if (!sim.Control("readback")) return false;
    // The receive thread takes them; this thread need not run events.
    QElapsedTimer limit;
    limit.start();
    while (readbacks() == before) {
      if (limit.elapsed() > 30000) return false;
      QThread::msleep(1);
    }
    return true;
  }

  // Lets the procedure's loops that wait for live points or a reference
  // limit (they poll the tick count between events) skip program time too,
  // for a case that waits for such a limit to run out.
  void SkipPointWaits(bool on = true) {
    if (clock) clock->SkipInEvents(on ? kStreamWholeStepMs : 0);
  }

  // Frames received since the last ClearFrames whose command is one of
  // `commands` (all when empty).
  QList<QList<int>> FramesOf(std::initializer_list<int> commands = {}) {
    QList<QList<int>> out;
    for (const QList<int>& f : sim.AllFrames()) {
      bool wanted = commands.size() == 0;
      for (int c : commands) wanted = wanted || f[2] == c;
      if (wanted) out << f;
    }
    return out;
  }
  static QList<int> Commands(const QList<QList<int>>& frames) {
    QList<int> out;
    for (const QList<int>& f : frames) out << f[2];
    return out;
  }
  // Data bytes 0..7 of a frame.
  static QList<int> Data(const QList<int>& frame) { return frame.mid(3, 8); }

  ScriptedPresenter presenter;
  RecordingPanels panels;
  // What the page asks of the main window (runLog and referenceChecks record
  // two of its routines).
  FakeSamplePageHost host;
  SimInstrument sim;
  std::optional<ProgramClock> clock;  // ends before the simulator
  std::unique_ptr<TSampleForm> page;
  QStringList runLog;
  QList<int> referenceChecks;

 private:
  // A skip of one second holds 50 live points, fewer than the simulator
  // sends at once.
  static constexpr int64_t kStreamWholeStepMs = 1000;
  double programScale_ = 1.0;
};

// Message texts by code, as the presenter records them.
inline QString Msg(int code) { return MessageText(code); }
