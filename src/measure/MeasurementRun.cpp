/*
 * Runs the measuring sequence over four row lists in table order: carrier blanks, standards,
 * sample blanks, samples. Start checks that a run may begin and then loops over the page's
 * MeasureSample. For each row the work goes ChooseRow, StoreReading per reading, then CompleteRow,
 * which computes the result and lets AdvanceSequence pick the next list and key. These steps talk
 * through shared state: CurrentSampleNo is the key looked up among the rows' SeqNo,
 * CurrentListType the list to measure, CurrentRepeat the next reading slot. The mode flags for
 * remeasure, blank remeasure and retest change what each step does, so they must be set before
 * Start.
 */
#include "measure/MeasurementRun.h"

#include <algorithm>

#include "core/Calibration.h"
#include "foundation/LogCategories.h"
#include "foundation/MessageTable.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/ReadingEvaluation.h"
#include "core/StdListKeeper.h"

#include <cmath>

namespace {
constexpr char kLampChangeActiveText[] = "Please stop lamp changing command before measuring!";
constexpr char kCarrierBlankName[] = "Blank";

// Codes handed to ShowMessageByCode; they have to match the entries of the message table.
enum RunMessage : int {
  kMsgBlanksDiffer = 101,
  kMsgBlanksAgreeMeasureStandards = 102,
  kMsgBlanksPassMeasureSampleBlanks = 103,
  kMsgWashFinished = 104,
  kMsgStandardsFinished = 105,
  kMsgSampleBlanksFinished = 107,
  kMsgNoStandards = 110,
  kMsgTooConcentrated = 215,
  kMsgBlankIntervalDue = 216,
};

// A null list counts as empty, and Last gives null for an empty list, so callers test the pointer
// instead of the count.
int Count(const TSampleList* list) { return list ? list->Count() : 0; }
SAMPLE_PARAMS* Last(TSampleList* list) { return Count(list) > 0 ? list->GetLast() : nullptr; }
// A negative SeqNo marks a row that has no place in the numbering yet.
bool AnyNumbered(const TSampleList* list) {
  for (int i = 0; i < Count(list); ++i)
    if (list->GetItems(i)->SeqNo >= 0) return true;
  return false;
}
bool AnyUnmeasured(const TSampleList* list) {
  for (int i = 0; i < Count(list); ++i)
    if (!list->GetItems(i)->Measured) return true;
  return false;
}
}  // namespace

// s_ refers to measurement.Run, so the run state outlives this object's methods and is shared with
// whatever else uses the same Measurement.
MeasurementRun::MeasurementRun(Method& method, Measurement& measurement, IRunPage& page, IRunLink& link,
                               IRunWindows& windows)
    : method_(method), measurement_(measurement), s_(measurement.Run), page_(page), link_(link), windows_(windows) {}

// Key of the last row of the table and of the last standard, from the counts.
int MeasurementRun::LastRowKey() const {
  // Keys start at 0, so the last one is the total minus one: 3 carrier blanks, 5 standards, 2
  // sample blanks and 10 samples give 19. This matches a row's SeqNo only while the numbering has
  // no gaps; with no rows at all it is -1.
  return measurement_.StdBlankList.Count() + measurement_.StdList.Count() + measurement_.UnkBlankList.Count() +
         measurement_.UnkList.Count() - 1;
}
int MeasurementRun::LastStandardKey() const {
  return measurement_.StdBlankList.Count() + measurement_.StdList.Count() - 1;
}
// Number after the sample blanks: the one after the last numbered sample
// blank, otherwise after the last standard.
int MeasurementRun::FirstSampleKey() const {
  // Sample blanks without numbers still get their places reserved. With 3 carrier blanks (0 to 2),
  // 5 standards (3 to 7) and 2 unnumbered sample blanks, the first sample gets 7 + 1 + 2 = 10.
  const SAMPLE_PARAMS* blank = Last(&measurement_.UnkBlankList);
  if (blank && blank->SeqNo >= 0) return blank->SeqNo + 1;
  const SAMPLE_PARAMS* standard = Last(&measurement_.StdList);
  return (standard ? standard->SeqNo + 1 : measurement_.StdBlankList.Count()) + measurement_.UnkBlankList.Count();
}

bool MeasurementRun::AutoRun() const { return method_.MeasureParams.IsAutoRepeat != 0; }

QString MeasurementRun::CarrierBlankNo(int count) { return QString::fromLatin1(kCarrierBlankName) + QString::number(count); }

