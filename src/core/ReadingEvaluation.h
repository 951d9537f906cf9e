#pragma once
// What happens to the signals of a reading and to a row once it has all its
// readings: the carrier blank is subtracted, small signals are scaled down,
// the row's signal is the rounded mean of its readings, the zero standard is
// the origin of the other standards, the selected sample blanks are
// subtracted from a sample and its concentration is read from the curve.
//
// Plain functions over the measurement's lists; they read BlankLimit
// (MeasureParams), the channels in use (LampChannelMask), the channel
// configuration and DoubleBeamMode.  GUI thread only.
#include <cstdint>

#include "core/SampleRecords.h"

class Measurement;
class Method;

// Row kinds of the measurement run, in the order of the sample table.
enum RunListType : int { ListCarrierBlank = 0, ListStandard = 1, ListSampleBlank = 2, ListSample = 3 };

// The run list type of a row held by one of the four lists; -1 otherwise.
int ListTypeOf(Measurement& measurement, const SAMPLE_PARAMS* row);

// True when channel c (0..2) is in use (bit c of LampChannelMask).
bool ChannelInUse(Measurement& measurement, int c);

// Index j of the newest stable pair of carrier blanks (j, j - 1): their
// signals differ by at most BlankLimit on every channel in use.  -1 when
// there are fewer than two carrier blanks or no pair agrees.
int NewestStableBlankPair(Method& method, Measurement& measurement);

// Subtracts the carrier blank from the three signals of one reading of a
// standard, sample blank or sample (carrier blanks are left alone): the
// mean of the newest stable pair; in double-beam mode the mean of the last
// two entries of `blankReadings` (the pair's mean when it holds fewer than
// two, as after a run resumed from a file).  No stable pair: nothing.
void SubtractCarrierBlank(Method& method, Measurement& measurement, int listType, double values[3],
                          const TDoubleChannelDataList& blankReadings);

// Scales small signals by 0.2: single beam standards and samples below 20,
// double beam standards below 30 (samples are left alone there).
void ScaleLowSignals(Measurement& measurement, int listType, double values[3]);

// The result of `row` from its first n readings, on every channel or only
// on those whose flag is set in `channels`: the rounded mean as signal,
// the zero-standard rule for standards, for samples the selected sample
// blanks subtracted and the concentration from the curve.  Sets Measured
// and notes that the results changed.
void ComputeSampleResult(Method& method, Measurement& measurement, SAMPLE_PARAMS* row, int n,
                         const uint8_t* channels = nullptr);

// After a sample blank was measured again: every measured sample from the
// first one gets the rounded mean of its readings less the mean signal of
// all sample blanks, and its concentration from the curve.  Stops at the
// first unmeasured sample and at the first one numbered below the last
// sample blank.
void RecalcSamplesWithAllBlanks(Method& method, Measurement& measurement);
