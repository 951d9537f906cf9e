#pragma once
// The edits of the measurement's rows that can take readings away: deleting
// rows of a sample list and deleting one reading of a row.  A reading goes
// only through these routines (and the standards' own in
// core/StandardRows.h), each after the analyst's answer: when a row or
// reading that was measured would go, one question names what goes, and No
// changes nothing.  The run's own commands (a new measurement, Remeasure,
// the run dropping the reading it just took) are not edits and do not ask.
//
// Deleting rows keeps the run's place: the key of the row to measure next
// (CurrentSampleNo) and the position within the run's list
// (CurrentStdIndex) move back for every row before them that goes, the run
// forgets a deleted row it pointed at, and the rows are numbered again.
//
// GUI thread only; the callers refuse while a measurement runs.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/SampleRecords.h"

class Measurement;

// Shows `question` and gives true when the analyst goes ahead.
using AnalystQuestion = std::function<bool(const QString& question)>;

// The question as a Yes/No box with No as the default button.
bool AskAnalystYesNo(const QString& question);

// Number texts of the measured rows of `list` at `indexes` (in that order).
QStringList MeasuredRowNames(const TSampleList& list, const std::vector<int>& indexes);

// "The measured <what> <names> lose their readings ..." for `names`.
QString MeasuredRowsQuestion(const QString& what, const QStringList& names);

// True when nothing in `measured` (number texts of measured <what>) would
// go, or when the analyst goes ahead after the one question naming them.
bool AnalystLetsMeasuredRowsGo(const QString& what, const QStringList& measured, const AnalystQuestion& ask);

// Deletes the rows of list `listType` (1 standards, 2 sample blanks, 3
// samples) at `indexes` with their captures, keeping the run's place; the
// standards' fit flags go with their standards.  Asks nothing: the callers
// have asked.  Indexes outside the list are ignored.
void DeleteListRows(Measurement& measurement, int listType, std::vector<int> indexes);

// Inserts `row` into list `listType` at `index` (0..Count), keeping the
// run's place: the rows from `index` on move down one place with their keys.
void InsertListRow(Measurement& measurement, int listType, int index, const SAMPLE_PARAMS& row);

// Deletes the sample blanks at `indexes`: one question names the measured
// ones first (none asked when none was measured).  The samples' blank flags
// of the later blanks move with them.  False when the analyst said No (nothing
// changed).
bool DeleteSampleBlanks(Measurement& measurement, const std::vector<int>& indexes, const AnalystQuestion& ask);

// The analyst's Delete of reading `reading` (0-based) of `row`: refused
// (false, the refusal shown) while a measurement runs, otherwise one
// question naming the row and the reading; true when the analyst goes
// ahead.  The caller then removes the reading (core/RepeatReadings.h) and
// recalculates the row.
bool AnalystDeletesReading(const Measurement& measurement, const SAMPLE_PARAMS& row, int reading,
                           const AnalystQuestion& ask);