QString MeasurementRun::RowForLog(Measurement& measurement, const SAMPLE_PARAMS* row) {
  if (!row) return QStringLiteral("no row");
  static const char* const kLists[] = {"carrier blank", "standard", "sample blank", "sample"};
  // Reads the row, so the pointer must still be valid. A type outside 0 to 3 is logged as "no
  // list", and the number is shown counted from 1.
  const int type = ListTypeOf(measurement, row);
  return QStringLiteral("row %1 \"%2\" (%3)")
      .arg(row->SeqNo + 1)
      .arg(row->GetNo(), QString::fromLatin1(type >= 0 && type < 4 ? kLists[type] : "no list"));
}

void MeasurementRun::Message(int code) const {
  // An automatic run shows no boxes for the steps of the sequence, so it does not wait for a
  // click. The refusals in StartMeasure bypass this method and appear in both modes.
  if (!AutoRun()) ShowMessageByCode(code);
}

// ---- Start ------------------------------------------------------------------

void MeasurementRun::Start() {
  // When the hook is set it takes the place of StartMeasure, so the loop below runs only if the
  // hook leads to it.
  if (StartEntry)
    StartEntry();
  else
    StartMeasure();
}

void MeasurementRun::StartMeasure() {
  // The refusals return before the tool bar and menus are switched off, so they have nothing to
  // switch back on.
  if (windows_.LampChangeActive()) {
    qCDebug(lcMeasure) << "run refused: a lamp change is active";
    ShowError(QString::fromLatin1(kLampChangeActiveText));
    return;
  }
  page_.EndScans();
  if (measurement_.StdList.Count() == 0) {
    qCDebug(lcMeasure) << "run refused: no standards";
    ShowMessageByCode(kMsgNoStandards);
    s_.StopRequest = 1;
    return;
  }
  // The key is kept but the list type may not fit it, so the type is found again from the key.
  // Clearing the flag makes this happen once per request.
  if (method_.SystemParams.DataFileOpen && measurement_.LocatePending) {
    LocateCurrentRow();
    measurement_.LocatePending = false;
  }
  // After a stop the run resumes at the current key, in whichever list now holds it.
  if (measurement_.StopRequested.load()) LocateCurrentRow();

  qCDebug(lcMeasure).nospace() << "run started: " << measurement_.StdBlankList.Count() << " carrier blanks, "
                               << measurement_.StdList.Count() << " standards, " << measurement_.UnkBlankList.Count()
                               << " sample blanks, " << measurement_.UnkList.Count() << " samples; next row "
                               << measurement_.CurrentSampleNo + 1 << (AutoRun() ? ", automatic" : ", single row")
                               << (s_.RemeasureMode || s_.BlankRemeasureMode ? ", remeasure" : "")
                               << (s_.BlankRetestMode ? ", carrier-blank retest" : "");
  windows_.RunLog(QStringLiteral("Start Measure..."));
  page_.EnableToolBar(false);
  page_.EnableMainMenus(false);
  bool lastMeasured = false;
  // MeasureSample returns when the sequence changes to another list as well as when it ends. In
  // automatic mode the next pass therefore goes on with the new CurrentListType.
  do {
    // The last non-empty list among samples, sample blanks and standards decides when the run is
    // over. Without samples, for instance, the run ends when the last sample blank is measured.
    TSampleList* list = measurement_.UnkList.Count() > 0        ? &measurement_.UnkList
                        : measurement_.UnkBlankList.Count() > 0 ? &measurement_.UnkBlankList
                                                                : &measurement_.StdList;
    // A remeasure must get through here even when every row is already measured.
    if (AnyUnmeasured(list) || s_.RemeasureMode) {
      if (s_.BlankRetestMode) s_.CurrentListType = ListCarrierBlank;
      page_.MeasureSample(s_.CurrentListType);
    }
    const SAMPLE_PARAMS* last = Last(list);
    lastMeasured = last && last->Measured;
    // A remeasure covers one row and ends the loop even in automatic mode. CompleteRow left
    // CurrentRepeat at the remeasure count, so it goes back to 0 for the next row.
    if (s_.RemeasureMode) {
      s_.RemeasureMode = 0;
      measurement_.CurrentRepeat = 0;
      break;
    }
    if (!AutoRun()) break;
  } while (link_.Connected() && !s_.StopRequest && !lastMeasured);
  qCDebug(lcMeasure) << "run ended:"
                     << (s_.StopRequest        ? "stopped or aborted"
                         : !link_.Connected()  ? "the link is lost"
                         : lastMeasured        ? "the last row is measured"
                                               : "the row is done (not automatic, or a remeasure)");
  page_.EnableMainMenus(true);
  page_.EnableToolBar(true);
  windows_.RunLog(QStringLiteral("Start Measure finished!"));
}

