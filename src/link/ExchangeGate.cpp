/*
 * Keeps the link's claim as an owner thread and two counters, running waits and holds, under one
 * mutex. Claim, BeginWait and Hold go through Acquire, which blocks until the claim is free for
 * the caller. The calls that end a wait, a hold or an idle claim release it only when both
 * counters are zero, and ReleaseLocked then wakes the threads blocked in Acquire.
 */
#include "link/ExchangeGate.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>

#include "foundation/Clock.h"

namespace {

bool OnGuiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

// Needs mutex_ held. A lapsed claim keeps its owner_ until another thread takes it over in
// Acquire.
bool ExchangeGate::FreeFor(std::thread::id self) const {
  if (owner_ == std::thread::id{} || owner_ == self) return true;
  // A claim of a thread that sent without waiting lapses after a while.
  return waits_ == 0 && holds_ == 0 && Clock::TickCount() - lastActivity_ > kIdleClaimMs;
}

bool ExchangeGate::Acquire(std::unique_lock<std::mutex>& lock, const std::function<bool()>& giveUp) {
  const auto self = std::this_thread::get_id();
  if (!FreeFor(self)) {
    const bool gui = OnGuiThread();
    while (!FreeFor(self)) {
      if (giveUp && giveUp()) return false;
      if (gui) {
        // Handlers run by processEvents may enter this gate on the same thread, and the mutex is
        // not recursive, so it must be unlocked here.
        lock.unlock();
        QCoreApplication::processEvents();
        lock.lock();
        if (FreeFor(self)) break;
        changed_.wait_for(lock, std::chrono::milliseconds(2));
      } else {
        // A claim that lapses by time notifies nobody, so the wait is cut into slices and the
        // state tested again.
        changed_.wait_for(lock, std::chrono::milliseconds(5));
      }
    }
  }
  if (owner_ != self) {
    owner_ = self;
    waits_ = 0;
    holds_ = 0;
  }
  lastActivity_ = Clock::TickCount();
  return true;
}

void ExchangeGate::Claim() {
  std::unique_lock lock(mutex_);
  Acquire(lock);
}

void ExchangeGate::BeginWait() {
  std::unique_lock lock(mutex_);
  Acquire(lock);
  ++waits_;
}

void ExchangeGate::EndWait() {
  std::lock_guard lock(mutex_);
  if (owner_ != std::this_thread::get_id()) return;
  if (waits_ > 0) --waits_;
  lastActivity_ = Clock::TickCount();
  // With one hold and one wait, this leaves waits_ at 0 and holds_ at 1, so the claim stays until
  // Unhold.
  if (waits_ == 0 && holds_ == 0) ReleaseLocked();
}

void ExchangeGate::Hold() {
  std::unique_lock lock(mutex_);
  Acquire(lock);
  ++holds_;
}

bool ExchangeGate::Hold(const std::function<bool()>& giveUp) {
  std::unique_lock lock(mutex_);
  if (!Acquire(lock, giveUp)) return false;
  ++holds_;
  return true;
}

void ExchangeGate::Unhold() {
  std::lock_guard lock(mutex_);
  if (owner_ != std::this_thread::get_id()) return;
  if (holds_ > 0) --holds_;
  if (waits_ == 0 && holds_ == 0) ReleaseLocked();
}

void ExchangeGate::ReleaseIfIdle() {
  std::lock_guard lock(mutex_);
  if (owner_ == std::this_thread::get_id() && waits_ == 0 && holds_ == 0) ReleaseLocked();
}

bool ExchangeGate::OwnedByOtherThread() const {
  std::lock_guard lock(mutex_);
  return !FreeFor(std::this_thread::get_id());
}

void ExchangeGate::ReleaseLocked() {
  owner_ = std::thread::id{};
  waits_ = 0;
  holds_ = 0;
  changed_.notify_all();
}
