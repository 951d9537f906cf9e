/*
 * Runs a callback at once on the application's thread and otherwise queues it there, returning
 * before it has run.
 */
#include "link/ConnectHost.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace {

bool OnGuiThreadOrNoApp() {
  auto* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

}  // namespace


void RunOnGuiThread(std::function<void()> fn) {
  if (!fn) return;
  if (OnGuiThreadOrNoApp()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

void RunOnGuiThread(QObject* context, std::function<void()> fn) {
  // A null context drops fn even on the GUI thread, where it would otherwise run at once.
  if (!fn || !context) return;
  if (OnGuiThreadOrNoApp()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}
