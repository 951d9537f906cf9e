// The staged program started as the launcher starts it: refusals of the
// command line, the run right, the rights digits, the debug switch.
//
// Each case runs its own copy of the program in its own folder, with the
// test hooks of the program: message boxes go to a log file instead of the
// screen, and the main window closes itself shortly after it was shown.
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLatin1Char>
#include <QLatin1String>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

const QString kProgram = QStringLiteral("Qelto");
const QString kMessage26 =
    QStringLiteral("Warning: The account is invalid. If you want to use it, please contact the system administrator. ");

struct Run {
  int exitCode = -100;
  QStringList log;  // lines of the presenter log
  bool settingsWritten = false;
  bool runLogWritten = false;
  QString settings;
};

}  // namespace

class tst_Entry : public QObject {
  Q_OBJECT

  QTemporaryDir base_;
  int serial_ = 0;

  // Copies (hard-links where possible) the staged program into a folder of
  // its own.
  QString MakeProgramFolder() {
    const QString folder = base_.filePath(QStringLiteral("run%1").arg(++serial_));
    QDir().mkpath(folder);
    for (const QString& name : {kProgram, QStringLiteral("libTamvek.so")}) {
      const QString from = base_.filePath(QStringLiteral("stage/") + name);
      const QString to = folder + QLatin1Char('/') + name;
      if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        QFile::copy(from, to);
    }
    return folder;
  }

  Run Start(const QStringList& arguments, int quitAfterMs = 300) {
    Run run;
    const QString folder = MakeProgramFolder();
    const QString log = folder + QStringLiteral("/presenter.log");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QELTO_PRESENTER_LOG"), log);
    env.insert(QStringLiteral("QELTO_QUIT_AFTER_MS"), QString::number(quitAfterMs));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(folder + QLatin1Char('/') + kProgram, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
      process.kill();
      process.waitForFinished();
      return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -200;
    QFile logFile(log);
    if (logFile.open(QIODevice::ReadOnly | QIODevice::Text))
      run.log = QString::fromUtf8(logFile.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QFile settings(folder + QStringLiteral("/Qelto.ini"));
    run.settingsWritten = settings.exists();
    if (settings.open(QIODevice::ReadOnly)) run.settings = QString::fromUtf8(settings.readAll());
    run.runLogWritten = QFile::exists(folder + QStringLiteral("/QELTO-LOG-1.log"));
    return run;
  }

  static QString StateLine(const Run& run) {
    for (const QString& line : run.log)
      if (line.startsWith(QLatin1String("state\t"))) return line;
    return {};
  }

 private slots:
  void initTestCase() {
    QVERIFY(base_.isValid());
    const QString staged = QStringLiteral(QELTO_STAGE_DIR "/Software/Qelto/");
    QVERIFY2(QFile::exists(staged + kProgram), "build the Qelto target first");
    QDir().mkpath(base_.filePath(QStringLiteral("stage")));
    for (const QString& name : {kProgram, QStringLiteral("libTamvek.so")})
      QVERIFY(QFile::copy(staged + name, base_.filePath(QStringLiteral("stage/") + name)));
  }

  void wrongArgumentCount_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("two") << QStringList{"analyst", "000000000"};
    QTest::newRow("five") << QStringList{"analyst", "000000000", "/opt/Dorvi", "-d", "extra"};
  }
  void wrongArgumentCount() {
    QFETCH(QStringList, arguments);
    const Run run = Start(arguments);
    QCOMPARE(run.exitCode, 255);
    QVERIFY2(run.log.isEmpty(), qPrintable(run.log.join(u'\n')));  // nothing shown
    QVERIFY(!run.runLogWritten);                                    // no main window
    QVERIFY(!run.settingsWritten);
  }

  void missingRunRight_data() {
    QTest::addColumn<QString>("rights");
    QTest::newRow("right 0 denied") << "100000000";
    QTest::newRow("empty") << "";
    QTest::newRow("other character") << "x00000000";
  }
  void missingRunRight() {
    QFETCH(QString, rights);
    const Run run = Start({QStringLiteral("analyst"), rights, QStringLiteral("/opt/Dorvi")});
    QCOMPARE(run.exitCode, 255);
    QCOMPARE(run.log.size(), 1);
    QVERIFY(run.log[0].startsWith(QLatin1String("message\t")));
    QVERIFY(run.log[0].endsWith(kMessage26));
    QVERIFY(!run.runLogWritten);
    QVERIFY(!run.settingsWritten);
  }

  void acceptedRun_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("state");
    const QString launcher = QStringLiteral("/opt/Dorvi");
    QTest::newRow("all nine rights") << QStringList{"analyst", "000000000", launcher}
                                     << "user=analyst\trights=1ff\tdebug=0\tlauncher=/opt/Dorvi";
    QTest::newRow("only right 0") << QStringList{"analyst", "0", launcher}
                                  << "user=analyst\trights=1\tdebug=0\tlauncher=/opt/Dorvi";
    QTest::newRow("right 1 denied") << QStringList{"analyst", "010000000", launcher}
                                    << "user=analyst\trights=1fd\tdebug=0\tlauncher=/opt/Dorvi";
    QTest::newRow("forty digits") << QStringList{"analyst", QString(40, u'0'), launcher}
                                  << "user=analyst\trights=ffffffff\tdebug=0\tlauncher=/opt/Dorvi";
    QTest::newRow("-d") << QStringList{"analyst", "000000000", launcher, "-d"}
                        << "user=analyst\trights=1ff\tdebug=1\tlauncher=/opt/Dorvi";
    QTest::newRow("-D") << QStringList{"analyst", "000000000", launcher, "-D"}
                        << "user=analyst\trights=1ff\tdebug=1\tlauncher=/opt/Dorvi";
    QTest::newRow("other fourth") << QStringList{"analyst", "000000000", launcher, "-x"}
                                  << "user=analyst\trights=1ff\tdebug=0\tlauncher=/opt/Dorvi";
    QTest::newRow("long name cut") << QStringList{QString(60, u'n'), "0", launcher}
                                   << QStringLiteral("user=%1\trights=1\tdebug=0\tlauncher=/opt/Dorvi")
                                          .arg(QString(50, u'n'));
  }
  void acceptedRun() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, state);
    const Run run = Start(arguments);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(StateLine(run), QStringLiteral("state\t") + state);
    QVERIFY(run.runLogWritten);
    QVERIFY(run.settingsWritten);  // saved at the normal end
    const QString user = state.section(u'\t', 0, 0).mid(5);
    QVERIFY2(run.settings.contains(QStringLiteral("LastUser=") + user), qPrintable(run.settings.left(200)));
  }
};

QTEST_GUILESS_MAIN(tst_Entry)
#include "tst_Entry.moc"
