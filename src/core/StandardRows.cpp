/*
 * Edits ConcList and StdList in pairs, at the same indexes. Each change starts with
 * KeepStandardsInStep; deleting and replacing then put the question before removing anything, and
 * finish with RefitFromStandards if measured standards went.
 */
#include "core/StandardRows.h"

#include <algorithm>
#include <functional>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/StdListKeeper.h"

namespace {

// A new standard of `row` at `index`, as UpdateStdList makes one.
SAMPLE_PARAMS StandardOfRow(const Method& method, int index, const CONC_PARAMS& row) {
  SAMPLE_PARAMS s;
  FillStandard(method, s, index, row);
  return s;
}

}  // namespace

void AddStandardRow(Method& method, Measurement& measurement, const CONC_PARAMS& row) {
  InsertStandardRow(method, measurement, measurement.ConcList.Count(), row);
}

void InsertStandardRow(Method& method, Measurement& measurement, int index, const CONC_PARAMS& row) {
  KeepStandardsInStep(method, measurement);
  // An index equal to the count is valid and appends, which AddStandardRow relies on.
  if (index < 0 || index > measurement.ConcList.Count()) return;
  measurement.ConcList.Insert(row, index);
  InsertListRow(measurement, 1, index, StandardOfRow(method, index, row));
}

bool DeleteStandardRows(Method& method, Measurement& measurement, const std::vector<int>& indexes,
                        const AnalystQuestion& ask) {
  KeepStandardsInStep(method, measurement);
  // Collected before the deletion, since the list also decides afterwards whether to refit.
  const QStringList measured = MeasuredRowNames(measurement.StdList, indexes);
  if (!AnalystLetsMeasuredRowsGo(QStringLiteral("standards"), measured, ask)) return false;
  std::vector<int> order(indexes);
  // Deleting from the highest index down keeps the remaining indexes valid: {1, 3, 1} becomes 3,
  // 1, whereas removing row 1 first would shift row 3 to 2.
  std::sort(order.begin(), order.end(), std::greater<int>());
  // A repeated index would delete a second, unrelated row; std::unique drops only neighbours, so
  // it needs the sort.
  order.erase(std::unique(order.begin(), order.end()), order.end());
  for (int i : order) measurement.ConcList.Delete(i);
  DeleteListRows(measurement, 1, indexes);
  if (!measured.isEmpty()) RefitFromStandards(method, measurement);
  return true;
}

bool ReplaceStandardRows(Method& method, Measurement& measurement, const std::vector<CONC_PARAMS>& rows,
                         const AnalystQuestion& ask) {
  KeepStandardsInStep(method, measurement);
  std::vector<int> all;
  for (int i = 0; i < measurement.StdList.Count(); ++i) all.push_back(i);
  const QStringList measured = MeasuredRowNames(measurement.StdList, all);
  if (!AnalystLetsMeasuredRowsGo(QStringLiteral("standards"), measured, ask)) return false;
  measurement.ConcList.Clear();
  DeleteListRows(measurement, 1, all);
  for (const CONC_PARAMS& row : rows) {
    measurement.ConcList.Add(row);
    // Taken before the insertion, so the count is the new standard's own index.
    const int index = measurement.StdList.Count();
    InsertListRow(measurement, 1, index, StandardOfRow(method, index, row));
  }
  if (!measured.isEmpty()) RefitFromStandards(method, measurement);
  return true;
}
