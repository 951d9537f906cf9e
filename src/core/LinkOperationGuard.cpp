/*
 * Enters the guard in the registry for exactly its own lifetime.
 */
#include "core/LinkOperationGuard.h"

#include "core/LinkOperations.h"

LinkOperationGuard::LinkOperationGuard(LinkOperations& operations, std::function<void()> stopForClose)
    : operations_(&operations), stopForClose_(std::move(stopForClose)) {
  operations.Hold(this);
}

LinkOperationGuard::~LinkOperationGuard() {
  // Null when the registry was destroyed first.
  if (operations_) operations_->Release(this);
}
