#pragma once
// One command-and-reply exchange on the link at a time.
//
// The link has one reply status and one last frame, so the exchanges of
// different threads (GUI, keep-alive, watchdog, light monitoring) must not
// overlap.  A write claims the link for the calling thread; the claim ends
// when that thread's reply wait ends, when its write failed, or when it sent
// without waiting and stayed idle for a while (a command that needs no
// answer).  Another thread that writes or waits meanwhile waits for the
// claim to end; on the GUI thread that wait keeps the event loop running.
// The owner thread itself may nest writes and waits freely (a handler run
// from a GUI wait).  Hold() keeps a claim across several exchanges.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class ExchangeGate {
 public:
  // Program milliseconds a claim without a running wait survives.
  static constexpr int64_t kIdleClaimMs = 1000;

  // Takes (or keeps) the claim for this thread; marks activity.
  void Claim();
  // Takes the claim and marks a running wait; EndWait ends it.
  void BeginWait();
  void EndWait();
  // Keeps the claim until the matching Unhold.
  void Hold();
  // The same, unless `giveUp` says true while the claim is another
  // thread's: then false, and nothing to Unhold.
  bool Hold(const std::function<bool()>& giveUp);
  void Unhold();
  // Ends this thread's claim unless a wait or a hold keeps it.
  void ReleaseIfIdle();

  // True when a thread other than the caller has a live claim.
  bool OwnedByOtherThread() const;

 private:
  // False when `giveUp` said true before the claim was free.
  bool Acquire(std::unique_lock<std::mutex>& lock, const std::function<bool()>& giveUp = {});
  bool FreeFor(std::thread::id self) const;
  void ReleaseLocked();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::thread::id owner_{};
  int waits_ = 0;
  int holds_ = 0;
  int64_t lastActivity_ = 0;
};
