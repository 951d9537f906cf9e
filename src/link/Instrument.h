#pragma once
// The instrument: the one owner of everything that talks to it.
//
// An Instrument owns the serial line (the link object TVtComm32), the speciation accessory's link TSAComm32, the
// receive thread TCommThread with its watchdog, and the Status its replies
// are written into.  The program makes one (src/app) and hands it by
// reference to the main window, which hands it on to the pages and command
// classes; a test makes a fresh one per case.
//
// Nothing names its parts from outside: code that talks to the instrument
// is handed the Instrument.  Instruments are independent of each other (a
// test may hold two).  A new
// Instrument's Status holds the start values.  The receive thread writes
// the instrument's numbers into the Method's ReportInfo and the live points
// into the Measurement, reads the filter of the Method and the run flags of
// the Measurement, and the watchdog's question answers into the Session's
// ExitRequested: the objects it is made with, which outlive it.
//
// Signals: ShownStatusChanged when a value the status rows show moved: after
// a status reply or read-back frame (an idle instrument repeats its
// read-backs every second, which tells nothing), or when the connect found
// the flow path present or absent; LampInfoChanged(channel) after a
// lamp-information reply was written (for channel 0..2);
// ConnectionChanged(connected) when the link came up or went down.
// Each is emitted at most once per received frame, and never for the live
// points.  They are emitted on the receive thread (ConnectionChanged also
// by Close, the flow path's ShownStatusChanged by its setter, on the
// calling thread): the Instrument lives on the GUI thread, so a receiver
// there connected the usual way (Qt::AutoConnection) gets them queued, after
// the Status already holds the new values.  The other values of the Status
// have no signal: their readers read them when they act (the generation,
// the channel mode, the gas system's presence).  The
// receive thread notices a change of the link's connected flag within one
// of its rounds (at most its idle wait while the line is down).
// ReconnectRequested comes from the watchdog's thread after the analyst
// answered its lost-link question with Yes or No.
//
// Lifetime: made with the port closed and the receive thread not running;
// StartReceiving starts the receive thread (the start-up starts the
// reply timeouts itself, TVtComm32::StartReplyTimeouts); Stop stops and joins it and its watchdog, Close closes the port; the destructor does
// whatever of that is still to do.
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/LinkOperations.h"
#include "core/Status.h"
#include "link/FreshReadings.h"
#include "link/LinkFrame.h"

class IConnectHost;
class TVtComm32;
class TSAComm32;
class TCommThread;

class Instrument : public QObject {
  Q_OBJECT

 public:
  Instrument(Method& method, Measurement& measurement, Session& session);
  ~Instrument() override;
  Instrument(const Instrument&) = delete;
  Instrument& operator=(const Instrument&) = delete;

  TVtComm32& Link() { return *link_; }
  TSAComm32& Accessory() { return *accessory_; }
  TCommThread& Thread() { return *thread_; }
  // What the instrument reported.  Read-only outside the link: the receive
  // thread and the connect routines write it; a value the program itself
  // decides goes through a setter below.
  const ::Status& Status() const { return status_; }
  // The generation the start-up found (1, 2 or 3) and the channel mode the
  // connect found or the analyst took over.  GUI thread.
  void SetInstrumentGeneration(uint8_t generation);
  void SetDetectedChannelMode(int32_t mode);
  // Whether the connect's probes found the flow path and the gas system.
  // GUI thread; the flow path's presence gates the liquid-level row, so a
  // change of it emits ShownStatusChanged.
  void SetFlowPathPresent(bool present);
  void SetGasPresent(bool present);
  // The link is up: the port is open and the instrument answered the
  // contact handshake; false again once the line was taken for lost (the
  // watchdog) or closed.  The one place to ask.
  bool Connected() const;
  // The link's epoch: the contact handshakes so far (every connect and
  // reconnect counts one).  A value received in an older epoch came over a
  // line since lost (link/FreshReadings.h).
  uint32_t LinkEpoch() const;

