/*
 * Appends time-stamped lines to a log file and keeps one older file beside it. The printf-style
 * entry points expand their arguments to a string, the text one passes its string on as it is, and
 * both end in AppendLine. One mutex covers the append and the rollover, so threads cannot mix
 * lines or rename a file in use.
 */
#include "shell/RunLog.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdio>
#include <mutex>
#include <vector>

#include "foundation/TextCodec.h"

namespace {

std::mutex& LogMutex() {
  static std::mutex m;
  return m;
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

  std::lock_guard lock(LogMutex());
  std::FILE* f = std::fopen(RunLogFileNames[0], "ab");
  if (f == nullptr) return;
  std::fprintf(f, "%s %s.%s : %s \n", date, time, millis, text.constData());
  const long size = std::ftell(f);
  std::fclose(f);
  if (size <= RunLogMaxSize) return;
  // Where rename refuses to replace an existing file, the old one is removed first and the rename
  // repeated.
  if (std::rename(RunLogFileNames[0], RunLogFileNames[1]) != 0) {
    std::remove(RunLogFileNames[1]);
    std::rename(RunLogFileNames[0], RunLogFileNames[1]);
  }
}

}  // namespace

void FormatRunLogLine(const char* format, va_list args) {
  if (format == nullptr || *format == '\0') return;
  va_list copy;
  // The first pass uses up the copy, so args is still intact for a second one. 511 bytes fit the
  // small buffer with their terminator; 512 take the heap path.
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
