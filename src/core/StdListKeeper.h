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

// Makes StdList follow ConcList: standards missing at the end are created,
// the others take the row's concentrations, units and position (their
// readings stay), surplus standards are deleted from the end (a measured one
// moves CurrentSampleNo back by one).  Every fit flag is reset to 0.
void UpdateStdList(Method& method, Measurement& measurement);

// Discards all standards and creates them anew from ConcList.
void RebuildStdList(Method& method, Measurement& measurement);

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
