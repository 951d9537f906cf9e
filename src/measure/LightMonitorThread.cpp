/*
 * Start launches Run on its own thread, which repeats one cycle: wait out a phase, count it,
 * evaluate the captured points, switch the light and open the capture for the other light.
 * OnReferenceLight chooses between ReferencePhase and SamplePhase, and the chosen step flips it,
 * so the next pass takes the other branch. Rows are written by RowStep right after a sample phase.
 * The levels live in levels_ and are read elsewhere only while no monitor runs. Window changes
 * block this thread until the GUI thread has made them, which shapes how the destructor waits.
 */
#include "measure/LightMonitorThread.h"

#include <QCoreApplication>
#include <QThread>
#include <mutex>

#include "core/DoubleBeamSignal.h"
#include "core/Measurement.h"
#include "foundation/Clock.h"
#include "link/Instrument.h"
#include "link/LiveHandOver.h"
#include "link/TVtComm32.h"

namespace {

// 150 sleeps of 100 ms make the 15-s phase; the small steps let a stop be noticed after about 100
// ms instead of a whole phase.
constexpr int kPhaseSleeps = 150;
constexpr int kPhaseSleepMs = 100;
constexpr int kLightReplySeconds = 3;
constexpr int kLightTries = 2;

CaptureList LightList(bool reference) {
  return reference ? CaptureList::ReferenceLight : CaptureList::SampleLight;
}

bool SwitchLight(TVtComm32& link, bool reference) {
  const ExchangeResult r = link.Exchange(
      [reference](LinkCommands& c) { return reference ? c.SelectReferenceLight() : c.SelectSampleLight(); },
      {.seconds = kLightReplySeconds, .tries = kLightTries});
  return r.Done();
}

}  // namespace

LightMonitorThread::LightMonitorThread(Instrument& instrument, Method& method, Measurement& measurement,
                                       Session& session, ILightMonitorWindows& windows, LightMonitorFlags flags)
    : instrument_(instrument),
      method_(method),
      measurement_(measurement),
      session_(session),
      windows_(windows),
      flags_(flags) {}

