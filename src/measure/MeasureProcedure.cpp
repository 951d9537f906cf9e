/*
 * Runs the measurement of whole lists: MeasureSample picks a row, sets up its vial and volumes,
 * and calls TakeReading until the planned number of captures is stored. TakeReading leads one
 * reading from reference light and intake through push, collection and recording to the wash, and
 * FinishReading completes the row and notes in lastAdvance_ whether another follows. The helper
 * objects share steps_, which holds the current row. Events are processed between and during
 * steps, so Stop and RowGone are tested again before work goes on. ReadingEnd::Return leaves the
 * run at once, while the other two values only steer the loop over readings.
 */
#include "measure/MeasureProcedure.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/IMainWindowPanels.h"
#include "core/LinkOperationGuard.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/ReadingEvaluation.h"
#include "core/Session.h"
#include "core/WindowRoutines.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "link/Instrument.h"
#include "link/InstrumentConnect.h"
#include "measure/IProcedurePage.h"
#include "measure/ISamplePageHost.h"
#include "measure/MeasurementRun.h"
#include "measure/ProcedureTexts.h"

using namespace measure_procedure;

MeasureProcedure::MeasureProcedure(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
                                   IMainWindowPanels& panels, ISamplePageHost& host, IProcedurePage& page,
                                   MeasurementRun& run)
    : method_(method),
      measurement_(measurement),
      host_(host),
      page_(page),
      run_(run),
      steps_(instrument, method, measurement, session, panels, host, page, OnStopCheck),
      intake_(steps_),
      light_(steps_),
      acquisition_(steps_),
      recorder_(steps_, run) {}

// ---- Static pieces ------------------------------------------------------------

bool MeasureProcedure::DilutedVolumes(const Method& method, double m, Volumes* out) {
  // NaN and infinity are refused along with ratios outside 0 to 1, so a caller may pass the result
  // of a division by zero.
  if (!std::isfinite(m) || m <= 0.0 || m > 1.0) return false;
  Volumes v;
  v.first = method.SamplingParams.HClFirsAmt;
  // The diluting liquid replaces the missing sample, which keeps the total constant: with a sample
  // amount of 1.0 and m = 0.25, the sample becomes 0.25 and the second volume grows by 0.75.
  v.second = method.SamplingParams.HClSecondAmt + (1.0 - m) * method.SamplingParams.SampleAmt;
  v.sample = method.SamplingParams.SampleAmt * m;
  for (double x : {v.first, v.second, v.sample})
    if (!std::isfinite(x) || x < 0.0 || x > kMaxVolumeMl) return false;
  // The output is written only when all three volumes are in range; a null pointer just asks
  // whether they are.
  if (out) *out = v;
  return true;
}

// ---- Closing during a run -----------------------------------------------------

void MeasureProcedure::StopForClose() {
  // The run ends at its next check without boxes; its current wait ends now.
  steps_.GetSession().ExitRequested = true;
  measurement_.StopMeasuring();
  measurement_.Run.StopRequest = 1;
  // The abort comes last: when the cut exchange returns, the flags above are already set and the
  // next stop check ends the run.
  steps_.GetInstrument().Link().Abort();
}

void MeasureProcedure::EnableUserInterface() {
  host_.EnableToolBar(true);
  steps_.RestoreCursor();
}

// ---- Row set-up ----------------------------------------------------------------------

bool MeasureProcedure::SendVialPosition(int rack, int tray, int mode, int position) {
  const ExchangeResult r = steps_.Link().Exchange(
      [&](LinkCommands& c) { return c.SetVialPosition(rack, tray, mode, position); }, {.seconds = 5});
  if (r.Done()) return true;
  // A missing connection and a failed write have their own messages; other failures, such as a
  // missing reply, get the general one and the stop-or-failed pair.
  if (r.error == LinkError::NotConnected) {
    ShowMessageByCode(kMsgOffline);
  } else if (r.error == LinkError::WriteFailed) {
    ShowMessageByCode(kMsgSendFailed);
  } else {
    ShowMessageByCode(kMsgWrongCommand);
    steps_.PairMessage(kMsgStopDuringVial, kMsgVialFailed);
  }
  steps_.RestoreCursor();
  return false;
}

