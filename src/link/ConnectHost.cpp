#include "link/ConnectHost.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <atomic>

namespace {

std::atomic<IConnectHost*> g_host{nullptr};

bool OnGuiThreadOrNoApp() {
  auto* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

}  // namespace

IConnectHost* ConnectHost() { return g_host.load(); }
void SetConnectHost(IConnectHost* host) { g_host = host; }

void RunOnGuiThread(std::function<void()> fn) {
  if (!fn) return;
  if (OnGuiThreadOrNoApp()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}
