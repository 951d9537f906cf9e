#include "link/TVtComm32.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>

#include "foundation/Clock.h"
#include "foundation/LogCategories.h"
#include "core/LiveAcquisition.h"

namespace {

constexpr int kKeep = INT_MIN;  // WriteExchangeFrame: leave the value as it is

// The innermost exchange open on this thread (see the rule in the header),
// with the link's abort count when it opened: an exchange that was aborted
// meanwhile no longer counts as open (it ends as soon as control returns to
// it), so a close that aborted it may run its own exchanges.
struct OpenMark {
  const TVtComm32* link = nullptr;
  uint64_t abortMark = 0;
  OpenMark* outer = nullptr;
};
thread_local OpenMark* t_open = nullptr;
// The open exchange's own write (or StopAll's) runs: it is not refused.
thread_local int t_ownWrite = 0;

class OpenExchange {
 public:
  OpenExchange(const TVtComm32* link, uint64_t abortMark) {
    mark_.link = link;
    mark_.abortMark = abortMark;
    mark_.outer = t_open;
    t_open = &mark_;
  }
  ~OpenExchange() { t_open = mark_.outer; }
  OpenExchange(const OpenExchange&) = delete;
  OpenExchange& operator=(const OpenExchange&) = delete;

 private:
  OpenMark mark_;
};

class OwnWrite {
 public:
  OwnWrite() { ++t_ownWrite; }
  ~OwnWrite() { --t_ownWrite; }
  OwnWrite(const OwnWrite&) = delete;
  OwnWrite& operator=(const OwnWrite&) = delete;
};

LinkError ErrorOfSend(int code) {
  switch (code) {
    case LinkNotConnected: return LinkError::NotConnected;
    case LinkRefused: return LinkError::Refused;
    case LinkBusy: return LinkError::Busy;
    default: return LinkError::WriteFailed;
  }
}

bool OnGuiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// A reply wait sleeps (on the GUI thread in its event loop) until a change
// that can end it is announced (NotifyWaits) or its deadline comes.  It
// also looks at least this often (real ms): an exchange's own stop may be
// requested from another thread, which announces nothing.  Never a moment
// the wait acts on.
constexpr int64_t kWaitLookMs = 200;

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

const char* LinkErrorName(LinkError error) {
  switch (error) {
    case LinkError::None: return "none";
    case LinkError::NotConnected: return "not connected";
    case LinkError::WriteFailed: return "write failed";
    case LinkError::Refused: return "refused";
    case LinkError::NoReply: return "no reply";
    case LinkError::Aborted: return "aborted";
    case LinkError::Busy: return "busy";
    case LinkError::Unclear: return "reply not told from an earlier command's late reply";
  }
  return "?";
}

int ExchangeResult::Code() const {
  switch (error) {
    case LinkError::None: return status;
    case LinkError::NotConnected: return LinkNotConnected;
    case LinkError::WriteFailed: return LinkFailed;
    case LinkError::Refused: return LinkRefused;
    case LinkError::NoReply:
    case LinkError::Unclear: return LinkNoReply;
    case LinkError::Aborted: return LinkAborted;
    case LinkError::Busy: return LinkBusy;
  }
  return LinkFailed;
}

TVtComm32::TVtComm32(void* /*owner*/) {}

bool TVtComm32::ExchangeOpenOnThisThread() const {
  for (const OpenMark* m = t_open; m; m = m->outer)
    if (m->link == this) return m->abortMark == abortCount_.load();
  return false;
}

TVtComm32::~TVtComm32() {
  connected_ = false;
  Close();
}

// ---- Frames ----

int TVtComm32::WriteFrame(const std::array<uint8_t, 11>& bytes) {
  return WriteExchangeFrame(bytes, kKeep, kKeep);
}

int TVtComm32::WriteFrame(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5,
                          uint8_t b6, uint8_t b7, uint8_t b8, uint8_t b9, uint8_t b10) {
  return WriteFrame(std::array<uint8_t, 11>{b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10});
}

int TVtComm32::WriteExchangeFrame(const std::array<uint8_t, 11>& bytes, int lastCommand,
                                  int lastSubCommand, int timeByte) {
  if (!connected_) return LinkNotConnected;
  if (ExchangeOpenOnThisThread() && t_ownWrite == 0) {
    qCDebug(lcLink) << "command" << (lastCommand != kKeep ? lastCommand : int(bytes[2]))
                    << "refused: an exchange of this thread is still open";
    return LinkBusy;
  }
  if (beforeSend_ && !beforeSend_(bytes[2])) return LinkRefused;
  gate_.Claim();
  if (!connected_) {
    gate_.ReleaseIfIdle();
    return LinkNotConnected;
  }
  LinkFrame frame{};
  std::copy(bytes.begin(), bytes.end(), frame.begin());
  frame[11] = FrameChecksum(frame.data());
  {
    std::lock_guard lock(txMutex_);
    txFrame_ = frame;
  }
  {
    // A new reply generation: what arrives from now on answers this frame.
    std::lock_guard lock(waitMutex_);
    if (lastCommand != kKeep) {
      awaited_.address = bytes[0];
      awaited_.command = lastCommand;
    }
    if (lastSubCommand != kKeep) awaited_.subCommand = lastSubCommand;
    lastTimeByte_ = timeByte;
    ++writeGeneration_;
    awaited_.status = -1;
    MarkReplyDue();
  }
  abortRequested_ = false;
  if (!WriteBuffer(frame.data(), 12)) {
    gate_.ReleaseIfIdle();
    MarkLineFailed();
    return LinkFailed;
  }
  return LinkDone;
}

int TVtComm32::SendCommand(int command, const uint8_t* data, int len) {
  std::array<uint8_t, 11> bytes{};
  bytes[0] = RemoteAddress();
  bytes[1] = LocalAddress();
  bytes[2] = static_cast<uint8_t>(command & 0xFF);
  if (len >= 0 && data) std::copy(data, data + std::min(len, 8), bytes.begin() + 3);
  if (len != 8) bytes[10] = 0xFF;
  // Data byte 7 of a whole frame is the time byte; 0 and the filler 0xFF
  // give the instrument no time.
  const int timeByte = len == 8 && bytes[10] != 0 && bytes[10] != 0xFF ? bytes[10] : -1;
  return WriteExchangeFrame(bytes, command, kKeep, timeByte);
}

int TVtComm32::SendCommand(int command, std::initializer_list<uint8_t> data, int len) {
  // Bytes the caller did not supply are 0.
  std::array<uint8_t, 8> buffer{};
  std::copy_n(data.begin(), std::min<size_t>(data.size(), buffer.size()), buffer.begin());
  return SendCommand(command, buffer.data(), len);
}

int TVtComm32::Resend() {
  gate_.Claim();
  LinkFrame frame;
  {
    std::lock_guard lock(txMutex_);
    frame = txFrame_;
  }
  {
    std::lock_guard lock(waitMutex_);
    ++writeGeneration_;
    awaited_.status = -1;
    MarkReplyDue();
  }
  abortRequested_ = false;
  if (!WriteBuffer(frame.data(), 12)) {
    gate_.ReleaseIfIdle();
    MarkLineFailed();
    return LinkFailed;
  }
  return LinkDone;
}

void TVtComm32::MarkLineFailed() {
  // A serial port refuses a write only when the line itself is gone (the
  // device vanished, the other end closed): every reader of the link's state
  // sees it down now, not after the watchdog's silence.
  if (connected_.exchange(false)) {
    qCWarning(lcLink) << "the port refused a write; link marked down";
    lineFailed_ = true;
  }
  WakeInputWait();
}

LinkFrame TVtComm32::TxFrame() const {
  std::lock_guard lock(txMutex_);
  return txFrame_;
}

void TVtComm32::MarkReplyDue() {
  replyDueSinceMs_ = SteadyMs();
  replyDueSinceTick_ = Clock::TickCount();
  replyDue_ = true;
}

bool TVtComm32::ReaderMayRest(int64_t restProgramMs) const {
  const int64_t longWait = kReplyWaitRestFactor * restProgramMs;
  if (busy_.load() > 0) {
    // Never in the last two rests of the wait: a reply that comes then must
    // be taken before the wait gives up on it.
    const int64_t now = Clock::TickCount();
    return now - waitSinceTick_.load() >= longWait && waitEndTick_.load() - now > 2 * restProgramMs;
  }
  return !replyDue_.load() || SteadyMs() - replyDueSinceMs_.load() > kReplyDueMs ||
         Clock::TickCount() - replyDueSinceTick_.load() >= longWait;
}

int64_t TVtComm32::ReaderRestProgramMs(int64_t most) const {
  int64_t since;
  if (busy_.load() > 0)
    since = waitSinceTick_.load();
  else if (replyDue_.load() && SteadyMs() - replyDueSinceMs_.load() <= kReplyDueMs)
    since = replyDueSinceTick_.load();
  else
    return most;
  return std::clamp<int64_t>((Clock::TickCount() - since) / kReplyWaitRestFactor, 0, most);
}

// ---- Exchanges ----

bool TVtComm32::HoldUnlessAborted(uint64_t abortMark, const ExchangeStop* stop) {
  return gate_.Hold(
      [this, abortMark, stop] { return abortCount_.load() != abortMark || (stop && stop->Requested()); });
}

ExchangeResult TVtComm32::Exchange(const Sender& send, const ExchangeTries& how) {
  // Its re-sends and rounds ask the same command: a reply to any of its
  // writes answers it, and what is still to come is owed once it ends.
  ExchangeTally tally;
  ExchangeResult r = ExchangeOnce(send, how.seconds, how.tries, how.stop, tally);
  if (!how.stop && how.seconds > kLongestWaitWithoutStop && r.WentOut())
    qCDebug(lcLink).nospace() << "the reply wait of command " << awaited_.command.load() << " (" << how.seconds
                              << " s) has no stop: nothing but a close ends it (make it a LongOperation)";
  for (int round = 0; round < how.again && !r.Done(); ++round) {
    if (how.pauseMs > 0) Clock::Delay(how.pauseMs);
    if (how.stop && how.stop->Requested()) {
      r = {LinkError::Aborted};
      break;
    }
    r = ExchangeOnce(send, how.seconds, how.tries, how.stop, tally);
  }
  return SettleExchange(tally, r);
}

ExchangeResult TVtComm32::ExchangeOnce(const Sender& send, int seconds, int tries, const ExchangeStop* stop,
                                       ExchangeTally& tally) {
  if (!connected_) return {LinkError::NotConnected};
  if (ExchangeOpenOnThisThread()) {
    qCDebug(lcLink) << "exchange refused: an exchange of this thread is still open (command"
                    << awaited_.command.load() << ")";
    return {LinkError::Busy};
  }
  const uint64_t openMark = abortCount_.load();
  OpenExchange open(this, openMark);
  const auto stopped = [stop] { return stop && stop->Requested(); };
  // The link is this thread's from the write to the end of the wait, and
  // free again when the exchange ends.  A stop asked for while another
  // thread has the link ends this exchange before it writes.
  if (stopped() || !HoldUnlessAborted(openMark, stop)) return {LinkError::Aborted};
  const ExchangeHold held(*this, ExchangeHold::Taken{});
  if (!connected_) return {LinkError::NotConnected};
  if (stopped()) return {LinkError::Aborted};
  // A stop asked for from now on ends this exchange.
  const uint64_t abortMark = abortCount_.load();
  const ExchangeMark mark = MarkExchange();
  int sent;
  {
    OwnWrite own;
    LinkCommands commands(*this);
    sent = send(commands);
  }
  if (sent != LinkDone) {
    const ExchangeResult r{ErrorOfSend(sent)};
    qCDebug(lcLink) << "exchange failed:" << LinkErrorName(r.error);
    return r;
  }
  const int command = awaited_.command.load();
  const ExchangeResult r = WaitWithRetries(seconds, tries, abortMark, stop);
  const bool ownStop = r.error == LinkError::Aborted && stopped() && abortCount_.load() == abortMark;
  tally.stoppedAll = r.error == LinkError::Aborted && !ownStop;
  tally.ownStop = ownStop;
  tally.waitMs = std::max(tally.waitMs, ReplyWaitLengthMs(seconds));
  Tally(mark, tally);
  if (!r.Done())
    qCDebug(lcLink).nospace().noquote() << "exchange of command " << command << " failed: " << LinkErrorName(r.error)
                              << (r.error == LinkError::None ? QStringLiteral(" (status %1)").arg(r.status)
                                                             : QString());
  return r;
}

TVtComm32::ExchangeMark TVtComm32::MarkExchange() const {
  std::lock_guard lock(waitMutex_);
  return {writeGeneration_ + 1, repliesTaken_, unclearDrops_};
}

void TVtComm32::Tally(const ExchangeMark& mark, ExchangeTally& tally) const {
  const bool accessory = awaited_.address.load() == kAccessoryAddress;
  std::lock_guard lock(waitMutex_);
  tally.echo = {awaited_.address.load(), awaited_.command.load(), accessory ? awaited_.subCommand.load() : 0};
  tally.frame = TxFrame();
  if (writeGeneration_ >= mark.firstWrite) tally.writes += writeGeneration_ - mark.firstWrite + 1;
  tally.answered += repliesTaken_ - mark.repliesTaken;
  tally.unclear = tally.unclear || unclearDrops_ != mark.unclearDrops;
  ReplyDueUntil(tally.waitMs, tally.dueUntil, tally.dueUntilReal);
}

void TVtComm32::ReplyDueUntil(int64_t waitMs, int64_t& tick, std::chrono::steady_clock::time_point& real) const {
  const int64_t ms = lastTimeByte_ > 0 ? std::max<int64_t>(lastTimeByte_ * int64_t(1000), waitMs) : 2 * waitMs;
  tick = replyDueSinceTick_.load() + ms;
  real = std::chrono::steady_clock::time_point(std::chrono::milliseconds(replyDueSinceMs_.load() + Clock::ReplyWaitRealMs(ms)));
}

ExchangeResult TVtComm32::SettleExchange(const ExchangeTally& tally, ExchangeResult r) {
  std::lock_guard lock(waitMutex_);
  if (r.error == LinkError::NoReply && tally.unclear) {
    r.error = LinkError::Unclear;
    qCWarning(lcLink).nospace().noquote() << "the reply of command " << tally.echo.command
                                << (tally.echo.address == kAccessoryAddress
                                        ? QStringLiteral("/%1").arg(tally.echo.subCommand)
                                        : QString())
                                << " is not told from an earlier command's late reply: the exchange fails"
                                   " rather than take it";
  }
  // A stop of all cancels the instrument's steps (and writes a frame of its
  // own); an exchange that had its reply owes nothing more.
  if (tally.stoppedAll || r.error == LinkError::None || tally.writes <= tally.answered) return r;
  // Nothing is owed once the instrument's time for the reply is over (a
  // wait at least as long as the time byte gives it).
  const int64_t leftMs = tally.dueUntil - Clock::TickCount();
  if (leftMs <= 0 && std::chrono::steady_clock::now() >= tally.dueUntilReal) return r;
  late_.Owe(tally.echo, tally.frame, tally.ownStop, int(tally.writes - tally.answered), tally.dueUntil,
            tally.dueUntilReal);
  qCDebug(lcLink).nospace().noquote() << "reply of command " << tally.echo.command
                            << (tally.echo.address == kAccessoryAddress ? QStringLiteral("/%1").arg(tally.echo.subCommand)
                                                                        : QString())
                            << " still owed for " << std::max<int64_t>(0, leftMs)
                            << " ms: a reply with its echo until then is taken for its late one";
  return r;
}

ExchangeResult TVtComm32::SendOnly(const Sender& send) {
  if (!connected_) return {LinkError::NotConnected};
  if (ExchangeOpenOnThisThread()) return {LinkError::Busy};
  const uint64_t openMark = abortCount_.load();
  OpenExchange open(this, openMark);
  if (!HoldUnlessAborted(openMark, nullptr)) return {LinkError::Aborted};
  const ExchangeHold held(*this, ExchangeHold::Taken{});
  int sent;
  {
    OwnWrite own;
    LinkCommands commands(*this);
    sent = send(commands);
  }
  if (sent != LinkDone) return {ErrorOfSend(sent)};
  return {LinkError::None, 0};
}

// ---- Waits ----

int64_t TVtComm32::ReplyWaitLengthMs(int seconds) const {
  const int64_t ms = std::max(0, seconds) * int64_t(1000);
  // Before the reply timeouts run: its own count of 200-ms slices.
  return replyTimeoutsStarted_.load() ? ms : ms + 200;
}

bool TVtComm32::WaitEnded(std::chrono::steady_clock::time_point deadline, uint64_t replyGeneration,
                          uint64_t abortMark, const ExchangeStop* stop) const {
  if (abortCount_.load() != abortMark) return true;
  if (stop && stop->Requested()) return true;
  if (awaited_.status.load() >= 0 && replyGeneration_ == replyGeneration) return true;
  return std::chrono::steady_clock::now() >= deadline;
}

ExchangeResult TVtComm32::WaitEventLocked(int seconds, uint64_t abortMark, const ExchangeStop* stop) {
  // The reply comes in real time: program time must not jump past it, so
  // the wait's one deadline is a moment of the wall clock.
  const Clock::Hold hold;
  const int64_t length = ReplyWaitLengthMs(seconds);
  const int64_t since = Clock::TickCount();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Clock::ReplyWaitRealMs(length));
  waitSinceTick_ = since;
  waitEndTick_ = since + length;
  ++busy_;
  // A reply that came while the receive thread rested is taken now.
  WakeReaderIfResting();
  uint64_t replyGeneration;
  {
    // Only a reply to the last frame written ends this wait.
    std::lock_guard lock(waitMutex_);
    replyGeneration = writeGeneration_;
  }
  const auto nextLook = [&deadline] {
    return std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitLookMs));
  };
  if (OnGuiThread()) {
    // The window stays usable (and live points are drawn) while the GUI
    // thread waits: it sleeps in its event loop until an event comes, a
    // change of the wait (NotifyWaits) or the timer, set again before every
    // sleep.
    QTimer look;
    look.setSingleShot(true);
    look.setTimerType(Qt::PreciseTimer);
    {
      std::lock_guard lock(waitMutex_);
      ++guiWaits_;
    }
    for (;;) {
      {
        std::lock_guard lock(waitMutex_);
        if (WaitEnded(deadline, replyGeneration, abortMark, stop)) break;
      }
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextLook() - std::chrono::steady_clock::now());
      look.start(static_cast<int>(std::max<int64_t>(1, left.count())));
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    {
      std::lock_guard lock(waitMutex_);
      --guiWaits_;
    }
  } else {
    std::unique_lock lock(waitMutex_);
    while (!WaitEnded(deadline, replyGeneration, abortMark, stop)) waitChanged_.wait_until(lock, nextLook());
  }

  ExchangeResult result{LinkError::NoReply};
  {
    std::lock_guard lock(waitMutex_);
    if (abortCount_.load() != abortMark)
      result = {LinkError::Aborted};
    else if (awaited_.status.load() >= 0 && replyGeneration_ == replyGeneration)
      result = {LinkError::None, awaited_.status.load()};
    else if (stop && stop->Requested())
      result = {LinkError::Aborted};
  }
  --busy_;
  // Live points received before the reply are drawn before the caller
  // acts on the reply.
  if (OnGuiThread())
    if (LiveAcquisition* live = live_.load()) live->DrawQueued();
  return result;
}