// ---- Numbering --------------------------------------------------------------

void MeasurementRun::RenumberAfterCarrierBlanks() {
  // Every list after the carrier blanks that takes part in the numbering
  // follows on, so that the numbers keep rising in table order.
  int next = measurement_.StdBlankList.Count();
  // With 4 carrier blanks, 5 standards and 2 sample blanks, the standards start at 4, the sample
  // blanks at 9 and the samples at 11. The counts are added even for a list that is skipped as
  // unnumbered, which keeps its places free.
  RenumberSamples(measurement_, ListStandard, next);
  next += measurement_.StdList.Count();
  if (AnyNumbered(&measurement_.UnkBlankList)) RenumberSamples(measurement_, ListSampleBlank, next);
  next += measurement_.UnkBlankList.Count();
  if (AnyNumbered(&measurement_.UnkList)) RenumberSamples(measurement_, ListSample, next);
}

// Makes the row for listType available: a carrier blank is added as a new row, the other lists are
// renumbered and CurrentStdIndex moves on by one. An unknown type returns false without a repaint.
bool MeasurementRun::PrepareNextSample(int listType) {
  page_.ClearRepeatList();
  switch (listType) {
    case ListCarrierBlank: {
      // The sample that was due is put off by the wash. The index steps back because preparing the
      // next sample adds one again; the row at the new index loses its number until the samples
      // are renumbered.
      if (s_.WashPending) {
        SAMPLE_PARAMS* row = FindSampleByKey(measurement_, measurement_.CurrentSampleNo);
        if (row && !row->Measured && measurement_.UnkList.IndexOf(row) > 0) {
          measurement_.CurrentStdIndex -= 1;
          if (measurement_.CurrentStdIndex >= 0 && measurement_.CurrentStdIndex < measurement_.UnkList.Count())
            measurement_.UnkList.GetItems(measurement_.CurrentStdIndex)->SeqNo = -1;
        }
      }
      SAMPLE_PARAMS row;
      if (s_.BlankRemeasureMode) {
        row = InsertCarrierBlank();
      } else {
        // The new blank goes to the end of its list, so the count is its key: after two blanks it
        // gets key 2 and the name Blank3.
        const int count = measurement_.StdBlankList.Count();
        row.SetNo(CarrierBlankNo(count + 1));
        row.SeqNo = count;
      }
      row.Area = 0;
      row.Disk = 0;
      row.Cup = 0;
      measurement_.StdBlankList.Add(row);
      // Once the standards are measured, a further blank comes in ahead of rows already numbered.
      // These must move up, and the current key must point at the new blank or ChooseRow would
      // find another row.
      const SAMPLE_PARAMS* lastStandard = Last(&measurement_.StdList);
      if (lastStandard && lastStandard->Measured) {
        RenumberAfterCarrierBlanks();
        measurement_.CurrentSampleNo = measurement_.StdBlankList.GetLast()->SeqNo;
      }
      break;
    }
    case ListStandard:
      RenumberSamples(measurement_, ListStandard, measurement_.StdBlankList.Count());
      measurement_.CurrentStdIndex += 1;
      // Past the last standard the index starts again at the first.
      if (measurement_.CurrentStdIndex >= measurement_.StdList.Count()) measurement_.CurrentStdIndex = 0;
      break;
    case ListSampleBlank: {
      const SAMPLE_PARAMS* lastStandard = Last(&measurement_.StdList);
      RenumberSamples(measurement_, ListSampleBlank, lastStandard ? lastStandard->SeqNo + 1 : measurement_.StdBlankList.Count());
      measurement_.CurrentStdIndex += 1;
      if (measurement_.CurrentStdIndex >= measurement_.UnkBlankList.Count()) measurement_.CurrentStdIndex = 0;
      // While the first sample blank is unmeasured, the pass over the sample blanks starts there,
      // whatever key was current.
      if (measurement_.UnkBlankList.Count() > 0 && !measurement_.UnkBlankList.GetItems(0)->Measured)
        measurement_.CurrentSampleNo = measurement_.UnkBlankList.GetItems(0)->SeqNo;
      break;
    }
    case ListSample:
      RenumberSamples(measurement_, ListSample, FirstSampleKey());
      measurement_.CurrentStdIndex += 1;
      break;
    default:
      return false;
  }
  page_.RepaintTable();
  return true;
}

