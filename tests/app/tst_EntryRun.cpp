// The entry routine run in-process with a link whose receive thread really
// runs: every way out stops and joins the thread and closes the link; only
// the normal end saves the settings; a failed start exits non-zero.
#include <QDir>
#include <QFile>
#include <QLatin1Char>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <stdexcept>

#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "link/Instrument.h"
#include "service/TLogForm.h"
#include "shell/MainForm.h"
#include "shell/MainWindowCommands.h"
#include "shell/OperationLogSink.h"
#include "shell/WorkstationEntry.h"
#include "widgets/ModalDialogs.h"
#include "support/ScriptedPresenter.h"

namespace {

// A stand-in receive thread that runs until it is asked to stop.
class FakeReceiveThread : public QThread {
 public:
  // Written by the thread that calls StopThreads and read by the receive thread, hence atomic.
  // run() has no event loop, so quit() would not end it; this flag does.
  std::atomic<bool> stop{false};

 protected:
  void run() override {
    while (!stop) QThread::msleep(5);
  }
};

// Counts the calls the entry routine makes to each link hook. The hooks capture this object's
// address, so it must outlive the run; each test keeps it as a local and reads the counters
// afterwards.
struct FakeLink {
  FakeReceiveThread* thread = nullptr;
  int created = 0, started = 0, stopped = 0, closed = 0;
  bool throwOnCreate = false;

  WorkstationLinkHooks Hooks() {
    WorkstationLinkHooks h;
    h.CreateLink = [this] {
      ++created;
      // The exception leaves after the count but before any thread exists. Its text is what
      // failedStartIsShownAndExitsNonZero expects to see in the box.
      if (throwOnCreate) throw std::runtime_error("Serial port settings are damaged.");
    };
    h.StartReceiveThread = [this] {
      ++started;
      thread = new FakeReceiveThread();
      thread->start();
    };
    // The order matters: the flag lets run() leave its loop, wait() joins, and only then may the
    // object be deleted, since destroying a running QThread aborts the process. Clearing the
    // pointer lets tests check that the join happened.
    h.StopThreads = [this] {
      ++stopped;
      // A start that failed before StartReceiveThread still gets here; the call is counted and
      // there is nothing to join.
      if (!thread) return;
      thread->stop = true;
      thread->wait();
      delete thread;
      thread = nullptr;
    };
    h.CloseAndFreeLink = [this] { ++closed; };
    return h;
  }
};

}  // namespace

