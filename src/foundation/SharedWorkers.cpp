#include "foundation/SharedWorkers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QThreadPool>

namespace {
// Threads of the process that Qt's thread pools made (their own name).
int PooledThreads() {
  const QDir tasks(QStringLiteral("/proc/self/task"));
  int n = 0;
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("Thread (pooled)")) ++n;
  }
  return n;
}

void EndSharedWorkers() {
  const bool any = PooledThreads() > 0;
  // Waits for what they run and ends the threads.
  QThreadPool::globalInstance()->waitForDone();
  if (!any) return;
  // Each worker has finished; its thread ends a moment later.  Wait until
  // none is left, or (a pool of the program's own keeps its workers) until
  // their number has held still for 50 ms; a second at most.
  QElapsedTimer all, still;
  all.start();
  still.start();
  int last = PooledThreads();
  while (last > 0 && still.elapsed() < 50 && all.elapsed() < 1000) {
    QThread::msleep(1);
    const int now = PooledThreads();
    if (now != last) still.restart();
    last = now;
  }
}
}  // namespace

void EndSharedWorkersWithApplication() { qAddPostRoutine(EndSharedWorkers); }
