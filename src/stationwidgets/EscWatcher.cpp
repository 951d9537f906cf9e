#include "stationwidgets/EscWatcher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>

#include "core/AbortKey.h"

namespace {

class EscWatcher : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
      LatchAbortKey();
    return QObject::eventFilter(watched, event);  // the event goes on as usual
  }
};

QPointer<EscWatcher> g_watcher;

}  // namespace

void InstallAbortKeyFilter() {
  QCoreApplication* app = QCoreApplication::instance();  // also a guiless test's
  if (g_watcher || !app) return;
  g_watcher = new EscWatcher(app);
  app->installEventFilter(g_watcher);
}

Q_COREAPP_STARTUP_FUNCTION(InstallAbortKeyFilter)