  // Starts the receive thread with the link's parsers (a call while it runs
  // does nothing).
  void StartReceiving();
  // Stops and joins the receive thread and its watchdog (bounded; see
  // TCommThread::Stop).
  void Stop();
  // Closes the port; the link is not connected afterwards.
  void Close();

  // The operations that hold this instrument's link in a wait (see
  // core/LinkOperations.h).  GUI thread.
  LinkOperations& Operations() { return operations_; }

  // What the connect routines and dialogs ask of the windows above the link
  // (not owned; null, the start, leaves those steps out).  The main window
  // sets its own for its life and takes it away again.  GUI thread.
  void SetConnectHost(IConnectHost* host) { connectHost_ = host; }
  IConnectHost* ConnectHost() const { return connectHost_.load(); }
  // True when `text` is not the bottle pressure the connect host shows
  // already (then it counts as shown): the keep-alive's poll reads it every
  // 15 s and hands the window only a changed text.  Any thread.
  bool TakeNewPressureText(const QString& text);

  // The channels and elements the instrument reported at a connect that
  // kept the measured rows on their own, other channels; taken into the
  // method by the next new measurement (TakeReportedChannels of
  // link/InstrumentConnect.h).  GUI thread.
  std::optional<CHANNEL_PARAMS>& ReportedChannelsHeldBack() { return heldBackChannels_; }

  // A connect kept the measured rows: the instrument, which may have come
  // back without any setting, has not confirmed the run's method yet.  Set
  // by that connect, cleared once an Apply sent every group (the connect's
  // own, without its question, or the analyst's); Start and Auto wait for
  // it.  GUI thread.
  bool RunMethodUnconfirmed() const { return runMethodUnconfirmed_; }
  void SetRunMethodUnconfirmed(bool unconfirmed) { runMethodUnconfirmed_ = unconfirmed; }

 signals:
  // What the status rows show changed: a read-back (lamp currents, high
  // voltage, atomizer temperature, gas flows), a liquid-level flag or the
  // smoothed live point, checked after each status reply and read-back
  // frame and emitted only when a value differs from the last one told
  // (never for a frame that repeats them); or the flow path's presence,
  // told by its setter.
  void ShownStatusChanged();
  void ConnectionChanged(bool connected);
  void LampInfoChanged(int channel);
  // The analyst answered the watchdog's lost-link question with Yes or No:
  // the window's reconnect timer takes over.  Emitted on the watchdog's
  // thread.
  void ReconnectRequested();

 private:
  friend struct LinkTestAccess;
  friend class InstrumentStatusWriter;  // the connect routines (link/InstrumentConnect.cpp)
  ::Status& WritableStatus() { return status_; }
  // The constructors' common part.
  void Build();
  // Receive thread: ShownStatusChanged when the shown values moved.
  void NoteShownStatus();
  // Receive thread: the signals a handled frame calls for.
  void NoteFrame(const LinkFrame& frame);
  // Emits ConnectionChanged when `connected` differs from what was told last.
  void NoteConnection(bool connected);

  std::atomic<bool> connectedTold_{false};
  // The shown values last told (receive thread only).
  struct ShownValues;
  std::unique_ptr<ShownValues> shownTold_;
  // The moment of the last look at them (receive thread only).
  ReadingMoment shownLook_;
  std::atomic<IConnectHost*> connectHost_{nullptr};
  // The bottle pressure last handed to which host.
  std::mutex pressureMutex_;
  QString pressureShown_;
  IConnectHost* pressureHost_ = nullptr;
  std::optional<CHANNEL_PARAMS> heldBackChannels_;
  bool runMethodUnconfirmed_ = false;
  // Before the link and the threads, which are handed them.
  ::Method& method_;
  ::Measurement& measurement_;
  ::Session& session_;
  ::Status status_;
  LinkOperations operations_;
  std::unique_ptr<TVtComm32> link_;
  std::unique_ptr<TSAComm32> accessory_;
  std::unique_ptr<TCommThread> thread_;
};
