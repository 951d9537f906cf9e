#pragma once
// The main window's instrument day: the first TestTimer tick connects,
// configures the window for the instrument's generation, runs the
// instrument initialisation and offers the restore of an emergency file;
// every tick then watches the argon flow and shuts the gas off after ten
// idle minutes.  The status rows (voltage, lamps, temperature, gas flows,
// liquid levels) follow the Instrument's ShownStatusChanged, LampInfoChanged
// and ConnectionChanged.  It owns the keep-alive thread and handles the reconnect timer
// that the link watchdog enables after a lost link.
//
// Everything here runs on the GUI thread (asserted in the widget-facing
// calls); the keep-alive thread reaches the windows only through the
// connect host's queued calls.
#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "link/FreshReadings.h"

class QAction;
class QLabel;
class QTimer;
class Instrument;
class PaintPacer;
class TMainForm;
class TStatusBar;
struct InstrumentSwitches;
struct MainPages;
struct StatusRowLabels;
class TVtComm32;
class TKeepAliveThread;

// What the start-up needs of dialogs, pages and routines that others
// provide.  An empty member does nothing (or answers false); the main window
// installs DefaultStartupHooks(window), whose choices are stated with
// each member.
struct StartupHooks {
  // The connect dialog, shown modally; it runs the connect routine.
  // Default: TConnectForm.
  std::function<void()> RunConnectDialog;
  // Reads the bottle pressure into its panel (default: ShowBottlePressure).
  std::function<void()> ShowBottlePressure;
  // The instrument initialisation dialog, shown modally (default:
  // TASCInitForm through ShowModal), and whether one was made and its steps
  // have not run to the end (default: the window's InitDialogActive; a skipped dialog
  // keeps it set, so reconnections do not ask again).
  std::function<void()> RunInitDialog;
  std::function<bool()> InitInProgress;
  // The sample page reads a data or emergency file and forgets its file
  // name, so the restored data are unnamed (default: nothing).  Without a
  // reader no restore is offered and the emergency file is kept.
  std::function<bool(const QString& path)> ReadDataFile;
  std::function<void()> ForgetDataFileName;
  // The setup page sends its lamp currents (default: the page's
  // ApplyLampCurrents) and its gas flows (default: the page's ApplyGasFlows,
  // reading its carrier and shield gas edits on the GUI thread).
  std::function<bool()> ApplyLampCurrents;
  std::function<bool()> ApplyGasFlows;
  // Milliseconds since the last keyboard or mouse input of the program
  // (when empty: tracked by an application-wide event filter).
  std::function<int64_t()> IdleMs;
  // Ends the process at once (when empty: std::_Exit).
  std::function<void(int code)> ExitProcess;
  // Makes the keep-alive thread (default: a TKeepAliveThread with its
  // default operations; when empty no thread runs).  `liveShown` is the
  // start-up connection's KeepAliveLiveShown, one of the thread's busy marks.
  std::function<std::unique_ptr<TKeepAliveThread>(const std::atomic<uint8_t>& liveShown)> MakeKeepAlive;
};
// `pages`' setup page sends the lamp currents and gas flows;
// `initDialogActive` is the window's mark of an initialisation dialog.
StartupHooks DefaultStartupHooks(TMainForm& window, MainPages& pages, uint8_t& initDialogActive);

// What the start-up drives of the main window: its tick and reconnect
// timers and status bar, the status rows it draws, the instrument switches
// it sets after a connection, the pages it configures for the instrument's
// generation, and the window's marks of the first tick and of the report
// page's upload button.
struct StartupWindowParts {
  QTimer* TestTimer = nullptr;
  QTimer* AutoConnetTimer = nullptr;
  TStatusBar* StatusBar = nullptr;
  const StatusRowLabels& Labels;
  const InstrumentSwitches& Switches;
  MainPages& Pages;
  // True until the first TestTimer tick has run its start-up work.
  bool& FirstTick;
  // Whether the report page shows its upload button (the instrument
  // generation the connection found).
  bool& ResultUploadShown;
};

class Method;
class Measurement;
class Session;

class TStartupConnection : public QObject {
  Q_OBJECT
 public:
  static constexpr int64_t kArgonSettleMs = 15000;
  // A row whose read-backs (the lamps' live value: live points) stopped
  // coming for this long (program ms, a few of the read-backs' periods)
  // shows its value as old, as after a lost link.
  static constexpr int64_t kRowOldMs = 3500;
  // The rows show the instrument's news at most this often (wall-clock ms).
  static constexpr int kStatusShowMs = 250;
  static constexpr int64_t kIdleGasOffMs = 600000;
  static constexpr int64_t kIdleGasRestoreMs = 60000;

  // Connects the window's TestTimer and AutoConnetTimer and installs the
  // watchdog's reconnect trigger.  `window` shows the lamp currents and
  // holds the menu items; `parts` are what the start-up writes.
  TStartupConnection(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
                     TMainForm& window, StartupWindowParts parts, StartupHooks hooks = {});
  ~TStartupConnection() override;  // stops the keep-alive thread

