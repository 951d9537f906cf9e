#include "shell/TKeepAliveThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>

#include "core/ParamRecords.h"
#include "core/SampleRecords.h"
#include "foundation/Clock.h"
#include "link/AbortUntilDone.h"

TKeepAliveThread::TKeepAliveThread(Operations operations) : ops_(std::move(operations)) {}

TKeepAliveThread::~TKeepAliveThread() { Stop(); }

void TKeepAliveThread::Start() {
  if (thread_.joinable() || stop_.load()) return;
  thread_ = std::thread([this] {
    Run();
    finished_ = true;
  });
}

void TKeepAliveThread::Stop() {
  {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    stop_ = true;
  }
  pauseWake_.notify_all();
  if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
  // A reply wait of the thread (up to three tries of 3 s) ends now rather
  // than holding the caller.
  AbortUntilDoneThenJoin(thread_, [this] { return finished_.load(); }, [this] {
    if (exchanging_.load() && ops_.AbortExchange) ops_.AbortExchange();
  });
}

void TKeepAliveThread::Quiet() {
  if (thread_.get_id() == std::this_thread::get_id()) return;
  AbortUntilDone([this] { return !exchanging_.load(); }, [this] {
    if (ops_.AbortExchange) ops_.AbortExchange();
  });
}

bool TKeepAliveThread::Pause(int64_t ms) {
  std::unique_lock<std::mutex> lock(pauseMutex_);
  Clock::WaitOn(pauseWake_, lock, ms, [this] { return stop_.load(); });
  return !stop_.load();
}

void TKeepAliveThread::Run() {
  while (!stop_.load()) {
    const int64_t pause = Pass();
    ++passes_;
    if (!Pause(pause)) break;
  }
}

uint16_t TKeepAliveThread::BookedValue(double usedTime, double mainReadback, int periods) {
  // The lamp stores its used time in 16 bits; the sum wraps like the line
  // value it is.
  const int64_t used = static_cast<int64_t>(std::trunc(usedTime));
  const int64_t added = static_cast<int64_t>(std::trunc(mainReadback * 0.032 * periods));
  return static_cast<uint16_t>((used + added) & 0xFFFF);
}

bool TKeepAliveThread::BookLampTime(int periods) {
  if (!ops_.Channels) return true;
  bool wrote = false;
  for (int channel : ops_.Channels()) {
    // The instrument became busy (a run, a close deciding): no further
    // exchange of this round.  Cut short before anything was written, the
    // round's periods stay due and are booked when the instrument is free.
    if (stop_.load() || (ops_.Busy && ops_.Busy())) return wrote;
    // Only a used time read in this pass is booked on: after a failed read
    // the stored value would overwrite the lamp's counter with a stale one.
    if (!ops_.ReadUsedTime || !ops_.ReadUsedTime(channel)) continue;
    if (stop_.load() || (ops_.Busy && ops_.Busy())) return wrote;
    // Nor is a lamp current from before the period: with no read-back since
    // the last booking the lamp keeps its own counter.
    const std::optional<double> readback = ops_.MainCurrentReadback ? ops_.MainCurrentReadback(channel) : 0.0;
    if (!readback) continue;
    const double used = ops_.UsedTime ? ops_.UsedTime(channel) : 0.0;
    if (ops_.WriteUsedTime) ops_.WriteUsedTime(channel, BookedValue(used, *readback, periods));
    wrote = true;
  }
  return true;
}

int64_t TKeepAliveThread::Pass() {
  if (!ops_.Connected || !ops_.Connected()) {
    // Offline the lamps' time is not counted; a pass a second notices the
    // connection.
    counting_ = false;
    return kPassPauseMs;
  }
  // Marked before Busy is asked: Quiet() makes Busy true and then waits
  // while the mark is set, so either this pass finds the instrument busy or
  // Quiet waits for the pass to end.
  exchanging_ = true;
  struct Unmark {
    std::atomic<bool>& mark;
    ~Unmark() { mark = false; }
  } unmark{exchanging_};
  const int64_t now = Clock::TickCount();
  if (!started_) {
    started_ = true;
    pollReference_ = now;
  }
  // The lamps burn for the program time since the last pass that found
  // the link connected; the first pass after a connect counts one pass's
  // pause, as every pass did when the thread woke each second.
  lampMs_ += counting_ ? std::max<int64_t>(0, now - countedAt_) : kPassPauseMs;
  countedAt_ = now;
  counting_ = true;
  int periodsEnded = 0;
  while (lampMs_ >= kLampPeriodMs) {
    lampMs_ -= kLampPeriodMs;
    ++periodsEnded;
  }
  lampSeconds_ = static_cast<int>(lampMs_ / 1000);

  const bool busy = ops_.Busy && ops_.Busy();
  if (now - pollReference_ > kPollIntervalMs) {
    if (!busy && ops_.Poll) {
      ops_.Poll();
      ++polls_;
    }
    pollReference_ = Clock::TickCount();
  }
  if (busy) {
    periodsDue_ += periodsEnded;
    return kPassPauseMs;
  }
  if (periodsEnded > 0 && !BookLampTime(periodsEnded)) periodsDue_ += periodsEnded;
  if (periodsDue_.load() > 1 && !(ops_.Busy && ops_.Busy())) {
    // Periods that ended while the instrument was busy: periodsDue - 1 of
    // them are still unbooked.
    if (BookLampTime(periodsDue_.load() - 1)) periodsDue_ = 1;
  }
  // Busy, or periods still to catch up: look again in a second.  Idle with
  // nothing due, sleep until the next poll or the end of the lamp period,
  // whichever comes first (an idle instrument's thread wakes every 15 s,
  // not every second).  A run that starts meanwhile is seen by the pass
  // that wakes: nothing is sent while asleep.
  if (periodsDue_.load() > 1 || (ops_.Busy && ops_.Busy())) return kPassPauseMs;
  const int64_t after = Clock::TickCount();
  const int64_t toPoll = pollReference_ + kPollIntervalMs + 1 - after;
  const int64_t toPeriod = kLampPeriodMs - (lampMs_ + (after - countedAt_));
  return std::clamp<int64_t>(std::min(toPoll, toPeriod), kPassPauseMs, kPollIntervalMs + 1);
}
