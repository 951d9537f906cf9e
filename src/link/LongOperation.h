#pragma once
// One operation that holds the instrument link in a wait the analyst can see
// for longer than a few seconds: the initialisation, a wash, the gas purge,
// the wash before exit, a furnace move.  It owns every wait of the
// operation, so each can be ended:
//
//   LongOperation op(instrument, &measurement, QStringLiteral("Tube wash"));
//   op.SetView(std::make_unique<TLongOperationForm>([&op] { op.Stop(); }));  // src/widgets
//   op.SetSafeState({{QStringLiteral("flow circuit halted"),
//                     [](LinkCommands& c) { return c.HaltFlowCircuit(); }}});
//   op.ShowStep(QStringLiteral("Tube wash..."));
//   if (!op.Exchange(wash, {.seconds = 70}).Done() && !op.Stopped()) ShowError(...);
//   op.Pause(5000);  // a stop ends it too
//   // the destructor (or End()) sends the safe state after a stop
//
// A Stop (the window's button, Esc, the window's close box, or a confirmed
// close of the main window) ends the exchange under way at once (its own
// ExchangeStop: the reply still on its way is dropped) and every later
// Exchange and Pause of the operation at once, without writing.  When the
// operation's code returns, the safe state it named runs (exchanges no stop
// cuts), the run log says what it left where and, after the analyst's own
// Stop, a box tells it too.  Lamps and high voltage the operation never
// touched stay as they were; one that does names their restore in its safe
// state.
//
// While it exists the operation holds the link on the instrument's registry
// (core/LinkOperations.h): the main window's close asks there whether a
// long operation is active, asks its questions first, and only once the
// analyst confirms stops the operation (Stop(StopBy::Close)); Cancel leaves
// it running.  The keep-alive polls pause for its length.
//
// GUI thread only.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/LinkOperationGuard.h"
#include "foundation/ILongOperationView.h"
#include "link/ExchangeStop.h"
#include "link/TVtComm32.h"

class Instrument;
class Measurement;

class LongOperation {
 public:
  // Who stopped the operation.
  enum class StopBy { None, Analyst, Close };

  // One exchange of the safe state: what it leaves (said after the stop),
  // its sender and its reply wait.  A step without a sender is only said:
  // a part the stop leaves where it stood (a motor that was moving).
  struct SafeStep {
    QString what;
    TVtComm32::Sender send;
    int seconds = 3;
  };

  // The safe state of a step of the flow circuit (a wash, a purge, the
  // syringe): its halt, which stops its pumps and closes its valves.
  static SafeStep FlowCircuitHalt();

  // `measurement` (null: none): its keep-alive polls pause while the
  // operation exists.  `name` begins what the operation says after a stop.
  LongOperation(Instrument& instrument, Measurement* measurement, QString name);
  // Ends the operation (End) when its code has not.
  ~LongOperation();
  LongOperation(const LongOperation&) = delete;
  LongOperation& operator=(const LongOperation&) = delete;

  // The view (owned; null: none; it goes with the operation) and what it
  // shows.
  void SetView(std::unique_ptr<ILongOperationView> view);
  void ShowStep(const QString& text);
  void ShowProgress(double fraction);

  // What a stop leaves, sent in this order once the operation's code has
  // returned (End).  May change as the operation goes on (a valve opened,
  // a step over); from the stop on it stays as the stop found it.
  void SetSafeState(std::vector<SafeStep> steps) {
    if (!Stopped()) safeState_ = std::move(steps);
  }
  // After the analyst's Stop a box says what the operation left where
  // (default); without, the run log alone says it (the wash before exit,
  // after which the program ends).
  void SetTellAfterStop(bool tell) { tellAfterStop_ = tell; }

  // The link's Exchange with the operation's stop: a stop ends its wait at
  // once, and once stopped it writes nothing (Aborted).
  ExchangeResult Exchange(const TVtComm32::Sender& send, ExchangeTries how);
  // A command whose reply nobody awaits; nothing once stopped.
  ExchangeResult SendOnly(const TVtComm32::Sender& send);
  // Waits `ms` program milliseconds (the event loop runs); a stop ends the
  // wait at once.  True when it waited to its end.
  bool Pause(int64_t ms);
  // A timed step of `seconds` that shows its progress; false when stopped.
  bool PauseWithProgress(int seconds);

  // Asks the operation to stop (any number of times; the first counts).
  void Stop(StopBy by = StopBy::Analyst);
  bool Stopped() const { return stoppedBy_ != StopBy::None; }
  StopBy StoppedBy() const { return stoppedBy_; }
  // The stop the operation's exchanges carry, for an exchange made outside
  // Exchange (a routine that takes an ExchangeStop*).
  const ExchangeStop* StopSignal() const { return &stop_; }

  // Ends the operation once: after a stop sends the safe state and says
  // what it left where (returned; empty when it was not stopped), then
  // shows the end.  The link stays held until the object is gone.
  QString End();

 private:
  Instrument& instrument_;
  Measurement* measurement_;
  QString name_;
  std::unique_ptr<ILongOperationView> view_;
  std::vector<SafeStep> safeState_;
  bool tellAfterStop_ = true;
  ExchangeStop stop_;
  StopBy stoppedBy_ = StopBy::None;
  bool ended_ = false;
  uint8_t keepAliveBefore_ = 0;
  LinkOperationGuard linkHeld_;
};
