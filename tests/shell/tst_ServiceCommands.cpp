// Service and launch commands: the launcher's user administration and the
// document manager start the right program with the right arguments in the
// right folder (stand-in programs record what they got); the guards while
// measuring; the order of the port change; the initialisation dialog
// pauses the keep-alive polls.
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QLatin1Char>
#include <QProcess>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "../support/FreshState.h"
#include "../support/ScriptedPresenter.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "link/Instrument.h"
#include "shell/ServiceCommands.h"

namespace {

// A shell script that writes its working folder and then its arguments,
// one a line, into `record`.
bool WriteStandIn(const QString& path, const QString& record) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  // The lines go to a .tmp file that is renamed at the end, so a test polling for the record sees
  // either no file or a complete one.
  f.write(QStringLiteral("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '%1.tmp'\n"
                         "mv '%1.tmp' '%1'\n")
              .arg(record)
              .toUtf8());
  f.close();
  // The programs are started directly by path, which needs the execute permission.
  return f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

QStringList ReadRecord(const QString& path) {
  QFile f(path);
  // A record not yet written reads as an empty list, which lets QTRY_COMPARE go on polling until
  // the detached program is done.
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// A host that notes each call by name in the order it comes, so a case can compare the whole
// sequence. The members saves and portAccepted set beforehand what the save and the port dialog
// report back.
class ServiceHost : public IServiceHost {
 public:
  explicit ServiceHost(const Measurement& measurement) : measurement_(measurement) {}
  QStringList calls;
  uint8_t pausedDuringInit = 0;
  bool saves = true;
  bool SaveResults() override {
    calls << QStringLiteral("save");
    return saves;
  }
  void DropResults() override { calls << QStringLiteral("drop"); }
  void StopTestTimer() override { calls << QStringLiteral("stop timer"); }
  void StartTestTimer() override { calls << QStringLiteral("start timer"); }
  // The dialog's OK (connecting) or its Cancel.
  bool portAccepted = true;
  bool ShowPortDialog(const std::function<void()>& beforeConnect) override {
    calls << QStringLiteral("port dialog");
    // The callback runs only on acceptance and before the dialog returns, so what it does is noted
    // between "port dialog" and "configure".
    if (portAccepted && beforeConnect) beforeConnect();
    return portAccepted;
  }
  void ConnectAndConfigure(bool dialog) override {
    calls << QStringLiteral("configure %1").arg(dialog ? QStringLiteral("with dialog") : QStringLiteral("without dialog"));
  }
  void MarkAllSetupGroupsChanged() override { calls << QStringLiteral("mark groups"); }
  void ShowInitDialog() override {
    // The flag is read while the dialog counts as open; after the command returns it is already
    // cleared and would show nothing.
    pausedDuringInit = measurement_.KeepAlivePaused.load();
    calls << QStringLiteral("init dialog");
  }
  void ShowLogViewer() override { calls << QStringLiteral("log viewer"); }

 private:
  const Measurement& measurement_;
};

}  // namespace

class TestServiceCommands : public QObject, public PerCaseState {
  Q_OBJECT
  // Fresh per case.
 private slots:
  void init() {
    NewState();
    QVERIFY(root_.isValid());
    launcher_ = root_.filePath(QStringLiteral("Dorvi"));
    manager_ = root_.filePath(QStringLiteral("Software/Lumiscribe/Lumiscribe"));
    QVERIFY(WriteStandIn(launcher_, record(QStringLiteral("launcher"))));
    QVERIFY(WriteStandIn(manager_, record(QStringLiteral("manager"))));
    // The folder outlives a case, so an old record could satisfy a later case whose program never
    // started.
    QFile::remove(record(QStringLiteral("launcher")));
    QFile::remove(record(QStringLiteral("manager")));
    // Only the launcher's path is set; the document manager's is derived from it, so manager_ has
    // to lie at Software/Lumiscribe/Lumiscribe beside the launcher.
    session_->LauncherPath = launcher_;
  }
  void cleanup() {
    FreeState();
  }