void MeasureProcedure::SetBlankVialPosition(int listType, SAMPLE_PARAMS* row) {
  // The carrier blank takes its vial from the method, whatever position the row held; other lists
  // keep theirs.
  if (listType == ListCarrierBlank && row) row->Cup = method_.AscParams.BlankStdPos;
  page_.RepaintTable();
}

bool MeasureProcedure::SetSampleVolumes(int listType, SAMPLE_PARAMS* row) {
  Volumes v{method_.SamplingParams.HClFirsAmt, method_.SamplingParams.HClSecondAmt, method_.SamplingParams.SampleAmt};
  const bool autoStandard = listType == ListStandard && method_.StockParams.IsAutoStd;
  const bool autoSample = listType == ListSample && row && row->AutoDilute;
  QString prefix;
  bool send = true;
  if (listType == ListCarrierBlank) {
    volumesChanged_ = false;
    prefix = QStringLiteral("AutoStd -> Blank");
  } else if (autoStandard || autoSample) {
    // Set before anything is sent, so that the next plain row sends the normal volumes again even
    // if this exchange fails.
    volumesChanged_ = true;
    double multiple = 1.0;
    if (autoStandard) {
      int channel = 0;
      // The first channel with a stock concentration above 0.0001 supplies the ratio. If there is
      // none, channel 0 stays, and a stock of 0 there gives a NaN or infinite ratio, which
      // DilutedVolumes refuses.
      for (int c = 0; c < 3; ++c)
        if (method_.StockParams.OrigConc[c] > 0.0001) {
          channel = c;
          break;
        }
      const bool first = row && measurement_.StdList.IndexOf(row) == 0;
      // The first standard is taken undiluted. For the others a stock of 10 and a row of 2.5 give
      // 0.25; a missing row gives 0, which is refused.
      multiple = first ? 1.0 : (row ? row->Conc[channel] : 0.0) / method_.StockParams.OrigConc[channel];
    } else {
      // A multiple of 0 (as a file may hold) gives no ratio at all.
      multiple = row->DiluteMultiple ? 1.0 / row->DiluteMultiple : HUGE_VAL;
    }
    if (!DilutedVolumes(method_, multiple, &v)) {
      // Out-of-range volumes would be cut to 16 bits on the line: nothing
      // is sent for such a row.
      steps_.RunLog(QString::asprintf("AutoStd -> refused multiple=%g", multiple));
      ShowMessageByCode(kMsgVolumesFailed);
      return false;
    }
    prefix = QString::asprintf(autoStandard ? "AutoStd -> STD multiple=%.2f" : "AutoStd -> UNK multiple=%.2f", multiple);
  } else {
    // A plain row needs the command only if an automatic dilution has left other volumes in the
    // instrument.
    send = volumesChanged_;
    const char* kind = listType == ListStandard ? "STD" : listType == ListSampleBlank ? "UnkBlank" : "Unk";
    prefix = QStringLiteral("SD_Std -> ") + QString::fromLatin1(kind);
  }
  if (!send) return true;
  const int mode = method_.SamplingParams.WorkMode;
  const ExchangeResult r = steps_.Link().Exchange(
      [&](LinkCommands& c) { return c.SetVolumes(mode, v.first, v.second, v.sample); }, {.seconds = 3});
  if (!r.Done()) {
    ShowMessageByCode(kMsgVolumesFailed);
    return false;
  }
  // Cleared only after the command was accepted, so a failure leaves the next plain row to send
  // the volumes again. A diluted row keeps the flag set.
  if (!autoStandard && !autoSample) volumesChanged_ = false;
  steps_.RunLog(prefix + QString::asprintf(" first=%.3f sample=%.3f second=%.3f ", v.first, v.sample, v.second));
  return true;
}

bool MeasureProcedure::EntryWash() {
  Instrument& instrument = steps_.GetInstrument();
  // The stop that ended the run before is still set here and would prevent the wash below.
  measurement_.StopRequested = 0;
  // The wash takes up to 30 s: the tool bar's Stop ends it (it cuts the
  // exchange under way), and the flow circuit is halted.
  host_.EnableStopButton(true);
  steps_.ShowWindowText(Text(kFlowWashing));
  RefreshLiquidLevels(instrument);
  ResetSamplerNeedle(instrument, method_);
  // A stop during the level refresh or the needle reset is caught here, and the wash command is
  // then not sent.
  const bool washed =
      measurement_.StopRequested.load() == 0 &&
      steps_.Link().Exchange([](LinkCommands& c) { return c.MeasurementWash(30); }, {.seconds = 30}).Done();
  // Tested before the result, so a wash cut by Stop halts the flow and is not reported as a failed
  // wash.
  if (measurement_.StopRequested.load() != 0) {
    steps_.Link().Exchange([](LinkCommands& c) { return c.HaltFlowCircuit(); }, {.seconds = 3});
    return false;
  }
  if (!washed) {
    steps_.ValveToWaste();
    ShowMessageByCode(kMsgWashFailed);
  }
  // False stands for a stop as well as for a failed wash; the caller tells them apart with its own
  // stop check.
  return washed;
}

