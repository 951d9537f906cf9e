/*
 * Routes each dialog request to the GUI thread and there to whichever presenter is currently in
 * use. Two atomic pointers hold the installed and the default presenter, with a built-in silent
 * one as last resort, so a request always finds a receiver. The pointers do not own their objects,
 * which must outlive their use.
 */
#include "foundation/Presenter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QThread>
#include <atomic>

namespace {

// Shows nothing: each box is logged and answered as if it had been closed.
class QuietPresenter : public IPresenter {
 public:
  int MessageBox(const QString& text, const QString& caption, unsigned style) override {
    qWarning().noquote() << "message box not shown:" << caption << text;
    // The low four bits hold the button set: 0x21 & 0x0F is 1, so the answer is IDCANCEL.
    switch (style & 0x0F) {
      case MB_OKCANCEL:
      case MB_YESNOCANCEL: return IDCANCEL;
      case MB_YESNO: return IDNO;
      default: return IDOK;
    }
  }
  QString GetOpenFileName(const FileDialogRequest&) override { return {}; }
  QString GetSaveFileName(const FileDialogRequest&, int*) override { return {}; }
  bool PrintDialog(QPrinter*) override { return false; }
};

QuietPresenter& Quiet() {
  static QuietPresenter presenter;
  return presenter;
}

std::atomic<IPresenter*> g_presenter{nullptr};
std::atomic<IPresenter*> g_default{nullptr};

// Runs `fn` on the GUI thread and returns its result; direct when already there.
template <typename Fn>
auto OnGuiThread(Fn fn) -> decltype(fn()) {
  auto* app = QCoreApplication::instance();
  // A blocking queued call to one's own thread would deadlock, hence the direct call.
  if (!app || QThread::currentThread() == app->thread()) return fn();
  decltype(fn()) result{};
  // Capturing by reference works because this thread waits until the lambda has finished.
  QMetaObject::invokeMethod(app, [&] { result = fn(); }, Qt::BlockingQueuedConnection);
  return result;
}

}  // namespace

IPresenter& Presenter() {
  // Loaded once, so the pointer tested is the pointer used.
  if (IPresenter* p = g_presenter.load()) return *p;
  if (IPresenter* p = g_default.load()) return *p;
  return Quiet();
}

void SetPresenter(IPresenter* presenter) { g_presenter.store(presenter); }

void SetDefaultPresenter(IPresenter* presenter) { g_default.store(presenter); }

int PresentMessage(const QString& text, const QString& caption, unsigned style) {
  return OnGuiThread([&] { return Presenter().MessageBox(text, caption, style); });
}

QString PresentOpenFile(const FileDialogRequest& request) {
  return OnGuiThread([&] { return Presenter().GetOpenFileName(request); });
}

QString PresentSaveFile(const FileDialogRequest& request, int* chosenFilter) {
  return OnGuiThread([&] { return Presenter().GetSaveFileName(request, chosenFilter); });
}

bool PresentPrintDialog(QPrinter* printer) {
  return OnGuiThread([&] { return Presenter().PrintDialog(printer); });
}