  void administrationStartsLauncherWithSwitch() {
    Instrument instrument(*method_, *measurement_, *session_);
    ServiceCommands commands(instrument, *method_, *measurement_, *session_);
    commands.ManageItemClick();
    // The start is detached, so the record is polled for. The folder is compared in canonical
    // form, as the temporary path may lead through symbolic links.
    QTRY_COMPARE(ReadRecord(record(QStringLiteral("launcher"))),
                 QStringList({QDir(root_.path()).canonicalPath(), QStringLiteral("-s")}));
  }

  void documentManagerStartsFromLauncherFolder() {
    Instrument instrument(*method_, *measurement_, *session_);
    ServiceCommands commands(instrument, *method_, *measurement_, *session_);
    commands.RunLumiscribeClick();
    // One line only: the program works in its own folder below the launcher's and gets no
    // arguments.
    QTRY_COMPARE(ReadRecord(record(QStringLiteral("manager"))),
                 QStringList({QDir(root_.filePath(QStringLiteral("Software/Lumiscribe"))).canonicalPath()}));
  }

  void whileMeasuring() {
    measurement_->Measuring = 1;
    Instrument instrument(*method_, *measurement_, *session_);
    ServiceCommands commands(instrument, *method_, *measurement_, *session_);
    // The starts asked for, each passed on to the detached start.
    QStringList started;
    // The hook shows at once which starts were asked for. A missing launcher record alone would
    // prove little, since a detached program may simply be late.
    commands.SetProgramStarter([&started](const QString& program, const QStringList& arguments, const QString& folder) {
      started << program;
      return QProcess::startDetached(program, arguments, folder);
    });
    commands.ManageItemClick();
    // The document manager runs also during a measurement.
    commands.RunLumiscribeClick();
    QCOMPARE(started, QStringList{manager_});
    QTRY_VERIFY(QFile::exists(record(QStringLiteral("manager"))));

    ServiceHost host(*measurement_);
    // With a host present, an empty call list shows that the three commands return before they
    // reach it, and the empty presenter that they do so without a message.
    ServiceCommands guarded(instrument, *method_, *measurement_, *session_, &host);
    ScriptedPresenter presenter;
    guarded.CommSetupItemClick();
    guarded.ASCInitItem1Click();
    guarded.PrinterSetupItemClick();
    QVERIFY(host.calls.isEmpty());
    QVERIFY(presenter.Messages().isEmpty());
  }

  void missingProgramsShowNothing() {
    ScriptedPresenter presenter;
    session_->LauncherPath = root_.filePath(QStringLiteral("nowhere/Dorvi"));
    Instrument instrument(*method_, *measurement_, *session_);
    ServiceCommands commands(instrument, *method_, *measurement_, *session_);
    commands.ManageItemClick();
    commands.RunLumiscribeClick();
    // Second round with no launcher path at all, after one that points into a folder that does not
    // exist.
    session_->LauncherPath.clear();
    commands.ManageItemClick();
    commands.RunLumiscribeClick();
    QVERIFY(presenter.Messages().isEmpty());
  }

  void launchPaths() {
    QCOMPARE(ServiceCommands::LauncherFolder(QStringLiteral("/opt/q/Dorvi")), QStringLiteral("/opt/q"));
    QCOMPARE(ServiceCommands::DocumentManagerFolder(QStringLiteral("/opt/q/Dorvi")),
             QStringLiteral("/opt/q/Software/Lumiscribe"));
    QCOMPARE(ServiceCommands::DocumentManagerProgram(QStringLiteral("/opt/q/Dorvi")),
             QStringLiteral("/opt/q/Software/Lumiscribe/Lumiscribe"));
    // An empty launcher path gives an empty program, not a relative Software/Lumiscribe path.
    QCOMPARE(ServiceCommands::DocumentManagerProgram(QString()), QString());
  }

