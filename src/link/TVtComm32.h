#pragma once
// The link object: builds and writes frames to the instrument, keeps the
// last frame for re-sending and waits for the instrument's reply.
//
// There is one link object per instrument (owned by `Instrument`).  The
// way to talk to the instrument is Exchange: it writes a command, waits for
// the reply to that very command (re-sending when asked) and returns a typed
// result, so a refused, failed or aborted exchange is never taken as done:
//
//   ExchangeResult r = link.Exchange([](LinkCommands& c) { return c.IgniteOn(); }, {.seconds = 3});
//   if (!r.Done()) ...  // r.error tells why, r.status carries the reply's status
//
// The senders (IgniteOn, ...) only write, and only an exchange hands them
// out (LinkCommands).  WaitReply/WaitReplyRetry are the older two-step form
// and give the int codes below; they are the link's own (its contact
// handshake, its tests).  The one wait that is not part of an Exchange, the
// end of a held push, has its own call (WaitHeldPush).
//
// Int result codes of the senders and of the two-step waits:
//   0  frame written; reply with status 0
//   1  the port refused the write; no reply after all tries
//   4  not connected: nothing was written or waited for
//   5  the pre-send check refused the frame
//   6  refused: an exchange of this thread is still open (see below)
//   7  the wait was ended by Abort (never 0: an aborted wait is not a reply)
//  -1  no reply within a single-try wait
//   other: the instrument's status byte (1 busy, 18 item not available,
//          255 the auto sampler must be initialised, ...)
//
// A wait ends only on the reply to its own command: the reply must come from
// the unit the command went to and echo its command (the accessory also its
// module), and it must arrive after that command was written (every write
// starts a new reply generation; a reply seen before belongs to an older
// one).  A reply echoes only the command, not which writing of it, so an
// exchange that ends without its reply (its wait ran out, its own stop cut
// it short) leaves the reply of its writes owed (LateReplies.h) for as long
// as the instrument may still send it: a command with a time byte until the
// time it gives the instrument has passed since the write (a wait at least
// that long owes nothing once it ran out: the end of a push, a needle move),
// a command without one as long again as its wait.  The next replies with
// that echo meanwhile are those late ones, read and dropped, so a late reply
// never answers the same command asked again (nor, after a stop, any
// command of that echo).  Had the earlier reply been lost instead, the reply
// dropped in its place was the later exchange's own: that exchange fails
// with Unclear rather than take a reply that may be an earlier command's.
// Re-sends and rounds of one exchange ask the same command: a reply to any
// of its writes answers it.
//
// One deadline for a reply wait, kept by the wait itself: `seconds` of
// program time once the reply timeouts run (StartReplyTimeouts, the main
// window's first tick), before that its own count of 200-ms slices, and
// never less wall time than the reply floor (foundation/Clock.h).
//
// One rule for a second exchange on the same thread.  While an exchange of
// a thread is open (waiting for the link, waiting for its reply, or pausing
// before a re-send) the event loop of that thread may run a handler (a
// click, a timer) that starts another exchange.  That second exchange is
// refused at once with LinkError::Busy (int code 6): nothing is written and
// the open exchange goes on untouched.  The handler shows its own failure
// text; a timer tries again at its next tick.  StopAll and Abort are the
// only calls that act on an open exchange of their own thread.  The rule
// holds for every thread alike: the keep-alive and watchdog threads run
// their polls through Exchange too and skip a round that is refused.
// Exchanges of different threads never overlap (see ExchangeGate): a second
// thread waits until the link is free.
//
// Threads: any thread may send and wait.  A wait on the GUI thread keeps the
// event loop running.  The receive thread must have been stopped before the
// object is destroyed.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <thread>

#include "link/AccessoryCommands.h"
#include "link/CommandCodes.h"
#include "link/ExchangeGate.h"
#include "link/ExchangeStop.h"
#include "link/LateReplies.h"
#include "link/LinkFrame.h"
#include "platform/TvwComm32.h"

enum LinkResult : int {
  LinkDone = 0,
  LinkFailed = 1,
  LinkNotConnected = 4,
  LinkRefused = 5,
  LinkBusy = 6,
  LinkAborted = 7,
  LinkNoReply = -1,
};

