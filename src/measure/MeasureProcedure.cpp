#include "measure/ISamplePageHost.h"
#include "measure/MeasureProcedure.h"

#include <QApplication>
#include <QColor>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "core/DoubleBeamSignal.h"
#include "core/FormatFloat.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/IMainWindowPanels.h"
#include "core/LinkOperationGuard.h"
#include "core/LiveRing.h"
#include "foundation/LogCategories.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "core/ReadingEvaluation.h"
#include "core/SignalCalc.h"
#include "core/Statistics.h"
#include "core/WindowRoutines.h"
#include "foundation/Clock.h"
#include "link/Instrument.h"
#include "link/InstrumentConnect.h"
#include "link/LiveHandOver.h"
#include "measure/MeasurementRun.h"
#include "measure/SampleGridView.h"
#include "measure/TPlotFrameForm.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "widgets/TManualWarnForm.h"

// Names of this file live in their own namespace: the library is compiled
// in unity batches.
namespace measure_procedure {

// Busy texts and failure texts of the procedure.
constexpr char kFlowWashing[] = "Washing flow...";
constexpr char kSampleType[] = "Set sample category...";
constexpr char kNoCurrentSample[] = "Sorry, unknown error. sp_Sample == NULL";
constexpr char kVialPosition[] = "Set sampling vial position...";
constexpr char kSendVialCommand[] = "Send sampling vial command...";
constexpr char kAutoDiluteVolumes[] = "Set sampling volume for auto dilution...";
constexpr char kFirstCarrier[] = "First carrier liq....";
constexpr char kNeedleToCarrierFailed[] = "Sampler pointing to Carrier liquid command error";
constexpr char kValveOpenFailed[] = "Injector valve open fail!";
constexpr char kSampling[] = "Sampling...";
constexpr char kNeedleToVialFailed[] = "Sampler pointing to vial command error";
constexpr char kSecondCarrier[] = "Second carrier liq....";
constexpr char kReadyCarrier[] = "Please get the carrier liquid ready!";
constexpr char kWaitingTimeError[] = "Waiting time error!";
constexpr char kManualSample[] = "Please put the sampling needle into the sample bottle...";
constexpr char kWaitSampleFailed[] = "Waiting for the sampling fail!";
constexpr char kManualSecondCarrier[] = "Please put the sampling needle into the carrier liq. bottle...";
constexpr char kDelayTimeFailed[] = "Waiting for delay time fail!";
constexpr char kConvertLight[] = "Convert the reference light path...";
constexpr char kReferenceLightFailed[] = "Conversion of the reference light path failure!";
constexpr char kLampOnFailed[] = "Lamp on fail !";
constexpr char kAdjustReferenceLight[] = "The reference light intensity adjustment...";
constexpr char kPushing[] = "Pushing...";
constexpr char kSampleLightFailed[] = "Converted optical path fail!";
constexpr char kLampOffFailed[] = "Send lamp off command fail!";
constexpr char kStirOnFailed[] = "Open magnetic stirring failed!";
constexpr char kAcquisition[] = "Data acquisition...";
constexpr char kCalculating[] = "Calculating result...";
constexpr char kStirOffFailed[] = "magnetic stirring stop command failed";
constexpr char kNeedleToWaste[] = "请将进样针放入废液瓶中";
constexpr char kWashing[] = "Cleaning In the process of...";
constexpr char kNeedleWash[] = "Washing sampling needle...";
constexpr char kErrorCaption[] = "Error";
// The acquisition without the instrument; %1 the port of the link.
constexpr char kAcquisitionLinkLost[] =
    "Data acquisition ended: the link to the instrument (%1) was lost. The measurement was stopped; the rows "
    "measured so far are kept.";
constexpr char kAcquisitionNoPoints[] =
    "Data acquisition ended: no data came from the instrument (%1) for %2 s, the link is lost. The measurement "
    "was stopped; the rows measured so far are kept.";
// A reading whose intake or reference light did not complete is not used.
constexpr char kReadingDroppedIntake[] = "The sample intake did not complete: this reading is not used.";
constexpr char kReadingDroppedReference[] =
    "The reference light was not measured in time: this reading is not used.";
constexpr char kReadingDroppedOverrun[] =
    "The program was held up until the instrument's points of this reading were overwritten (the live ring keeps "
    "30 s of them): this reading is not used.";
// The row being measured went from the table while the run waited.
constexpr char kRowRemoved[] = "The row being measured was removed from the table. The measurement was stopped.";
// A sample blank with the auto sampler needs its vial.
constexpr char kSampleBlankWithoutVial[] =
    "The sample blank has no vial position (the results were read from a data file): it cannot be measured. "
    "Set its position with the sample blank settings, or start a new measurement.";
constexpr char kDoubleBeamLog[] = "双光束测量中 %1";

enum Message : int {
  kMsgWrongCommand = 1,
  kMsgStopDuringManualStep = 94,
  kMsgOffline = 95,
  kMsgSendFailed = 96,
  kMsgStopDuringVial = 97,
  kMsgVialFailed = 98,
  kMsgVialCommandFailed = 114,
  kMsgVolumesFailed = 117,
  kMsgStopFirstCarrierSend = 118,
  kMsgFirstCarrierSendFailed = 119,
  kMsgStopFirstCarrierWait = 120,
  kMsgFirstCarrierWaitFailed = 121,
  kMsgStopSampleSend = 122,
  kMsgSampleSendFailed = 123,
  kMsgStopSampleWait = 124,
  kMsgSampleWaitFailed = 125,
  kMsgStopSecondCarrierSend = 126,
  kMsgSecondCarrierSendFailed = 127,
  kMsgStopSecondCarrierWait = 128,
  kMsgSecondCarrierWaitFailed = 129,
  kMsgStopManualPush = 132,
  kMsgManualPushFailed = 133,
  kMsgStopDelay = 134,
  kMsgDelayFailed = 135,
  kMsgStopAcquisition = 136,
  kMsgAcquisitionFailed = 137,
  kMsgStopPushEnd = 138,
  kMsgPushEndFailed = 139,
  kMsgNeedleWashFailed = 179,
  kMsgChangeRack = 230,
  kMsgStopWashWait = 241,
  kMsgWashFailed = 242,
};

// The largest volume the instrument takes: 65535 uL.
constexpr double kMaxVolumeMl = 65.535;
// Every twentieth point of a reading is kept.
constexpr int kCaptureSpacing = 20;
// Vial position after which the rack may be changed.
constexpr int kLastRackPosition = 45;
// Seconds the intake steps may take at most (needle move, valve, intake
// for the first carrier, the sample and the second carrier).
constexpr int kIntakeTimeoutSeconds = (10 * 2 + 3 * 2 + 30) + (10 * 2 + 3 * 2 + 50) + (10 * 2 + 3 * 2 + 30);
// Seconds beyond the reading time that an acquisition waits for a point
// before it takes the link for lost (longer than the link watchdog's own
// silence and check).
constexpr int kAcquisitionMarginSeconds = 10;

QString Text(const char* s) { return QString::fromUtf8(s); }

// The channel bits of a channel configuration: A, B, C, A+B, A+C, B+C, all.
int ModeChannels(int config) {
  static constexpr int kBits[7] = {1, 2, 4, 3, 5, 6, 7};
  return config >= 0 && config < 7 ? kBits[config] : 0;
}

}  // namespace measure_procedure

