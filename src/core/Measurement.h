#pragma once
// The measurement: the sample lists and what a run changes.
//
// The four sample lists in their fixed order (carrier blanks, standards,
// sample blanks, samples) with the standards' fit flags and concentration
// rows, the speciation samples, the run's position, state and flags, the live data
// the receive thread writes (its own object), the double-beam evaluation's state and the lamp
// states.
// The program makes one (src/app) and hands it by reference to the main
// window, which hands it on to the pages and command classes; a test makes a
// fresh one per case.
//
// A new Measurement holds the start values and empty lists.
//
// Threads: values written by one thread and read by another (run flags) are
// std::atomic; the live acquisition keeps its own thread rules; the rest
// belongs to the GUI thread.
//
// Signals: ResultsChanged after readings, results or the lists changed;
// SampleTableChanged when the sample table must be shown again.
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/DoubleBeamSignal.h"
#include "core/LampStates.h"
#include "core/LiveAcquisition.h"
#include "core/MyList.h"
#include "core/SampleRecords.h"
#include "core/StatusRecords.h"
#include "core/RunState.h"

class Measurement : public QObject {
  Q_OBJECT

 public:
  Measurement();
  ~Measurement() override;
  Measurement(const Measurement&) = delete;
  Measurement& operator=(const Measurement&) = delete;

  // The live acquisition: the ring the receive thread fills, the capture
  // lists and the drawing of the live points (core/LiveAcquisition.h).
  LiveAcquisition& Live() { return live_; }
  const LiveAcquisition& Live() const { return live_; }

  // ---- Sample lists, in their fixed order ----
  TSampleList StdBlankList;
  TSampleList StdList;
  TSampleList UnkBlankList;
  TSampleList UnkList;
  TSampleDeleteList StdDeleteList;  // fit flag per standard, parallel to StdList
  TConcList ConcList;               // concentration row per standard
  TSaSampleList SaSampleList;

  // ---- Position in the run ----
  int32_t CurrentSampleNo = 0;
  int32_t CurrentRepeat = 0;  // readings taken of the current sample
  int32_t CurrentStdIndex = 0;  // current standard of a run
  int32_t MeasureStepCounts[2][4] = {};
  // Set when a data file was read: the next Start first locates the current
  // row.
  bool LocatePending = false;
  // The state of the run the sample page drives (core/RunState.h).
  RunState Run;
  // Start or the measurement procedure is on the stack (their waits run the
  // event loop, so commands and a close may come from inside them).
  int32_t RunDepth = 0;

  // ---- Run flags ----
  std::atomic<uint8_t> StopRequested{0};
  std::atomic<uint8_t> Measuring{0};  // 1 while the sample page measures a sample
  // The sample page stops measuring (a Stop, Esc, the close, the run's
  // end): Measuring 0, and a reading under way is no longer drawn (it ends
  // where its wait sees the stop).
  void StopMeasuring() {
    Measuring = 0;
    live_.HideReading();
  }
  std::atomic<uint8_t> DoubleBeamMode{1};
  std::atomic<uint8_t> KeepAlivePaused{0};  // 1: the keep-alive thread makes no poll
  std::atomic<uint8_t> PumpStopped{1};  // 1 after a pump stop

  // ---- Double-beam evaluation, interference test, lamps ----
  // Magnitude of the slope (per second) of the line fitted to the second half
  // of the last reading, per channel; the light monitoring writes it too.
  std::atomic<double> HalfSlope[3] = {0.0, 0.0, 0.0};
  // Reference signal of the last double-beam reading, per channel; read by
  // the light monitoring.
  std::atomic<double> LastReference[3] = {0.0, 0.0, 0.0};
  DoubleBeamState DoubleBeam;  // GUI thread only
  // Channels whose light is off for the channel-interference test: bit 0 A,
  // bit 1 B, bit 2 C; the test mode is 1 while the interference tool window
  // is shown (the measurement reads it).
  std::atomic<int32_t> InterferenceLightOffMask{0};
  std::atomic<uint8_t> InterferenceTestMode{0};
  // Lamp state of each channel, the position of its element bar
  // (core/LampStates.h), and the channels whose lamp is in use (bit 0 A,
  // bit 1 B, bit 2 C; 0: none).
  uint16_t LampStates[3] = {LampInUse, LampInUse, LampInUse};
  int32_t LampChannelMask = 0;

  // Whether the instrument's link is up: the program's link start-up sets
  // the question (app/LinkHooks.h) and its shutdown takes it away; without
  // one the measurement counts as offline (core/LiveRing.h).
  std::function<bool()> LinkUpQuery;

  // An emergency file left by an earlier run and neither restored nor
  // deleted by the analyst stays at exit (the start-up's restore offer sets
  // this; the emergency writer clears it once the file holds this run's copy).
  std::atomic<bool> KeepEmergencyFileAtExit{false};

  // Empties the captures of every record of the four sample lists, then the
  // lists themselves, in their fixed order.
  void ClearSampleLists();

  // True when some row of the four lists (carrier blanks, standards, sample
  // blanks, samples) was measured or holds a reading: the one test of
  // whether there are results to lose, for New, Open, Exit, a failed
  // reconnect and the emergency copy alike.
  bool HoldsResults() const;

 signals:
  void ResultsChanged();
  // The sample table's rows or what they show (names, units, colours)
  // changed outside the sample page: the page repaints its grid.
  void SampleTableChanged();

 private:
  LiveAcquisition live_;
};