// Why an exchange did not bring a reply.
enum class LinkError : int {
  None = 0,      // a reply came; its status is in ExchangeResult::status
  NotConnected,  // nothing was written
  WriteFailed,   // the port refused the write
  Refused,       // the pre-send check refused the frame
  NoReply,       // no reply after all tries
  Aborted,       // ended by Abort/StopAll (a close, a stop button)
  Busy,          // an exchange of the same thread is still open
  Unclear,       // a reply came that may have been an earlier command's late one: not taken
};

const char* LinkErrorName(LinkError error);

struct ExchangeResult {
  LinkError error = LinkError::None;
  int status = -1;  // the reply's status byte when error is None
  // The instrument confirmed: a reply with status 0.
  bool Done() const { return error == LinkError::None && status == 0; }
  // The frame went out: a reply came (any status), none came in time, or
  // the wait was ended by a stop.  False when nothing was written.
  bool WentOut() const {
    return error == LinkError::None || error == LinkError::NoReply || error == LinkError::Aborted ||
           error == LinkError::Unclear;
  }
  // The int code of the two-step form (0 confirmed, see the list above).
  int Code() const;
};

enum InstrumentStatusCode : int {
  StatusBusy = 1,
  StatusNotAvailable = 18,
  StatusSamplerNeedsInit = 255,
};

// How an exchange is tried, named at the call:
//
//   link.Exchange(send, {.seconds = 3, .tries = 3});
//   link.Exchange(send, {.seconds = 3, .again = 1, .pauseMs = 500});
//   link.Exchange(send, {.seconds = 200, .stop = &stop});  // stop.Request() cuts it
struct ExchangeTries {
  // The longest wait for the reply, each time the command is written.
  int seconds = 3;
  // Counted tries of one exchange: a missing reply is re-sent until `tries`
  // writes had none (a busy reply is re-sent without counting).  1: one
  // wait, no re-send.
  int tries = 1;
  // Whole exchanges run again when one was not confirmed (Done), each
  // `pauseMs` program milliseconds after the one before; the link is free
  // during the pause.  The result is that of the last one run.
  int again = 0;
  int pauseMs = 0;
  // A stop of this exchange's own (see ExchangeStop.h); none: only Abort
  // and StopAll end it early.
  const ExchangeStop* stop = nullptr;
};

// The longest reply wait an exchange may have without a stop of its own.
// A longer one is a wait the analyst sees: it belongs to a long operation
// (link/LongOperation.h), whose exchanges carry its stop.  The link writes a
// warning for each one without (the command and its wait), so such a wait
// shows at its first run.
inline constexpr int kLongestWaitWithoutStop = 5;

class TVtComm32;