  // One question, whatever the rows: over measured rows No drops them and
  // Yes drops them once they are saved; a save that did not write them
  // keeps them.  They go when the port dialog's OK connects, never when
  // the dialog is cancelled; Cancel of the question does nothing.
  void portChange_data() {
    QTest::addColumn<bool>("measured");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<bool>("portAccepted");
    QTest::addColumn<QStringList>("calls");
    const QString stop = QStringLiteral("stop timer");
    const QString port = QStringLiteral("port dialog");
    // The steps after an accepted port dialog; the timer is started last, once the instrument is
    // configured and the groups are marked.
    const QStringList rest = {QStringLiteral("configure without dialog"), QStringLiteral("mark groups"),
                              QStringLiteral("start timer")};
    const QString save = QStringLiteral("save");
    const QString drop = QStringLiteral("drop");
    QTest::newRow("yes saves first") << false << int(IDYES) << true << true << (QStringList{save, stop, port} + rest);
    QTest::newRow("no goes on") << false << int(IDNO) << true << true << (QStringList{stop, port} + rest);
    QTest::newRow("rows, yes: saved, dropped")
        << true << int(IDYES) << true << true << (QStringList{save, stop, port, drop} + rest);
    // The failed save does not stop the port change; it only leaves "drop" out of the sequence.
    QTest::newRow("rows, yes: not saved, kept")
        << true << int(IDYES) << false << true << (QStringList{save, stop, port} + rest);
    QTest::newRow("rows, no: dropped") << true << int(IDNO) << true << true << (QStringList{stop, port, drop} + rest);
    // The timer was stopped before the dialog, so it is started again even though nothing is
    // configured or marked.
    QTest::newRow("rows, no, port dialog cancelled: kept")
        << true << int(IDNO) << true << false << QStringList{stop, port, QStringLiteral("start timer")};
    QTest::newRow("rows, cancel: nothing") << true << int(IDCANCEL) << true << true << QStringList{};
  }
  void portChange() {
    QFETCH(bool, measured);
    QFETCH(int, answer);
    QFETCH(bool, saves);
    QFETCH(bool, portAccepted);
    QFETCH(QStringList, calls);
    if (measured) {
      SAMPLE_PARAMS blank;
      // One measured blank is enough for the rows to count as measured.
      blank.Measured = 1;
      measurement_->StdBlankList.Add(blank);
    }
    ScriptedPresenter presenter;
    // The answer has to be queued before the click, because the question is asked and answered
    // inside it.
    presenter.QueueAnswer(answer);
    ServiceHost host(*measurement_);
    host.saves = saves;
    host.portAccepted = portAccepted;
    Instrument instrument(*method_, *measurement_, *session_);
    ServiceCommands commands(instrument, *method_, *measurement_, *session_, &host);
    commands.CommSetupItemClick();
    // Compares names and order together. For "rows, yes: saved, dropped" that is save, stop timer,
    // port dialog, drop, configure without dialog, mark groups, start timer.
    QCOMPARE(host.calls, calls);
    QCOMPARE(presenter.Messages().size(), 1);
    QCOMPARE(presenter.Messages()[0].text, QStringLiteral("Result will be cleared, save or not?"));
    QCOMPARE(presenter.Messages()[0].caption, QStringLiteral("Information"));
    // The low four bits of a message box style hold the button set; the mask leaves out the icon
    // and other bits.
    QCOMPARE(presenter.Messages()[0].style & 0x0F, unsigned(MB_YESNOCANCEL));
  }

  void initialisationPausesKeepAlive() {
    ServiceHost host(*measurement_);
    Instrument instrument(*method_, *measurement_, *session_);
    ServiceCommands commands(instrument, *method_, *measurement_, *session_, &host);
    commands.ASCInitItem1Click();
    QCOMPARE(host.pausedDuringInit, uint8_t(1));
    // The pause ends with the dialog; a flag left at 1 would keep the polls off afterwards.
    QCOMPARE(measurement_->KeepAlivePaused.load(), uint8_t(0));
  }

 private:
  QString record(const QString& name) const { return root_.filePath(name + QStringLiteral(".args")); }
  QTemporaryDir root_;
  QString launcher_;
  QString manager_;
};

QTEST_MAIN(TestServiceCommands)
#include "tst_ServiceCommands.moc"