LightMonitorThread::~LightMonitorThread() {
  if (!thread_.joinable()) return;
  quit_ = true;
  // The monitor may be waiting for a window change on this thread.
  while (!ended_.load()) {
    // Only the application's own thread can run the waiting window changes, so events are
    // processed just there; elsewhere the loop merely sleeps until the monitor ends.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  thread_.join();
}

void LightMonitorThread::Reset() {
  flags_.Running = 0;
  flags_.OnReferenceLight = 0;
  flags_.PhaseCount = 0;
  measurement_.Live().ClearCapture(CaptureList::ReferenceLight);
  measurement_.Live().ClearCapture(CaptureList::SampleLight);
  levels_.Reset();
  // Measurement keeps its own copy of the last references, which levels_.Reset() does not reach.
  for (auto& reference : measurement_.LastReference) reference = 0.0;
}

void LightMonitorThread::Start(int scanTime, int scanInterval, int channelMask, int channelMode) {
  // Assigning to a std::thread that is still joinable terminates the program, so an ended monitor
  // is joined first. This join processes no events, so the earlier monitor must already have
  // ended.
  Join();
  scanTime_ = scanTime;
  scanInterval_ = scanInterval;
  channelMask_ = channelMask;
  channelMode_ = channelMode;
  rows_ = 0;
  quit_ = false;
  // Cleared before the thread exists: cleared afterwards, it could wipe out the end mark of a run
  // that finished at once.
  ended_ = false;
  thread_ = std::thread([this] { Run(); });
}

void LightMonitorThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void LightMonitorThread::OnGui(const std::function<void()>& routine) { RunOnGuiThreadAndWait(routine); }

void LightMonitorThread::StopLightCaptures() {
  measurement_.Live().StopCapture(CaptureList::ReferenceLight);
  measurement_.Live().StopCapture(CaptureList::SampleLight);
}

// The running flag and the light path stay as they are; only the captures are stopped.
void LightMonitorThread::End() {
  StopLightCaptures();
  ended_ = true;
}

void LightMonitorThread::Fail(const char* text) {
  // A switch cut short by Stop is the stop, not a failure of the path.
  if (measurement_.StopRequested.load() || quit_.load()) {
    End();
    return;
  }
  // The flag is cleared before the error box, which holds this thread until it is closed; ended_
  // follows the box, so the GUI thread keeps its event loop running for it.
  flags_.Running = 0;
  measurement_.Live().EndScan();
  StopLightCaptures();
  const QString message = QString::fromUtf8(text);
  OnGui([this, message] { windows_.ShowError(message); });
  ended_ = true;
}

bool LightMonitorThread::WaitPhase() {
  for (int i = 0; i < kPhaseSleeps; ++i) {
    if (measurement_.StopRequested.load() || quit_.load()) return false;
    Clock::Sleep(kPhaseSleepMs);
  }
  return true;
}

bool LightMonitorThread::ReferencePhase(int c) {
  TDoubleChannelDataList window;
  measurement_.Live().TakeCapture(LightList(true), window);
  LightMonitor::EvaluateReference(method_, session_, levels_, c, window);
  for (int ch = 0; ch < 3; ++ch) measurement_.LastReference[ch] = levels_.LastReference[ch];

  if (!SwitchLight(instrument_.Link(), false)) {
    Fail(_FaileCovertLightStr);
    return false;
  }
  OnGui([this] { windows_.ShowBusyText(QString::fromUtf8(_Samplelight)); });
  // The capture opens only after the switch was confirmed, so points taken before the reply do not
  // enter the new list.
  measurement_.Live().StartCapture(LightList(false));
  flags_.OnReferenceLight = 0;
  measurement_.Live().RestartShaping();
  return true;
}

bool LightMonitorThread::SamplePhase(int c) {
  TDoubleChannelDataList window;
  measurement_.Live().TakeCapture(LightList(false), window);
  const LightMonitor::SampleOutcome outcome = LightMonitor::EvaluateSample(levels_, c, window, channelMask_);
  for (int ch = 0; ch < 3; ++ch) measurement_.HalfSlope[ch] = levels_.HalfSlope[ch];
  // Stability sets the shared count back to 3, so the row timing of RowStep starts from this
  // phase.
  if (outcome.BecameStable) flags_.PhaseCount = outcome.PhaseCount;

  // The outcome can be captured by reference because OnGui returns only after the routine has run.
  OnGui([this, &outcome] {
    if (outcome.SetAxes) windows_.SetLevelAxes(outcome.Axes);
    if (!outcome.Points.empty()) windows_.AddLevelPoints(outcome.Points);
    // The gauge counts the rows written before this phase, as RowStep comes later. With 600 s, an
    // interval of 60 s and 3 rows it stands at 3 x 200 div 10 = 60.
    windows_.SetGauge(LightMonitor::GaugePosition(rows_, scanTime_, scanInterval_));
  });

  if (!SwitchLight(instrument_.Link(), true)) {
    Fail(_TransformLightStr);
    return false;
  }
  OnGui([this] { windows_.ShowBusyText(QString::fromUtf8(_ReferenceLight)); });
  measurement_.Live().StartCapture(LightList(true));
  flags_.OnReferenceLight = 1;
  measurement_.Live().RestartShaping();
  return true;
}

bool LightMonitorThread::RowStep() {
  const int c = flags_.PhaseCount.load();
  // With an interval of 60 s the divisor is 60 div 30 = 2: c = 3 gives 0 and a row, c = 5 gives 1
  // and none, c = 7 gives 2 and the next row. That is four phases of 15 s apart.
  if (!LightMonitor::RowDue(c, levels_.Stable, scanInterval_)) return true;
  const double* level = levels_.SampleLevel;
  const int row = rows_;
  OnGui([&] { windows_.AddRow(LightMonitor::RowCells(row, level, channelMode_)); });
  // The row at the start counts too, so 600 s at 60 s needs 11 rows.
  if (++rows_ < LightMonitor::ScanRows(scanTime_, scanInterval_)) return true;

  // The scan is complete.
  StopLightCaptures();
  // Rows are written with the reference light on, so a finished scan has to return the path to the
  // sample light.
  if (!SwitchLight(instrument_.Link(), false)) {
    Fail(_FaileCovertLightStr);
    return false;
  }
  flags_.OnReferenceLight = 0;
  flags_.Running = 0;
  measurement_.Live().EndScan();
  measurement_.Live().ClearCapture(CaptureList::ReferenceLight);
  measurement_.Live().ClearCapture(CaptureList::SampleLight);
  ended_ = true;
  return false;
}

void LightMonitorThread::Run() {
  try {
    while (flags_.Running.load() && !quit_.load()) {
      if (!WaitPhase()) {
        End();
        return;
      }
      // Counted before the evaluation, so the first phase after Reset is c = 1; a sample phase may
      // then set the count back.
      const int c = ++flags_.PhaseCount;
      if (flags_.OnReferenceLight.load()) {
        if (!ReferencePhase(c)) return;
      } else {
        if (!SamplePhase(c)) return;
      }
      // The flag is set here only when a sample phase has just ended, so fresh levels exist.
      if (measurement_.Live().RealTimeScan() && flags_.OnReferenceLight.load() && !RowStep()) return;
    }
    End();
  } catch (...) {
    // No window or link call is made here, and ended_ is still set, since the destructor waits for
    // it.
    flags_.Running = 0;
    measurement_.Live().EndScan();
    flags_.OnReferenceLight = 0;
    measurement_.Live().ClearCapture(CaptureList::ReferenceLight);
    measurement_.Live().ClearCapture(CaptureList::SampleLight);
    ended_ = true;
  }
}