// The instrument's commands, a sender each.  Only the link hands them out,
// inside an exchange that has the line (TVtComm32::Exchange and SendOnly):
//
//   link.Exchange([](LinkCommands& c) { return c.IgniteOn(); }, {.seconds = 3});
//
// so no frame goes out beside an exchange, and every reply is waited for by
// the exchange that wrote its command.  Each sender writes one frame and
// returns the link's int result code (see TVtComm32.h's list).
class LinkCommands {
 public:
  // Arguments are sent as their low byte ("byte") or as 16 bits high byte
  // first; fractional values are scaled and truncated toward zero.  `t` is
  // the time byte: the seconds the instrument may take.  Senders marked G
  // put the generation-3 marker 0x55 into data byte 5.
  // Link, identity and state queries.
  int CheckLink(int t);                // 38
  int ReadSerialNumber(int t);         // 39
  int ReadVersion(int t);              // 40
  int ReadAnalogVoltages(int t);       // 35
  int ReadDigitalVoltages(int t);      // 36
  int TestDacAdc(int t);               // 37
  int ReadTemperatureHumidity(int t);  // 41
  int ReadHeaterState(int t);          // 45
  int ReadInjectorLevels(int t);       // 82
  int ReadStirrerState(int t);         // 147
  int CheckFlowPath(int t);            // 148
  int ReadFurnaceHeight(int t);        // 149
  int ReadBottlePressure(int t);       // 150
  int ReadLiquidLevels(int t);         // 151
  // Lamps and optical path.
  int SetLampCurrents(int a1, int a2, int b1, int b2, int c1, int c2);  // 2, mA
  int LampsOn();                                                      // 19
  int LampsOff();
  int ReadLampInfo(int channel, int item);                            // 34
  int WriteLampInfo(int channel, int item, int p1, int p2, int p3);   // 8
  int MoveReferenceLightMotor(int channel, int direction, int steps, int t);  // 177
  int SelectSampleLight();                                            // 178
  int SelectReferenceLight();
  int InitOpticalPath(int t);                                         // 179
  // Atomizer, gas and high voltage.
  int SetGasFlows(int carrier, int shield);                            // 1, mL/min
  int SetFurnaceAndHighVoltage(int brightness, int temperature, int voltage);  // 3
  int SetBrightness(int brightness, int b, int c);                     // 23
  int WriteGasCalibration(int gas, int zero, int terminal);            // 12
  int IgniteOn();                                                      // 17
  int IgniteOff();
  int HeaterOn();                                                      // 18
  int HeaterOff();
  int SetFurnaceHeight(float height);                                  // 104, mm
  int AdjustFurnaceHeight(int t);                                      // 124
  int SetFurnaceZeroOffset(int offset, int b);                         // 105
  // Auto sampler and injector.
  int InitAutoSampler(int t);                                          // 65
  int ResetNeedle();                                                   // 83
  int SetVialPosition(int a, int position, int c, int d);              // 49
  int MoveNeedleToCarrier(int position, int t);                        // 66
  int MoveNeedle(int area, int position, int mode1, int mode2, int t); // 68
  int JogAutoSampler(int axis, int direction, int steps, int t);       // 69
  int ResetInjector(int a, int b, int c, int t);                       // 70
  int SetSamplerOffset(int a, int b, int c, int d, int e, int f);      // 51
  int OpenInjectorValve(int a, int b, double x, double y);             // 50
  // Liquid path.
  int SetMotorSpeed(int motor, int speed, int direction);              // 97
  int SetVolumes(int mode, double first, double second, double third); // 99, mL
  int SetValveTimes(int valve, int phase, double start, double stop);  // 102
  int SetWashVolume(int volume);                                       // 103, 100 uL
  int SetSamplingMode(int a, int b, int c);                            // 106
  int StirOn();                                                        // 113
  int StirOff();
  int CoolingOn();                                                     // 114
  int CoolingOff();
  int PowerOnWash(int t);                                              // 115 G
  int TakeFirstCarrier(int t);                                         // 116 G
  int TakeSample(int t);                                               // 117 G
  int TakeSecondCarrier(int t);                                        // 118 G
  int PushSample(int t);                                               // 119 G
  int MeasurementWash(int t);                                          // 120 G
  int PowerOffWash(int t);                                             // 121 G
  int InitMotor(int mechanism, int t);                                 // 122
  int FlowExhaust(int a, int t);                                       // 123 G
  int AdjustMotorSteps(int motor, int direction, int steps, int t);    // 125
  int SwitchValve(int valve, int state);                               // 127
  int FirstFlowTestWash(int t);                                        // 130
  int SecondFlowTestWash(int t);                                       // 131
  // Stop of the flow circuit board only (command 0); StopAll above stops all.
  int HaltFlowCircuit();

  // The speciation accessory's senders, on the same line.
  AccessoryCommands Accessory() { return AccessoryCommands(link_); }

 private:
  friend class TVtComm32;
  friend struct LinkTestAccess;
  explicit LinkCommands(TVtComm32& link) : link_(link) {}
  int SendCommand(MainCommand command, const uint8_t* data, int len);
  int SendCommand(MainCommand command, std::initializer_list<uint8_t> data, int len);
  uint8_t GenerationMarker() const;

  TVtComm32& link_;
};

struct Status;
class Instrument;
class LiveAcquisition;
class Measurement;
class Method;