// Makes room for one more carrier blank and returns it; the caller has to add it to the list. With
// blanks 0 to 2 the new key is 3, the standard that had 3 becomes 4, and so on. CurrentSampleNo
// rises too, so that it stays on the row it pointed at.
SAMPLE_PARAMS MeasurementRun::InsertCarrierBlank() {
  SAMPLE_PARAMS row;
  const int count = measurement_.StdBlankList.Count();
  row.SetNo(CarrierBlankNo(count + 1));
  const SAMPLE_PARAMS* lastBlank = Last(&measurement_.StdBlankList);
  const int key = lastBlank ? lastBlank->SeqNo + 1 : 0;
  // Every numbered row after the carrier blanks moves one number on (not only
  // those up to the current key: rows numbered beyond it would collide).
  for (TSampleList* list : {&measurement_.StdList, &measurement_.UnkBlankList, &measurement_.UnkList})
    for (int i = 0; i < Count(list); ++i) {
      SAMPLE_PARAMS* s = list->GetItems(i);
      if (s->SeqNo >= key) s->SeqNo += 1;
    }
  row.SeqNo = key;
  measurement_.CurrentSampleNo += 1;
  return row;
}

// The list index serves as the list type, so the order of the array must follow the list type
// values. When no row has the key, CurrentListType stays as it was.
bool MeasurementRun::LocateCurrentRow() {
  const TSampleList* lists[] = {&measurement_.StdBlankList, &measurement_.StdList, &measurement_.UnkBlankList,
                                &measurement_.UnkList};
  for (int type = 0; type < 4; ++type)
    for (int i = 0; i < Count(lists[type]); ++i)
      if (lists[type]->GetItems(i)->SeqNo == measurement_.CurrentSampleNo) {
        s_.CurrentListType = type;
        return true;
      }
  return false;
}

// ---- After a row ------------------------------------------------------------

bool MeasurementRun::AdvanceSequence(int listType, SAMPLE_PARAMS* row) {
  // True means the next row follows within the same MeasureSample call. False hands control back
  // to Start, whose loop may go on with a changed CurrentListType.
  switch (listType) {
    case ListCarrierBlank:
      return AdvanceCarrierBlank();
    case ListStandard:
      return AdvanceStandard(row);
    case ListSampleBlank:
      return AdvanceSampleBlank(row);
    case ListSample:
      return AdvanceSample(row);
    default:
      return false;
  }
}

bool MeasurementRun::CarrierBlankStable() {
  // Compares the last two carrier blanks; a single blank cannot be judged.
  const int count = measurement_.StdBlankList.Count();
  if (count <= 1) return false;
  const SAMPLE_PARAMS* last = measurement_.StdBlankList.GetItems(count - 1);
  const SAMPLE_PARAMS* before = measurement_.StdBlankList.GetItems(count - 2);
  for (int c = 0; c < 3; ++c) {
    if (!ChannelInUse(measurement_, c)) continue;
    // Outside the interference test at least four blanks are needed, however well the first ones
    // agree.
    if (!measurement_.InterferenceTestMode.load() && count <= 3) return false;
    // One channel in use that differs by more than the limit is enough to fail. With a limit of
    // 50, signals of 1000 and 1060 fail, while 1000 and 1050 still pass.
    if (std::abs(double(last->IF[c]) - double(before->IF[c])) > method_.MeasureParams.BlankLimit) {
      s_.WashPending = 0;
      Message(kMsgBlanksDiffer);
      if (s_.BlankRemeasureMode) s_.RemeasureCount = measurement_.CurrentRepeat;
      return false;
    }
  }
  return true;
}

// Unnumbered samples are passed over, since their key could not be found again. When no sample
// qualifies, the current key is kept.
int MeasurementRun::FirstUnmeasuredSampleKey() const {
  for (int i = 0; i < measurement_.UnkList.Count(); ++i) {
    const SAMPLE_PARAMS* s = measurement_.UnkList.GetItems(i);
    if (!s->Measured && s->SeqNo >= 0) return s->SeqNo;
  }
  return measurement_.CurrentSampleNo;
}

