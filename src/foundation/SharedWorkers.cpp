#include "foundation/SharedWorkers.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {
void EndSharedWorkers() {
  // Waits for what they run and ends the threads themselves.
  QThreadPool::globalInstance()->waitForDone();
}
}  // namespace

void EndSharedWorkersWithApplication() {
  // A conversion is rare and short: a new thread for the next one costs
  // less than threads left waiting.
  QThreadPool::globalInstance()->setExpiryTimeout(0);
  qAddPostRoutine(EndSharedWorkers);
}
