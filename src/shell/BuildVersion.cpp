#include "shell/BuildVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// Reads one value of an ini-style text file the way the classic profile
// routines do: section and key names without regard to case, blanks around
// names and values ignored, a value in matching quotes taken without them.
QString ReadProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& fallback) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return fallback;
  bool inSection = false;
  while (!file.atEnd()) {
    const QString line = QString::fromLocal8Bit(file.readLine()).trimmed();
    if (line.startsWith(u'[')) {
      const qsizetype close = line.indexOf(u']');
      const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
      inSection = name.compare(section, Qt::CaseInsensitive) == 0;
      continue;
    }
    if (!inSection || line.startsWith(u';')) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0) continue;
    QString value = line.mid(eq + 1).trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
      value = value.mid(1, value.size() - 2);
    return value;
  }
  return fallback;
}

}  // namespace

QString ReadBuildVersion(const QString& programFolder) {
  const QString path = QDir(programFolder).filePath(QStringLiteral("../../Build.txt"));
  return ReadProfileString(QDir::cleanPath(path), QStringLiteral("SVN_VERSION"),
                           QStringLiteral("VER"), QStringLiteral("0"));
}

QString ReadBuildVersion() { return ReadBuildVersion(QCoreApplication::applicationDirPath()); }