bool MeasurementRun::AdvanceCarrierBlank() {
  // For a blank remeasure InsertCarrierBlank already adds one to the key, so it is not added again
  // here.
  if (!s_.BlankRemeasureMode) measurement_.CurrentSampleNo += 1;
  if (CarrierBlankStable()) {
    // The blank remeasure lasts until two blanks agree; only then does the sequence return to the
    // list it was called from.
    if (s_.BlankRemeasureMode) {
      s_.CurrentListType = s_.SavedListType;
      s_.BlankRemeasureMode = 0;
      measurement_.CurrentRepeat = s_.RemeasureCount;
    }
    if (!s_.StandardsDone) {
      s_.CurrentListType = ListStandard;
      Message(kMsgBlanksAgreeMeasureStandards);
    }
    if (s_.StandardsDone && !s_.SampleBlanksDone) {
      if (measurement_.UnkBlankList.Count() == 0) {
        // Setting the flag here makes the test for both flags below succeed in the same call, so
        // without sample blanks the sequence goes straight to the samples.
        s_.SampleBlanksDone = 1;
      } else if (method_.MeasureParams.ReMeasureBlank && s_.SamplesInPass != 0) {
        s_.CurrentListType = ListSample;
        // Back to the sample after the last one measured (the carrier blank
        // moved every key after it on by one).
        measurement_.CurrentSampleNo = FirstUnmeasuredSampleKey();
      } else {
        s_.CurrentListType = ListSampleBlank;
        const SAMPLE_PARAMS* lastStandard = Last(&measurement_.StdList);
        measurement_.CurrentSampleNo = lastStandard ? lastStandard->SeqNo + 1 : measurement_.StdBlankList.Count();
      }
      Message(kMsgBlanksPassMeasureSampleBlanks);
    }
    if (s_.StandardsDone && s_.SampleBlanksDone) {
      s_.CurrentListType = ListSample;
      s_.WashPending = 0;
      measurement_.CurrentSampleNo = FirstUnmeasuredSampleKey();
      Message(kMsgWashFinished);
    }
    // Runs last so that it overrides the choices above. The old key moves on by the number of
    // blanks added: key 12 with 3 blanks, now 7 blanks, gives 7 + 12 - 3 = 16.
    if (s_.BlankRetestMode) {
      s_.BlankRetestMode = 0;
      measurement_.CurrentSampleNo = measurement_.StdBlankList.Count() + s_.BlankRetestKey - s_.BlankRetestCount;
      s_.CurrentListType = s_.BlankRetestListType;
      RenumberSamples(measurement_, ListSample, FirstSampleKey());
    }
  }
  // Blanks that do not agree yet leave the list type unchanged, so an automatic run measures
  // another one at once.
  return s_.CurrentListType == ListCarrierBlank && AutoRun();
}

bool MeasurementRun::AdvanceStandard(SAMPLE_PARAMS* row) {
  measurement_.CurrentSampleNo += 1;
  // Only the last standard is looked at; once it is measured, the whole set counts as done.
  SAMPLE_PARAMS* lastStandard = Last(&measurement_.StdList);
  const bool allMeasured = lastStandard && lastStandard->Measured;
  if (allMeasured) {
    s_.StandardsDone = 1;
    const int index = measurement_.StdList.IndexOf(row);
    // The row's entry in StdDeleteList is reset before the fit. The index is checked because that
    // list may be shorter than the standards, and the row may be missing.
    if (index >= 0 && index < measurement_.StdDeleteList.Count()) measurement_.StdDeleteList.GetItems(index)->Value = 0;
    s_.StandardsFinished = 1;
    FitCalibration(method_, measurement_);
    emit measurement_.ResultsChanged();
    windows_.ShowStandardsPage();
  }
  if (row && row == lastStandard) {
    s_.StandardsDone = 1;
    // The list changes only when the key worked out from the counts leads to this same row, that
    // is, when the numbering up to the standards is complete. Sample blanks are preceded by
    // carrier blanks; without sample blanks the samples come next.
    if (FindSampleByKey(measurement_, LastStandardKey()) == lastStandard) {
      if (measurement_.UnkBlankList.Count() > 0) {
        s_.CurrentListType = ListCarrierBlank;
      } else {
        s_.SampleBlanksDone = 1;
        s_.CurrentListType = ListSample;
      }
    }
    Message(kMsgStandardsFinished);
  }
  // Takes back the step made above, so a remeasure leaves the sequence where it was. Returning
  // here also keeps it from asking whether to continue.
  if (s_.RemeasureMode) {
    measurement_.CurrentSampleNo -= 1;
    s_.CurrentListType = s_.SavedListType;
    return false;
  }
  // The question appears in automatic mode too. A refusal sets StopRequest, which ends the loop in
  // Start.
  if (allMeasured && !windows_.AskContinue()) {
    s_.StopRequest = 1;
    return false;
  }
  return !s_.StandardsDone && AutoRun();
}