  StartupHooks& Hooks() { return hooks_; }

  // ---- Timer events ----
  void TestTimerTimer();
  void AutoConnetTimerTimer();
  // The reconnect request of the link watchdog (the Instrument's
  // ReconnectRequested, delivered on the GUI thread): starts the reconnect
  // timer.
  void RequestReconnect();

  // Connect dialog (when `ask`), generation, controls and read-backs; a
  // connect that kept the measured rows then sends the run's method again
  // (SendRunMethodAgain).
  void ConnectAndConfigure(bool ask);
  // "Method Setting(&N)" is shown exactly while the speciation accessory
  // answers its link check.
  void ShowSpeciationItem();
  // The generation of the model number read from the instrument, or of the
  // marker file when the read failed.
  static int GenerationOfModel(uint16_t model);

  // ---- Status rows (GUI thread) ----
  // While the link is up: the voltage, lamp, temperature and gas rows from
  // the Status, and the liquid-level hint.
  // After the link was lost every instrument value on them is blanked
  // ("--"), and stays so until a reading of its own kind came again.
  void RefreshStatusRows();
  void RefreshHighVoltage();
  void RefreshLampPanels();
  void CheckLiquidLevels();
  // ---- Per-tick parts (GUI thread) ----
  // The rows again when a setting they show from the method, the lamp
  // states or the lamp switch changed since the last tick.
  void RefreshStatusRowsOnNewSettings();
  void CheckArgon();
  void SaveGasWhenIdle();

  // ---- Keep-alive ----
  void StartKeepAlive();
  // Asks the thread to end and waits for it.
  void StopKeepAlive();
  TKeepAliveThread* KeepAlive() const { return keepAlive_.get(); }

  // Set while the sample page draws live points: the page's host sets it
  // when the page's live display changes (TSampleForm::SetShowLive); one of
  // the keep-alive thread's busy marks.  Declared before the thread, which
  // reads it.
  std::atomic<uint8_t> KeepAliveLiveShown{0};

  // ---- State kept between ticks ----
  bool GasSaved() const { return gasSaved_; }
  bool GasWarned() const { return gasWarned_; }
  int LastLevelCount() const { return lastLevelCount_; }

 private:
  void ConfigureConnection(bool ask);
  // The setup page's Apply sequence for the whole method, without its
  // question; when it is not taken, a box says so and Start and Auto stay
  // refused (Instrument::RunMethodUnconfirmed).
  void SendRunMethodAgain();
  void FirstTick();
  void OfferEmergencyRestore();
  void ApplyGenerationControls(int generation);
  // The link of the window's instrument.
  TVtComm32& Link() const;
  QAction* Item(const char* name) const;
  int64_t IdleMs() const;
  std::vector<int> ShownSettings() const;

  Instrument& instrument_;
  TMainForm& w_;
  StartupWindowParts parts_;
  StartupHooks hooks_;
  std::unique_ptr<TKeepAliveThread> keepAlive_;
  // Shows the instrument's news on the rows (RefreshStatusRows) at most
  // every kStatusShowMs: see the constructor.
  std::unique_ptr<PaintPacer> statusPacer_;

  // A close of the main window was confirmed while the connect ran: what
  // follows the initialisation dialog is not sent.
  bool closeConfirmed_ = false;
  bool gasCheckStarted_ = false;
  int64_t gasReference_ = 0;
  ReadingMoment gasAsked_;  // the argon watch's last look
  bool gasAlarmOpen_ = false;
  bool gasWarned_ = false;
  int lastLevelCount_ = -1;
  bool gasSaved_ = false;
  std::vector<int> shownSettings_;
  // When the link was last lost (none: not since the start): a row shows
  // an instrument value only when one of its kind came after that.
  std::optional<ReadingMoment> lostAt_;
  FreshReadings Readings() const;
  // The row of `kind` (a live point: none) may show its value now.
  bool RowFresh(std::optional<ReadbackKind> kind) const;
  // What a fresh row's read-back must be newer than: the last loss, or
  // the start (any link since: a display).
  ReadingMoment ShownSince() const;
  static constexpr auto kAnyLink = FreshReadings::LinkSpan::AnyLink;
  // When each kind of read-back, and the live points (kLivePointAge), last
  // came (frames counted, program tick), noted as the rows look; the kinds
  // (bits) that came within kRowOldMs (or never yet).
  struct RowAge {
    uint64_t frames = 0;
    int64_t at = 0;
  };
  static constexpr int kLivePointAge = 3;
  static constexpr int kRowAges = 4;
  mutable std::array<RowAge, kRowAges> rowAges_{};
  int RowsCurrent() const;
  int rowsCurrentShown_ = -1;
  // The link went down: every instrument value on the rows blanked.
  void BlankStatusRows();

  class InputTracker;
  std::unique_ptr<InputTracker> input_;
  Method& method_;
  Measurement& measurement_;
  Session& session_;
};

// Panel colours of the status rows: yellow for a warning, else the button
// face.
void SetPanelWarning(QLabel* panel, bool warning);
bool PanelWarning(const QLabel* panel);
