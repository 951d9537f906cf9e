#pragma once
// A stop of its own for the exchanges that carry it (ExchangeTries::stop):
// once Request was called, such an exchange writes nothing, and one under
// way ends at once, its wait or its pause before a re-send cut short
// (LinkError::Aborted).  Its reply, should it still come, is read and
// dropped: it answers no later exchange.  Exchanges without it (a safe
// state sent after the stop) run as usual.
//
// Request may be called on any thread.  A wait of the GUI thread sees it
// when its event loop returns (a click that requests it runs there); a wait
// of another thread within one slice of its wait (200 ms at most).
#include <atomic>

class ExchangeStop {
 public:
  void Request() { requested_ = true; }
  void Clear() { requested_ = false; }
  bool Requested() const { return requested_.load(); }

 private:
  std::atomic<bool> requested_{false};
};