class TVtComm32 : public TvwComm32 {
 public:
  explicit TVtComm32(void* owner = nullptr);
  ~TVtComm32() override;

  // The Status of the instrument on this line (the Instrument sets it): its
  // generation decides the marker byte of the liquid-path commands.  Without
  // one the commands are laid out for generation 1.
  void SetStatus(const ::Status* status) { status_ = status; }
  // The live acquisition whose queued points a reply waited for on the GUI
  // thread draws before the caller acts on the reply (the receive thread's
  // owner sets it); none: nothing is drawn.
  void SetLiveAcquisition(LiveAcquisition* live) { live_.store(live); }

  // ---- Published state ----
  // Whether the line is up is asked of the Instrument (Instrument::Connected);
  // the connect routines, the watchdog and the receive thread mark it.
  // The ms the contact handshake tries.
  void SetContactTime(uint32_t ms) { contactTime_ = ms; }
  uint8_t RemoteAddress() const { return kMainUnitAddress; }
  uint8_t LocalAddress() const { return kWorkstationAddress; }
  // True while a reply wait runs.
  bool Busy() const { return busy_.load() > 0; }
  // Receive thread: whether it may rest between reads now (TvwComm32::Rest),
  // the frames coming meanwhile waiting in the port: while no reply is
  // awaited, that is no reply wait runs and the last frame written has had
  // its reply (or was written more than kReplyDueMs ago: a wait that starts
  // later ends the rest itself).  A write and the start of a wait end a
  // running rest, so a reply is never left waiting in the port longer than
  // that: a reply awaited (written for, or waited for) for at least
  // kReplyWaitRestFactor times `restProgramMs` of program time (a slow step
  // of the instrument's) may wait in the port that long, a tenth of the
  // wait at most, but not in the last two `restProgramMs` of a running wait
  // (there it must be taken before the wait gives up).
  bool ReaderMayRest(int64_t restProgramMs) const;
  // Receive thread: the longest rest (program ms) it may ask ReaderMayRest
  // about now: `most`, or while a reply is awaited a tenth
  // (kReplyWaitRestFactor) of how long it has been awaited, so a reply
  // left in the port by a rest is late by no more than that share of its
  // wait, whatever the wait's length.
  int64_t ReaderRestProgramMs(int64_t most) const;
  static constexpr int64_t kReplyWaitRestFactor = 10;
  static constexpr int64_t kReplyDueMs = 1000;  // wall-clock
  // True while an exchange of the calling thread is open: a new exchange
  // started now would be refused with Busy.
  bool ExchangeOpenOnThisThread() const;
  // True while another thread has the link (its exchange, or its send of
  // the two-step form until the wait that follows).
  bool LinkClaimedByOtherThread() const { return gate_.OwnedByOtherThread(); }
  // A close of the program has begun (true; the watchdog asks nothing from
  // then on) or was called off (false).
  void SetClosing(bool closing) { closing_ = closing; }

  // Copy of the last frame written.
  LinkFrame TxFrame() const;

  // ---- Exchanges ----
  using Sender = std::function<int(LinkCommands&)>;
  // Writes with `send` and waits up to `how.seconds` for the reply to that
  // command.  tries <= 1: one wait.  tries > 1: a busy reply (status 1) is
  // re-sent without counting, a missing reply is re-sent and counted, and
  // the exchange fails with NoReply after `tries` counted tries.  The link
  // is this thread's from the write to the end; a stop asked for during the
  // wait or the pause before a re-send ends it with Aborted.  An exchange
  // not confirmed is run `how.again` more times, `how.pauseMs` apart.
  // `how.stop`, once requested, ends it the same way (Aborted) and writes
  // nothing more; the reply of its command that may still come is dropped.
  ExchangeResult Exchange(const Sender& send, const ExchangeTries& how);
  // Writes with `send` where no reply is awaited; the link is free again on
  // return.
  ExchangeResult SendOnly(const Sender& send);
  // The end of a held push: the push command was written while this thread
  // holds the link (ExchangeHold) and the reading was taken meanwhile; waits
  // up to `seconds` for the push's reply.  One wait, no re-send; a stop
  // asked for since the write ends it with Aborted.
  ExchangeResult WaitHeldPush(int seconds);
  // The push command of a held push, written while the caller holds the
  // link (ExchangeHold); the int code of the write.
  int SendHeldPush(int t);

