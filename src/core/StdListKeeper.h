#pragma once
// Upkeep of the standards list and lookups over the four sample lists.
//
// StdList runs parallel to StdDeleteList (one fit flag per standard) and to
// ConcList (one concentration row per standard of the method).
#include <QString>

#include "core/SampleRecords.h"

class Measurement;
class Method;

// Number and name texts of standard i: "Std." + i and "STD - %d".
QString StandardNo(int index);
QString StandardName(int index);

// Gives standard `s` the number, name, concentrations, units and position of
// standard `index` with concentration row `row`; its readings stay.
void FillStandard(const Method& method, SAMPLE_PARAMS& s, int index, const CONC_PARAMS& row);

// Makes StdList follow ConcList: standards missing at the end are created,
// the others take the row's concentrations, units and position (their
// readings stay), unmeasured surplus standards are deleted from the end.
// Standard i is row i: the rows and standards are inserted and deleted
// together (core/StandardRows.h), so a measured standard that has no row
// gets its row back from its own concentrations rather than being dropped
// or paired with another row.  Every fit flag is reset to 0.  When that
// changed a measured standard (a corrected concentration, a standard back
// in the fit), the curves are fitted again (RefitFromStandards).
void UpdateStdList(Method& method, Measurement& measurement);

// Brings the two lists to one length without pairing anything anew: a row
// without a standard gets a new standard, a standard without a row gets its
// row from its own concentrations and place.
void KeepStandardsInStep(Method& method, Measurement& measurement);

// When the last standard is measured: the curves are fitted again over the
// standards and every sample blank and sample takes its concentrations from
// them; the results changed either way.
void RefitFromStandards(Method& method, Measurement& measurement);

// Discards all standards and creates them anew from ConcList.
void RebuildStdList(Method& method, Measurement& measurement);

// List 1 (StdList), 2 (UnkBlankList) or 3 (UnkList); null for any other
// number.
TSampleList* ListByNumber(Measurement& measurement, int list);

// Gives the rows of list 1 (StdList), 2 (UnkBlankList) or 3 (UnkList) the
// sequence numbers start, start + 1, ... and returns the list's count; any
// other list number changes nothing and gives 0.
int RenumberSamples(Measurement& measurement, int list, int start);

// Renumbers the measurement sequence after the carrier blanks: standards,
// then sample blanks, then samples, each list following the last number of
// the one before.
void RenumberAllSamples(Measurement& measurement);

// Subtracts the mean signal of the sample blanks selected in the sample's
// BlankFlag from its signal and reads its concentrations from the curves.
// Null does nothing.
void DeductSampleBlank(Method& method, Measurement& measurement, SAMPLE_PARAMS* sample);

// Position i of the standards followed by the samples; null outside.
SAMPLE_PARAMS* SampleByIndex(Measurement& measurement, int index);

// The first row, over carrier blanks, standards, sample blanks and samples
// in this order, whose SeqNo equals key; null when none has it.
SAMPLE_PARAMS* FindSampleByKey(Measurement& measurement, int key);
