#pragma once
// Recorded copies of the files the workstation writes (tests/fixtures/
// written/), for the tests that check that every written byte stays as it
// was: the fixture test (tests/shell/tst_WrittenFiles.cpp) and the whole run
// against the simulator (tests/app/tst_WrittenRun.cpp).
//
//   const QString fault = WrittenFiles::Compare("fixture/method.met", bytes);
//   QVERIFY2(fault.isEmpty(), qPrintable(fault));
//
// With QELTO_RECORD_WRITTEN=1 in the environment Compare() writes the bytes
// as the new recorded copy instead of comparing (scripts/record-written).
//
// The moment of writing is pinned by the standing wall clock
// (FixedWallClock.c, preloaded with QELTO_FIXED_WALL_CLOCK=kFixedWallClock
// and TZ=UTC), so the dates the writers stamp are the same in every run.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QTimeZone>
#include <algorithm>
#include <cstdint>

#include "core/FileHeadRecord.h"
#include "core/FileFrame.h"

namespace WrittenFiles {

// 2024-01-02 12:34:56 UTC.
inline constexpr long long kFixedWallClock = 1704198896;

inline QString Folder() { return QStringLiteral(QELTO_SOURCE_DIR "/tests/fixtures/written"); }

inline bool Recording() { return qEnvironmentVariableIntValue("QELTO_RECORD_WRITTEN") == 1; }

// True when the wall clock stands at kFixedWallClock (the test runs with the
// preloaded clock, as ctest starts it).
inline bool WallClockPinned() {
  return QDateTime::currentSecsSinceEpoch() == kFixedWallClock &&
         QDateTime::currentDateTime() == QDateTime(QDate(2024, 1, 2), QTime(12, 34, 56), QTimeZone::utc());
}

// Compares `bytes` with the recorded copy `name` (a path under Folder());
// empty when they are equal, else what differs: the file names, both
// sizes, the first differing offset with the bytes around it and the first
// runs of differing bytes; the written bytes are kept in the build folder
// (written-mismatch/<name>).  Recording: writes the copy and gives "".
inline QString Compare(const QString& name, const QByteArray& bytes, const QString& writtenPath = {}) {
  const QString recordedPath = Folder() + QLatin1Char('/') + name;
  if (Recording()) {
    QDir().mkpath(QFileInfo(recordedPath).path());
    QFile out(recordedPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
      return QStringLiteral("cannot record %1").arg(recordedPath);
    return {};
  }
  QFile in(recordedPath);
  if (!in.open(QIODevice::ReadOnly))
    return QStringLiteral("no recorded copy %1 (record with QELTO_RECORD_WRITTEN=1)").arg(recordedPath);
  const QByteArray recorded = in.readAll();
  if (recorded == bytes) return {};
  const qsizetype common = std::min(recorded.size(), bytes.size());
  qsizetype at = 0;
  while (at < common && recorded[at] == bytes[at]) ++at;
  // The first few runs of differing bytes (of the common length), so a
  // checksum that moved shows with the bytes that moved it.
  QStringList runs;
  qsizetype differing = 0;
  for (qsizetype i = at; i < common; ++i) {
    if (recorded[i] == bytes[i]) continue;
    ++differing;
    if (runs.size() >= 6) continue;
    qsizetype end = i;
    while (end + 1 < common && recorded[end + 1] != bytes[end + 1]) ++end;
    runs << QStringLiteral("%1..%2").arg(i).arg(end);
    differing += end - i;
    i = end;
  }
  // The bytes as written (after the same normalising) beside the build,
  // for a closer look: cmp -l, or diffoscope.
  const QString mismatch = QStringLiteral(QELTO_BINARY_DIR "/written-mismatch/") + name;
  QDir().mkpath(QFileInfo(mismatch).path());
  QFile kept(mismatch);
  if (kept.open(QIODevice::WriteOnly | QIODevice::Truncate)) kept.write(bytes);
  const qsizetype from = std::max<qsizetype>(0, at - 8);
  return QStringLiteral("%1 differs from the recorded %2 (kept as %12): first difference at offset %3 (0x%4); "
                        "written %5 bytes, recorded %6; %7 differing bytes in the common length, runs %8; "
                        "written bytes from %9: %10, recorded: %11")
      .arg(writtenPath.isEmpty() ? name : writtenPath, recordedPath)
      .arg(at)
      .arg(at, 0, 16)
      .arg(bytes.size())
      .arg(recorded.size())
      .arg(differing)
      .arg(runs.join(QStringLiteral(", ")))
      .arg(from)
      .arg(QString::fromLatin1(bytes.mid(from, 24).toHex(' ')), QString::fromLatin1(recorded.mid(from, 24).toHex(' ')))
      .arg(mismatch);
}

// A framed file (method, data, curve, emergency) whose header names the
// file by its full path: the path of the test's own temporary folder
// `folder` is replaced by `placeholder` in the header's FileName and the
// checksum byte is computed again, so the copy does not depend on where the
// test's folder lies.  Nothing but the name changes, and only when the
// checksum of the file as written was right and the field holds nothing but
// zeros after the name (otherwise the file is given back unchanged and the
// comparison shows the fault).
inline QByteArray WithFolderNamed(QByteArray file, const QString& folder, const QByteArray& placeholder) {
  // The magic text of the method file, or of the data file (data, curve
  // and emergency files), then the checksum byte, then the header.
  qsizetype magic = 0;
  for (const char* text : {MethodFileMagic, DataFileMagic})
    if (file.startsWith(text)) magic = static_cast<qsizetype>(qstrlen(text));
  if (magic == 0) return file;
  const qsizetype checksumAt = magic;
  const qsizetype nameAt = magic + 1;
  if (file.size() < nameAt + FILE_HEAD::kSize) return file;
  if (static_cast<uint8_t>(file[checksumAt]) != FileFrame::Checksum(file.mid(nameAt))) return file;
  const QByteArray field = file.mid(nameAt, FILE_HEAD::kFileNameWidth);
  const QByteArray name = field.left(field.indexOf('\0'));
  const QByteArray prefix = QFile::encodeName(folder);
  if (!name.startsWith(prefix) || field.mid(name.size()).count('\0') != field.size() - name.size()) return file;
  QByteArray renamed = placeholder + name.mid(prefix.size());
  renamed.resize(FILE_HEAD::kFileNameWidth, '\0');
  file.replace(nameAt, FILE_HEAD::kFileNameWidth, renamed);
  file[checksumAt] = static_cast<char>(FileFrame::Checksum(file.mid(nameAt)));
  return file;
}

}  // namespace WrittenFiles
