#pragma once
// Operations that hold the instrument link in a wait that keeps the event
// loop running (a measurement run, Apply, the service operations, the
// initialisation dialog, the self-diagnosis, the speciation settings' Apply)
// each hold a LinkOperationGuard for their whole length.  The main window's
// close asks LinkOperationActive() and, while an operation holds the link,
// waits for it to end instead of running the close sequence inside its
// wait (where the operation would go on sending after the exit).
//
// An operation that can be cut short (a measurement run) passes the action
// that stops it; a close request runs it once.  The others are waited for.
//
// GUI thread only.
#include <functional>

class LinkOperationGuard {
 public:
  explicit LinkOperationGuard(std::function<void()> stopForClose = {});
  ~LinkOperationGuard();
  LinkOperationGuard(const LinkOperationGuard&) = delete;
  LinkOperationGuard& operator=(const LinkOperationGuard&) = delete;

 private:
  friend void StopLinkOperationsForClose();
  std::function<void()> stopForClose_;
  bool stopAsked_ = false;
};

// True while a guard is held.
bool LinkOperationActive();

// Runs the stop action of every held guard that has one and was not asked
// yet.
void StopLinkOperationsForClose();

// `then` runs once, from the event loop, after the last held guard has
// ended (at once, queued, when none is held).  A later call replaces an
// earlier one that has not run yet.
void WhenLinkOperationsEnded(std::function<void()> then);
