#pragma once
// The operations that hold one instrument's link in a wait that keeps the
// event loop running (a measurement run, Apply, the service operations, the
// initialisation dialog, the self-diagnosis, the speciation settings'
// Apply).  Each holds a LinkOperationGuard on the registry of its Instrument
// (Instrument::Operations()) for its whole length.  The main window's close
// asks Active() and, while an operation holds the link, waits for it to end
// instead of running the close sequence inside its wait (where the
// operation would go on sending after the exit).
//
// GUI thread only.
#include <QObject>

#include <functional>
#include <vector>

class LinkOperationGuard;

class LinkOperations : public QObject {
 public:
  LinkOperations() = default;
  ~LinkOperations() override;
  LinkOperations(const LinkOperations&) = delete;
  LinkOperations& operator=(const LinkOperations&) = delete;

  // True while a guard is held.
  bool Active() const { return !held_.empty(); }
  // Runs the stop action of every held guard that has one and was not asked
  // yet.
  void StopForClose();
  // `then` runs once, from the event loop, after the last held guard has
  // ended (at once, queued, when none is held).  A later call replaces an
  // earlier one that has not run yet; nothing runs once the registry is
  // gone.
  void WhenEnded(std::function<void()> then);

 private:
  friend class LinkOperationGuard;
  void Hold(LinkOperationGuard* guard);
  void Release(LinkOperationGuard* guard);
  bool Holds(const LinkOperationGuard* guard) const;
  // Hands the waiting action to the event loop: it runs after the operation
  // has returned, never inside the frame that released the last guard.
  void PostWhenEnded();

  std::vector<LinkOperationGuard*> held_;
  std::function<void()> whenEnded_;
};
