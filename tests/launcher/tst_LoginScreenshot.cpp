// The login dialog on a real X display: a private Xvfb is started for this
// test, the dialog is shown on it and the screen is photographed.  The
// picture is kept as <build>/screenshots/login-dialog.png.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLatin1String>
#include <QLineEdit>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QStringLiteral>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "launcherui/TLoginFrame.h"
#include "launcher/UsersFile.h"
#include "support/ReaderFixture.h"
#include "support/ScriptedPresenter.h"
#include "support/SkipOrFailInCi.h"

extern char** environ;

using namespace fingerprint_test;

namespace {
// A private X server on a free display; its number or -1.
struct PrivateXServer {
  pid_t pid = -1;
  int display = -1;

  bool Start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int failed = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed != 0) {
      pid = -1;
      close(fds[0]);
      return false;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;  // ends when the server is up or gone
    close(fds[0]);
    if (number.empty()) return false;
    display = std::stoi(number);
    return true;
  }
  ~PrivateXServer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// The share of pixels that differ between two pictures of one size.
double Difference(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  if (x.size() != y.size() || x.isNull()) return 1.0;
  qint64 differ = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col) {
      const QColor p = x.pixelColor(col, row), q = y.pixelColor(col, row);
      if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 24) ++differ;
    }
  return double(differ) / double(x.width() * x.height());
}
}  // namespace

class TestLoginScreenshot : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QELTO_SKIP_OR_FAIL_IN_CI(QStringLiteral("no private X server (Xvfb) could be started"));
    QVERIFY(reader_.SetUp());
  }

  // The screen shows the product name, the users and the password box: each
  // region differs from the same screen with that control emptied.
  void screenshot() {
    LoadUsers(true);
    UserTable.clear();
    for (const char* name : {"alice", "bob"}) {
      USER_INFO u;
      u.Name = name;
      u.PasswordDigest = PasswordDigest(QByteArray(name));
      UserTable[u.Name] = u;
    }
    QVERIFY(WriteUsersFile());
    TLoginFrame dialog;
    dialog.Prepare(true, QStringLiteral("V1.0"));
    dialog.edtPassword->setText(QStringLiteral("secret"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QScreen* screen = dialog.screen();
    auto shot = [&] {
      QTest::qWait(200);  // let the server draw what the window sent
      return screen->grabWindow(0).toImage();
    };
    const QImage full = shot();
    const QRect frame(dialog.mapToGlobal(QPoint(0, 0)), dialog.size());
    const QImage window = full.copy(frame);
    QVERIFY(QDir().mkpath(QStringLiteral(QELTO_BINARY_DIR "/screenshots")));
    QVERIFY(window.save(QStringLiteral(QELTO_BINARY_DIR "/screenshots/login-dialog.png")));
    QCOMPARE(window.size(), QSize(382, 252));
    QVERIFY2(Difference(window, dialog.grab().toImage()) < 0.02, "the screen does not show the dialog");

    auto region = [&](QWidget* w) { return QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size()); };
    const QRect product = region(dialog.ProductName), users = region(dialog.cbbUser), password = region(dialog.edtPassword);
    dialog.ProductName->setText(QString());
    dialog.cbbUser->setCurrentIndex(-1);
    dialog.edtPassword->clear();
    const QImage emptied = shot().copy(frame);
    for (const QRect& r : {product, users, password})
      QVERIFY2(Difference(window.copy(r), emptied.copy(r)) > 0.01, qPrintable(QStringLiteral("nothing shown at %1,%2").arg(r.x()).arg(r.y())));
  }

 private:
  ReaderFixture reader_;
  ScriptedPresenter presenter_;
};

int main(int argc, char* argv[]) {
  PrivateXServer server;
  if (server.Start()) {
    qputenv("DISPLAY", QByteArray(":") + QByteArray::number(server.display));
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  QApplication app(argc, argv);
  TestLoginScreenshot test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_LoginScreenshot.moc"