uint64_t TVtComm32::TwoStepAbortMark() const {
  // A stop asked for after the write and before this wait ends it at once.
  const uint64_t count = abortCount_.load();
  return abortRequested_.load() ? count - 1 : count;
}

int TVtComm32::WaitEvent(int seconds) {
  if (ExchangeOpenOnThisThread()) return LinkBusy;
  const uint64_t abortMark = TwoStepAbortMark();
  OpenExchange open(this, abortMark);
  gate_.BeginWait();
  const ExchangeResult result = WaitEventLocked(seconds, abortMark);
  gate_.EndWait();
  return result.Code();
}

ExchangeResult TVtComm32::WaitWithRetries(int seconds, int tries, uint64_t abortMark, const ExchangeStop* stop) {
  gate_.BeginWait();
  ExchangeResult result;
  int counted = 0;
  for (;;) {
    if (counted >= tries) {
      result = {LinkError::NoReply};
      break;
    }
    const ExchangeResult r = WaitEventLocked(seconds, abortMark, stop);
    if (tries <= 1 || r.error == LinkError::Aborted) {
      result = r;
      break;
    }
    const bool busy = r.error == LinkError::None && r.status == StatusBusy;
    if (!busy && r.error != LinkError::NoReply) {
      result = r;
      break;
    }
    Clock::Delay(100);
    // A stop asked for during the pause ends the exchange like one asked
    // for during the wait (the re-send would clear it).
    if (abortCount_.load() != abortMark || (stop && stop->Requested())) {
      result = {LinkError::Aborted};
      break;
    }
    if (!busy) ++counted;
    if (counted < tries || busy) {
      qCDebug(lcLink).nospace().noquote() << "re-send of command " << awaited_.command.load()
                                << (awaited_.address.load() == kAccessoryAddress
                                        ? QStringLiteral("/%1").arg(awaited_.subCommand.load())
                                        : QString())
                                << " (" << (busy ? "instrument busy" : "no reply") << ", try "
                                << counted + 1 << " of " << tries << ")";
    }
    Resend();
  }
  gate_.EndWait();
  return result;
}

