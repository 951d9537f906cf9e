// The login dialog and the splash window against the real fingerprint
// control on a reader folder: password and fingerprint logins, the engine's
// states, the recovery through the staged installer and the build label.
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QLabel>
#include <QLatin1String>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSize>
#include <QStringLiteral>
#include <QStyle>
#include <QTest>
#include <QTime>
#include <QScopeGuard>
#include <unistd.h>

#include "foundation/Registry.h"
#include "launcherui/ControlInstallerRun.h"
#include "launcher/LoginThrottle.h"
#include "launcher/LauncherSettings.h"
#include "launcherui/TLoadingFrame.h"
#include "launcherui/TLoginFrame.h"
#include "launcher/UsersFile.h"
#include "support/ReaderFixture.h"
#include "support/ScriptedPresenter.h"
#include "widgets/ModalDialogs.h"

using namespace fingerprint_test;

namespace {
// Right 0 is the one the login asks for: an account without it is turned away with "langa04" even
// when its password or finger is correct. An empty `templ` makes an account without a fingerprint.
USER_INFO LoginAccount(const QByteArray& name, const QByteArray& password, bool mayLogIn, const QByteArray& templ) {
  USER_INFO u;
  u.Name = name;
  u.PasswordDigest = PasswordDigest(password);
  u.SetRight(0, mayLogIn);
  u.Template = templ;
  return u;
}

Press Probe() {
  Press p;
  p.rotationDegrees = 15;
  p.shiftX = 10;
  p.seed = 77;
  return p;
}
}  // namespace

