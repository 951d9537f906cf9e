#pragma once
// Held by an operation that holds the instrument link in a wait that keeps
// the event loop running, for its whole length, on the registry of its
// Instrument (core/LinkOperations.h).
//
// An operation that can be cut short (a measurement run) passes the action
// that stops it; a close request runs it once.  The others are waited for.
//
// GUI thread only.
#include <functional>

class LinkOperations;

class LinkOperationGuard {
 public:
  explicit LinkOperationGuard(LinkOperations& operations, std::function<void()> stopForClose = {});
  ~LinkOperationGuard();
  LinkOperationGuard(const LinkOperationGuard&) = delete;
  LinkOperationGuard& operator=(const LinkOperationGuard&) = delete;

 private:
  friend class LinkOperations;
  LinkOperations* operations_;
  std::function<void()> stopForClose_;
  bool stopAsked_ = false;
};