using namespace measure_procedure;

// ---- Static pieces ------------------------------------------------------------

bool MeasureProcedure::DilutedVolumes(const Method& method, double m, Volumes* out) {
  if (!std::isfinite(m) || m <= 0.0 || m > 1.0) return false;
  Volumes v;
  v.first = method.SamplingParams.HClFirsAmt;
  v.second = method.SamplingParams.HClSecondAmt + (1.0 - m) * method.SamplingParams.SampleAmt;
  v.sample = method.SamplingParams.SampleAmt * m;
  for (double x : {v.first, v.second, v.sample})
    if (!std::isfinite(x) || x < 0.0 || x > kMaxVolumeMl) return false;
  if (out) *out = v;
  return true;
}

TDoubleChannelDataList MeasureProcedure::ThinCapture(const TDoubleChannelDataList& points) {
  TDoubleChannelDataList thinned;
  const int n = points.Count();
  for (int i = 0; i < n; i += kCaptureSpacing) thinned.Add(*points.GetItems(i));
  if (n > 0) thinned.Add(*points.GetItems(n - 1));
  return thinned;
}

int64_t MeasureProcedure::ReferenceWaitLimitMs() const {
  const double delays = 2.0 * std::max(0.0, method_.DelayB);
  return int64_t((method_.MeasureParams.ReadTime + kIntakeTimeoutSeconds + delays) * 1000.0);
}

int64_t MeasureProcedure::AcquisitionSilenceLimitMs() const {
  return int64_t((std::max(0.0, double(method_.MeasureParams.ReadTime)) + kAcquisitionMarginSeconds) * 1000.0);
}

// ---- Closing during a run -----------------------------------------------------

void MeasureProcedure::StopForClose() {
  // The run ends at its next check without boxes; its current wait ends now.
  session_.ExitRequested = true;
  measurement_.Measuring = 0;
  measurement_.Run.StopRequest = 1;
  instrument_.Link().Abort();
}

// ---- Small steps ----------------------------------------------------------------

bool MeasureProcedure::Stopped(const char* step) {
  if (OnStopCheck) OnStopCheck(step);
  const bool exiting = session_.ExitRequested.load();
  if (measurement_.StopRequested.load() != 0 || exiting) {
    if (!stopLogged_)
      qCDebug(lcMeasure).noquote() << "run stopped at" << step << "of" << MeasurementRun::RowForLog(measurement_, ListedRow())
                                    << (exiting ? "(the program closes)" : "(Stop)");
    stopLogged_ = true;
    return true;
  }
  return RowGone();
}

const SAMPLE_PARAMS* MeasureProcedure::ListedRow() const {
  if (!row_) return nullptr;
  for (const TSampleList* list :
       {&measurement_.StdBlankList, &measurement_.StdList, &measurement_.UnkBlankList, &measurement_.UnkList})
    if (list && list->IndexOf(row_) >= 0) return row_;
  return nullptr;
}

bool MeasureProcedure::RowGone() {
  if (rowLost_) return true;
  if (!row_) return false;
  for (const TSampleList* list :
       {&measurement_.StdBlankList, &measurement_.StdList, &measurement_.UnkBlankList, &measurement_.UnkList})
    if (list && list->IndexOf(row_) >= 0) return false;
  // Only the address is compared: the row itself is never read again, and
  // the page forgets it too.
  if (measurement_.Run.CurrentSample == row_) measurement_.Run.CurrentSample = nullptr;
  if (measurement_.Run.LastSample == row_) measurement_.Run.LastSample = nullptr;
  rowLost_ = true;
  row_ = nullptr;
  RunLog(QStringLiteral("return row removed during the measurement"));
  if (!session_.ExitRequested.load()) ErrorBox(Text(kRowRemoved), MB_ICONSTOP);
  ErrorAndEnd("the row being measured was removed from the table");
  return true;
}

void MeasureProcedure::ValveToWaste() {
  instrument_.Link().Exchange([](LinkCommands& c) { return c.SwitchValve(9, 1); }, {.seconds = 3});
}

void MeasureProcedure::SendStopCommand() {
  if (instrument_.Link().StopAll() != 0) {
    ShowMessageByCode(kMsgWrongCommand);
    return;
  }
  Clock::PauseWithoutInput(100);
}

void MeasureProcedure::PairMessage(int stopCode, int errorCode) {
  if (session_.ExitRequested.load()) return;
  ShowMessageByCode(measurement_.Run.StopPressed ? stopCode : errorCode);
}

TManualWarnForm* MeasureProcedure::BusyWindow() {
  if (!page_.ManualWarnForm) page_.ManualWarnForm = new TManualWarnForm(&page_, true);
  return page_.ManualWarnForm;
}

void MeasureProcedure::ShowWindowText(const QString& text) { BusyWindow()->ShowText(text); }

void MeasureProcedure::CloseBusyWindow() {
  if (page_.ManualWarnForm) page_.ManualWarnForm->hide();
}

void MeasureProcedure::Busy(const QString& text) { panels_.ShowBusy(text); }

void MeasureProcedure::RunLog(const QString& line) { host_.RunLog(line); }