// The tests share global state: the users table and file, LoginUser, the login throttle, the modal
// runner and the registered control. initTestCase makes the two templates once, WriteAccounts puts
// the same three accounts back at the start of a test, and cleanup undoes changes to the driver,
// registration, runner and splash. A test that changes anything else, such as the launcher folder
// or the throttle, has to restore it itself.
class TestLoginFrame : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(reader_.SetUp());
    aliceFinger_ = reader_.EnrolledText(1);
    bobFinger_ = reader_.EnrolledText(2);
    // An empty template is what marks carol as having no fingerprint, so an enrolment that failed
    // here would quietly turn alice or bob into that case.
    QVERIFY(!aliceFinger_.isEmpty() && !bobFinger_.isEmpty());
  }

  // Runs after each test, failed ones too. The modal runners capture locals of their test by
  // reference, so they must be gone before another dialog is run; the driver and the registration
  // are put back for tests that removed them.
  void cleanup() {
    SetModalRunner({});
    CloseSplash();
    presenter_.Clear();
    reader_.InstallDriver();
    QVERIFY(ReaderFixture::Register());
  }

  // Without a users file the default account alone is listed and chosen;
  // the product name follows the mode; the password shows as '#'.
  void defaultAccount() {
    // Loaded first for the path it leaves in UsersFilePath; the file is then removed so that the
    // dialog meets a station without users.
    LoadUsers(true);
    QFile::remove(UsersFilePath);
    TLoginFrame dialog;
    dialog.Prepare(true, QStringLiteral("V1.0"));
    QCOMPARE(dialog.cbbUser->count(), 1);
    QCOMPARE(dialog.cbbUser->currentText(), QStringLiteral("SYSTEM"));
    // The leading blank is deliberate: blanks around the typed password do not count, as the last
    // row of passwordLogin shows too.
    dialog.edtPassword->setText(" 97086");  // the staged initial password
    dialog.btnLogin->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(LoginUser.Name, QByteArray("SYSTEM"));
    QCOMPARE(dialog.ProductName->text(), LangText("langa01") + "V1.0");
    QCOMPARE(dialog.size(), QSize(382, 252));
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog.edtPassword->echoMode(), QLineEdit::Password);
    // The style hint gives the mask character as a number, hence the comparison with int('#').
    QCOMPARE(dialog.edtPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, dialog.edtPassword),
             int('#'));
    QCOMPARE(dialog.btnLogin->text(), LangText("uia04"));
    QVERIFY(dialog.btnLogin->isDefault());
    TLoginFrame launcher;
    launcher.Prepare(false, QStringLiteral("V2"));
    QCOMPARE(launcher.ProductName->text(), LangText("langa02") + "V2");
  }

  void passwordLogin() {
    WriteAccounts();
    // Alice has two wrong tries before her right one, one fewer than the three that start a wait.
    // Another wrong row for her would make the last row fail as throttled. Bob's password is right
    // but he lacks right 0, so he gets a different warning and his text stays in the field.
    const struct {
      const char* name;
      const char* typed;
      const char* warning;  // null: logs in
      bool emptied;
    } rows[] = {
        {"alice", "wrong", "langa03", true},
        {"alice", "Secret", "langa03", true},
        {"nobody", "secret", "langa03", true},
        {"bob", "pw", "langa04", false},
        {"carol", "", "langa03", true},
        {"alice", "  secret ", nullptr, false},
    };
    for (const auto& row : rows) {
      presenter_.Clear();
      // Reset for each row, so that a name found in LoginUser afterwards can only come from this
      // row's login.
      LoginUser = NoUser();
      TLoginFrame dialog;
      dialog.Prepare(true, QString());
      if (dialog.cbbUser->findText(row.name) < 0) dialog.cbbUser->addItem(row.name);  // a name without a record
      dialog.cbbUser->setCurrentText(row.name);
      dialog.edtPassword->setText(row.typed);
      dialog.btnLogin->click();
      const QString what = QStringLiteral("%1 / '%2'").arg(row.name, row.typed);
      if (row.warning) {
        // The whole list is compared, so a second warning would fail as much as a wrong one.
        QVERIFY2(presenter_.Texts() == QStringList{LangText(row.warning)}, qPrintable(what));
        QVERIFY2(dialog.result() != QDialog::Accepted, qPrintable(what));
        QVERIFY2(dialog.edtPassword->text().isEmpty() == row.emptied, qPrintable(what));
        QVERIFY2(LoginUser.Name.isEmpty(), qPrintable(what));
      } else {
        QVERIFY2(presenter_.Texts().isEmpty(), qPrintable(what));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(LoginUser.Name, QByteArray(row.name));
        // Alice's is the only row that logs in, so her template can be compared directly.
        QCOMPARE(LoginUser.Template, aliceFinger_);
      }
    }
  }

  // After three wrong passwords of a user the next try waits: a try within
  // the wait is refused unchecked (the right password too), the dialog
  // shows the time left; after the wait the right password logs in.
  void guessingIsThrottled() {
    WriteAccounts();
    qint64 now = 0;
    // The throttle reads `now` by reference, so the test moves time on by assigning to it, in
    // milliseconds, without sleeping.
    LoginThrottle::Instance() = LoginThrottle([&now] { return now; });
    // Declared after `now` and so destroyed before it: the shared throttle is replaced while the
    // variable its clock refers to still exists. It also keeps this test's failures from reaching
    // later tests.
    const auto restore = qScopeGuard([] { LoginThrottle::Instance() = LoginThrottle(); });
    TLoginFrame dialog;
    dialog.Prepare(true, QString());
    dialog.cbbUser->setCurrentText(QStringLiteral("alice"));
    const auto type = [&dialog](const char* password) {
      dialog.edtPassword->setText(QString::fromLatin1(password));
      dialog.btnLogin->click();
    };
    // All three are checked at time 0; the third starts a wait of 1000 ms.
    for (const char* wrong : {"a", "b", "c"}) type(wrong);
    QCOMPARE(presenter_.Texts(), QStringList(3, LangText("langa03")));
    const QString waitOne = LangText("langa15").replace(QLatin1String("%1"), QLatin1String("1"));
    QCOMPARE(dialog.FPInfo->text(), waitOne);
    presenter_.Clear();
    // One millisecond before the end. The right password is still refused, and the time left is
    // rounded up to 1, not down to 0.
    now = 999;
    type("secret");
    QCOMPARE(presenter_.Texts(), QStringList{waitOne});
    QVERIFY(dialog.result() != QDialog::Accepted);
    // The wait is over at exactly 1000, so this try is checked. The refused try at 999 did not
    // lengthen the wait.
    now = 1000;
    type("wrong again");  // checked: the next wait doubles
    QCOMPARE(presenter_.Texts().last(), LangText("langa03"));
    QCOMPARE(dialog.FPInfo->text(), LangText("langa15").replace(QLatin1String("%1"), QLatin1String("2")));
    // The fourth wrong password came at 1000 and its wait is 2000 ms, so 3000 is the first moment
    // at which a try is checked again.
    now = 3000;
    type("secret");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(LoginUser.Name, QByteArray("alice"));
    // A successful login clears the user's count, leaving no wait behind.
    QCOMPARE(LoginThrottle::Instance().WaitMs("alice"), qint64(0));
  }

  // The red mark and its hint by the engine's state; passwords still work.
  void engineStates() {
    WriteAccounts();
    struct Row {
      const char* hint;
      std::function<void()> arrange;
    };
    // Lives outside the loop so that the engine made by the last row still holds the reader while
    // that row's dialog tries to start its own.
    std::unique_ptr<FingerprintEngine> holder;
    // The busy reader comes last: a holder made earlier would still have the reader during the
    // rows after it. It also needs the working driver, which the end of the loop installs again
    // after each row.
    const Row rows[] = {
        {"langa05", [] { ReaderFixture::RemoveDriver(); }},
        {"langa06", [this] { reader_.InstallDriver(reader_.Path("no-reader")); }},
        {"langa07", [&] {
           holder = FingerprintEngine::Create();
           QCOMPARE(holder->InitEngine(), 0);
         }},
    };
    for (const Row& row : rows) {
      row.arrange();
      presenter_.Clear();
      TLoginFrame dialog;
      dialog.Prepare(true, QString());
      QVERIFY(!dialog.FEngineReady);
      // The dialog is not shown here, so isVisible() would be false for every child; isVisibleTo
      // tells whether the mark would appear together with the dialog.
      QVERIFY(dialog.lbMark->isVisibleTo(&dialog));
      QCOMPARE(dialog.lbMark->toolTip(), LangText(row.hint));
      dialog.cbbUser->setCurrentText("alice");
      dialog.edtPassword->setText("secret");
      dialog.btnLogin->click();
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      reader_.InstallDriver();
    }
    // The dialog that found the reader busy did not keep it: once the other
    // engine lets go, a dialog starts its engine.
    holder.reset();
    // Prepare is not called: the engine is started by the constructor already.
    TLoginFrame ready;
    QVERIFY(ready.FEngineReady);
    QVERIFY(!ready.lbMark->isVisibleTo(&ready));
  }

  // The rows separate matching from permission. Alice's own finger logs in and finger 3 is not
  // recognised; carol has no template to compare with; bob's finger is recognised, with the same
  // line as alice's, yet the missing right still keeps him out.
  void fingerprintLogin() {
    WriteAccounts();
    const struct {
      const char* name;
      int finger;
      const char* line;
      bool logsIn;
      QStringList warnings;
    } rows[] = {
        {"alice", 1, "langa09", true, {}},
        {"alice", 3, "langa10", false, {}},
        {"carol", 1, "langa08", false, {}},
        {"bob", 2, "langa09", false, {LangText("langa04")}},
    };
    for (const auto& row : rows) {
      presenter_.Clear();
      LoginUser = NoUser();
      TLoginFrame dialog;
      dialog.Prepare(true, QString());
      QVERIFY(dialog.FEngineReady);
      dialog.cbbUser->setCurrentText(row.name);
      // The spy is attached before the press is dropped, so the capture cannot be missed.
      QSignalSpy captured(dialog.Engine(), &FingerprintEngine::OnCapture);
      QVERIFY(reader_.Drop(RenderPress(reader_.FingerOf(row.finger), Probe())));
      QTRY_COMPARE_WITH_TIMEOUT(captured.size(), 1, 30000);
      const QString what = QStringLiteral("%1 / finger %2").arg(row.name).arg(row.finger);
      QVERIFY2(dialog.FPInfo->text() == LangText(row.line), qPrintable(what + ": " + dialog.FPInfo->text()));
      QVERIFY2(!dialog.imgFP->isVisibleTo(&dialog), qPrintable(what));
      QVERIFY2((dialog.result() == QDialog::Accepted) == row.logsIn, qPrintable(what));
      QVERIFY2(presenter_.Texts() == row.warnings, qPrintable(what));
      // A refused press must leave LoginUser empty, bob's recognised one included.
      QCOMPARE(LoginUser.Name, row.logsIn ? QByteArray(row.name) : QByteArray());
      // The press was drawn into the image box.
      const QImage box = dialog.bgImage->pixmap().toImage();
      // One point may fall on a white gap between ridges, so it is enough that either of the two
      // is not white.
      QVERIFY2(box.pixelColor(42, 42) != QColor(Qt::white) || box.pixelColor(30, 50) != QColor(Qt::white), qPrintable(what));
    }
  }

  // The control not registered: the staged installer runs with "-r", the
  // second dialog is the one shown.  Without the installer: no dialog, 0.
  void recoveryThroughInstaller() {
    WriteAccounts();
    const QString wrapperFolder = reader_.Path("launcher");
    QVERIFY(QDir().mkpath(wrapperFolder));
    const QString log = reader_.Path("installer.log");
    const QString wrapper = QDir(wrapperFolder).filePath("Brimtallow");
    {
      QFile f(wrapper);
      QVERIFY(f.open(QIODevice::WriteOnly));
      // The wrapper notes its arguments in the log and then becomes the staged installer through
      // exec, so the real registration takes place and the caller gets the real exit status.
      f.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\nexec '%2/Brimtallow' \"$@\"\n")
                  .arg(log, QStringLiteral(QELTO_STAGE_DIR))
                  .toLocal8Bit());
      // Closed before it is run: Linux refuses to execute a file that is still open for writing.
      f.close();
      QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    SetLauncherFolder(wrapperFolder);
    int shown = 0;
    QString product;
    QStringList users;
    // Stands in for the dialog's modal loop: it records what would be shown and returns at once as
    // if the user had cancelled.
    SetModalRunner([&](QDialog& d) {
      auto& login = dynamic_cast<TLoginFrame&>(d);
      ++shown;
      product = login.ProductName->text();
      for (int i = 0; i < login.cbbUser->count(); ++i) users << login.cbbUser->itemText(i);
      return int(QDialog::Rejected);
    });
    ReaderFixture::Unregister();
    QVERIFY(!IsFingerprintControlRegistered());
    QCOMPARE(ShowLoginDialog(true, QStringLiteral("V1.0")), 0);
    // The first dialog, which found no registered control, is dropped before it reaches the
    // runner, so only the second is counted.
    QCOMPARE(shown, 1);
    QCOMPARE(product, LangText("langa01") + "V1.0");
    QCOMPARE(users, (QStringList{"alice", "bob", "carol"}));
    QFile logFile(log);
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    // The log is appended to, so this exact content also proves that the installer ran once only.
    QCOMPARE(logFile.readAll(), QByteArray("-r\n"));
    QVERIFY(IsFingerprintControlRegistered());

    ReaderFixture::Unregister();
    shown = 0;
    SetLauncherFolder(reader_.Path("nowhere"));
    QCOMPARE(ShowLoginDialog(true, QStringLiteral("V1.0")), 0);
    // The result 0 is the same as for a cancelled dialog; only the count tells that none was
    // opened.
    QCOMPARE(shown, 0);

    // An installer that ran but registered nothing: the second dialog
    // still opens, by password alone, instead of ending the start.
    {
      // Truncating keeps the file's permissions, so the script stays executable. The control is
      // still unregistered from the step before, and this installer reports success without
      // changing that.
      QFile f(wrapper);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write("#!/bin/sh\nexit 0\n");
    }
    SetLauncherFolder(wrapperFolder);
    users.clear();
    bool markShown = false;
    SetModalRunner([&](QDialog& d) {
      auto& login = dynamic_cast<TLoginFrame&>(d);
      ++shown;
      markShown = !login.FEngineReady && !login.lbMark->isHidden();
      login.cbbUser->setCurrentText("alice");
      login.edtPassword->setText("secret");
      login.btnLogin->click();
      return login.result();
    });
    QCOMPARE(ShowLoginDialog(true, QStringLiteral("V1.0")), 1);
    QCOMPARE(shown, 1);
    QVERIFY(markShown);
    // cleanup does not reset the launcher folder, so it is done here.
    SetLauncherFolder({});
  }

  // A password holding a character the users file cannot hold matches no
  // account, not even one whose stored password has '?' in its place.
  void unstorablePasswordNeverMatches() {
    WriteAccounts();
    // The stored password is what the typed ones below would become if each character that cannot
    // be stored were replaced by '?'.
    UserTable["dora"] = LoginAccount("dora", "Gr??e", true, {});
    QVERIFY(WriteUsersFile());
    TLoginFrame dialog;
    dialog.Prepare(true, QString());
    QCOMPARE(dialog.CheckPassword("dora", QStringLiteral("Gr\u00f6\u00dfe")), 1);
    // Each of these two characters takes two UTF-16 units, so the case differs from the one above,
    // where a character is one unit.
    QCOMPARE(dialog.CheckPassword("dora", QStringLiteral("Gr\U0001F600\U0001F600e")), 1);
    // The counterpart: real question marks do match, so the two refusals above are not caused by
    // the account itself.
    QCOMPARE(dialog.CheckPassword("dora", QStringLiteral("Gr??e")), 0);
  }

  // A registry that is a link or another owner's file is not read: the
  // dialog opens by password alone, the red mark and one warning name the
  // file, and no installer is asked to mend it.
  void registryNotPrivate_data() {
    QTest::addColumn<bool>("link");
    QTest::newRow("a link") << true;
    QTest::newRow("another owner's file") << false;
  }
  void registryNotPrivate() {
    QFETCH(bool, link);
    // Skipped before anything is written, since chown to another user needs root.
    if (!link && ::geteuid() != 0) QSKIP("only root can give the file to another owner");
    WriteAccounts();
    const QString registry = Registry::FilePath();
    const QString kept = reader_.Path("registry.kept");
    if (link) {
      // The registry is moved away and a symbolic link to it takes its place: the content is
      // unchanged and only the kind of file differs.
      QVERIFY(QFile::rename(registry, kept));
      QVERIFY(QFile::link(kept, registry));
    } else {
      // This branch runs as root, so a non-zero owner id is another owner's.
      QCOMPARE(::chown(QFile::encodeName(registry).constData(), 65534, 65534), 0);
    }
    // Runs when the test function returns, before cleanup registers the control again, so that
    // cleanup meets a normal registry. The link is removed first because QFile::rename does not
    // replace an existing file.
    auto restore = qScopeGuard([&] {
      if (link) {
        QFile::remove(registry);
        QFile::rename(kept, registry);
      } else {
        ::chown(QFile::encodeName(registry).constData(), ::geteuid(), ::getegid());
      }
    });
    const QByteArray before = Bytes(link ? kept : registry);
    presenter_.Clear();
    int shown = 0;
    SetModalRunner([&](QDialog& d) {
      auto& login = dynamic_cast<TLoginFrame&>(d);
      ++shown;
      login.cbbUser->setCurrentText("alice");
      login.edtPassword->setText("secret");
      login.btnLogin->click();
      return login.result();
    });
    SetLauncherFolder(reader_.Path("nowhere"));  // an installer run would fail
    auto noFolder = qScopeGuard([] { SetLauncherFolder({}); });
    // With no installer in the launcher folder, an attempt to run it would end in 0 and no dialog,
    // as in recoveryThroughInstaller. The result 1 therefore shows that none was asked for.
    QCOMPARE(ShowLoginDialog(true, QString()), 1);
    QCOMPARE(shown, 1);
    QCOMPARE(LoginUser.Name, QByteArray("alice"));
    const QString warning = LangText("langa19").replace(QLatin1String("%1"), registry);
    QCOMPARE(presenter_.Texts(), QStringList{warning});
    // Made after the warnings were compared, to look at the mark itself: its hint is the same text
    // as the warning.
    TLoginFrame dialog;
    QVERIFY(!dialog.FEngineReady && !dialog.lbMark->isHidden());
    QCOMPARE(dialog.lbMark->toolTip(), warning);
    QCOMPARE(Bytes(link ? kept : registry), before);
  }

  void buildLabel() {
    const QString file = reader_.Path("program");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Set while the file is open, as setFileTime requires. Nothing is written, so closing keeps
    // the time. The year and month of 15 March 2024 give the 2403 in the label.
    QVERIFY(f.setFileTime(QDateTime(QDate(2024, 3, 15), QTime(12, 0)), QFileDevice::FileModificationTime));
    f.close();
    QCOMPARE(BuildLabel(file), QStringLiteral("(Build : 2403B )"));
    QCOMPARE(BuildLabel(reader_.Path("missing")), QString());
    TLoginFrame dialog;
    // The dialog labels itself with the running program, here the test's own executable.
    QCOMPARE(dialog.ProgramBuild->text(), BuildLabel(QCoreApplication::applicationFilePath()));
    QVERIFY(dialog.ProgramBuild->text().startsWith("(Build : "));
  }

  // The splash shows only after a login; closing it twice is harmless.
  void splashAfterLogin() {
    WriteAccounts();
    // Without a splash created before, showing and closing do nothing, and no window comes into
    // being.
    ShowSplash();
    QVERIFY(!SplashWindow());
    CloseSplash();

    CreateSplash(true);
    QVERIFY(SplashWindow() && !SplashWindow()->isVisible());
    QCOMPARE(SplashWindow()->ProductName->text(), LangText("langa01"));
    QCOMPARE(SplashWindow()->msg->text(), LangText("uie01"));
    QCOMPARE(SplashWindow()->size(), QSize(331, 133));
    SetModalRunner([](QDialog& d) {
      d.reject();
      return d.result();
    });
    // The cancelled dialog comes first, while the splash exists but is hidden; the same splash
    // then appears after the successful login below.
    QCOMPARE(ShowLoginDialog(true, QString()), 0);
    QVERIFY(!SplashWindow()->isVisible());

    SetModalRunner([](QDialog& d) {
      auto& login = dynamic_cast<TLoginFrame&>(d);
      login.cbbUser->setCurrentText("alice");
      login.edtPassword->setText("secret");
      login.btnLogin->click();
      return login.result();
    });
    QCOMPARE(ShowLoginDialog(true, QString()), 1);
    QVERIFY(SplashWindow()->isVisible());
    CloseSplash();
    QVERIFY(!SplashWindow());
    CloseSplash();

    CreateSplash(false);
    QCOMPARE(SplashWindow()->ProductName->text(), LangText("langa02"));
    // The window left by this call is closed by cleanup.
    CreateSplash(true);  // replaces the first
    QCOMPARE(SplashWindow()->ProductName->text(), LangText("langa01"));
  }

 private:
  static QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Between them the accounts cover the login's cases: alice has everything, bob has a finger but
  // not right 0, and carol may log in but has no finger.
  void WriteAccounts() {
    // Loading comes first because it settles the path WriteUsersFile writes to; the table is then
    // cleared, so accounts added by another test, such as dora, do not stay.
    LoadUsers(true);
    UserTable.clear();
    for (const USER_INFO& u : {LoginAccount("alice", "secret", true, aliceFinger_), LoginAccount("bob", "pw", false, bobFinger_),
                               LoginAccount("carol", "c", true, {})})
      UserTable[u.Name] = u;
    QVERIFY(WriteUsersFile());
  }

  ReaderFixture reader_;
  // Collects the messages the launcher would show, so that tests can compare them and no message
  // box blocks the run.
  ScriptedPresenter presenter_;
  QByteArray aliceFinger_, bobFinger_;
};

QTEST_MAIN(TestLoginFrame)
#include "tst_LoginFrame.moc"