bool MeasurementRun::AdvanceSampleBlank(SAMPLE_PARAMS* row) {
  measurement_.CurrentSampleNo += 1;
  s_.BlankIntervalDue = 0;
  if (row && row == Last(&measurement_.UnkBlankList)) {
    s_.SampleBlanksDone = 1;
    s_.CurrentListType = ListSample;
    if (!s_.RemeasureMode) Message(kMsgSampleBlanksFinished);
  }
  // The key goes back as after a remeasured standard. The samples are then recalculated, since
  // their results depend on the sample blanks.
  if (s_.RemeasureMode) {
    measurement_.CurrentSampleNo -= 1;
    s_.CurrentListType = s_.SavedListType;
    RecalcSamplesWithAllBlanks(method_, measurement_);
    return false;
  }
  return !s_.SampleBlanksDone && AutoRun();
}

bool MeasurementRun::AdvanceSample(SAMPLE_PARAMS* row) {
  const bool interval = method_.MeasureParams.ReMeasureBlank != 0;
  measurement_.CurrentSampleNo += 1;
  if (s_.RemeasureMode) {
    measurement_.CurrentSampleNo -= 1;
    s_.CurrentListType = s_.SavedListType;
    // The block below adds one to both counters again, so a remeasured sample does not bring the
    // next blank interval closer.
    if (interval) {
      s_.SamplesSinceBlank -= 1;
      s_.SamplesInPass -= 1;
    }
  }
  if (interval) {
    s_.SamplesSinceBlank += 1;
    s_.SamplesInPass += 1;
  }
  // The signal is compared with that of the last standard, and one channel over the limit is
  // enough to call for carrier blanks.
  if (method_.SystemParams.HighConcCheck && row) {
    const SAMPLE_PARAMS* top = Last(&measurement_.StdList);
    for (int c = 0; c < 3 && top; ++c) {
      // A signal of 200 for the standard gives a limit of 300. A negative one is multiplied by two
      // thirds, so -30 gives -20; times 1.5 it would give -45, a limit below the standard itself.
      const double limit = top->IF[c] >= 0 ? top->IF[c] * 1.5 : top->IF[c] * 2.0 / 3.0;
      if (row->IF[c] > limit) {
        s_.SamplesSinceBlank = 0;
        const SAMPLE_PARAMS* lastRow = FindSampleByKey(measurement_, LastRowKey());
        // A wash is noted only when samples may still follow: the row is not the last of the
        // table, and the last row is a sample.
        s_.WashPending = (row != lastRow && ListTypeOf(measurement_, lastRow) == ListSample) ? 1 : 0;
        s_.CurrentListType = ListCarrierBlank;
        Message(kMsgTooConcentrated);
        break;
      }
    }
  }
  const SAMPLE_PARAMS* lastSample = Last(&measurement_.UnkList);
  const bool isLast = row && row == lastSample;
  // After the last sample both counters start afresh, and no interval blank is asked for.
  if (isLast) {
    s_.SamplesSinceBlank = 0;
    s_.SamplesInPass = 0;
  }
  // A sample count of 0 never brings the interval due.
  if (interval && !isLast && method_.MeasureParams.SampleNum > 0 && s_.SamplesSinceBlank != 0 &&
      s_.SamplesSinceBlank % method_.MeasureParams.SampleNum == 0) {
    // With SampleNum 10 this happens after the tenth sample since the last interval.
    // SampleBlanksDone is cleared so that AdvanceCarrierBlank takes the branch that uses
    // SamplesInPass and returns to the samples.
    s_.SamplesSinceBlank = 0;
    s_.BlankIntervalDue = 1;
    s_.CurrentListType = ListCarrierBlank;
    s_.SampleBlanksDone = 0;
    Message(kMsgBlankIntervalDue);
  }
  if (s_.RemeasureMode) return false;
  return s_.CurrentListType == ListSample && AutoRun() && lastSample && !lastSample->Measured;
}

// ---- Remeasure, retest, interrupted remeasure ------------------------------