  // Ends the running wait (it returns 7, Aborted) and every exchange open
  // now, one still waiting for another thread's exchange to free the link
  // included (it writes nothing); an exchange started afterwards runs
  // normally.
  void Abort();
  // The stop command followed by Abort; the result of the send.
  int StopAll();

  // Contact handshake: link checks until the instrument answers or
  // the contact time (SetContactTime) has passed; any good frame counts.  0
  // when it answered, 1 when not (the line is then down).
  int Contact();

  // From now on a reply wait lasts its `seconds` (before: its own count of
  // 200-ms slices, see the top).
  void StartReplyTimeouts() { replyTimeoutsStarted_ = true; }
  bool ReplyTimeoutsStarted() const { return replyTimeoutsStarted_.load(); }

  // ---- Receive side (called by the receive thread) ----
  // Counts the contact handshakes (every connect and reconnect): the
  // receive thread starts a new frame when it changes, dropping any half
  // frame left from before.
  uint32_t ConnectCount() const { return connectCount_.load(); }
  // A good frame came: it ends a contact handshake waiting for the first.
  void FrameReceived() {
    uint8_t waiting = 1;
    awaitingFirstFrame_.compare_exchange_strong(waiting, 0);
  }
  // A reply from `address` (1 or 40) echoing `module`/`command`: published
  // for the waiting exchange when it answers the last command written.
  // True when it did.
  bool OfferReply(int address, int module, int command, int status);
  void SetRxFrame(const LinkFrame& frame);
  LinkFrame RxFrame() const;

  // ---- Exchange ownership ----
  // Keeps the link for the calling thread across several exchanges.
  class ExchangeHold {
   public:
    explicit ExchangeHold(TVtComm32& link) : link_(link) { link_.gate_.Hold(); }
    ~ExchangeHold() { link_.gate_.Unhold(); }
    ExchangeHold(const ExchangeHold&) = delete;
    ExchangeHold& operator=(const ExchangeHold&) = delete;

   private:
    friend class TVtComm32;
    // Takes over a hold this thread has already (HoldUnlessAborted).
    struct Taken {};
    ExchangeHold(TVtComm32& link, Taken) : link_(link) {}

    TVtComm32& link_;
  };

 private:
  friend class LinkCommands;
  friend class AccessoryCommands;
  // The link's own tests write frames and wait in two steps.
  friend struct LinkTestAccess;
  // The link layer's parts that mark the line up or down, or read it.
  friend class Instrument;
  friend class TCommThread;
  friend class LinkWatchdog;
  friend bool ConnectInstrument(Instrument&, Method&, Measurement&, bool);
  friend bool ReconnectInstrument(Instrument&, Method&, Measurement&, bool);

  // The line is up: the port is open and the instrument answered the
  // contact handshake (false again once the line is taken for lost).
  std::atomic<bool> connected_{false};
  // The port refused a write while the line was up: the line is taken for
  // lost at once (connected_ cleared), and the watchdog, woken through the
  // receive thread, asks about reconnecting as after its own failed check
  // (TakeLineFailed).  Cleared by the next contact handshake.
  std::atomic<bool> lineFailed_{false};
  void MarkLineFailed();
  bool TakeLineFailed() { return lineFailed_.exchange(false); }
  // A stop was asked for since the last write (two-step waits end at once).
  std::atomic<bool> abortRequested_{false};
  std::atomic<uint32_t> contactTime_{0};
  std::atomic<bool> closing_{false};
  // The contact handshake waits for a first good frame (1) until the
  // receive thread sees one (0).
  std::atomic<uint8_t> awaitingFirstFrame_{0};
  std::atomic<uint32_t> connectCount_{0};