bool MeasureProcedure::SetUpRow(int listType, SAMPLE_PARAMS* row) {
  if (method_.MeasureParams.IsASC) {
    steps_.Busy(Text(kVialPosition));
    // This must precede the vial command below, since it may change the row's Cup.
    SetBlankVialPosition(listType, row);
    // A 0 in any of the three numbers counts as no position.
    if (listType == ListSampleBlank && !(row->Area && row->Disk && row->Cup)) {
      // Without its vial the needle would draw the carrier liquid.
      steps_.RunLog(QStringLiteral("return sample blank without vial position"));
      steps_.ErrorBox(Text(kSampleBlankWithoutVial), MB_ICONSTOP);
      steps_.ErrorAndEnd("the sample blank has no vial position");
      return false;
    }
    steps_.Busy(Text(kSendVialCommand));
    if (!SendVialPosition(row->Area, row->Disk, 2, row->Cup)) {
      ShowMessageByCode(kMsgVialCommandFailed);
      steps_.RunLog(QStringLiteral("return SendCmdCupPos error"));
      steps_.ErrorAndEnd("the vial position was not taken");
      return false;
    }
    // The row may have been removed during the exchange, and the volumes below read from it.
    if (steps_.RowGone()) return false;
  }
  steps_.Busy(Text(kAutoDiluteVolumes));
  if (!SetSampleVolumes(listType, row)) {
    steps_.RunLog(QStringLiteral("return SetSampleAmt_Sample error"));
    steps_.ErrorAndEnd("the intake volumes were refused or not taken");
    return false;
  }
  return true;
}

// ---- The procedure --------------------------------------------------------------------

