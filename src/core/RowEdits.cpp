#include "core/RowEdits.h"

#include <algorithm>

#include "core/Measurement.h"
#include "core/MeasurementActive.h"
#include "core/StdListKeeper.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"

namespace {

// The key of the row that follows position `index` of list `listType` in
// the run's order (the next list's first row when the list ends there), or
// one past the last key when no row follows.
int KeyAfterPosition(Measurement& measurement, int listType, int index) {
  for (int type = listType; type <= 3; ++type) {
    TSampleList* list = ListByNumber(measurement, type);
    const int from = type == listType ? index : 0;
    if (from < list->Count()) return list->GetItems(from)->SeqNo;
  }
  return measurement.StdBlankList.Count() + measurement.StdList.Count() + measurement.UnkBlankList.Count() +
         measurement.UnkList.Count();
}

}  // namespace

bool AskAnalystYesNo(const QString& question) {
  return PresentMessage(question, QString::fromUtf8(_Prompt), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

QStringList MeasuredRowNames(const TSampleList& list, const std::vector<int>& indexes) {
  QStringList names;
  for (int i : indexes) {
    const SAMPLE_PARAMS* s = list.GetItems(i);
    if (s && s->Measured) names << s->GetNo();
  }
  return names;
}

QString MeasuredRowsQuestion(const QString& what, const QStringList& names) {
  return QStringLiteral("The measured %1 %2 will be deleted with their readings.\nDelete them?")
      .arg(what, names.join(QStringLiteral(", ")));
}

bool AnalystLetsMeasuredRowsGo(const QString& what, const QStringList& measured, const AnalystQuestion& ask) {
  return measured.isEmpty() || (ask && ask(MeasuredRowsQuestion(what, measured)));
}

void DeleteListRows(Measurement& measurement, int listType, std::vector<int> indexes) {
  TSampleList* list = ListByNumber(measurement, listType);
  if (!list) return;
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  RunState& run = measurement.Run;
  // From the last to the first, so that the indexes still hold.
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
    const int i = *it;
    SAMPLE_PARAMS* gone = list->GetItems(i);
    if (!gone) continue;
    if (gone->SeqNo >= 0 && gone->SeqNo < measurement.CurrentSampleNo) --measurement.CurrentSampleNo;
    if (run.CurrentListType == listType && i < measurement.CurrentStdIndex) --measurement.CurrentStdIndex;
    if (run.CurrentSample == gone) run.CurrentSample = nullptr;
    if (run.LastSample == gone) run.LastSample = nullptr;
    list->Delete(i);
    if (listType == 1) measurement.StdDeleteList.Delete(i);
  }
  RenumberAllSamples(measurement);
}

void InsertListRow(Measurement& measurement, int listType, int index, const SAMPLE_PARAMS& row) {
  TSampleList* list = ListByNumber(measurement, listType);
  if (!list || index < 0 || index > list->Count()) return;
  const int following = KeyAfterPosition(measurement, listType, index);
  if (following >= 0 && following < measurement.CurrentSampleNo) ++measurement.CurrentSampleNo;
  if (measurement.Run.CurrentListType == listType && index < measurement.CurrentStdIndex)
    ++measurement.CurrentStdIndex;
  list->Insert(row, index);
  if (listType == 1 && index <= measurement.StdDeleteList.Count())
    measurement.StdDeleteList.Insert(SAMPLE_DOFIT(0), index);
  RenumberAllSamples(measurement);
}

bool DeleteSampleBlanks(Measurement& measurement, const std::vector<int>& indexes, const AnalystQuestion& ask) {
  if (!AnalystLetsMeasuredRowsGo(QStringLiteral("sample blanks"), MeasuredRowNames(measurement.UnkBlankList, indexes),
                                 ask))
    return false;
  // Every sample keeps the choice of the blanks that stay.
  std::vector<int> order(indexes);
  std::sort(order.begin(), order.end(), std::greater<int>());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  for (int i = 0; i < measurement.UnkList.Count(); ++i) {
    uint8_t* flags = measurement.UnkList.GetItems(i)->BlankFlag;
    for (int gone : order) {
      if (gone < 0 || gone >= SAMPLE_PARAMS::kBlankFlags) continue;
      std::copy(flags + gone + 1, flags + SAMPLE_PARAMS::kBlankFlags, flags + gone);
      flags[SAMPLE_PARAMS::kBlankFlags - 1] = 0;
    }
  }
  DeleteListRows(measurement, 2, indexes);
  return true;
}

bool AnalystDeletesReading(const Measurement& measurement, const SAMPLE_PARAMS& row, int reading,
                           const AnalystQuestion& ask) {
  if (MeasurementActive(measurement)) {
    ShowInfo(MeasurementActiveText());
    return false;
  }
  const QString question = QStringLiteral("Reading %1 of %2 will be deleted and the row recalculated from the "
                                          "readings left.\nDelete it?")
                               .arg(reading + 1)
                               .arg(row.GetNo());
  return ask && ask(question);
}
