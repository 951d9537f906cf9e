#pragma once
// Ends the wait of another thread that may sit in a reply wait: `abort`
// runs every millisecond (it aborts whatever wait is under way, and does
// nothing when none is) until `done` holds.  AbortUntilDoneThenJoin then
// joins the thread, which has nothing left to wait for.
#include <chrono>
#include <thread>

template <typename Done, typename Abort>
void AbortUntilDone(Done done, Abort abort) {
  while (!done()) {
    abort();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

template <typename Done, typename Abort>
void AbortUntilDoneThenJoin(std::thread& thread, Done done, Abort abort) {
  AbortUntilDone(done, abort);
  thread.join();
}
