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

// A reply wait on the GUI thread sleeps in the event loop; every change that
// can end it wakes the loop (NotifyWaits, the reply-timeout thread), and a
// timer set for the wait's own deadline ends the last sleep.  The timer
// never sleeps longer than this (real ms), which only bounds how long a
// change nobody announced would go unnoticed.
constexpr int kGuiWaitCheckMaxMs = 200;

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::chrono::milliseconds RealMs(int64_t programMs) {
  return std::chrono::milliseconds(std::max<int64_t>(1, Clock::ToRealMs(programMs)));
}

// Most replies come within a few milliseconds.  A wait is handed to the
// reply-timeout thread only once it has lasted this long (wall clock), so
// a reply that comes sooner costs that thread no wake-up; a wait whose
// whole length is no longer is handed over at once.
constexpr auto kTimeoutHandOver = std::chrono::milliseconds(50);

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
  }
  return "?";
}

int ExchangeResult::Code() const {
  switch (error) {
    case LinkError::None: return status;
    case LinkError::NotConnected: return LinkNotConnected;
    case LinkError::WriteFailed: return LinkFailed;
    case LinkError::Refused: return LinkRefused;
    case LinkError::NoReply: return LinkNoReply;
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
  replyTimeoutStop_ = true;
  {
    std::lock_guard lock(waitMutex_);
  }
  waitChanged_.notify_all();
  timeoutWake_.notify_all();
  if (timeoutThread_.joinable()) timeoutThread_.join();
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
                                  int lastSubCommand) {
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
  return WriteExchangeFrame(bytes, command, kKeep);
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

// ---- Exchanges ----

bool TVtComm32::HoldUnlessAborted(uint64_t abortMark, const ExchangeStop* stop) {
  return gate_.Hold(
      [this, abortMark, stop] { return abortCount_.load() != abortMark || (stop && stop->Requested()); });
}

ExchangeResult TVtComm32::Exchange(const Sender& send, const ExchangeTries& how) {
  ExchangeResult r = ExchangeOnce(send, how.seconds, how.tries, how.stop);
  if (!how.stop && how.seconds > kLongestWaitWithoutStop && r.WentOut())
    qCDebug(lcLink).nospace() << "the reply wait of command " << awaited_.command.load() << " (" << how.seconds
                              << " s) has no stop: nothing but a close ends it (make it a LongOperation)";
  for (int round = 0; round < how.again && !r.Done(); ++round) {
    if (how.pauseMs > 0) Clock::Delay(how.pauseMs);
    if (how.stop && how.stop->Requested()) return {LinkError::Aborted};
    r = ExchangeOnce(send, how.seconds, how.tries, how.stop);
  }
  return r;
}

ExchangeResult TVtComm32::ExchangeOnce(const Sender& send, int seconds, int tries, const ExchangeStop* stop) {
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
  if (r.error == LinkError::Aborted && stopped() && awaited_.address.load() == kMainUnitAddress) {
    // Ended by its own stop: the reply still on its way answers no later
    // exchange.  (The accessory's late replies have their rule above.)
    std::lock_guard lock(waitMutex_);
    if (!(awaited_.status.load() >= 0 && replyGeneration_ == writeGeneration_))
      stoppedReply_ = {true, kMainUnitAddress, command, 0,
                       Clock::TickCount() + int64_t(seconds) * 1000 + kLateReplyMs};
  }
  if ((r.error == LinkError::NoReply || r.error == LinkError::Aborted) && awaited_.address.load() == kAccessoryAddress) {
    // Its reply may still come (unless it came meanwhile): it must not
    // answer a later exchange.  When a late reply with its echo was taken
    // during its wait, that may have been its own: nothing more is awaited
    // (else one lost reply would fail every try after it).
    const LinkFrame written = TxFrame();
    std::lock_guard lock(waitMutex_);
    if (!(awaited_.status.load() >= 0 && replyGeneration_ == writeGeneration_) && lateTakenAt_ != writeGeneration_)
      lateReply_ = {true, awaited_.command.load(), awaited_.subCommand.load(),
                    Clock::TickCount() + std::max<int64_t>(kLateReplyMs, int64_t(seconds) * 2000), written};
  }
  if (!r.Done())
    qCDebug(lcLink).nospace().noquote() << "exchange of command " << command << " failed: " << LinkErrorName(r.error)
                              << (r.error == LinkError::None ? QStringLiteral(" (status %1)").arg(r.status)
                                                             : QString());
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

bool TVtComm32::WaitEnded(int64_t ownDeadline, std::chrono::steady_clock::time_point realEnd, uint64_t generation,
                          uint64_t replyGeneration, uint64_t abortMark, const ExchangeStop* stop) const {
  if (abortCount_.load() != abortMark) return true;
  if (stop && stop->Requested()) return true;
  if (awaited_.status.load() >= 0 && replyGeneration_ == replyGeneration) return true;
  if (replyEventSignalled_ && waitGeneration_ == generation) return true;
  return Clock::TickCount() >= ownDeadline && std::chrono::steady_clock::now() >= realEnd;
}

ExchangeResult TVtComm32::WaitEventLocked(int seconds, uint64_t abortMark, const ExchangeStop* stop) {
  // The reply comes in real time: program time must not jump past it.
  const Clock::Hold hold;
  const int64_t since = Clock::TickCount();
  waitSinceTick_ = since;
  waitEndTick_ = since + std::max(0, seconds) * int64_t(1000);
  ++busy_;
  // A reply that came while the receive thread rested is taken now.
  WakeReaderIfResting();
  uint64_t generation;
  uint64_t replyGeneration;
  const int64_t start = Clock::TickCount();
  const auto realStart = std::chrono::steady_clock::now();
  const auto timedUntil = realStart + RealMs(std::max(0, seconds) * int64_t(1000));
  bool handedOver = timedUntil <= realStart + kTimeoutHandOver;
  const auto handOverAt = realStart + kTimeoutHandOver;
  // Under waitMutex_: wakes the reply-timeout thread unless it sleeps
  // until the end of an earlier wait, no later than this one's (it takes
  // this wait up when it wakes).
  const auto handOver = [&] {
    handedOver = true;
    if (timeoutSleepsUntil_ > timedUntil) timeoutWake_.notify_all();
  };
  {
    std::lock_guard lock(waitMutex_);
    replyWaitArmed_ = false;
    replyWaitSeconds_ = seconds;
    replyEventExists_ = true;
    replyEventSignalled_ = false;
    generation = ++waitGeneration_;
    // Only a reply to the last frame written ends this wait.
    replyGeneration = writeGeneration_;
    waitArmedTick_ = start;
    waitArmedReal_ = realStart;
    replyWaitArmed_ = true;
    if (handedOver) handOver();
  }
  waitChanged_.notify_all();

  // Without the reply-timeout thread the wait ends after its own count of
  // 200-ms slices.
  const int64_t slices = (seconds > 0 ? static_cast<int64_t>(seconds) * 1000 / 200 : 0) + 1;
  const int64_t ownDeadline = start + slices * 200;
  const auto realEnd = realStart + std::chrono::milliseconds(Clock::ReplyWaitRealMs(slices * 200));
  if (OnGuiThread()) {
    // The window stays usable (and live points are drawn) while the GUI
    // thread waits: it sleeps in its event loop until an event comes, a
    // change of the wait (NotifyWaits) or the check timer, set again before
    // every sleep for what is left of the wait.
    QTimer check;
    check.setSingleShot(true);
    check.setTimerType(Qt::PreciseTimer);
    {
      std::lock_guard lock(waitMutex_);
      ++guiWaits_;
    }
    for (;;) {
      {
        std::lock_guard lock(waitMutex_);
        if (WaitEnded(ownDeadline, realEnd, generation, replyGeneration, abortMark, stop)) break;
        if (!handedOver && std::chrono::steady_clock::now() >= handOverAt) handOver();
      }
      const auto now = std::chrono::steady_clock::now();
      const int64_t programLeft = ownDeadline - Clock::TickCount();
      const int64_t realLeft = std::chrono::duration_cast<std::chrono::milliseconds>(realEnd - now).count();
      int64_t left = std::max<int64_t>(programLeft > 0 ? Clock::ToRealMs(programLeft) : 0, realLeft);
      if (!handedOver)
        left = std::min<int64_t>(left, std::chrono::duration_cast<std::chrono::milliseconds>(handOverAt - now).count());
      check.start(static_cast<int>(std::clamp<int64_t>(left + 1, 1, kGuiWaitCheckMaxMs)));
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    {
      std::lock_guard lock(waitMutex_);
      --guiWaits_;
    }
    // Live points received before the reply are drawn before the caller
    // acts on the reply.
    if (LiveAcquisition* live = live_.load()) live->DrawQueued();
  } else {
    std::unique_lock lock(waitMutex_);
    while (!WaitEnded(ownDeadline, realEnd, generation, replyGeneration, abortMark, stop)) {
      const auto now = std::chrono::steady_clock::now();
      if (!handedOver && now >= handOverAt) handOver();
      const int64_t left = std::min<int64_t>(ownDeadline - Clock::TickCount(), 200);
      auto slice = left > 0 ? RealMs(left) : std::chrono::milliseconds(2);
      if (!handedOver)
        slice = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(handOverAt - now),
                           std::chrono::milliseconds(1), slice);
      waitChanged_.wait_for(lock, slice);
    }
  }

  ExchangeResult result{LinkError::NoReply};
  {
    std::lock_guard lock(waitMutex_);
    if (waitGeneration_ == generation) {
      replyWaitArmed_ = false;
      replyEventExists_ = false;
      replyEventSignalled_ = false;
    }
    if (abortCount_.load() != abortMark)
      result = {LinkError::Aborted};
    else if (awaited_.status.load() >= 0 && replyGeneration_ == replyGeneration)
      result = {LinkError::None, awaited_.status.load()};
    else if (stop && stop->Requested())
      result = {LinkError::Aborted};
  }
  waitChanged_.notify_all();
  --busy_;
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

ExchangeResult TVtComm32::WaitHeldPush(int seconds) {
  if (!connected_) return {LinkError::NotConnected};
  if (ExchangeOpenOnThisThread()) return {LinkError::Busy};
  const uint64_t abortMark = TwoStepAbortMark();
  OpenExchange open(this, abortMark);
  return WaitWithRetries(seconds, 1, abortMark);
}

void TVtComm32::Abort() {
  abortRequested_ = true;
  ++abortCount_;
  {
    std::lock_guard lock(waitMutex_);
    if (replyEventExists_) {
      replyWaitArmed_ = false;
      replyEventSignalled_ = true;
    }
  }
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

// ---- Reply-timeout thread ----

void TVtComm32::StartTimeoutThread() {
  if (timeoutThread_.joinable()) return;
  {
    std::lock_guard lock(waitMutex_);
    replyWaitSeconds_ = 0;
    replyTimeoutStop_ = false;
    replyWaitArmed_ = false;
  }
  timeoutThread_ = std::thread([this] { TimeoutThreadProc(); });
}

void TVtComm32::TimeoutThreadProc() {
  // The thread sleeps until the end of the wait it times, or without a
  // limit while none is armed.  Only a wait handed over to it that it
  // would sleep past (one that has lasted kTimeoutHandOver) and the stop
  // wake it (timeoutWake_): a reply or the end of a wait leave it asleep,
  // and it finds them when it wakes.  So an idle line, and the quick
  // replies of a keep-alive poll, cost it no wake-up.  In the tests' manual
  // clock mode, where program time jumps, it looks every few milliseconds,
  // so a jump is not slept through.
  constexpr auto kManualLimit = std::chrono::milliseconds(20);
  constexpr auto kNever = std::chrono::steady_clock::time_point::max();
  std::unique_lock lock(waitMutex_);
  while (!replyTimeoutStop_) {
    if (!replyWaitArmed_) {
      timeoutSleepsUntil_ = kNever;
      timeoutWake_.wait(lock);
      ++timeoutWakes_;
      continue;
    }
    const uint64_t generation = waitGeneration_;
    const int64_t length = static_cast<int64_t>(replyWaitSeconds_.load()) * 1000;
    const int64_t deadline = waitArmedTick_ + length;
    const auto realEnd = waitArmedReal_ + std::chrono::milliseconds(Clock::ReplyWaitRealMs(length));
    for (;;) {
      if (replyTimeoutStop_ || !replyWaitArmed_ || waitGeneration_ != generation ||
          (awaited_.status.load() >= 0 && replyGeneration_ == writeGeneration_))
        break;
      const int64_t left = deadline - Clock::TickCount();
      const auto now = std::chrono::steady_clock::now();
      const auto realLeft = std::chrono::duration_cast<std::chrono::milliseconds>(realEnd - now);
      if (left <= 0 && realLeft.count() <= 0) break;
      auto slice = std::max(left > 0 ? RealMs(left) : realLeft, std::chrono::milliseconds(1));
      if (Clock::Manual()) slice = std::min<std::chrono::milliseconds>(slice, kManualLimit);
      timeoutSleepsUntil_ = now + slice;
      timeoutWake_.wait_for(lock, slice);
      ++timeoutWakes_;
    }
    if (replyTimeoutStop_) break;
    if (waitGeneration_ == generation && replyEventExists_) {
      replyWaitArmed_ = false;
      replyEventSignalled_ = true;
      if (guiWaits_ > 0) Clock::WakeGuiThread();
      waitChanged_.notify_all();
    }
  }
}

// ---- Receive side ----

bool TVtComm32::OfferReply(int address, int module, int command, int status) {
  const LinkFrame written = TxFrame();
  {
    std::lock_guard lock(waitMutex_);
    if (address == kAccessoryAddress && lateReply_.open && module == lateReply_.module &&
        command == lateReply_.command) {
      // The late reply of an exchange that gave up answers no exchange of
      // the very same command asked again.
      lateReply_.open = false;
      if (Clock::TickCount() <= lateReply_.until && written == lateReply_.frame) {
        lateTakenAt_ = writeGeneration_;
        qCDebug(lcLink) << "late reply of accessory command" << module << "/" << command << "taken as such";
        return false;
      }
    }
    if (stoppedReply_.open && address == stoppedReply_.address) {
      // The late reply of an exchange ended by its own stop: read and dropped.
      if (Clock::TickCount() > stoppedReply_.until) {
        stoppedReply_.open = false;
      } else if (command == stoppedReply_.command) {
        stoppedReply_.open = false;
        qCDebug(lcLink) << "reply of command" << command << "after its exchange was stopped: dropped";
        return false;
      }
    }
    const int last = awaited_.address.load();
    bool matches;
    if (address == kMainUnitAddress) {
      matches = (last == 0 || last == kMainUnitAddress) && command == awaited_.command.load();
    } else {
      // Before the first accessory command only the command echo is known.
      matches = command == awaited_.subCommand.load() &&
                (last == 0 || (last == kAccessoryAddress && module == awaited_.command.load()));
    }
    if (!matches) return false;
    awaited_.status = status;
    replyGeneration_ = writeGeneration_;
    replyDue_ = false;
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
