#include "foundation/RunLog.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <mutex>
#include <vector>

#include "foundation/TextCodec.h"
#include "foundation/StationFile.h"
#include "foundation/TreeFiles.h"

namespace {

std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}

// The log file `name` of the current folder.
QString LogFile(const char* name) {
  return WritablePath(QDir::currentPath() + u'/' + QLatin1String(name), TreeCopy::Fresh);
}

void AppendLine(const QString& message) {
  const QByteArray text = TextCodec::ToLocal8Cut(message, RunLogMaxMessage);
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  char date[16];
  char time[16];
  char millis[8];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.year(), d.month(), d.day());
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.hour(), t.minute(), t.second());
  std::snprintf(millis, sizeof millis, "%03d", t.msec());

  char line[64];
  std::snprintf(line, sizeof line, "%s %s.%s : ", date, time, millis);
  QString refused;
  {
    std::lock_guard lock(LogMutex());
    const QString current = LogFile(RunLogFileNames[0]);
    qint64 size = 0;
    // Opened as every file of the station is: a link planted at the log's
    // name (or on its way) is refused, never appended to.
    if (!StationFile::Append(current, QByteArray(line) + text + " \n", &refused, &size)) {
      // In the account's own tree a log that cannot be written stays
      // silent, as it always was; the program names that tree at its start.
      refused = StationFile::InStation(current)
                    ? QStringLiteral("The run log %1 cannot be written: %2.").arg(current, refused)
                    : QString();
    } else if (size > RunLogMaxSize) {
      const QString previous = LogFile(RunLogFileNames[1]);
      if (!StationFile::Rename(current, previous, nullptr)) {
        StationFile::Remove(previous, nullptr);
        StationFile::Rename(current, previous, nullptr);
      }
    }
  }
  // Said once, outside the lock: the message may itself be logged.
  if (!refused.isEmpty()) ReportFileProblemOnce(refused);
}

}  // namespace

void FormatRunLogLine(const char* format, va_list args) {
  if (format == nullptr || *format == '\0') return;
  va_list copy;
  va_copy(copy, args);
  char small[512];
  const int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) return;
  QString message;
  if (needed < static_cast<int>(sizeof small)) {
    message = QString::fromUtf8(small, needed);
  } else {
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    message = QString::fromUtf8(buffer.data(), needed);
  }
  AppendLine(message);
}

void RunLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatRunLogLine(format, args);
  va_end(args);
}

void RunLogText(const QString& message) {
  if (message.isEmpty()) return;
  AppendLine(message);
}
