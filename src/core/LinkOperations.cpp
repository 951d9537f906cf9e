#include "core/LinkOperations.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

#include "core/LinkOperationGuard.h"

LinkOperations::~LinkOperations() {
  // A guard that outlives its registry must not reach it any more.
  for (LinkOperationGuard* guard : held_) guard->operations_ = nullptr;
}

void LinkOperations::Hold(LinkOperationGuard* guard) { held_.push_back(guard); }

void LinkOperations::Release(LinkOperationGuard* guard) {
  std::erase(held_, guard);
  if (held_.empty()) PostWhenEnded();
}

bool LinkOperations::Holds(const LinkOperationGuard* guard) const {
  return std::find(held_.begin(), held_.end(), guard) != held_.end();
}

void LinkOperations::PostWhenEnded() {
  if (!whenEnded_ || !QCoreApplication::instance()) return;
  // With the registry as the context: nothing runs after it is gone.
  QTimer::singleShot(0, this, [this] {
    if (Active()) return;  // a new operation began meanwhile
    std::function<void()> then = std::move(whenEnded_);
    whenEnded_ = {};
    if (then) then();
  });
}

void LinkOperations::StopForClose() {
  // A stop action may end its operation's guard at once: work on a copy.
  const std::vector<LinkOperationGuard*> guards = held_;
  for (LinkOperationGuard* guard : guards) {
    if (!Holds(guard)) continue;
    if (guard->stopAsked_ || !guard->stopForClose_) continue;
    guard->stopAsked_ = true;
    guard->stopForClose_();
  }
}

void LinkOperations::WhenEnded(std::function<void()> then) {
  whenEnded_ = std::move(then);
  if (!Active()) PostWhenEnded();
}