void MeasurementRun::RemeasureRow(SAMPLE_PARAMS* row) {
  // A row that is in no list is ignored, and no mode is changed.
  const int type = ListTypeOf(measurement_, row);
  if (type < 0) return;
  s_.CurrentSample = row;
  page_.RepaintTable();
  page_.ClearRepeatList();
  s_.RemeasureMode = 1;
  // The Advance methods restore this type once the remeasured row is done.
  s_.SavedListType = s_.CurrentListType;
  switch (type) {
    case ListCarrierBlank:
      // A carrier blank is not overwritten. The blank mode replaces RemeasureMode, so further
      // blanks are measured until the last two agree.
      s_.RemeasureMode = 0;
      s_.BlankRemeasureMode = 1;
      s_.CurrentSample = nullptr;
      s_.CurrentListType = ListCarrierBlank;
      s_.RemeasureCount = 1;
      break;
    case ListStandard:
      s_.CurrentListType = ListStandard;
      // The first standard of the list has its own number of repeats.
      s_.RemeasureCount = measurement_.StdList.IndexOf(row) == 0 ? method_.MeasureParams.StdZeroRepeat
                                                                 : method_.MeasureParams.StdRepeat;
      break;
    case ListSampleBlank:
      s_.CurrentListType = ListSampleBlank;
      s_.RemeasureCount = 1;
      break;
    default:
      s_.CurrentListType = ListSample;
      s_.RemeasureCount = method_.MeasureParams.UnkRepeat;
      break;
  }
  // The upper bound is the number of reading slots in a row. A count of 0 may remain here;
  // PlannedReadings raises it to 1.
  s_.RemeasureCount = std::clamp(s_.RemeasureCount, 0, int(SAMPLE_PARAMS::kMaxReadings));
  // The remeasure's readings fill the empty buffer from its first slot,
  // whatever a row left unfinished had counted.
  if (s_.RemeasureMode) measurement_.CurrentRepeat = 0;
  Start();
}

void MeasurementRun::StartBlankRetest() {
  // Key and blank count are noted before Start, because both change as blanks are added;
  // AdvanceCarrierBlank works out the return key from them.
  s_.BlankRetestKey = measurement_.CurrentSampleNo;
  s_.BlankRetestCount = measurement_.StdBlankList.Count();
  s_.BlankRetestListType = s_.CurrentListType;
  s_.BlankRetestMode = 1;
  Start();
}

void MeasurementRun::DiscardInterruptedSample() {
  // Only the buffer and the displays are emptied; the row in the table keeps its earlier results.
  s_.RemeasureBuffer = SAMPLE_PARAMS();
  page_.ClearRepeatList();
  page_.ClearPlots();
}

// ---- One row ----------------------------------------------------------------

int MeasurementRun::PlannedReadings(int listType, const SAMPLE_PARAMS* row) const {
  // Carrier blanks and sample blanks keep this single reading unless a remeasure sets the count.
  int n = 1;
  if (s_.RemeasureMode) {
    n = s_.RemeasureCount;
  } else if (listType == ListStandard) {
    n = (row && measurement_.StdList.IndexOf(row) == 0) ? method_.MeasureParams.StdZeroRepeat
                                                        : method_.MeasureParams.StdRepeat;
  } else if (listType == ListSample) {
    n = method_.MeasureParams.UnkRepeat;
  }
  return std::clamp(n, 1, int(SAMPLE_PARAMS::kMaxReadings));
}

SAMPLE_PARAMS* MeasurementRun::ChooseRow(int listType) {
  // Finds the row to measure, or prepares one when the key leads to none, to a measured row or to
  // another list. The result can be null when the key still finds nothing after that.
  bool newRow = false;
  if (s_.CurrentSample || s_.BlankRemeasureMode) {
    const SAMPLE_PARAMS* lastBlank = Last(&measurement_.StdBlankList);
    newRow = s_.BlankRemeasureMode && lastBlank && lastBlank->Measured;
  } else {
    SAMPLE_PARAMS* row = FindSampleByKey(measurement_, measurement_.CurrentSampleNo);
    if (!row || row->Measured) {
      newRow = true;
    } else if (s_.WashPending && ListTypeOf(measurement_, row) != ListCarrierBlank) {
      // A wash comes first: the row is measured later from the start.
      for (int c = 0; c < 3; ++c) {
        row->SD[c] = row->RSD[c] = 0.0f;
        for (float& r : row->Reading[c]) r = 0.0f;
      }
      if (row->DataList) row->DataList->Clear();
      newRow = true;
    } else if (ListTypeOf(measurement_, row) != listType) {
      // The key points into another list (a carrier blank is due before the
      // next sample): the row of this list type is made or numbered first.
      newRow = true;
    }
    if (!newRow) s_.CurrentSample = row;
  }
  if (s_.BlankRetestMode) newRow = true;
  if (newRow) {
    // The old pointer and repeat count are dropped before PrepareNextSample, which may add rows
    // and change the keys; the row is looked up afterwards.
    s_.CurrentSample = nullptr;
    page_.ClearRepeatList();
    measurement_.CurrentRepeat = 0;
    PrepareNextSample(listType);
    s_.CurrentSample =
        s_.BlankRemeasureMode ? Last(&measurement_.StdBlankList) : FindSampleByKey(measurement_, measurement_.CurrentSampleNo);
  }
  SAMPLE_PARAMS* row = s_.CurrentSample;
  // A row that already holds all its captures starts over: with 3 planned, 3 captures are cleared,
  // while 2 are kept. A remeasure is left out, because clearing would destroy the old results that
  // its buffer is meant to replace.
  if (row && !s_.RemeasureMode && row->DataList && row->DataList->Count() >= PlannedReadings(listType, row)) {
    measurement_.CurrentRepeat = 0;
    row->DataList->Clear();
    for (int c = 0; c < 3; ++c) {
      row->IF[c] = row->SD[c] = row->RSD[c] = 0.0f;
      for (float& r : row->Reading[c]) r = 0.0f;
    }
    page_.ClearRepeatList();
  }
  return row;
}

