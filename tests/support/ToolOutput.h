#pragma once
// Runs a command-line tool (pdfinfo, pdftotext...) and returns what it
// printed; empty when it did not end within 30 s (it is then killed).
#include <QProcess>
#include <QString>
#include <QStringList>

inline QString RunTool(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished();
    return QString();
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}
