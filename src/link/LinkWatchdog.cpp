#include "link/LinkWatchdog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <chrono>

#include "core/Session.h"
#include "foundation/Clock.h"
#include "foundation/LogCategories.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "link/AbortUntilDone.h"
#include "link/TVtComm32.h"

LinkWatchdog::LinkWatchdog(Session& session, TVtComm32& link, Status& status, const std::atomic<bool>& receiveStop,
                           std::atomic<bool>& linkMonitoring, std::function<void()> reconnect)
    : session_(session),
      link_(link),
      status_(status),
      receiveStop_(receiveStop),
      linkMonitoring_(linkMonitoring),
      reconnect_(std::move(reconnect)) {}

LinkWatchdog::~LinkWatchdog() { StopAndJoin(); }

void LinkWatchdog::Start() {
  if (thread_.joinable()) return;
  stop_ = false;
  done_ = false;
  thread_ = std::thread([this] {
    Run();
    done_ = true;
  });
}

void LinkWatchdog::Wake() {
  {
    std::lock_guard lock(napMutex_);
    woken_ = true;
  }
  napWake_.notify_all();
}

void LinkWatchdog::StopAndJoin() {
  stop_ = true;
  Wake();
  if (!thread_.joinable()) return;
  // A link check in progress ends now rather than after its 2-s wait.
  AbortUntilDoneThenJoin(thread_, [this] { return done_.load(); }, [this] {
    if (checking_) link_.Abort();
  });
}

void LinkWatchdog::Notice() {
  if (link_.lineFailed_.load() || (idle_.load() && Watchable())) Wake();
}

int64_t LinkWatchdog::SilenceDueInMs(int64_t last) { return last + kSilenceMs + kLookAfterMs - Clock::TickCount(); }

int LinkWatchdog::InputWaitMs(int capMs) {
  if (!Watchable()) return capMs;
  const int64_t due = SilenceDueInMs(status_.LastReceiveTick.load());
  if (due <= 0) {
    // Woken, or checking already: the receive thread need not hurry.
    if (awaitingSilence_.load()) Wake();
    return capMs;
  }
  return static_cast<int>(std::clamp<int64_t>(Clock::ToRealMs(due), 1, capMs));
}

bool LinkWatchdog::Watchable() const {
  return link_.connected_ && linkMonitoring_ && status_.LastReceiveTick.load() > 0;
}

bool LinkWatchdog::Stopping() const { return stop_ || receiveStop_ || link_.closing_; }

int64_t LinkWatchdog::FloorLeftMs(int64_t last) {
  const int64_t floor = Clock::SilenceFloorRealMs(kSilenceMs);
  if (floor <= 0) return 0;
  const auto now = std::chrono::steady_clock::now();
  if (last != seenReceiveTick_) {
    seenReceiveTick_ = last;
    seenAt_ = now;
  }
  const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(now - seenAt_).count();
  return std::max<int64_t>(0, floor - passed);
}

void LinkWatchdog::Nap(int64_t ms) {
  std::unique_lock lock(napMutex_);
  Clock::WaitOn(napWake_, lock, ms, [this] { return Stopping(); });
}

void LinkWatchdog::WaitForWork() {
  // While monitoring, it sleeps until a little after the silence could
  // first exceed its limit (kLookAfterMs; a frame meanwhile only moves that
  // moment later).  The receive thread, awake for every frame anyway, ends
  // that sleep when the moment comes (its wait for bytes lasts no longer,
  // InputWaitMs, which then wakes this thread): an instrument sending its read-backs every
  // second then costs this thread no wake-up at all.  In the tests' manual
  // clock mode program time jumps past moments the receive thread does not
  // see: there the sleep ends at the moment itself, a deadline a jump stops
  // at.  Without monitoring it has nothing to watch and sleeps until there
  // is (Notice again).  A stop wakes every sleep; a close that begins
  // meanwhile is seen before any link check.
  const int64_t last = status_.LastReceiveTick.load();
  const int64_t floorLeft = FloorLeftMs(last);
  std::unique_lock lock(napMutex_);
  if (Watchable()) {
    const auto woken = [this] { return Stopping() || woken_; };
    const int64_t due = SilenceDueInMs(last);
    if (due <= 0 && floorLeft > 0) {
      Clock::WaitOn(napWake_, lock, floorLeft, woken, Clock::WaitEnd::Poll);  // the rest of the floor
    } else if (due <= 0 || Clock::Manual()) {
      Clock::WaitOn(napWake_, lock, std::max<int64_t>(due, 10), woken, Clock::WaitEnd::Deadline);
    } else {
      awaitingSilence_ = true;
      // The bound only caps a single wait of the condition variable; the
      // frames' tick is looked at again when it ends.
      Clock::WaitOn(napWake_, lock, kUnwatchedWaitMs, [&] { return woken() || !Watchable(); },
                    Clock::WaitEnd::Poll);
      awaitingSilence_ = false;
    }
  } else {
    idle_ = true;
    const auto woken = [this] { return Stopping() || woken_ || Watchable() || link_.lineFailed_.load(); };
    while (!woken()) Clock::WaitOn(napWake_, lock, kUnwatchedWaitMs, woken, Clock::WaitEnd::Poll);
    idle_ = false;
  }
  woken_ = false;
}

void LinkWatchdog::Run() {
  while (!Stopping()) {
    // A write the port refused took the line down already: the question
    // comes at once, without a silence or a check of its own (only while
    // monitoring, as the check's).
    if (link_.lineFailed_.load()) {
      if (link_.TakeLineFailed() && linkMonitoring_) AskAboutReconnect();
    } else if (link_.connected_ && linkMonitoring_) {
      Check();
    }
    WaitForWork();
  }
}

void LinkWatchdog::Check() {
  const auto silent = [this] {
    const int64_t last = status_.LastReceiveTick.load();
    return last > 0 && Clock::TickCount() - last > kSilenceMs && FloorLeftMs(last) == 0;
  };
  if (!silent()) return;
  ExchangeResult result;
  {
    // The check is an exchange like any other: wait for the running one,
    // which may well have brought a frame meanwhile.
    TVtComm32::ExchangeHold hold(link_);
    if (Stopping() || !silent() || !link_.connected_ || !linkMonitoring_) return;
    checking_ = true;
    result = link_.Exchange([](LinkCommands& c) { return c.CheckLink(2); }, {.seconds = 2});
    checking_ = false;
  }
  // A close that began meanwhile, or a check ended by a stop, asks nothing.
  if (Stopping() || result.error == LinkError::Aborted || result.error == LinkError::Busy) return;
  if (result.Done()) {
    link_.connected_ = true;
  } else {
    qCWarning(lcLink) << "watchdog: no answer to the link check after" << kSilenceMs
                      << "ms of silence (" << LinkErrorName(result.error) << "); link marked down";
    link_.connected_ = false;
    link_.TakeLineFailed();  // this very loss (its write may have failed)
    AskAboutReconnect();
  }
}

void LinkWatchdog::AskAboutReconnect() {
  linkMonitoring_ = false;
  // Asked on the GUI thread; this thread waits for the answer.
  const int answer = ShowMessageByCode(57);
  if (answer == IDYES) {
    session_.ExitRequested = false;
    if (reconnect_) reconnect_();
  } else if (answer == IDNO) {
    session_.ExitRequested = true;
    if (reconnect_) reconnect_();
  }
  Nap(1000);
}