void MeasurementRun::StoreReading(int listType, SAMPLE_PARAMS* row, double values[3],
                                  const TDoubleChannelDataList& capture,
                                  const std::function<void(double[3])>& correct) {
  // A remeasure collects its readings in a buffer, so the row's stored results survive if it is
  // broken off.
  SAMPLE_PARAMS* target = s_.RemeasureMode ? &s_.RemeasureBuffer : row;
  if (!target) return;
  if (!target->DataList) target->DataList = std::make_shared<SampleDataList>();
  target->DataList->Add(capture);
  // The blank's values are noted before any correction, and the list is passed to the subtraction
  // below.
  if (listType == ListCarrierBlank)
    s_.BlankReadingList.Add(DOUBLE_CHANNEL_DATA_STRUCT(float(values[0]), float(values[1]), float(values[2])));
  // The steps change values in place and in this order: correction, blank subtraction, scaling.
  // The caller sees the final numbers in its own array.
  if (correct) correct(values);
  SubtractCarrierBlank(method_, measurement_, listType, values, s_.BlankReadingList);
  ScaleLowSignals(measurement_, listType, values);
  // The counter moves on even when no slot is left; the capture is then kept but no reading is
  // stored.
  const int slot = measurement_.CurrentRepeat;
  measurement_.CurrentRepeat += 1;
  if (slot < 0 || slot >= SAMPLE_PARAMS::kMaxReadings) return;
  // Each entry is a bit mask with bit 0 for the first channel. Configuration 3 gives 3, the first
  // and second channels; configuration 4 gives 5, the first and third. From 7 up the mask is 0 and
  // all three readings are stored as zero.
  static constexpr uint8_t kModeChannels[7] = {1, 2, 4, 3, 5, 6, 7};
  const int config = method_.ChannelParams.ChannelConfig;
  const uint8_t mode = config < 7 ? kModeChannels[config] : 0;
  for (int c = 0; c < 3; ++c) target->Reading[c][slot] = ((mode >> c) & 1) ? float(values[c]) : 0.0f;
}

bool MeasurementRun::CompleteRow(int listType, SAMPLE_PARAMS* row, int planned) {
  // The remeasured values must be taken over before the result is computed from the row.
  if (s_.RemeasureMode) page_.TakeRemeasuredResults(planned);
  ComputeSampleResult(method_, measurement_, row, planned, s_.RemeasureMode ? s_.ChannelReplace : nullptr);
  // A remeasure keeps its full count here, since Start or AdvanceCarrierBlank sets the repeat
  // afterwards; an ordinary row frees the slots for the next one.
  measurement_.CurrentRepeat = (s_.RemeasureMode || s_.BlankRemeasureMode) ? s_.RemeasureCount : 0;
  if (row)
    qCDebug(lcMeasure).noquote() << RowForLog(measurement_, row) << "stored:" << planned << "readings, signal" << row->IF[0]
                                  << row->IF[1] << row->IF[2];
  // Comes after the computation, because the blank comparison and the concentration check read the
  // row's new signals.
  const bool more = AdvanceSequence(listType, row);
  // With the pointer cleared, the next ChooseRow looks the row up by its key instead of keeping
  // this one. The buffer is emptied only now, when its readings have been used.
  s_.CurrentSample = nullptr;
  s_.RemeasureBuffer = SAMPLE_PARAMS();
  return more;
}