  // What the reply to the last frame written must echo, and its status once
  // it came.  Written under waitMutex_ (with the generations); atomics, as
  // the log lines read them without it.
  struct AwaitedReply {
    // The unit the command went to: 1 main unit, 40 accessory, 0 before the
    // first command.
    std::atomic<int32_t> address{0};
    // Main unit: the command.  Accessory: the module, and in subCommand the
    // command.
    std::atomic<int32_t> command{0};
    std::atomic<int32_t> subCommand{0};
    // The reply's status byte; -1 until the reply came.
    std::atomic<int32_t> status{-1};
  } awaited_;

  // Pre-send check (a test hook, empty in the program): asked with the
  // command byte of every frame about to be written; false refuses it.
  std::function<bool(int command)> beforeSend_;

  // ---- Frames ----
  // Writes a frame from its bytes 0 to 10 (the checksum is added).
  int WriteFrame(const std::array<uint8_t, 11>& bytes);
  int WriteFrame(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5,
                 uint8_t b6, uint8_t b7, uint8_t b8, uint8_t b9, uint8_t b10);
  // Writes a frame and, once the link is this thread's, records what its
  // reply will echo (main unit: the command; accessory: the module and the
  // command) and the seconds its time byte gives the instrument (-1: none).
  // The accessory link writes through this.
  int WriteExchangeFrame(const std::array<uint8_t, 11>& bytes, int lastCommand, int lastSubCommand,
                         int timeByte = -1);
  // Main-unit frame: `len` data bytes (at most 8) from `data`, the others 0;
  // data byte 7 is 0xFF unless len is 8.
  int SendCommand(int command, const uint8_t* data, int len);
  int SendCommand(int command, std::initializer_list<uint8_t> data, int len);
  int SendCommand(MainCommand command, const uint8_t* data, int len) {
    return SendCommand(int(Code(command)), data, len);
  }
  int SendCommand(MainCommand command, std::initializer_list<uint8_t> data, int len) {
    return SendCommand(int(Code(command)), data, len);
  }
  // Writes the last frame again.
  int Resend();

  // ---- Waits (two-step form) ----
  // One reply wait of at most `seconds`; the reply status, -1 without reply,
  // 0 when ended by Abort.
  int WaitEvent(int seconds);
  int WaitReply(int seconds) { return WaitReplyRetry(seconds, 1); }
  // Waits with re-sends: busy (1) re-sends without counting, no reply
  // re-sends and counts; 1 after `tries` counted tries.
  int WaitReplyRetry(int seconds, int tries);
  // One wait; it ends Aborted once Abort was called after `abortMark`
  // was taken.
  ExchangeResult WaitEventLocked(int seconds, uint64_t abortMark, const ExchangeStop* stop = nullptr);
  // Takes the link for this thread's exchange, waiting while another
  // thread has it; false when Abort was called after `abortMark` was taken,
  // or `stop` was requested, before the link was free.
  bool HoldUnlessAborted(uint64_t abortMark, const ExchangeStop* stop);
  // The program milliseconds a wait of `seconds` lasts without a reply.
  int64_t ReplyWaitLengthMs(int seconds) const;
  // Under waitMutex_: the wait for the reply of write generation
  // `replyGeneration` is over (its reply came, a stop, its deadline).
  bool WaitEnded(std::chrono::steady_clock::time_point deadline, uint64_t replyGeneration, uint64_t abortMark,
                 const ExchangeStop* stop) const;
  // Under waitMutex_: until when the reply of the last frame written may
  // still come, for an exchange whose longest wait was `waitMs`: the time
  // its time byte gives the instrument when that is longer than the wait,
  // and for a frame without one as long again as its wait (see the top).
  void ReplyDueUntil(int64_t waitMs, int64_t& tick, std::chrono::steady_clock::time_point& real) const;
  // Under waitMutex_: a reply with `echo` answers the last frame written.
  bool AnswersLastWrite(const ReplyEcho& echo) const;
  // Where an exchange's writes and replies stood before its first write.
  struct ExchangeMark {
    uint64_t firstWrite = 0;  // the write generation of its first frame
    uint64_t repliesTaken = 0;
    uint64_t unclearDrops = 0;
  };
  ExchangeMark MarkExchange() const;
  // An exchange's writes and the replies taken for them, over its rounds.
  struct ExchangeTally {
    ReplyEcho echo;
    LinkFrame frame{};  // the frame it wrote
    uint64_t writes = 0;
    uint64_t answered = 0;
    // A reply of its echo was dropped as an earlier exchange's during it.
    bool unclear = false;
    // Ended by Abort or StopAll, or by its own stop.
    bool stoppedAll = false;
    bool ownStop = false;
    // Its longest reply wait (program ms).
    int64_t waitMs = 0;
    // Until when (program tick, wall clock) the reply of its last write may
    // still come (LateReplies.h, ReplyDueUntil).
    int64_t dueUntil = 0;
    std::chrono::steady_clock::time_point dueUntilReal{};
  };
  // Adds what happened since `mark` (the link held all the while).
  void Tally(const ExchangeMark& mark, ExchangeTally& tally) const;
  // The end of an exchange: one that had no reply leaves the replies of
  // its writes owed (none when a stop of all ended it: a stop cancels the
  // instrument's steps), and a missing reply becomes Unclear when one of
  // its echo was dropped as an earlier exchange's.
  ExchangeResult SettleExchange(const ExchangeTally& tally, ExchangeResult r);
  // One round of an exchange: one write and its wait with re-sends.
  ExchangeResult ExchangeOnce(const Sender& send, int seconds, int tries, const ExchangeStop* stop,
                              ExchangeTally& tally);
  // The wait loop of Exchange and WaitReplyRetry.
  ExchangeResult WaitWithRetries(int seconds, int tries, uint64_t abortMark, const ExchangeStop* stop = nullptr);
  uint64_t TwoStepAbortMark() const;
  // Under waitMutex_, with a write's new generation: its reply is due.
  void MarkReplyDue();
  // After a change under waitMutex_ that can end a wait: wakes the waiting
  // threads, and the GUI thread's event loop when a wait sleeps there.
  void NotifyWaits();

