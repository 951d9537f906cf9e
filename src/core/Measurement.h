#pragma once
// The measurement: the sample lists and what a run changes.
//
// The four sample lists in their fixed order (carrier blanks, standards,
// sample blanks, samples) with the standards' fit flags and concentration
// rows, the speciation samples, the run's position, state and flags, the live data
// the receive thread writes, the double-beam evaluation's state, the lamp
// states and the values the sample entry dialogs share with the setup page.
// The program makes one (src/app) and hands it by reference to the main
// window, which hands it on to the pages and command classes; a test makes a
// fresh one per case.
//
// At most one Measurement exists at a time.  A new Measurement holds the
// start values and empty lists, and so does the program after it is gone.
// Until every user takes the Measurement, its members are the program-wide
// values of core/Globals.h under the same names (the lists are made and
// owned by the Measurement; the old list pointers point at them while it
// lives).
//
// Threads: see core/Globals.h for what the receive thread writes and which
// lock or atomic guards it.
//
// Signals: RunStarted and RunEnded around a measurement run; ResultsChanged
// after readings, results or the lists changed.
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/DoubleBeamSignal.h"
#include "core/Globals.h"
#include "core/InterferenceTest.h"
#include "core/LampStates.h"
#include "core/RunState.h"
#include "core/SampleEntryValues.h"

class Measurement : public QObject {
  Q_OBJECT

 public:
  Measurement();
  ~Measurement() override;
  // The program-wide values and lists seen through a Measurement, for the
  // old forms of the core functions while their callers move to their own
  // Measurement: it claims nothing and puts nothing back; a list whose
  // program-wide pointer is null is an empty list of its own.  Goes with the
  // program-wide names.
  struct OldNames {};
  explicit Measurement(OldNames);
  Measurement(const Measurement&) = delete;
  Measurement& operator=(const Measurement&) = delete;

 private:
  Measurement(OldNames, bool owner);

  // The lists themselves; declared first so that they exist before the
  // references below are bound.
  struct Lists;
  std::unique_ptr<Lists> lists_;
  bool owner_ = false;

 public:
  // ---- Sample lists, in their fixed order ----
  TSampleList& StdBlankList;
  TSampleList& StdList;
  TSampleList& UnkBlankList;
  TSampleList& UnkList;
  TSampleDeleteList& StdDeleteList;  // fit flag per standard, parallel to StdList
  TConcList& ConcList;               // concentration row per standard
  TSaSampleList& SaSampleList;

  // ---- Position in the run ----
  int32_t& CurrentSampleNo;
  int32_t& CurrentRepeat;
  int32_t& CurrentStdIndex;
  int32_t (&MeasureStepCounts)[2][4];
  bool& LocatePending;
  // The state of the run the sample page drives (core/RunState.h).
  RunState Run;

  // ---- Run flags, read by the link's dispatcher ----
  std::atomic<uint8_t>& ReadingActive;
  std::atomic<uint8_t>& RunDisplay;
  std::atomic<uint8_t>& CaptureEnabled;
  std::atomic<uint8_t>& CaptureReferenceLight;
  std::atomic<uint8_t>& CaptureSampleLight;
  std::atomic<uint8_t>& RealTimeScanOn;
  std::atomic<uint8_t>& ShapingRestart;
  std::atomic<uint8_t>& ShapingFromAverage;
  std::atomic<int64_t>& ShapingRestartAtTick;
  std::atomic<uint8_t>& StopRequested;
  std::atomic<uint8_t>& Measuring;
  std::atomic<uint8_t>& DoubleBeamMode;
  std::atomic<uint8_t>& KeepAlivePaused;
  std::atomic<uint8_t>& PumpStopped;

  // ---- Live data ----
  AtomicChannelPoint (&LiveRing)[LiveRingLength];
  AtomicChannelPoint (&SecondLiveRing)[LiveRingLength];
  std::atomic<int32_t>& LiveRingIndex;
  AtomicChannelPoint& LivePoint;
  AtomicChannelPoint& SecondLivePoint;
  RAW_SAMPLE& RawSample;
  DOUBLE_CHANNEL_DATA_STRUCT& PreviousPoint;
  DOUBLE_CHANNEL_DATA_STRUCT& LastStoredPoint;
  std::atomic<bool>& LivePointRejected;
  TDoubleChannelDataList& CaptureList;
  TDoubleChannelDataList& ReferenceLightList;
  TDoubleChannelDataList& SampleLightList;
  TDoubleChannelDataList& ReadingPointList;
  std::mutex& LiveListsMutex;

  // ---- Double-beam evaluation, interference test, lamps ----
  std::atomic<double> (&HalfSlope)[3];
  std::atomic<double> (&LastReference)[3];
  DoubleBeamState& DoubleBeam;
  std::atomic<int32_t>& InterferenceLightOffMask;
  std::atomic<uint8_t>& InterferenceTestMode;
  uint16_t (&LampStates)[3];
  int32_t& LampChannelMask;

  // ---- Sample entry ----
  int32_t& CurrentRack;
  int32_t& CurrentRackTray;
  int32_t& FreeRackPositions;
  int32_t& UsedRackPositions;
  uint8_t& InsertSampleMode;
  int32_t& CupNameMode;
  QString& CupBaseName;
  int32_t& CupNumber;
  uint8_t& CupStartMode;
  int32_t& CupPosition;
  float& DilutionAmount;
  float& DilutionVolume;

  // Empties the captures of every record of the four sample lists, then the
  // lists themselves, in their fixed order.
  void ClearSampleLists();

 signals:
  void RunStarted();
  void RunEnded();
  void ResultsChanged();

 private:
  void Reset();
};
