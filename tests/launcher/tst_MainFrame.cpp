// The launcher window offscreen with a recording program starter, and the
// single-instance claim it gives up at log-out.
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSize>
#include <QStringLiteral>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "launcher/UsersFile.h"
#include "launcherui/ControlInstallerRun.h"
#include "launcherui/DorviEntry.h"
#include "launcherui/ProgramStarter.h"
#include "launcherui/SingleInstance.h"
#include "launcherui/TMainFrame.h"
#include "launcherui/TUserManageFrame.h"
#include "support/ReaderFixture.h"
#include "support/ScriptedPresenter.h"
#include "widgets/ModalDialogs.h"

using namespace fingerprint_test;

namespace {
struct Started {
  QString program;
  QStringList arguments;
  QString folder;
  bool claimFree = false;
  bool socketGone = false;
};
}  // namespace

class TestMainFrame : public QObject {
  Q_OBJECT

  ReaderFixture reader_;
  ScriptedPresenter presenter_;
  QTemporaryDir runtime_;
  QList<Started> started_;

  void Record(const QString& program, const QStringList& arguments, const QString& folder) {
    Started s{program, arguments, folder};
    QLockFile probe(SingleInstance::LockPath());
    s.claimFree = probe.tryLock(0);
    QLocalSocket socket;
    socket.connectToServer(SingleInstance::SocketPath());
    s.socketGone = !socket.waitForConnected(500);
    started_ << s;
  }

 private slots:
  void initTestCase() {
    QVERIFY(reader_.SetUp());
    QVERIFY(runtime_.isValid());
    QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    SetLauncherFolder(QStringLiteral("/opt/nerova"));
    SetProgramStarter([this](const QString& p, const QStringList& a, const QString& f) {
      Record(p, a, f);
      return true;
    });
  }
  void cleanup() {
    started_.clear();
    presenter_.Clear();
    SetModalRunner({});
  }

  // Each program button starts its program in its folder when the right is
  // granted, and warns with langd01 when not.
  void programsByRight() {
    LoginUser = NoUser();
    LoginUser.SetRight(4, true);
    LoginUser.SetRight(6, true);
    TMainFrame window;
    QCOMPARE(window.size(), QSize(680, 442));
    QCOMPARE(window.property("SA_MAIN_FRAME").toInt(), 1);
    QCOMPARE(window.windowTitle(), QStringLiteral("SA_MAIN_FRAME"));
    window.btnYang->click();
    window.btnShu->click();
    window.btnTiao->click();
    QCOMPARE(started_.size(), 2);
    QCOMPARE(started_[0].program, QStringLiteral("/opt/nerova/Software/Tusko/Qelto"));
    QCOMPARE(started_[0].folder, QStringLiteral("/opt/nerova/Software/Tusko"));
    QVERIFY(started_[0].arguments.isEmpty());
    QCOMPARE(started_[1].program, QStringLiteral("/opt/nerova/Software/Lumiscribe/Lumiscribe"));
    QCOMPARE(started_[1].folder, QStringLiteral("/opt/nerova/Software/Lumiscribe"));
    QCOMPARE(presenter_.Texts(), QStringList{LangText("langd01")});

    LoginUser.SetRight(5, true);
    LoginUser.SetRight(4, false);
    window.btnShu->click();
    window.btnYang->click();
    QCOMPARE(started_.size(), 3);
    QCOMPARE(started_[2].program, QStringLiteral("/opt/nerova/Software/Mirelda/Mirelda"));
    QCOMPARE(started_[2].folder, QStringLiteral("/opt/nerova/Software/Mirelda"));
    QCOMPARE(presenter_.Texts().size(), 2);
  }

  void aboutBox() {
    TMainFrame window;
    window.MenuAbout->trigger();
    window.PMenuAbout->trigger();
    QCOMPARE(presenter_.Messages().size(), 2);
    const auto shown = presenter_.Messages()[0];
    QCOMPARE(shown.text, QStringLiteral("%1\n\n%2\n%3\n%4\n")
                             .arg(LangText("langd02"), LangText("langd03"), LangText("langd04"), LangText("langd05")));
    QCOMPARE(shown.caption, LangText("langd06"));
    QCOMPARE(shown.style, unsigned(MB_OK));
  }

  // User management opens with the seven-box layout for everybody.
  void userManagement() {
    LoginUser = NoUser();
    int boxes = 0;
    SetModalRunner([&](QDialog& d) {
      auto& manage = dynamic_cast<TUserManageFrame&>(d);
      boxes = manage.FWorkstationRights;
      for (QCheckBox* box : manage.cb) boxes += box->isHidden() ? 0 : 10;
      return int(QDialog::Rejected);
    });
    TMainFrame window;
    window.btnYong->click();
    QCOMPARE(boxes, 70);
  }