int TVtComm32::WaitReplyRetry(int seconds, int tries) {
  if (!connected_) return LinkNotConnected;
  if (ExchangeOpenOnThisThread()) return LinkBusy;
  const uint64_t abortMark = TwoStepAbortMark();
  OpenExchange open(this, abortMark);
  const ExchangeResult r = WaitWithRetries(seconds, tries, abortMark);
  // Without a reply after several tries the two-step form says 1.
  if (r.error == LinkError::NoReply && tries > 1) return LinkFailed;
  return r.Code();
}

int TVtComm32::SendHeldPush(int t) {
  heldPush_ = MarkExchange();
  return LinkCommands(*this).PushSample(t);
}

ExchangeResult TVtComm32::WaitHeldPush(int seconds) {
  if (!connected_) return {LinkError::NotConnected};
  if (ExchangeOpenOnThisThread()) return {LinkError::Busy};
  const uint64_t abortMark = TwoStepAbortMark();
  OpenExchange open(this, abortMark);
  const ExchangeResult r = WaitWithRetries(seconds, 1, abortMark);
  ExchangeTally tally;
  tally.stoppedAll = r.error == LinkError::Aborted;
  tally.waitMs = ReplyWaitLengthMs(seconds);
  Tally(heldPush_, tally);
  return SettleExchange(tally, r);
}

