#pragma once
// Notices when the instrument has gone silent.
//
// While the link is connected and monitoring is on (a reply to the link
// check switched it on), more than 3000 ms without a good frame leads to a
// link check with a 2-s reply wait.  When it fails the link is marked down,
// monitoring stops and the user is asked (message 57, on the GUI thread)
// whether to reconnect (Yes), end the program (No) or leave the link down
// (Cancel).  A write the port refused marks the link down at once
// (TVtComm32); the question then comes without the check.  Yes and No hand over to the Instrument's ReconnectRequested
// (the main window's reconnect timer).
//
// The receive thread starts it and joins it before it ends.
#include "core/Status.h"
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class Session;
class TVtComm32;

class LinkWatchdog {
 public:
  static constexpr int64_t kSilenceMs = 3000;

  // Watches the frames counted in `status` (its LastReceiveTick) while
  // `linkMonitoring` is set, and ends with `receiveStop` (the receive
  // thread's flags).  The answer to message 57 goes into the session's
  // ExitRequested; after Yes and after No `reconnect` runs on this thread
  // (the Instrument's ReconnectRequested).
  LinkWatchdog(Session& session, TVtComm32& link, Status& status, const std::atomic<bool>& receiveStop,
               std::atomic<bool>& linkMonitoring, std::function<void()> reconnect = {});
  ~LinkWatchdog();  // stops and joins
  LinkWatchdog(const LinkWatchdog&) = delete;
  LinkWatchdog& operator=(const LinkWatchdog&) = delete;

  void Start();
  // Ends the thread: wakes its sleeps, ends its link check, joins.
  void StopAndJoin();
  // Wakes the thread so it sees the stop flag, or a change of the link's
  // state, at once.
  void Wake();
  // Wakes the thread when it sleeps for want of something to watch and the
  // link is now connected and monitored.  The receive thread calls it on
  // every round, so no such change goes unnoticed for longer than a round.
  void Notice();
  // How long (wall-clock ms, at most `capMs`) the receive thread may wait
  // for bytes before its next round: no longer than until the silence is
  // due.  When it is due already, wakes the thread if it still sleeps
  // until then and gives `capMs`.
  int InputWaitMs(int capMs);

 private:
  void Run();
  void Check();
  // The link was marked down (a failed check, a write the port refused):
  // message 57 and its answer.
  void AskAboutReconnect();
  // Sleeps `ms` program milliseconds or until woken by a stop.
  void Nap(int64_t ms);
  // Sleeps until the silence could first exceed its limit (monitoring; the
  // receive thread's InputWaitMs ends that sleep), otherwise until there is
  // something to watch; Wake and a stop end both.
  void WaitForWork();
  // Program ms until the silence since the frame counted at `last` is due
  // to be looked at (0 or less: it is).
  static int64_t SilenceDueInMs(int64_t last);
  // Without monitoring it waits to be woken; this only bounds a single
  // wait of the condition variable (wall-clock ms).
  static constexpr int64_t kUnwatchedWaitMs = 3600 * 1000;
  // How long after the moment the silence could first exceed its limit the
  // thread looks (program ms).  An idle instrument sends its read-backs
  // every second and the limit is three: looking at the very moment, the
  // thread woke just before the frame due then about half the time, and
  // slept again for two seconds instead of three.
  static constexpr int64_t kLookAfterMs = 100;
  bool Stopping() const;
  // The link is connected and monitored, and a frame has come.
  bool Watchable() const;
  // Wall-clock ms the silence since the frame counted at `last` must still
  // last before it counts: the silence floor (foundation/Clock.h; 0 in
  // normal use), from when this thread first saw that frame.
  int64_t FloorLeftMs(int64_t last);

  Session& session_;
  TVtComm32& link_;
  Status& status_;
  const std::atomic<bool>& receiveStop_;
  std::atomic<bool>& linkMonitoring_;
  const std::function<void()> reconnect_;
  std::thread thread_;
  std::mutex napMutex_;
  std::condition_variable napWake_;
  bool woken_ = false;  // guarded by napMutex_
  // The last frame's tick this thread saw, and when (this thread's own).
  int64_t seenReceiveTick_ = -1;
  std::chrono::steady_clock::time_point seenAt_;
  // Sleeping until there is something to watch (set under napMutex_).
  std::atomic<bool> idle_{false};
  // Sleeping until the receive thread sees the silence due (set under
  // napMutex_).
  std::atomic<bool> awaitingSilence_{false};
  std::atomic<bool> stop_{false};
  std::atomic<bool> checking_{false};
  std::atomic<bool> done_{true};
};
