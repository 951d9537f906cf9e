/*
 * Copies a document to a new file on a worker thread while the GUI thread waits in a nested event
 * loop. Both sides meet in CopyState: the worker reports bytes and its end, and a timer on the GUI
 * side moves the bar, passes on a cancel and quits the loop. Between the worker's start and the
 * join, only the worker touches the two files.
 */
#include "BackupCopy.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <fcntl.h>
#include <thread>

#include "foundation/StationFile.h"

namespace {

// Cancel is looked at between chunks, so it takes effect after at most one 4 MiB read and write.
constexpr qint64 kChunkBytes = 4 << 20;
constexpr int kProgressSteps = 1000;
constexpr int kShowAfterMs = 300;
constexpr int kPollMs = 50;

struct CopyState {
  std::atomic<qint64> copied{0};
  std::atomic<bool> cancel{false};
  std::atomic<bool> finished{false};
  bool ok = false;  // written by the worker before `finished`
};

// The worker: chunk by chunk until the end, a failure or a cancel.
void CopyChunks(QFile* source, QFile* target, CopyState* state) {
  QByteArray chunk;
  bool ok = true;
  while (!state->cancel.load()) {
    chunk = source->read(kChunkBytes);
    // An empty read means either the end or an error; only the error state and atEnd() tell them
    // apart.
    if (chunk.isEmpty()) {
      ok = source->error() == QFileDevice::NoError && source->atEnd();
      break;
    }
    if (target->write(chunk) != chunk.size()) {
      ok = false;
      break;
    }
    state->copied += chunk.size();
  }
  ok = ok && target->flush();
  state->ok = ok && !state->cancel.load();
  state->finished.store(true);
}

}  // namespace

BackupCopy::Outcome BackupCopy::Run(QWidget* owner, const QString& from, const QString& to, QString* reason) {
  QString why;
  const auto failed = [&why, reason] {
    if (reason) *reason = why;
    return Outcome::Failed;
  };
  QFile source;
  QFile target;
  StationFile::Descriptor in = StationFile::Open(from, O_RDONLY, 0, &why);
  if (!in.IsOpen() || !source.open(in.Get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return failed();
  // With AutoCloseHandle the QFile now closes the descriptor, so `in` has to give it up or it
  // would be closed twice.
  in.Release();
  // O_EXCL: an existing file (or a link) is never overwritten.
  StationFile::Descriptor out = StationFile::Open(to, O_WRONLY | O_CREAT | O_EXCL, 0666, &why);
  if (!out.IsOpen() || !target.open(out.Get(), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) return failed();
  out.Release();
  const qint64 total = source.size();

  CopyState state;
  QProgressDialog progress(QStringLiteral("正在备份文件……"), QStringLiteral("取消"), 0, kProgressSteps, owner);
  progress.setObjectName(QStringLiteral("BackupProgress"));
  progress.setWindowTitle(QStringLiteral("Lumiscribe"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(kShowAfterMs);
  // Otherwise the dialog would reset and hide at 1000, while the worker may still be flushing.
  progress.setAutoReset(false);
  progress.setAutoClose(false);
  if (total <= 0) progress.setRange(0, 0);  // a size the file does not tell: a busy bar
  progress.setValue(0);
  QObject::connect(&progress, &QProgressDialog::canceled, [&state] { state.cancel.store(true); });

  std::thread worker(CopyChunks, &source, &target, &state);
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(kPollMs);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (progress.wasCanceled()) state.cancel.store(true);
    if (total > 0)
      progress.setValue(static_cast<int>(kProgressSteps * double(state.copied.load()) / double(total)));
    if (state.finished.load()) loop.quit();
  });
  poll.start();
  if (!state.finished.load()) loop.exec();
  poll.stop();
  worker.join();
  progress.close();

  target.close();
  // Tested before the cancel flag: a cancel that comes after the worker has set `ok` still leaves
  // a complete copy, which counts as Copied.
  if (state.ok) return Outcome::Copied;
  StationFile::Remove(to, nullptr);
  if (state.cancel.load()) return Outcome::Cancelled;
  why = target.errorString();
  return failed();
}
