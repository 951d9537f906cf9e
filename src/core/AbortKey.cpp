#include "core/AbortKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <utility>

#include "core/Globals.h"

namespace {

AbortKeyActions g_actions;
std::atomic<int64_t> g_pressMs{0};  // real time of the latched press, 0 = none
std::atomic<int> g_latchMs{2000};

int64_t NowMs() {
  using namespace std::chrono;
  // Never 0, so 0 can mean "no press".
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

class EscWatcher : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
      g_pressMs.store(NowMs());
    return QObject::eventFilter(watched, event);  // the event goes on as usual
  }
};

QPointer<EscWatcher> g_watcher;

}  // namespace

void SetAbortKeyActions(AbortKeyActions actions) { g_actions = std::move(actions); }

void InstallAbortKeyFilter() {
  QCoreApplication* app = QCoreApplication::instance();  // also a guiless test's
  if (g_watcher || !app) return;
  g_watcher = new EscWatcher(app);
  app->installEventFilter(g_watcher);
}

void ClearAbortKey() { g_pressMs.store(0); }

void SetAbortKeyLatchMs(int ms) { g_latchMs.store(ms < 0 ? 0 : ms); }

Q_COREAPP_STARTUP_FUNCTION(InstallAbortKeyFilter)

bool CheckAbortKey(int key) {
  if (key != VK_ESCAPE) return false;
  InstallAbortKeyFilter();
  // Let pending input reach its windows (and the watcher); nothing is dropped.
  if (qApp && QThread::currentThread() == qApp->thread()) QCoreApplication::processEvents();

  const int64_t pressed = g_pressMs.load();
  if (pressed == 0 || NowMs() - pressed > g_latchMs.load()) return false;
  g_pressMs.store(0);

  if (g_actions.stopMeasurement) {
    g_actions.stopMeasurement();
  } else {
    StopRequested = 1;
    Measuring = 0;
  }
  if (g_actions.enableToolBar) g_actions.enableToolBar(true);
  return true;
}