  // Hidden to the tray, the window comes back from the tray menu, from a
  // double click, or when a second launcher asks through the socket.
  void hideAndShow() {
    const auto trayBefore = TMainFrame::TrayAvailable;
    TMainFrame::TrayAvailable = [] { return true; };
    const auto restore = qScopeGuard([trayBefore] { TMainFrame::TrayAvailable = trayBefore; });
    SingleInstance instance;
    QVERIFY(instance.Claim());
    QVERIFY(instance.Listen());
    TMainFrame window(&instance);
    connect(&instance, &SingleInstance::ShowRequested, &window, &TMainFrame::ShowRequested);
    window.show();
    window.MenuOpenClick();  // not hidden: nothing
    QVERIFY(window.isVisible());
    window.btnMin->click();
    QVERIFY(!window.isVisible() && window.TaskbarHidden());
    window.rztrycnLButtonDblClick();
    QVERIFY(window.isVisible() && window.TaskbarHidden());
    window.btnMin->click();
    window.MenuOpen->trigger();
    QVERIFY(window.isVisible() && !window.TaskbarHidden());
    window.btnMin->click();
    QSignalSpy asked(&instance, &SingleInstance::ShowRequested);
    QVERIFY(SingleInstance::AskToShow());
    QVERIFY(asked.wait(5000));
    QVERIFY(window.isVisible());
  }

  // The picture buttons' captions are not cut, and the buttons lie inside
  // the window.
  void captionsFit() {
    TMainFrame window;
    for (QToolButton* b : {window.btnYang, window.btnShu, window.btnYong, window.btnTiao}) {
      QVERIFY2(b->sizeHint().width() <= b->width(), qPrintable(b->text()));
      QVERIFY(window.rect().contains(b->geometry()));
    }
    QVERIFY(window.rect().contains(window.btnClose->geometry()));
  }

  // Without a tray, minimise minimises: the window stays on the taskbar.
  void minimiseWithoutTray() {
    const auto trayBefore = TMainFrame::TrayAvailable;
    TMainFrame::TrayAvailable = [] { return false; };
    const auto restore = qScopeGuard([trayBefore] { TMainFrame::TrayAvailable = trayBefore; });
    TMainFrame window;
    QVERIFY(!window.rztrycn);
    QCOMPARE(window.windowType(), Qt::Window);  // a taskbar button of its own
    window.show();
    window.btnMin->click();
    QVERIFY(window.isVisible() && window.isMinimized() && !window.TaskbarHidden());
    window.ShowRequested();  // a second start brings it back
    QVERIFY(window.isVisible() && !window.isMinimized());
  }

  // Log-out gives the claim and the socket up before the new launcher
  // starts, then closes the window.
  void logOut() {
    SingleInstance instance;
    QVERIFY(instance.Claim());
    QVERIFY(instance.Listen());
    TMainFrame window(&instance);
    QSignalSpy closed(&window, &TMainFrame::Closed);
    window.show();
    window.PMenuLogout->trigger();
    QCOMPARE(started_.size(), 1);
    QCOMPARE(started_[0].program, QStringLiteral("/opt/nerova/Dorvi"));
    QVERIFY(started_[0].arguments.isEmpty());
    QVERIFY(started_[0].folder.isEmpty());
    QVERIFY(started_[0].claimFree);
    QVERIFY(started_[0].socketGone);
    QCOMPARE(closed.size(), 1);
    QVERIFY(!window.isVisible());
  }

  // One claim at a time; a lock left by a process that has ended is taken
  // over; a request without a listener is not delivered.
  void singleInstance() {
    {
      SingleInstance first, second;
      QVERIFY(first.Claim());
      QVERIFY(!second.Claim());
      // The holder listens from its claim on.
      QVERIFY(SingleInstance::AskToShow(2000));
      first.Release();
      QVERIFY(second.Claim());
    }
    QProcess ended;
    ended.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    QVERIFY(ended.waitForFinished());
    const qint64 deadPid = ended.readAllStandardOutput().trimmed().toLongLong();
    QVERIFY(deadPid > 0);
    // A lock nobody live holds is taken over: an ended process's, an empty
    // or garbled file, another machine's, or a live process that is no
    // launcher and does not answer on the socket (this test).
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray leftBehind[] = {QByteArray::number(deadPid) + "\nDorvi\n" + host + "\n", "", "\xff\x01garbage",
                                     "1\nDorvi\nsome-other-machine\n",
                                     QByteArray::number(QCoreApplication::applicationPid()) + "\nDorvi\n" + host + "\n"};
    for (const QByteArray& text : leftBehind) {
      QFile lock(SingleInstance::LockPath());
      QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
      lock.write(text);
      lock.close();
      SingleInstance next;
      QVERIFY2(next.Claim(), text.constData());
    }
  }

  // The rights digits: "0" for a zero byte, "1" for any other.
  void workstationArguments() {
    const unsigned char rights[9] = {0, 1, 0, 7, 0, 255, 10, 1, 0};
    QCOMPARE(WorkstationArguments("analyst", rights, 9, "/opt/Dorvi", false),
             (QStringList{"analyst", "010101110", "/opt/Dorvi"}));
    QCOMPARE(WorkstationArguments("a b", rights, 9, "/x/Dorvi", true), (QStringList{"a b", "010101110", "/x/Dorvi", "-d"}));
  }
};

QTEST_MAIN(TestMainFrame)
#include "tst_MainFrame.moc"
