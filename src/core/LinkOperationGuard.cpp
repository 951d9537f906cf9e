#include "core/LinkOperationGuard.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

std::vector<LinkOperationGuard*>& HeldGuards() {
  static std::vector<LinkOperationGuard*> guards;
  return guards;
}

std::function<void()>& WhenEnded() {
  static std::function<void()> then;
  return then;
}

// Hands the waiting action to the event loop: it runs after the operation
// has returned, never inside the frame that released the last guard.
void PostWhenEnded() {
  if (!WhenEnded()) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QTimer::singleShot(0, app, [] {
    if (LinkOperationActive()) return;  // a new operation began meanwhile
    std::function<void()> then = std::move(WhenEnded());
    WhenEnded() = {};
    if (then) then();
  });
}

}  // namespace

LinkOperationGuard::LinkOperationGuard(std::function<void()> stopForClose)
    : stopForClose_(std::move(stopForClose)) {
  HeldGuards().push_back(this);
}

LinkOperationGuard::~LinkOperationGuard() {
  std::vector<LinkOperationGuard*>& guards = HeldGuards();
  std::erase(guards, this);
  if (guards.empty()) PostWhenEnded();
}

bool LinkOperationActive() { return !HeldGuards().empty(); }

void StopLinkOperationsForClose() {
  // A stop action may end its operation's guard at once: work on a copy.
  const std::vector<LinkOperationGuard*> guards = HeldGuards();
  for (LinkOperationGuard* guard : guards) {
    const std::vector<LinkOperationGuard*>& now = HeldGuards();
    if (std::find(now.begin(), now.end(), guard) == now.end()) continue;
    if (guard->stopAsked_ || !guard->stopForClose_) continue;
    guard->stopAsked_ = true;
    guard->stopForClose_();
  }
}

void WhenLinkOperationsEnded(std::function<void()> then) {
  WhenEnded() = std::move(then);
  if (!LinkOperationActive()) PostWhenEnded();
}
