// The entry routine run in-process with a link whose receive thread really
// runs: every way out stops and joins the thread and closes the link; only
// the normal end saves the settings; a failed start exits non-zero.
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <stdexcept>

#include "core/Constants.h"
#include "core/Globals.h"
#include "core/MessageTable.h"
#include "shell/MainForm.h"
#include "shell/WorkstationEntry.h"
#include "support/ScriptedPresenter.h"

namespace {

// A stand-in receive thread that runs until it is asked to stop.
class FakeReceiveThread : public QThread {
 public:
  std::atomic<bool> stop{false};

 protected:
  void run() override {
    while (!stop) QThread::msleep(5);
  }
};

struct FakeLink {
  FakeReceiveThread* thread = nullptr;
  int created = 0, started = 0, stopped = 0, closed = 0;
  bool throwOnCreate = false;

  GlobalsLinkHooks Hooks() {
    GlobalsLinkHooks h;
    h.CreateLink = [this] {
      ++created;
      if (throwOnCreate) throw std::runtime_error("Serial port settings are damaged.");
    };
    h.StartReceiveThread = [this] {
      ++started;
      thread = new FakeReceiveThread();
      thread->start();
    };
    h.StopThreads = [this] {
      ++stopped;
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

  int Run(FakeLink& link, QStringList arguments, bool closeWindow = true) {
    arguments.prepend(QStringLiteral("Qelto"));
    std::vector<QByteArray> storage;
    std::vector<char*> argv;
    for (const QString& a : arguments) storage.push_back(a.toLocal8Bit());
    for (QByteArray& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(arguments.size());
    WorkstationHooks hooks;
    hooks.Link = link.Hooks();
    if (closeWindow)
      hooks.MainWindowShown = [](TMainForm& w) { QTimer::singleShot(50, &w, [&w] { w.close(); }); };
    return RunWorkstation(argc, argv.data(), hooks);
  }

  bool SettingsWritten() const { return QFile::exists(dir_.filePath(QStringLiteral("Qelto.ini"))); }

 private slots:
  void init() {
    QFile::remove(dir_.filePath(QStringLiteral("Qelto.ini")));
    SetProgramFolder(dir_.path());
    QDir::setCurrent(dir_.path());
    CurrentUserInfo = USER_PARAMS();
    DebugMode = false;
  }
  void cleanup() { SetProgramFolder(QString()); }

  void wrongCountStopsTheLinkWithoutSaving() {
    ScriptedPresenter presenter;
    FakeLink link;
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
    QVERIFY(!MainForm);
  }

  void normalRunSavesAndStopsOnce() {
    ScriptedPresenter presenter;
    FakeLink link;
    QCOMPARE(Run(link, {QStringLiteral("analyst"), QStringLiteral("000000000"), QStringLiteral("/opt/Dorvi"),
                        QStringLiteral("-D")}),
             0);
    QVERIFY(IsDebugMode());
    QCOMPARE(link.stopped, 1);
    QCOMPARE(link.closed, 1);
    QVERIFY(!link.thread);
    QVERIFY(SettingsWritten());
    QVERIFY(!MainForm);
    QCOMPARE(presenter.Texts().size(), 2);  // the exit and the washing questions
  }
};

QTEST_MAIN(tst_EntryRun)
#include "tst_EntryRun.moc"