void MeasureProcedure::MeasureSample(int listType) {
  // Counts nested runs; the destructor lowers the count on every return and on an exception.
  struct Depth {
    int& n;
    explicit Depth(int& d) : n(d) { ++n; }
    ~Depth() { --n; }
  } depth(measurement_.RunDepth);
  // Called without Start around it (Start gives the tool bar back itself),
  // the procedure gives the tool bar back on every way out, and only then.
  struct EndOfRun {
    MeasureProcedure& procedure;
    // Taken after depth has counted this call, so 1 means that no outer run is active. Locals are
    // destroyed in reverse order: the link guard goes first, then the row is reset, then the tool
    // bar returns, and the count drops last.
    bool outermost;
    ~EndOfRun() {
      if (outermost) procedure.EnableUserInterface();
    }
  } endOfRun{*this, measurement_.RunDepth == 1};
  struct RowReset {
    ProcedureSteps& steps;
    ~RowReset() { steps.SetRow(nullptr); }
  } rowReset{steps_};
  steps_.BeginRun();
  // A close of the main window stops the run and waits for it to unwind.
  LinkOperationGuard linkHeld(steps_.GetInstrument().Operations(), [this] { StopForClose(); });
  measurement_.Measuring = 1;
  steps_.RunLog(QStringLiteral("Start_Proc in ... "));
  // A run after a stopped one washes first; a Stop during that wash ends the run.
  if (measurement_.StopRequested.load() && !EntryWash() && steps_.Stopped("entry wash")) return;
  host_.EnableToolBar(false);
  page_.LockTableMenus();
  // The stop flags are cleared only now, after the entry wash has made use of them.
  measurement_.StopRequested = 0;
  measurement_.Run.StopPressed = 0;
  measurement_.Live().EndScan();
  page_.EndLightMonitor();
  measurement_.Run.StopRequest = 0;
  lastAdvance_ = false;

  for (;;) {
    // Lets a waiting click on Stop take effect before the next row is begun.
    QCoreApplication::processEvents();
    if (steps_.Stopped("row")) return;
    if (measurement_.Run.CurrentSample &&
        (!measurement_.Run.CurrentSample->DataList || measurement_.Run.CurrentSample->DataList->Count() == 0))
      page_.ClearRepeatList();

    const bool fresh = !measurement_.Run.CurrentSample && !measurement_.Run.BlankRemeasureMode;
    if (fresh || measurement_.Run.BlankRetestMode) steps_.Busy(Text(kSampleType));
    SAMPLE_PARAMS* row = run_.ChooseRow(listType);
    steps_.SetRow(row);
    // A partly measured row shows its earlier readings again before new ones are added.
    if (row && !measurement_.Run.RemeasureMode && !row->Measured && row->DataList && row->DataList->Count() > 0)
      page_.FillRepeatList(*row);
    if (!measurement_.Run.RemeasureMode) page_.SelectRow(measurement_.CurrentSampleNo);

    const int planned = run_.PlannedReadings(listType, row);
    if (!row) {
      const QString text = Text(kNoCurrentSample);
      AddOperationLog(text);
      steps_.RunLog(QStringLiteral("return %1").arg(text));
      steps_.ErrorAndEnd("no row to measure");
      return;
    }
    if (!SetUpRow(listType, row)) return;

    readingList_.Clear();
    // Counts the readings actually stored; during a remeasurement they go to the buffer and not to
    // the row.
    auto captures = [&] {
      const SAMPLE_PARAMS& target = measurement_.Run.RemeasureMode ? measurement_.Run.RemeasureBuffer : *row;
      return target.DataList ? target.DataList->Count() : 0;
    };
    // A row that already holds 2 of 3 planned readings gets one more, while a remeasurement starts
    // from 0 whatever the buffer holds.
    int done = measurement_.Run.RemeasureMode ? 0 : captures();
    ReadingEnd end = ReadingEnd::EndReadings;
    while (done < planned) {
      end = TakeReading(listType, row, planned);
      if (end == ReadingEnd::Return) return;
      if (end == ReadingEnd::EndReadings) break;
      // The count below reads the row's data list, so a removed row has to end the run first.
      if (steps_.RowGone()) return;
      // The count is read again instead of increased: a reading that was given up stored nothing,
      // so the loop takes it once more.
      done = captures();
    }
    measurement_.Live().DrawQueued();  // the last reading's points are not left for the next
    readingList_.Clear();
    if (lastAdvance_) {
      // The next row may belong to another list, so the type is taken from the run and not from
      // the argument.
      listType = measurement_.Run.CurrentListType;
      continue;
    }
    page_.RestoreTableMenus();
    measurement_.StopMeasuring();
    steps_.RestoreCursor();
    steps_.RunLog(QStringLiteral("start_proc finished!"));
    return;
  }
}

void MeasureProcedure::PrepareReading(int points) {
  // The mark belongs to a single reading; left over from the last one, it would also spoil this
  // one.
  steps_.SpoilReading(ProcedureSteps::Spoiled::No);
  readingList_.Clear();
  measurement_.Live().DrawQueued();  // the last reading's points are not left for this one
  steps_.Panels().ShowProgress(points, 0);
  QCoreApplication::processEvents();
  page_.StartLiveDisplay();
  steps_.ShowBusyWindow();
}

void MeasureProcedure::PrepareForPush() {
  steps_.CloseBusyWindow();
  page_.PreparePlotsForPush(method_.SystemParams.AutoDraw);
  steps_.Busy(Text(kPushing));
}