void MeasureProcedure::RestoreCursor() {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void MeasureProcedure::EnableUserInterface() {
  host_.EnableToolBar(true);
  RestoreCursor();
}

void MeasureProcedure::ErrorBox(const QString& text, unsigned icon) {
  PresentMessage(text, Text(kErrorCaption), MB_OK | icon);
}

void MeasureProcedure::ErrorAndEnd(const char* why, const char* detail) {
  qCDebug(lcMeasure).noquote().nospace() << "run aborted (" << MeasurementRun::RowForLog(measurement_, ListedRow())
                                          << " not stored): " << why << (detail ? " (" : "") << (detail ? detail : "")
                                          << (detail ? ")" : "");
  // A failed step ends the run: the Start loop must not try the row again
  // and again, and Start must be usable again.
  measurement_.Run.StopRequest = 1;
  measurement_.Measuring = 0;
  measurement_.ReadingActive = 0;
  measurement_.RunDisplay = 0;
  measurement_.CaptureEnabled = 0;
  // The tool bar comes back when the run has unwound (MeasureSample, Start).
  RestoreCursor();
}

// ---- Waits ------------------------------------------------------------------------

bool MeasureProcedure::WaitManualDelay() {
  const int64_t end = Clock::TickCount() + int64_t(method_.MeasureParams.ManualDelayTime) * 1000;
  while (Clock::TickCount() < end) {
    if (measurement_.Measuring.load() == 0 || session_.ExitRequested.load()) {
      SendStopCommand();
      measurement_.ReadingActive = 0;
      RestoreCursor();
      if (!session_.ExitRequested.load()) ShowMessageByCode(kMsgStopDuringManualStep);
      return false;
    }
    Delay(1);
  }
  return true;
}

bool MeasureProcedure::WaitDelayTime(int64_t pushedAt) {
  const double whole = std::floor(std::max(0.0, method_.MeasureParams.DelayTime));
  const int64_t end = (pushedAt >= 0 ? pushedAt : Clock::TickCount()) + int64_t(whole) * 1000;
  delayEnd_ = end;
  measurement_.ShapingRestartAtTick = end;
  while (Clock::TickCount() < end) {
    if (measurement_.Measuring.load() == 0 || session_.ExitRequested.load()) {
      measurement_.ShapingRestartAtTick = -1;
      SendStopCommand();
      measurement_.ReadingActive = 0;
      RestoreCursor();
      return false;
    }
    Delay(1);
  }
  measurement_.RunDisplay = 1;
  return true;
}

// ---- Row set-up ----------------------------------------------------------------------

bool MeasureProcedure::SendVialPosition(int rack, int tray, int mode, int position) {
  const ExchangeResult r = instrument_.Link().Exchange(
      [&](LinkCommands& c) { return c.SetVialPosition(rack, tray, mode, position); }, {.seconds = 5});
  if (r.Done()) return true;
  if (r.error == LinkError::NotConnected) {
    ShowMessageByCode(kMsgOffline);
  } else if (r.error == LinkError::WriteFailed) {
    ShowMessageByCode(kMsgSendFailed);
  } else {
    ShowMessageByCode(kMsgWrongCommand);
    PairMessage(kMsgStopDuringVial, kMsgVialFailed);
  }
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  return false;
}

void MeasureProcedure::SetBlankVialPosition(int listType, SAMPLE_PARAMS* row) {
  if (listType == ListCarrierBlank && row) row->Cup = method_.AscParams.BlankStdPos;
  page_.SampleFrame()->RepaintGrid();
}

bool MeasureProcedure::SetSampleVolumes(int listType, SAMPLE_PARAMS* row) {
  Volumes v{method_.SamplingParams.HClFirsAmt, method_.SamplingParams.HClSecondAmt, method_.SamplingParams.SampleAmt};
  const bool autoStandard = listType == ListStandard && method_.StockParams.IsAutoStd;
  const bool autoSample = listType == ListSample && row && row->AutoDilute;
  QString prefix;
  bool send = true;
  if (listType == ListCarrierBlank) {
    page_.VolumesChanged = 0;
    prefix = QStringLiteral("AutoStd -> Blank");
  } else if (autoStandard || autoSample) {
    page_.VolumesChanged = 1;
    double multiple = 1.0;
    if (autoStandard) {
      int channel = 0;
      for (int c = 0; c < 3; ++c)
        if (method_.StockParams.OrigConc[c] > 0.0001) {
          channel = c;
          break;
        }
      const bool first = row && measurement_.StdList.IndexOf(row) == 0;
      multiple = first ? 1.0 : (row ? row->Conc[channel] : 0.0) / method_.StockParams.OrigConc[channel];
    } else {
      // A multiple of 0 (as a file may hold) gives no ratio at all.
      multiple = row->DiluteMultiple ? 1.0 / row->DiluteMultiple : HUGE_VAL;
    }
    if (!DilutedVolumes(method_, multiple, &v)) {
      // Out-of-range volumes would be cut to 16 bits on the line: nothing
      // is sent for such a row.
      RunLog(QString::asprintf("AutoStd -> refused multiple=%g", multiple));
      ShowMessageByCode(kMsgVolumesFailed);
      return false;
    }
    prefix = QString::asprintf(autoStandard ? "AutoStd -> STD multiple=%.2f" : "AutoStd -> UNK multiple=%.2f", multiple);
  } else {
    send = page_.VolumesChanged != 0;
    const char* kind = listType == ListStandard ? "STD" : listType == ListSampleBlank ? "UnkBlank" : "Unk";
    prefix = QStringLiteral("SD_Std -> ") + QString::fromLatin1(kind);
  }
  if (!send) return true;
  const int mode = method_.SamplingParams.WorkMode;
  const ExchangeResult r = instrument_.Link().Exchange(
      [&](LinkCommands& c) { return c.SetVolumes(mode, v.first, v.second, v.sample); }, {.seconds = 3});
  if (!r.Done()) {
    ShowMessageByCode(kMsgVolumesFailed);
    return false;
  }
  if (!autoStandard && !autoSample) page_.VolumesChanged = 0;
  RunLog(prefix + QString::asprintf(" first=%.3f sample=%.3f second=%.3f ", v.first, v.sample, v.second));
  return true;
}

bool MeasureProcedure::EntryWash() {
  measurement_.StopRequested = 0;
  host_.EnableStopButton(false);
  ShowWindowText(Text(kFlowWashing));
  RefreshLiquidLevels(instrument_);
  ResetSamplerNeedle(instrument_, method_);
  const ExchangeResult wash =
      instrument_.Link().Exchange([](LinkCommands& c) { return c.MeasurementWash(30); }, {.seconds = 30});
  if (!wash.Done()) {
    ValveToWaste();
    ShowMessageByCode(kMsgWashFailed);
  }
  host_.EnableStopButton(true);
  return wash.Done();
}

// ---- The procedure --------------------------------------------------------------------

void MeasureProcedure::MeasureSample(int listType) {
  struct Depth {
    int& n;
    explicit Depth(int& d) : n(d) { ++n; }
    ~Depth() { --n; }
  } depth(measurement_.RunDepth);
  // Called without Start around it (Start gives the tool bar back itself),
  // the procedure gives the tool bar back on every way out, and only then.
  struct EndOfRun {
    MeasureProcedure& procedure;
    bool outermost;
    ~EndOfRun() {
      if (outermost) procedure.EnableUserInterface();
    }
  } endOfRun{*this, measurement_.RunDepth == 1};
  struct RowReset {
    MeasureProcedure& procedure;
    ~RowReset() { procedure.row_ = nullptr; }
  } rowReset{*this};
  rowLost_ = false;
  stopLogged_ = false;
  row_ = nullptr;
  // A close of the main window stops the run and waits for it to unwind.
  LinkOperationGuard linkHeld(instrument_.Operations(), [this] { StopForClose(); });
  measurement_.Measuring = 1;
  RunLog(QStringLiteral("Start_Proc in ... "));
  if (measurement_.StopRequested.load()) EntryWash();
  host_.EnableToolBar(false);
  page_.SampleFrame()->Grid->setContextMenuPolicy(Qt::NoContextMenu);
  measurement_.StopRequested = 0;
  measurement_.Run.StopPressed = 0;
  measurement_.RealTimeScanOn = 0;
  page_.MonitorRunning = 0;
  page_.MonitorPhaseCount = 0;
  measurement_.Run.StopRequest = 0;
  lastAdvance_ = false;
  MeasurementRun& run = page_.Run();

  for (;;) {
    QCoreApplication::processEvents();
    if (Stopped("row")) return;
    if (measurement_.Run.CurrentSample &&
        (!measurement_.Run.CurrentSample->DataList || measurement_.Run.CurrentSample->DataList->Count() == 0))
      page_.SampleFrame()->RepeatList->clear();

    const bool fresh = !measurement_.Run.CurrentSample && !measurement_.Run.BlankRemeasureMode;
    if (fresh || measurement_.Run.BlankRetestMode) Busy(Text(kSampleType));
    SAMPLE_PARAMS* row = run.ChooseRow(listType);
    row_ = row;
    if (row && !measurement_.Run.RemeasureMode && !row->Measured && row->DataList && row->DataList->Count() > 0)
      page_.SampleFrame()->FillRepeatList(*row);
    if (!measurement_.Run.RemeasureMode) page_.SampleFrame()->SetCurrentCell(1, measurement_.CurrentSampleNo + 1);

    const int planned = run.PlannedReadings(listType, row);
    if (!row) {
      const QString text = Text(kNoCurrentSample);
      AddOperationLog(text);
      RunLog(QStringLiteral("return %1").arg(text));
      ErrorAndEnd("no row to measure");
      return;
    }
    if (method_.MeasureParams.IsASC) {
      Busy(Text(kVialPosition));
      SetBlankVialPosition(listType, row);
      if (listType == ListSampleBlank && !(row->Area && row->Disk && row->Cup)) {
        // Without its vial the needle would draw the carrier liquid.
        RunLog(QStringLiteral("return sample blank without vial position"));
        ErrorBox(Text(kSampleBlankWithoutVial), MB_ICONSTOP);
        ErrorAndEnd("the sample blank has no vial position");
        return;
      }
      Busy(Text(kSendVialCommand));
      if (!SendVialPosition(row->Area, row->Disk, 2, row->Cup)) {
        ShowMessageByCode(kMsgVialCommandFailed);
        RunLog(QStringLiteral("return SendCmdCupPos error"));
        ErrorAndEnd("the vial position was not taken");
        return;
      }
      if (RowGone()) return;
    }
    Busy(Text(kAutoDiluteVolumes));
    if (!SetSampleVolumes(listType, row)) {
      RunLog(QStringLiteral("return SetSampleAmt_Sample error"));
      ErrorAndEnd("the intake volumes were refused or not taken");
      return;
    }

    readingList_.Clear();
    auto captures = [&] {
      const SAMPLE_PARAMS& target = measurement_.Run.RemeasureMode ? measurement_.Run.RemeasureBuffer : *row;
      return target.DataList ? target.DataList->Count() : 0;
    };
    int done = measurement_.Run.RemeasureMode ? 0 : captures();
    ReadingEnd end = ReadingEnd::EndReadings;
    while (done < planned) {
      end = TakeReading(listType, row, planned);
      if (end == ReadingEnd::Return) return;
      if (end == ReadingEnd::EndReadings) break;
      if (RowGone()) return;
      done = captures();
    }
    DeliverLivePoints();  // the last reading's points are not left for the next
    {
      std::lock_guard guard(measurement_.LiveListsMutex);
      measurement_.ReadingPointList.Clear();
    }
    readingList_.Clear();
    if (lastAdvance_) {
      listType = measurement_.Run.CurrentListType;
      continue;
    }
    page_.SampleFrame()->RestorePopupMenus();
    measurement_.Measuring = 0;
    RestoreCursor();
    RunLog(QStringLiteral("start_proc finished!"));
    return;
  }
}

bool MeasureProcedure::WaitReferencePoints(int points) {
  const int64_t end = Clock::TickCount() + ReferenceWaitLimitMs();
  if (OnStopCheck) OnStopCheck("reference wait");
  for (;;) {
    {
      std::lock_guard guard(measurement_.LiveListsMutex);
      if (measurement_.CaptureList.Count() >= points) return true;
    }
    if (measurement_.StopRequested.load() || session_.ExitRequested.load() || !instrument_.Connected()) return false;
    if (Clock::TickCount() >= end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

bool MeasureProcedure::FirstStandardReferenceAdjustment() {
  Busy(Text(kAdjustReferenceLight));
  ShowWindowText(Text(kAdjustReferenceLight));
  if (Stopped("reference adjustment")) return false;
  host_.EnableStopButton(false);
  instrument_.Link().Exchange([](LinkCommands& c) { return c.InitOpticalPath(20); }, {.seconds = 20});
  instrument_.Link().Exchange([](LinkCommands& c) { return c.SelectReferenceLight(); }, {.seconds = 3, .tries = 2});
  const LAMP_PARAMS lamps = method_.LampParams;
  const int config = method_.ChannelParams.ChannelConfig;
  int main[3] = {0, 0, 0};
  int aux[3] = {0, 0, 0};
  static const char* const kSuffix[3] = {" A", " B", " C"};
  for (int ch = 0; ch < 3; ++ch) {
    // Earlier channels keep their currents (0 when their lamp is off).
    if (measurement_.LampStates[ch] == LampStopped) {
      main[ch] = aux[ch] = 0;
    } else {
      main[ch] = lamps.MainCurrent[ch];
      aux[ch] = lamps.AuxCurrent[ch];
    }
    if (measurement_.LampStates[ch] != LampInUse || !(ModeChannels(config) & (1 << ch))) continue;
    ShowWindowText(Text(kAdjustReferenceLight) + QString::fromLatin1(kSuffix[ch]));
    int m[3] = {0, 0, 0};
    int a[3] = {0, 0, 0};
    for (int k = 0; k <= ch; ++k) {
      m[k] = main[k];
      a[k] = aux[k];
    }
    instrument_.Link().Exchange([&](LinkCommands& c) { return c.SetLampCurrents(m[0], a[0], m[1], a[1], m[2], a[2]); },
                                {.seconds = 3});
    host_.CheckReferenceBeam(ch + 1);
  }
  for (int ch = 0; ch < 3; ++ch) {
    main[ch] = measurement_.LampStates[ch] == LampStopped ? 0 : lamps.MainCurrent[ch];
    aux[ch] = measurement_.LampStates[ch] == LampStopped ? 0 : lamps.AuxCurrent[ch];
  }
  instrument_.Link().Exchange(
      [&](LinkCommands& c) { return c.SetLampCurrents(main[0], aux[0], main[1], aux[1], main[2], aux[2]); },
      {.seconds = 3});
  host_.EnableStopButton(true);
  measurement_.DoubleBeam.BlankStable = false;
  return true;
}

// One opening of the injector valve for `seconds`, with its stop checks
// (`tag` and `tag` + " failed"); a failure is logged and shown and the
// intake goes on.  False when a Stop ends the intake.
bool MeasureProcedure::OpenInjectorValveStep(const char* tag, double seconds, const QString& logLine) {
  if (Stopped(tag)) return false;
  if (!instrument_.Link()
           .Exchange([&](LinkCommands& c) { return c.OpenInjectorValve(1, 0, seconds, 0); }, {.seconds = 3, .tries = 2})
           .Done()) {
    if (Stopped((QByteArray(tag) + " failed").constData())) return false;
    RunLog(logLine.arg(Text(kValveOpenFailed)));
    ShowError(Text(kValveOpenFailed));
  }
  return true;
}

bool MeasureProcedure::IntakeByAutoSampler(int listType, SAMPLE_PARAMS* row) {
  const QString logLine = Text(kDoubleBeamLog);
  ResetSamplerNeedle(instrument_, method_);
  ShowWindowText(Text(kFirstCarrier));
  if (Stopped("needle to first carrier")) return false;
  if (!instrument_.Link()
           .Exchange([](LinkCommands& c) { return c.MoveNeedleToCarrier(1, 10); }, {.seconds = 10, .tries = 2})
           .Done()) {
    if (Stopped("needle to first carrier failed")) return false;
    RunLog(logLine.arg(Text(kNeedleToCarrierFailed)));
    ErrorBox(Text(kNeedleToCarrierFailed), MB_ICONSTOP);
  }
  if (!OpenInjectorValveStep("first carrier valve", method_.FirstCarrierValveTime, logLine)) return false;
  Delay(int64_t(method_.DelayB * 1000.0));
  if (Stopped("first carrier")) return false;
  if (!TakeLiquid(FirstCarrierStep(false))) return false;
  if (Stopped("sampling")) return false;
  Busy(Text(kSampling));
  ShowWindowText(Text(kSampling));
  const bool vial = listType != ListCarrierBlank && row->Area && row->Disk && row->Cup;
  if (vial) {
    if (Stopped("needle to vial")) return false;
    const int rack = row->Area, tray = row->Disk, cup = row->Cup;
    if (!instrument_.Link()
             .Exchange([&](LinkCommands& c) { return c.MoveNeedle(rack, tray, cup, 2, 10); },
                       {.seconds = 10, .tries = 2})
             .Done()) {
      if (Stopped("needle to vial failed")) return false;
      RunLog(logLine.arg(Text(kNeedleToVialFailed)));
      ErrorBox(Text(kNeedleToVialFailed), MB_ICONINFORMATION);
    }
  } else {
    if (Stopped("needle to carrier as sample")) return false;
    if (!instrument_.Link()
             .Exchange([](LinkCommands& c) { return c.MoveNeedleToCarrier(1, 10); }, {.seconds = 10, .tries = 2})
             .Done()) {
      ValveToWaste();
      if (Stopped("needle to carrier as sample failed")) return false;
      RunLog(logLine.arg(Text(kNeedleToCarrierFailed)));
      ErrorBox(Text(kNeedleToCarrierFailed), MB_ICONSTOP);
    }
    if (!OpenInjectorValveStep("sample valve", method_.SampleValveTime, logLine)) return false;
  }
  if (Stopped("sample")) return false;
  if (!TakeLiquid(SampleStep(false))) return false;
  Busy(Text(kSecondCarrier));
  ShowWindowText(Text(kSecondCarrier));
  if (Stopped("needle to second carrier")) return false;
  if (!instrument_.Link()
           .Exchange([](LinkCommands& c) { return c.MoveNeedleToCarrier(2, 10); }, {.seconds = 10, .tries = 2})
           .Done()) {
    if (Stopped("needle to second carrier failed")) return false;
    RunLog(logLine.arg(Text(kNeedleToCarrierFailed)));
    ErrorBox(Text(kNeedleToCarrierFailed), MB_ICONSTOP);
  }
  if (!OpenInjectorValveStep("second carrier valve", method_.SecondCarrierValveTime, logLine)) return false;
  Delay(int64_t(method_.DelayB * 1000.0));
  if (Stopped("second carrier")) return false;
  return TakeLiquid(SecondCarrierStep(false));
}

bool MeasureProcedure::IntakeByHand() {
  if (Stopped("manual carrier ready")) return false;
  ShowWindowText(Text(kReadyCarrier));
  if (!WaitManualDelay()) ShowError(Text(kWaitingTimeError));
  if (Stopped("first carrier")) return false;
  ShowWindowText(Text(kFirstCarrier));
  if (!TakeLiquid(FirstCarrierStep(true))) return false;
  if (Stopped("manual sample")) return false;
  ShowWindowText(Text(kManualSample));
  Busy(Text(kManualSample));
  if (!WaitManualDelay()) {
    ValveToWaste();
    if (Stopped("manual sample failed")) return false;
    ShowError(Text(kWaitSampleFailed));
  }
  if (Stopped("sample")) return false;
  ShowWindowText(Text(kSampling));
  Busy(Text(kSampling));
  if (!TakeLiquid(SampleStep(true))) return false;
  if (Stopped("manual second carrier")) return false;
  ShowWindowText(Text(kManualSecondCarrier));
  Busy(Text(kManualSecondCarrier));
  if (!WaitManualDelay()) {
    if (Stopped("manual second carrier failed")) return false;
    ShowError(Text(kDelayTimeFailed));
  }
  if (Stopped("second carrier")) return false;
  ShowWindowText(Text(kSecondCarrier));
  Busy(Text(kSecondCarrier));
  return TakeLiquid(SecondCarrierStep(true));
}

// The run-log lines name the kind of intake; the auto sampler's sample step
// and the first carrier's time-out have texts of their own.
MeasureProcedure::LiquidStep MeasureProcedure::FirstCarrierStep(bool byHand) {
  const QString kind = byHand ? QStringLiteral("双光束手动测量中 ") : QStringLiteral("双光束测量中 ");
  return {"first carrier",
          [](LinkCommands& c) { return c.TakeFirstCarrier(30); },
          30,
          QStringLiteral("return ") + kind + QStringLiteral("第一次进载液错误"),
          kind + (byHand ? QStringLiteral("第一次进载液超时错误") : QStringLiteral("等待第一次进载液超时错误")),
          kMsgStopFirstCarrierSend,
          kMsgFirstCarrierSendFailed,
          kMsgStopFirstCarrierWait,
          kMsgFirstCarrierWaitFailed,
          true,
          false};
}

MeasureProcedure::LiquidStep MeasureProcedure::SampleStep(bool byHand) {
  const QString kind = byHand ? QStringLiteral("双光束手动测量中 ") : QStringLiteral("双光束测量中 ");
  const QString what = byHand ? QStringLiteral("进样") : QStringLiteral("进样品");
  return {"sample",
          [](LinkCommands& c) { return c.TakeSample(30); },
          50,
          kind + what + QStringLiteral("错误"),
          kind + what + QStringLiteral("超时错误"),
          kMsgStopSampleSend,
          kMsgSampleSendFailed,
          kMsgStopSampleWait,
          kMsgSampleWaitFailed,
          false,
          true};
}

MeasureProcedure::LiquidStep MeasureProcedure::SecondCarrierStep(bool byHand) {
  const QString kind = byHand ? QStringLiteral("双光束手动测量中 ") : QStringLiteral("双光束测量中 ");
  return {"second carrier",
          [](LinkCommands& c) { return c.TakeSecondCarrier(30); },
          30,
          kind + QStringLiteral("第二次进载液错误"),
          kind + QStringLiteral("第二次进载液超时错误"),
          kMsgStopSecondCarrierSend,
          kMsgSecondCarrierSendFailed,
          kMsgStopSecondCarrierWait,
          kMsgSecondCarrierWaitFailed,
          false,
          false};
}

bool MeasureProcedure::TakeLiquid(const LiquidStep& step) {
  const ExchangeResult result = instrument_.Link().Exchange(step.send, {.seconds = step.seconds});
  if (!result.WentOut()) {
    RunLog(step.notTakenLog);
    PairMessage(step.stopNotTaken, step.notTaken);
    if (step.endOnNotTaken) {
      ErrorAndEnd("an intake command was not taken", step.tag);
      return false;
    }
    if (step.spoilsReading) spoiled_ = Spoiled::Intake;
    RestoreCursor();
    return true;
  }
  if (!result.Done()) {
    ValveToWaste();
    if (Stopped((QByteArray(step.tag) + " failed").constData())) return false;
    RunLog(step.timedOutLog);
    PairMessage(step.stopTimedOut, step.timedOut);
    if (step.spoilsReading) spoiled_ = Spoiled::Intake;
    RestoreCursor();
  }
  return true;
}

void MeasureProcedure::AddRepeatLine(const double values[3]) {
  QTreeWidget* list = page_.SampleFrame()->RepeatList;
  auto* item = new QTreeWidgetItem(list);
  item->setText(0, QString::number(list->topLevelItemCount()));
  int column = 1;
  for (int ch : ChannelsOfConfig(method_.ChannelParams.ChannelConfig))
    item->setText(column++, FormatFloat("0.00", values[ch]));
  list->setCurrentItem(item);
  item->setSelected(true);
  list->scrollToItem(item);
}

MeasureProcedure::ReadingEnd MeasureProcedure::TakeReading(int listType, SAMPLE_PARAMS* row, int planned) {
  MeasurementRun& run = page_.Run();
  const bool doubleBeam = measurement_.DoubleBeamMode.load() != 0;
  const bool firstStandard = listType == ListStandard && measurement_.StdList.IndexOf(row) == 0;
  const QString logLine = Text(kDoubleBeamLog);

  // ---- Before the intake ----
  spoiled_ = Spoiled::No;
  readingList_.Clear();
  DeliverLivePoints();  // the last reading's points are not left for this one
  {
    std::lock_guard guard(measurement_.LiveListsMutex);
    measurement_.ReadingPointList.Clear();
  }
  const int points = std::max(1, int(method_.MeasureParams.ReadTime) * 50);
  panels_.ShowProgress(points, 0);
  QCoreApplication::processEvents();
  page_.ClearOnPlay = 0;
  page_.ShowLiveFlag = 1;
  for (int ch = 0; ch < 3; ++ch)
    if (TPlotFrameForm* frame = page_.PlotFrame(ch)) frame->PlayBtn->setChecked(true);
  BusyWindow()->show();

  if (doubleBeam) {
    ShowWindowText(Text(kConvertLight));
    if (!instrument_.Link()
             .Exchange([](LinkCommands& c) { return c.SelectReferenceLight(); }, {.seconds = 3, .tries = 2})
             .Done()) {
      RunLog(logLine.arg(Text(kReferenceLightFailed)));
      ShowError(Text(kReferenceLightFailed));
    } else if (measurement_.InterferenceTestMode.load()) {
      const LAMP_PARAMS l = method_.LampParams;
      if (!instrument_.Link()
               .Exchange(
                   [&](LinkCommands& c) {
                     return c.SetLampCurrents(l.MainCurrent[0], l.AuxCurrent[0], l.MainCurrent[1], l.AuxCurrent[1],
                                              l.MainCurrent[2], l.AuxCurrent[2]);
                   },
                   {.seconds = 3, .tries = 2})
               .Done())
        ShowError(Text(kLampOnFailed));
    }
    if (firstStandard && !FirstStandardReferenceAdjustment()) return ReadingEnd::Return;
    measurement_.ShapingRestart = 1;
    {
      std::lock_guard guard(measurement_.LiveListsMutex);
      measurement_.CaptureList.Clear();
    }
    measurement_.CaptureEnabled = 1;
  }

  // ---- Intake ----
  if (Stopped("bottle pressure")) return ReadingEnd::Return;
  ShowBottlePressure(instrument_);
  if (Stopped("liquid levels")) return ReadingEnd::Return;
  RefreshLiquidLevels(instrument_);
  Busy(Text(kFirstCarrier));
  if (!(method_.MeasureParams.IsASC ? IntakeByAutoSampler(listType, row) : IntakeByHand())) {
    measurement_.CaptureEnabled = 0;
    return ReadingEnd::Return;
  }

  // ---- After the intake ----
  CloseBusyWindow();
  page_.ClearPlots();
  if (method_.SystemParams.AutoDraw)
    for (int ch = 0; ch < 3; ++ch)
      if (TMyPlot* plot = page_.Plot(ch)) plot->LeftAxis()->SetMinMax(0, 100);
  if (!page_.isVisible()) host_.SelectSamplePage();
  for (int ch = 0; ch < 3; ++ch)
    if (TMyPlot* plot = page_.Plot(ch)) plot->SetPopupMenu(nullptr);
  Busy(Text(kPushing));

  if (doubleBeam) {
    const bool referenceComplete = WaitReferencePoints(points);
    measurement_.CaptureEnabled = 0;
    if (RowGone()) return ReadingEnd::Return;
    if (!referenceComplete && !measurement_.StopRequested.load() && !session_.ExitRequested.load() &&
        spoiled_ == Spoiled::No)
      spoiled_ = Spoiled::Reference;
    TDoubleChannelDataList reference;
    {
      std::lock_guard guard(measurement_.LiveListsMutex);
      while (measurement_.CaptureList.Count() > points) measurement_.CaptureList.Delete(0);
      for (int i = 0; i < measurement_.CaptureList.Count(); ++i) reference.Add(*measurement_.CaptureList.GetItems(i));
    }
    if (reference.Count() > 0) {
      double signal[3];
      ComputeChannelSignals(method_, session_, reference, signal);
      for (int ch = 0; ch < 3; ++ch) row->RefIF[ch] = float(signal[ch]);
    }
    if (Stopped("sample light")) return ReadingEnd::Return;
    if (!instrument_.Link()
             .Exchange([](LinkCommands& c) { return c.SelectSampleLight(); }, {.seconds = 3, .tries = 2})
             .Done()) {
      ShowError(Text(kSampleLightFailed));
    } else if (measurement_.InterferenceTestMode.load() && measurement_.InterferenceLightOffMask.load() != 0) {
      const int off = measurement_.InterferenceLightOffMask.load();
      const LAMP_PARAMS l = method_.LampParams;
      int m[3], a[3];
      for (int ch = 0; ch < 3; ++ch) {
        const bool dark = (off >> ch) & 1;
        m[ch] = dark ? 0 : l.MainCurrent[ch];
        a[ch] = dark ? 0 : l.AuxCurrent[ch];
      }
      if (!instrument_.Link()
               .Exchange([&](LinkCommands& c) { return c.SetLampCurrents(m[0], a[0], m[1], a[1], m[2], a[2]); },
                         {.seconds = 3})
               .Done())
        ShowError(Text(kLampOffFailed));
    }
    measurement_.ShapingRestart = 1;
  }

  // Stirring (generation 3: the injector valve instead).
  if (instrument_.Status().InstrumentGeneration.load() != 3) {
    if (Stopped("stir on")) return ReadingEnd::Return;
    if (!instrument_.Link().Exchange([](LinkCommands& c) { return c.StirOn(); }, {.seconds = 5}).Done()) {
      ValveToWaste();
      RunLog(logLine.arg(Text(kStirOnFailed)));
      ErrorBox(Text(kStirOnFailed), MB_ICONSTOP);
      ErrorAndEnd("stirring did not start");
      return ReadingEnd::Return;
    }
  } else if (method_.MeasureParams.IsASC) {
    if (Stopped("stir valve")) return ReadingEnd::Return;
    const double open = method_.DelayB + 7.5;
    if (!instrument_.Link()
             .Exchange([&](LinkCommands& c) { return c.OpenInjectorValve(1, 0, open, 0); }, {.seconds = 3, .tries = 2})
             .Done()) {
      if (Stopped("stir valve failed")) return ReadingEnd::Return;
      ShowError(Text(kValveOpenFailed));
    }
  }

  // Push.  The link stays this thread's until the end of the push was
  // waited for, so no other exchange takes the push's reply.
  if (Stopped("push")) return ReadingEnd::Return;
  std::optional<TVtComm32::ExchangeHold> hold;
  hold.emplace(instrument_.Link());
  // The peak follows the push by the instrument's clock: the delay counts
  // from the write, not from when this thread (held up on a busy machine)
  // gets to it.
  const int64_t pushedAt = Clock::TickCount();
  const int pushCode = instrument_.Link().SendHeldPush(30);
  if (pushCode != LinkDone) {
    hold.reset();
    ValveToWaste();
    RunLog(QStringLiteral("return 双光束测量中 推样失败"));
    if (method_.MeasureParams.IsASC)
      PairMessage(kMsgStopSampleSend, kMsgSampleSendFailed);
    else
      PairMessage(kMsgStopManualPush, kMsgManualPushFailed);
    ErrorAndEnd("the push was not taken");
    return ReadingEnd::Return;
  }
  measurement_.ReadingActive = 1;
  Busy(Text(kPushing));
  if (Stopped("delay")) return ReadingEnd::Return;
  if (!WaitDelayTime(pushedAt)) {
    measurement_.ReadingActive = 0;
    PairMessage(kMsgStopDelay, kMsgDelayFailed);
    RunLog(QStringLiteral("return ecWaitDelayTime error"));
    return ReadingEnd::Return;
  }

  // Acquisition.
  for (int ch = 0; ch < 3; ++ch)
    if (TPlotFrameForm* frame = page_.PlotFrame(ch)) frame->Plot->SetPopupMenu(frame->PlotMenu);
  Busy(Text(kAcquisition));
  if (Stopped("acquisition")) return ReadingEnd::Return;
  // The points from the end of the delay on, those the ring holds already
  // first: a GUI thread held up past the end (a busy machine) still reads
  // the moment the method asks for, not a later one.
  const CollectEnd collected = CollectLivePoints(measurement_, 
      readingList_, points, AcquisitionSilenceLimitMs(),
      [this](int maximum, int position) { panels_.ShowProgress(maximum, position); }, delayEnd_);
  measurement_.ShapingRestartAtTick = -1;
  panels_.ShowProgress(points, 0);
  // Points overwritten before they were read are not the reading's: it is
  // left out like a reading whose intake did not complete.
  if (collected == CollectEnd::Overrun && spoiled_ == Spoiled::No) spoiled_ = Spoiled::Overrun;
  if (collected != CollectEnd::Complete && collected != CollectEnd::Stopped && collected != CollectEnd::Overrun) {
    measurement_.ReadingActive = 0;
    RestoreCursor();
    RunLog(QStringLiteral("return  双光束测量中 采样失败"));
    // A Stop or the close ends the acquisition quietly, as at any other
    // step; only a failure is reported.
    if (measurement_.Run.StopPressed || measurement_.StopRequested.load() || session_.ExitRequested.load())
      return ReadingEnd::Return;
    const QString port = method_.SystemParams.Port.isEmpty() ? QStringLiteral("?") : method_.SystemParams.Port;
    if (collected == CollectEnd::LinkLost)
      ErrorBox(Text(kAcquisitionLinkLost).arg(port), MB_ICONSTOP);
    else if (collected == CollectEnd::NoPoints)
      ErrorBox(Text(kAcquisitionNoPoints).arg(port).arg(AcquisitionSilenceLimitMs() / 1000), MB_ICONSTOP);
    else
      ShowMessageByCode(kMsgAcquisitionFailed);
    ErrorAndEnd(collected == CollectEnd::LinkLost   ? "the link was lost during the acquisition"
                : collected == CollectEnd::NoPoints ? "no points came during the acquisition"
                                                    : "the acquisition failed");
    return ReadingEnd::Return;
  }

  Busy(Text(kCalculating));
  if (!measurement_.ReadingActive.load()) {
    // The reading was given up on the way (a stopped wait): it is not
    // stored and the push's end is not waited for.
    Busy(QString());
    return page_.Run().AutoRun() ? ReadingEnd::NextReading : ReadingEnd::EndReadings;
  }
  if (spoiled_ != Spoiled::No) {
    // The liquid path still ends as usual (push end, stirring, wash); only
    // the reading is left out.
    measurement_.ReadingActive = 0;
    measurement_.RunDisplay = 0;
    page_.ShowLiveFlag = 0;
    page_.ClearOnPlay = 1;
    for (int ch = 0; ch < 3; ++ch)
      if (TPlotFrameForm* frame = page_.PlotFrame(ch)) frame->PlayBtn->setChecked(false);
    if (Stopped("signal")) return ReadingEnd::Return;
    RunLog(QStringLiteral("reading not used: %1")
               .arg(spoiled_ == Spoiled::Intake      ? QStringLiteral("intake")
                    : spoiled_ == Spoiled::Reference ? QStringLiteral("reference")
                                                     : QStringLiteral("points overwritten")));
    qCDebug(lcMeasure).noquote() << "reading of" << MeasurementRun::RowForLog(measurement_, row) << "not used:"
                                  << (spoiled_ == Spoiled::Intake      ? "the intake did not complete"
                                      : spoiled_ == Spoiled::Reference ? "the reference light was not measured in time"
                                                                       : "its points were overwritten before they were read");
    if (!session_.ExitRequested.load())
      ErrorBox(Text(spoiled_ == Spoiled::Intake      ? kReadingDroppedIntake
                    : spoiled_ == Spoiled::Reference ? kReadingDroppedReference
                                                     : kReadingDroppedOverrun),
               MB_ICONWARNING);
  } else {
    measurement_.ReadingActive = 0;
    measurement_.RunDisplay = 0;
    page_.ShowLiveFlag = 0;
    page_.ClearOnPlay = 1;
    for (int ch = 0; ch < 3; ++ch)
      if (TPlotFrameForm* frame = page_.PlotFrame(ch)) frame->PlayBtn->setChecked(false);
    // The stored trace is the reading's own points, thinned: the points the
    // page was handed while the reading ran begin only when the window
    // thread got past the delay, later than the reading on a busy machine.
    const TDoubleChannelDataList thinned = ThinCapture(readingList_);
    if (Stopped("signal")) return ReadingEnd::Return;
    double values[3] = {0, 0, 0};
    if (doubleBeam)
      DoubleBeamReadingSignal(measurement_, readingList_, values);
    else
      ComputeChannelSignals(method_, session_, readingList_, values);
    if (firstStandard) {
      const int blanks = measurement_.StdBlankList.Count();
      for (int ch = 0; ch < 3; ++ch) {
        double sum = 0;
        int n = 0;
        for (int i = std::max(0, blanks - 2); i < blanks; ++i, ++n)
          sum += measurement_.StdBlankList.GetItems(i)->RefIF[ch];
        measurement_.Run.ChannelReferenceLevel[ch] = n ? sum / n : 0.0;
      }
    }
    const bool firstOfRow =
        page_.SampleFrame()->RepeatList->topLevelItemCount() == 0 || measurement_.CurrentRepeat == 0;
    if (measurement_.CurrentRepeat == 0) page_.SampleFrame()->RepeatList->clear();
    auto correct = [&](double v[3]) {
      if (!doubleBeam) return;
      DoubleBeamReading reading;
      reading.ListType = listType;
      for (int ch = 0; ch < 3; ++ch) {
        reading.Reference[ch] = row->RefIF[ch];
        reading.ReferenceLevel[ch] = measurement_.Run.ChannelReferenceLevel[ch];
      }
      reading.PlannedReadings = planned;
      reading.FirstOfRow = firstOfRow;
      reading.Interference = measurement_.InterferenceTestMode.load() != 0;
      CorrectDoubleBeamSignal(measurement_, reading, v);
    };
    run.StoreReading(listType, row, values, thinned, correct);
    host_.ReadingStored();
    AddRepeatLine(values);
  }

  // End of the push.
  if (Stopped("push end")) return ReadingEnd::Return;
  const bool pushEnded = instrument_.Link().WaitHeldPush(40).Done();
  hold.reset();
  if (RowGone()) return ReadingEnd::Return;
  if (!pushEnded) {
    ValveToWaste();
    RunLog(QStringLiteral("双光束测量中 等待推样完成超时"));
    PairMessage(kMsgStopPushEnd, kMsgPushEndFailed);
    RestoreCursor();
    // A reading that was not stored has nothing to take back.
    if (spoiled_ == Spoiled::No) {
      qCDebug(lcMeasure).noquote() << "reading of" << MeasurementRun::RowForLog(measurement_, row)
                                    << "taken back: the end of the push did not come";
      page_.DiscardLastReading = 1;
      page_.SampleFrame()->SelectedKey = row->SeqNo;
      page_.SampleFrame()->DelItemClick();
      RestoreCursor();
    }
  }

  // Stirring off.
  if (instrument_.Status().InstrumentGeneration.load() != 3) {
    if (Stopped("stir off")) return ReadingEnd::Return;
    if (!instrument_.Link().Exchange([](LinkCommands& c) { return c.StirOff(); }, {.seconds = 10}).Done()) {
      RunLog(logLine.arg(Text(kStirOffFailed)));
      ErrorBox(Text(kStirOffFailed), MB_ICONSTOP);
    }
  } else if (!method_.MeasureParams.IsASC) {
    Busy(Text(kNeedleToWaste));
    ShowWindowText(Text(kNeedleToWaste));
    if (!WaitManualDelay()) {
      if (Stopped("waste failed")) return ReadingEnd::Return;
      ShowError(Text(kDelayTimeFailed));
    }
    CloseBusyWindow();
  }

  ResetSamplerNeedle(instrument_, method_);
  if (Stopped("wash")) return ReadingEnd::Return;
  Busy(Text(kWashing));
  if (!instrument_.Link().Exchange([](LinkCommands& c) { return c.MeasurementWash(30); }, {.seconds = 30}).Done()) {
    ValveToWaste();
    RunLog(QStringLiteral("双光束测量中 过程清洗失败"));
    PairMessage(kMsgStopWashWait, kMsgWashFailed);
    RestoreCursor();
  }
  if (RowGone()) return ReadingEnd::Return;

  // Statistics over the readings in the repeat list.
  SAMPLE_PARAMS& target = measurement_.Run.RemeasureMode ? measurement_.Run.RemeasureBuffer : *row;
  const int c = std::min<int>(page_.SampleFrame()->RepeatList->topLevelItemCount(), SAMPLE_PARAMS::kMaxReadings);
  if (c > 1) {
    for (int ch = 0; ch < 3; ++ch) {
      double x[SAMPLE_PARAMS::kMaxReadings];
      for (int i = 0; i < c; ++i) x[i] = target.Reading[ch][i];
      target.SD[ch] = float(StdDev(x, c));
      target.RSD[ch] = float(RSDPercent(x, c));
    }
  }
  const int notedPosition = method_.SystemParams.RackChangePrompt ? row->Cup : 0;
  const bool complete = c >= planned;
  if (complete) lastAdvance_ = run.CompleteRow(listType, row, planned);
  if (complete) host_.ReadingStored();

  page_.SampleFrame()->RepaintGrid();
  if (method_.SamplingParams.IsClena) {
    Busy(Text(kNeedleWash));
    if (!instrument_.Link().Exchange([](LinkCommands& c) { return c.InitAutoSampler(15); }, {.seconds = 20}).Done()) {
      ShowMessageByCode(kMsgNeedleWashFailed);
      ErrorAndEnd("the needle wash failed");
      return ReadingEnd::Return;
    }
  }
  CheckRackChange(row, complete, notedPosition);
  Busy(QString());
  if (page_.Run().AutoRun() && !complete) return ReadingEnd::NextReading;
  return ReadingEnd::EndReadings;
}

void MeasureProcedure::CheckRackChange(SAMPLE_PARAMS* row, bool complete, int notedPosition) {
  Q_UNUSED(row);
  if (!method_.SystemParams.RackChangePrompt || !complete || notedPosition != kLastRackPosition) return;
  // The run ends here; the tool bar comes back once it has unwound.
  if (ShowMessageByCode(kMsgChangeRack) == IDYES) page_.StopMeasurement();
}