void TVtComm32::Abort() {
  abortRequested_ = true;
  ++abortCount_;
  NotifyWaits();
  gate_.ReleaseIfIdle();
}

int TVtComm32::StopAll() {
  // An exchange of another thread is ended first so the stop goes out now;
  // an open exchange of this thread is ended by the Abort after the write.
  if (gate_.OwnedByOtherThread()) Abort();
  int result;
  {
    OwnWrite own;
    result = SendCommand(MainCommand::Stop, {0, 1, 1, 1}, 4);
  }
  Abort();
  return result;
}

void TVtComm32::NotifyWaits() {
  {
    // Under the lock: a GUI wait counted here has not ended yet, so the
    // application it runs in is alive.
    std::lock_guard lock(waitMutex_);
    if (guiWaits_ > 0) Clock::WakeGuiThread();
  }
  waitChanged_.notify_all();
}

// ---- Receive side ----

bool TVtComm32::AnswersLastWrite(const ReplyEcho& echo) const {
  const int last = awaited_.address.load();
  if (echo.address == kMainUnitAddress)
    return (last == 0 || last == kMainUnitAddress) && echo.command == awaited_.command.load();
  // Before the first accessory command only the command echo is known.
  return echo.subCommand == awaited_.subCommand.load() &&
         (last == 0 || (last == kAccessoryAddress && echo.command == awaited_.command.load()));
}