MeasureProcedure::ReadingEnd MeasureProcedure::TakeReading(int listType, SAMPLE_PARAMS* row, int planned) {
  const bool doubleBeam = measurement_.DoubleBeamMode.load() != 0;
  const bool firstStandard = listType == ListStandard && measurement_.StdList.IndexOf(row) == 0;
  // 50 points per whole second: a time of 3 s gives 150, 2.5 s gives 100 because the fraction is
  // cut first. A time below 1 s would give 0, so at least one point is asked for.
  const int points = std::max(1, int(method_.MeasureParams.ReadTime) * 50);
  Instrument& instrument = steps_.GetInstrument();

  // ---- Before the intake ----
  PrepareReading(points);
  // The reference capture starts here so that its points come in while the intake runs;
  // MeasureReference collects them afterwards.
  if (doubleBeam && !light_.ToReferenceLight(firstStandard)) return ReadingEnd::Return;
  // The reference light's capture ends with the reading, however it ends
  // (taking it for the reference stops it already).
  struct ReadingCaptureEnd {
    LiveAcquisition& live;
    ~ReadingCaptureEnd() { live.StopCapture(CaptureList::Reading); }
  } captureEnd{measurement_.Live()};

  // ---- Intake ----
  if (steps_.Stopped("bottle pressure")) return ReadingEnd::Return;
  ShowBottlePressure(instrument);
  if (steps_.Stopped("liquid levels")) return ReadingEnd::Return;
  RefreshLiquidLevels(instrument);
  if (!intake_.Take(listType, row)) return ReadingEnd::Return;

  // ---- After the intake: reference, push, delay, collection ----
  PrepareForPush();
  if (doubleBeam && !light_.MeasureReference(row, points)) return ReadingEnd::Return;
  if (!acquisition_.StartStirring()) return ReadingEnd::Return;
  // PushAndDelay and EndPush both take this hold, so it has to live in this scope across
  // collection and recording.
  ReadingAcquisition::LinkHold hold;
  if (!acquisition_.PushAndDelay(hold)) return ReadingEnd::Return;
  if (!acquisition_.Collect(readingList_, points)) return ReadingEnd::Return;

  // ---- Evaluation ----
  steps_.Busy(Text(kCalculating));
  if (!measurement_.Live().ReadingOn()) {
    // The reading was given up on the way (a stopped wait): it is not
    // stored and the push's end is not waited for.
    steps_.Busy(QString());
    // In an automatic run the caller finds its count unchanged and repeats the reading; otherwise
    // the readings of this row end.
    return run_.AutoRun() ? ReadingEnd::NextReading : ReadingEnd::EndReadings;
  }
  // Recorded while the push may still be running; EndPush deals with its end only after the data
  // is stored.
  if (!recorder_.Record({listType, row, planned, doubleBeam, firstStandard}, readingList_)) return ReadingEnd::Return;

  // ---- End of the push, stirring off, wash ----
  if (!acquisition_.EndPush(hold, row)) return ReadingEnd::Return;
  if (!acquisition_.StopStirring()) return ReadingEnd::Return;
  if (!acquisition_.Wash()) return ReadingEnd::Return;
  return FinishReading(listType, row, planned);
}

MeasureProcedure::ReadingEnd MeasureProcedure::FinishReading(int listType, SAMPLE_PARAMS* row, int planned) {
  const int readings = recorder_.UpdateSpread(row);
  // Noted before CompleteRow, which may move the run on. With the prompt switched off it is 0.
  const int notedPosition = method_.SystemParams.RackChangePrompt ? row->Cup : 0;
  // A row that has more readings than planned is complete as well.
  const bool complete = readings >= planned;
  if (complete) lastAdvance_ = run_.CompleteRow(listType, row, planned);
  if (complete) host_.ReadingStored();

  page_.RepaintTable();
  // The reading is already stored, so a failed needle wash ends the run without losing it.
  if (method_.SamplingParams.IsClena) {
    steps_.Busy(Text(kNeedleWash));
    if (!steps_.Link().Exchange([](LinkCommands& c) { return c.InitAutoSampler(15); }, {.seconds = 20}).Done()) {
      ShowMessageByCode(kMsgNeedleWashFailed);
      steps_.ErrorAndEnd("the needle wash failed");
      return ReadingEnd::Return;
    }
  }
  CheckRackChange(complete, notedPosition);
  steps_.Busy(QString());
  // Another reading of this row follows only in an automatic run that still lacks some; a
  // completed row leaves the loop and lastAdvance_ decides about the next one.
  if (run_.AutoRun() && !complete) return ReadingEnd::NextReading;
  return ReadingEnd::EndReadings;
}

void MeasureProcedure::CheckRackChange(bool complete, int notedPosition) {
  // Asked only once the row is complete, so repeat readings from the last rack position are not
  // interrupted by the question.
  if (!method_.SystemParams.RackChangePrompt || !complete || notedPosition != kLastRackPosition) return;
  // The run ends here; the tool bar comes back once it has unwound.
  if (ShowMessageByCode(kMsgChangeRack) == IDYES) page_.StopMeasurement();
}
