#pragma once
// The state of the measurement run: which list is measured, the row being
// measured, the remeasure and retest modes, the blank-correction interval
// counters and the progress flags.  The Measurement holds it (`Run`); the
// sample page and the run's logic (MeasurementRun, without widgets) work on
// it, and the setup page reaches it through the Measurement.
//
// The rest of the run is held by the Measurement beside it: CurrentSampleNo
// (the key of the row to measure now or next), CurrentRepeat (readings taken
// of the current row), CurrentStdIndex (position within its list),
// StopRequested, Measuring and LocatePending; and by the Method:
// MeasureParams.IsAutoRepeat (automatic run).
#include <cstdint>

#include "core/SampleRecords.h"

struct RunState {
  // List type of the row measured now or next: 0 carrier blank, 1 standard,
  // 2 sample blank, 3 sample.
  int32_t CurrentListType = 0;
  // List type to return to after a remeasure.
  int32_t SavedListType = 0;
  // The row being measured; none between rows.
  SAMPLE_PARAMS* CurrentSample = nullptr;
  SAMPLE_PARAMS* LastSample = nullptr;
  // Collects the readings of a remeasure; RemeasureCount readings are taken.
  SAMPLE_PARAMS RemeasureBuffer;
  int32_t RemeasureCount = 0;
  // Stop was pressed since the measurement of a row last began.
  uint8_t StopPressed = 0;
  // Ends the Start loop.
  uint8_t StopRequest = 0;
  // One row is measured again; a carrier blank is measured again (a new
  // carrier-blank row is inserted).
  uint8_t RemeasureMode = 0;
  uint8_t BlankRemeasureMode = 0;
  // Carrier-blank retest: measures carrier blanks until stable, then goes
  // on where the run was.
  uint8_t BlankRetestMode = 0;
  int32_t BlankRetestKey = 0;
  int32_t BlankRetestCount = 0;
  int32_t BlankRetestListType = 0;
  // The blank-correction interval came due; samples since the last interval
  // blank and in the current pass through the samples.
  uint8_t BlankIntervalDue = 0;
  int32_t SamplesSinceBlank = 0;
  int32_t SamplesInPass = 0;
  // The calibration was refitted during the run; read and cleared by the
  // main window's page switch.
  uint8_t StandardsFinished = 0;
  // All standards measured, or a curve file read.
  uint8_t StandardsDone = 0;
  // All sample blanks measured, or there are none.
  uint8_t SampleBlanksDone = 0;
  // A too concentrated sample asks for a carrier-blank wash before the
  // samples go on.
  uint8_t WashPending = 0;
  // Channels a remeasure replaces.
  uint8_t ChannelReplace[3] = {0, 0, 0};
  // Signals of the carrier-blank readings of the run, in order.
  TDoubleChannelDataList BlankReadingList;
  double ReferenceLevel = 0;
  double ChannelReferenceLevel[3] = {0, 0, 0};
};
