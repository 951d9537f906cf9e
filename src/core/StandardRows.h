#pragma once
// The method's standards as one record each: a concentration row of
// ConcList and its standard of StdList (with its readings and fit flag)
// are made, inserted and deleted together, so that a standard's readings
// always stay with its own concentration.  The standards table of the
// setup page and the standards page change the standards' structure only
// here; the files that replace every standard (data, curve and method
// files, a new measurement) build ConcList from StdList or StdList from
// ConcList as a whole.
//
// Every routine that would take measured standards away asks first, once,
// naming them (core/RowEdits.h); No changes nothing.  A measured standard
// that goes moves the run's place back as a deleted row does.  After a
// change to measured standards the curves are fitted again (when the last
// standard is measured) and the samples' concentrations follow.
//
// The standards keep their number texts and fit flags here; the setup page's
// table runs UpdateStdList after its commands, as it always does.
//
// GUI thread only; the callers refuse while a measurement runs.
#include <vector>

#include "core/SampleRecords.h"
#include "core/RowEdits.h"

class Measurement;
class Method;

// Appends `row` with a new standard (no readings).
void AddStandardRow(Method& method, Measurement& measurement, const CONC_PARAMS& row);

// Inserts `row` with a new standard before standard `index` (0..Count);
// the standards from there on move down with their rows and readings.
void InsertStandardRow(Method& method, Measurement& measurement, int index, const CONC_PARAMS& row);

// Deletes the standards at `indexes` with their rows.  False when the
// analyst said No to the question about the measured ones.
bool DeleteStandardRows(Method& method, Measurement& measurement, const std::vector<int>& indexes,
                        const AnalystQuestion& ask);

// Replaces every standard by new ones from `rows` (no readings).  False when
// the analyst said No to the question about the measured ones.
bool ReplaceStandardRows(Method& method, Measurement& measurement, const std::vector<CONC_PARAMS>& rows,
                         const AnalystQuestion& ask);