  // Data byte 5 of the liquid-path commands: 0x55 on generation-3 instruments.
  uint8_t GenerationMarker() const;

  const ::Status* status_ = nullptr;
  std::atomic<LiveAcquisition*> live_{nullptr};
  ExchangeGate gate_;
  std::atomic<int> busy_{0};
  // Program ticks the last reply wait began at and gives up at (stored
  // before busy_ counts it).
  std::atomic<int64_t> waitSinceTick_{0};
  std::atomic<int64_t> waitEndTick_{0};

  mutable std::mutex txMutex_;
  LinkFrame txFrame_{};
  mutable std::mutex rxMutex_;
  LinkFrame rxFrame_{};

  // The running wait and the receive thread share these.
  mutable std::mutex waitMutex_;
  std::condition_variable waitChanged_;
  int guiWaits_ = 0;  // waits sleeping in the GUI thread's event loop (under waitMutex_)
  std::atomic<bool> replyTimeoutsStarted_{false};
  // Generation of the last write; the reply status belongs to replyGeneration_.
  uint64_t writeGeneration_ = 0;
  // Replies taken as answers, and replies of the awaited echo dropped as an
  // earlier exchange's late ones (counts, under waitMutex_).
  uint64_t repliesTaken_ = 0;
  uint64_t unclearDrops_ = 0;
  // The replies ended exchanges still owe (see the top).  Under waitMutex_.
  LateReplies late_;
  // The held push's mark, taken by SendHeldPush for WaitHeldPush (the
  // thread that holds the link).
  ExchangeMark heldPush_;
  // The last frame written has had no reply yet (changed under waitMutex_
  // with the generations; read by the receive thread without it), and when
  // it was written (steady clock, ms).
  std::atomic<bool> replyDue_{false};
  std::atomic<int64_t> replyDueSinceMs_{0};
  std::atomic<int64_t> replyDueSinceTick_{0};
  // The seconds the time byte of the last frame written gives the
  // instrument; -1 when it has none (under waitMutex_).
  int lastTimeByte_ = -1;
  // Counts the calls of Abort; a wait ends when it changes.
  std::atomic<uint64_t> abortCount_{0};
  uint64_t replyGeneration_ = 0;
};