bool TVtComm32::OfferReply(int address, int module, int command, int status) {
  const ReplyEcho echo = address == kAccessoryAddress ? ReplyEcho{address, module, command}
                                                      : ReplyEcho{address, command, 0};
  {
    std::lock_guard lock(waitMutex_);
    const bool answers = AnswersLastWrite(echo);
    const LinkFrame written = TxFrame();
    const bool awaited = answers && awaited_.status.load() < 0;
    if (late_.Take(echo, awaited ? &written : nullptr, Clock::TickCount(), std::chrono::steady_clock::now())) {
      // An ended exchange's late reply: read and dropped.  Had that one been
      // lost, this was the waiting exchange's own, which cannot be told.
      if (awaited) ++unclearDrops_;
      qCDebug(lcLink).nospace() << "reply of command " << command
                                << (address == kAccessoryAddress ? QStringLiteral(" (module %1)").arg(module)
                                                                 : QString())
                                << " owed to an earlier exchange: dropped";
      return false;
    }
    if (!answers) return false;
    awaited_.status = status;
    replyGeneration_ = writeGeneration_;
    replyDue_ = false;
    ++repliesTaken_;
  }
  NotifyWaits();
  return true;
}

void TVtComm32::SetRxFrame(const LinkFrame& frame) {
  std::lock_guard lock(rxMutex_);
  rxFrame_ = frame;
}

LinkFrame TVtComm32::RxFrame() const {
  std::lock_guard lock(rxMutex_);
  return rxFrame_;
}
