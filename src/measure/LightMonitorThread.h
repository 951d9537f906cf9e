#pragma once
// The thread of the double-beam light monitoring.
//
// The thread waits out 15-s phases, switches the light path between sample
// and reference light after each (command 178, reply wait 3 s, two tries),
// takes the phase's points from the capture lists the receive thread fills
// and has the evaluations of LightMonitorEvaluation.h turn them into levels,
// plot points and rows.  It touches no window: every window change runs on
// the GUI thread through RunOnGuiThreadAndWait while the thread waits, so
// the GUI thread must keep its event loop running (Delay) until Ended().
//
// It ends when all rows are written, when a light-path switch fails (its
// error box first), on an exception, on StopRequested seen during a phase
// wait, or when the running flag is found clear after a phase.  Ended() is
// set last in every case.
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "measure/LightMonitorEvaluation.h"

// The windows the monitor changes; called on the GUI thread only.
class ILightMonitorWindows {
 public:
  virtual ~ILightMonitorWindows() = default;
  // Busy text of the main window's status bar.
  virtual void ShowBusyText(const QString& text) = 0;
  // Level points on the channel plots.
  virtual void AddLevelPoints(const std::vector<LightMonitor::LevelPoint>& points) = 0;
  // Right axes shown, signal axes of the three plots set.
  virtual void SetLevelAxes(const LightMonitor::LevelAxis (&axes)[3]) = 0;
  // Position of the main window's progress gauge.
  virtual void SetGauge(int position) = 0;
  // Appends a row to the repeat list (caption and cells).
  virtual void AddRow(const QStringList& cells) = 0;
  virtual void ShowError(const QString& text) = 0;
};

// The flags the monitor shares with the sample page (owned by the page).
struct LightMonitorFlags {
  std::atomic<uint8_t>& Running;
  std::atomic<int32_t>& PhaseCount;
  std::atomic<uint8_t>& OnReferenceLight;
};

class Instrument;
class Measurement;
class Method;
class Session;

class LightMonitorThread {
 public:
  LightMonitorThread(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
                     ILightMonitorWindows& windows, LightMonitorFlags flags);
  // Stops a running monitor and joins it (the event loop runs meanwhile).
  ~LightMonitorThread();
  LightMonitorThread(const LightMonitorThread&) = delete;
  LightMonitorThread& operator=(const LightMonitorThread&) = delete;

  // GUI thread, while no monitor runs: the start state of a scan (flags
  // and capture flags clear, phase count 0, lists and histories empty,
  // references and levels of the start 0).
  void Reset();
  // GUI thread: starts the thread with a copy of the scan time, interval,
  // channel mask and configuration.  The caller has set the running flag.
  void Start(int scanTime, int scanInterval, int channelMask, int channelMode);
  // The monitor has ended (or never started).
  bool Ended() const { return ended_.load(); }
  bool Started() const { return thread_.joinable(); }
  // Joins an ended monitor.
  void Join();

  // The evaluation state (GUI thread, while no monitor runs).
  LightMonitor::Levels& State() { return levels_; }

 private:
  void Run();
  bool WaitPhase();
  bool ReferencePhase(int c);
  bool SamplePhase(int c);
  bool RowStep();
  void Fail(const char* text);
  void End();
  void StopLightCaptures();
  void OnGui(const std::function<void()>& routine);

  Instrument& instrument_;
  Method& method_;
  Measurement& measurement_;
  Session& session_;
  ILightMonitorWindows& windows_;
  LightMonitorFlags flags_;
  LightMonitor::Levels levels_;
  int scanTime_ = 0;
  int scanInterval_ = 0;
  // The rows this scan wrote (the monitor's own count, not the list's).
  int rows_ = 0;
  int channelMask_ = 0;
  int channelMode_ = 0;
  std::atomic<bool> ended_{true};
  std::atomic<bool> quit_{false};
  std::thread thread_;
};

// Texts of the monitor.
inline constexpr char _Samplelight[] = "Sample light acquisition…";
inline constexpr char _ReferenceLight[] = "Reference light acquisition…";
inline constexpr char _FaileCovertLightStr[] = "Converted optical path fail!";
inline constexpr char _TransformLightStr[] = "Conversion of the reference light path failure!";