class tst_EntryRun : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  // Builds a C-style command line, runs the entry routine to its end and returns its exit code.
  // The optional callback runs while the main window is open, just before it is closed.
  int Run(FakeLink& link, QStringList arguments, bool closeWindow = true,
          std::function<void(TMainForm&)> shown = {}, bool logSink = false) {
    arguments.prepend(QStringLiteral("Qelto"));
    std::vector<QByteArray> storage;
    std::vector<char*> argv;
    for (const QString& a : arguments) storage.push_back(a.toLocal8Bit());
    // The pointers lead into storage, which therefore has to stay alive and unchanged until
    // RunWorkstation returns.
    for (QByteArray& a : storage) argv.push_back(a.data());
    // The closing null is not counted in argc: two arguments plus the program name give argc 3 and
    // four pointers.
    argv.push_back(nullptr);
    int argc = static_cast<int>(arguments.size());
    WorkstationHooks hooks;
    hooks.Link = link.Hooks();
    if (closeWindow)
      hooks.MainWindowShown = [shown](TMainForm& w) {
        // The timer fires only once an event loop runs, so the close comes after the hook has
        // returned. With the window as context, the call is dropped if the window is destroyed
        // first.
        QTimer::singleShot(50, &w, [&w, shown] {
          if (shown) shown(w);
          w.close();
        });
      };
    Method method;
    Measurement measurement;
    Session session;
    Instrument instrument(method, measurement, session);  // not connected: the window's commands send nothing
    // As the program does: the log sink first.
    if (logSink) InstallOperationLogSink(session);
    const int code = RunWorkstation(instrument, method, measurement, session, argc, argv.data(), hooks);
    // The sink was installed with the local session, so it is removed before that session is
    // destroyed on return.
    if (logSink) RemoveOperationLogSink();
    return code;
  }

  // Existence proves a save only because init() deletes the file first; a test that writes its own
  // ini cannot use this.
  bool SettingsWritten() const { return QFile::exists(dir_.filePath(QStringLiteral("Qelto.ini"))); }

 private slots:
  void init() {
    QFile::remove(dir_.filePath(QStringLiteral("Qelto.ini")));
    SetProgramFolder(dir_.path());
    QDir::setCurrent(dir_.path());
  }
  void cleanup() { SetProgramFolder(QString()); }

  void wrongCountStopsTheLinkWithoutSaving() {
    ScriptedPresenter presenter;
    FakeLink link;
    // One argument short of the other runs, which also pass a folder: the run ends with -1 and
    // shows no box.
    QCOMPARE(Run(link, {QStringLiteral("analyst"), QStringLiteral("000000000")}), -1);
    QCOMPARE(link.started, 1);
    QCOMPARE(link.stopped, 1);
    QCOMPARE(link.closed, 1);
    QVERIFY(!link.thread);
    QVERIFY(presenter.Texts().isEmpty());
    QVERIFY(!SettingsWritten());
  }

  void missingRunRightStopsTheLinkWithoutSaving() {
    ScriptedPresenter presenter;
    FakeLink link;
    // Differs from the successful runs only in the first digit of the second argument.
    QCOMPARE(Run(link, {QStringLiteral("analyst"), QStringLiteral("100000000"), QStringLiteral("/opt/Dorvi")}), -1);
    QCOMPARE(presenter.Texts(), QStringList{MessageText(26)});
    QCOMPARE(link.stopped, 1);
    QCOMPARE(link.closed, 1);
    QVERIFY(!link.thread);
    QVERIFY(!SettingsWritten());
  }

  void failedStartIsShownAndExitsNonZero() {
    ScriptedPresenter presenter;
    FakeLink link;
    link.throwOnCreate = true;
    const int code = Run(link, {QStringLiteral("analyst"), QStringLiteral("000000000"), QStringLiteral("/opt/Dorvi")});
    QVERIFY(code != 0);
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("Serial port settings are damaged.")});
    QCOMPARE(link.started, 0);
    QCOMPARE(link.stopped, 1);
    QVERIFY(!SettingsWritten());
    for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<TMainForm*>(w));
  }

  void normalRunSavesAndStopsOnce() {
    ScriptedPresenter presenter;
    FakeLink link;
    // Filled in while the window is open, because the session belongs to Run and is gone when it
    // returns.
    bool debugWhileShown = false;
    QCOMPARE(Run(link,
                 {QStringLiteral("analyst"), QStringLiteral("000000000"), QStringLiteral("/opt/Dorvi"),
                  QStringLiteral("-D")},
                 true, [&debugWhileShown](TMainForm& w) { debugWhileShown = w.GetSession().IsDebugMode(); }),
             0);
    QVERIFY(debugWhileShown);
    QCOMPARE(link.stopped, 1);
    QCOMPARE(link.closed, 1);
    QVERIFY(!link.thread);
    QVERIFY(SettingsWritten());
    for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<TMainForm*>(w));
    QCOMPARE(presenter.Texts().size(), 2);  // the exit and the washing questions
  }

  // The settings' values that took their defaults are logged by the window
  // the entry makes, after its start line: the loader hands its notes on.
  void settingsNotesReachTheRunLog() {
    ScriptedPresenter presenter;
    FakeLink link;
    const QString logName = dir_.filePath(QStringLiteral("QELTO-LOG-1.log"));
    QFile::remove(logName);
    QFile ini(dir_.filePath(QStringLiteral("Qelto.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // 70000 is above 65535, the highest TCP port, so the value cannot be used as given.
    ini.write("[LabDatabase]\r\nPort=70000\r\n");
    ini.close();
    QCOMPARE(Run(link, {QStringLiteral("analyst"), QStringLiteral("000000000"), QStringLiteral("/opt/Dorvi")}), 0);
    QFile log(logName);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(log.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("*Start*"));
    const qsizetype note = text.indexOf(QStringLiteral("Qelto.ini: Port"));
    // indexOf gives -1 for missing text, so a note position beyond a valid start also proves that
    // the note was found.
    QVERIFY2(start >= 0 && note > start, qPrintable(text));
  }

  // As the program does: the log sink, then the run.  View Log writes
  // "View log" with the name the workstation was started with, and the
  // viewer lists it.
  void viewLogListsItsOwnEntry() {
    ScriptedPresenter presenter;
    FakeLink link;
    // The folder is shared by all tests of the class, so a database left there could add rows to
    // the list.
    QFile::remove(dir_.filePath(QStringLiteral("qelto.mdb")));
    QStringList rows;
    // Takes the place of running dialogs: the log viewer's rows are copied while it exists,
    // without their first two columns, and every dialog is answered as rejected.
    SetModalRunner([&rows](QDialog& dialog) {
      if (auto* log = qobject_cast<TLogForm*>(&dialog))
        for (int r = 0; r < log->RowCount(); ++r) rows << log->RowTexts(r).mid(2).join(QLatin1Char('|'));
      return int(QDialog::Rejected);
    });
    const int code = Run(link, {QStringLiteral("Li Lei"), QStringLiteral("000000000"), QStringLiteral("/opt/Dorvi")},
                         true, [](TMainForm& w) {
                           if (auto* commands = w.findChild<MainWindowCommands*>())
                             commands->Item("ViewlogItem")->trigger();
                         },
                         true);
    // The runner refers to the local rows, so it is reset before they go out of scope.
    SetModalRunner({});
    QCOMPARE(code, 0);
    QCOMPARE(rows, QStringList{QStringLiteral("Li Lei|View log")});
  }
};

QTEST_MAIN(tst_EntryRun)
#include "tst_EntryRun.moc"
