#pragma once
// The staged program started as the launcher starts it, each case with its
// own copy of the program in its own folder and the test hooks of the
// program: message boxes go to a log file instead of the screen, and the
// main window closes itself shortly after it was shown.
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLatin1Char>
#include <QLatin1String>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <unistd.h>
#include "support/ChildProcess.h"

namespace entry {

const QString kProgram = QStringLiteral("Qelto");

struct Run {
  int exitCode = -100;
  QStringList log;  // lines of the presenter log
  bool settingsWritten = false;
  bool runLogWritten = false;
  QString settings;
};

class EntryProgram {
 public:
  // Copies the staged program once; false when it is not there.
  bool Stage() {
    if (!base_.isValid()) return false;
    const QString staged = QStringLiteral(QELTO_STAGE_DIR "/Software/Qelto/");
    if (!QFile::exists(staged + kProgram)) return false;
    QDir().mkpath(base_.filePath(QStringLiteral("stage")));
    for (const QString& name : {kProgram, QStringLiteral("libTamvek.so")})
      if (!QFile::copy(staged + name, base_.filePath(QStringLiteral("stage/") + name))) return false;
    return true;
  }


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
    testsupport::EndWithTest(process);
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

 private:
  QTemporaryDir base_;
  int serial_ = 0;
};

}  // namespace entry
