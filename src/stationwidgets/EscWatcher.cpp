/*
 * Turns the Esc key events that pass the application's event filter into the held and latched
 * states of the abort key, and installs that filter when the application starts.
 */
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
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape) {
        // Auto-repeat sends releases and presses while the key stays down, which would make the
        // held state flicker.
        if (!key->isAutoRepeat()) SetAbortKeyHeld(type == QEvent::KeyPress);
        if (type == QEvent::KeyPress && !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
          LatchAbortKey();
      }
    } else if (type == QEvent::ApplicationDeactivate) {
      // A key let go in another program sends no release here.
      SetAbortKeyHeld(false);
    }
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
