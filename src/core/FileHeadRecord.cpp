/*
 * Converts the file header between its fields and its stored bytes, and times between QDateTime
 * and day counts. ToBytes and FromBytes walk the fields in the same order and must change
 * together, with the widths adding up to kSize: 260 + 102 + 8 + 48 + 1 = 419.
 */
#include "core/FileHeadRecord.h"

#include <cmath>
#include <cstring>

#include "core/ByteStream.h"
#include "core/RecordIO.h"
#include "foundation/TextCodec.h"

FILE_HEAD::FILE_HEAD() {
  // ToBytes writes the whole buffers and operator== compares them, so stray bytes here would reach
  // files and break equality.
  std::memset(FileName, 0, sizeof FileName);
  std::memset(Operator, 0, sizeof Operator);
}

void FILE_HEAD::SetFileName(const QString& text) {
  TextCodec::WriteField(FileName, kFileNameWidth, text);
}

QString FILE_HEAD::GetFileName() const { return TextCodec::ReadField(FileName, kFileNameWidth); }

void FILE_HEAD::SetOperator(const QString& text) {
  TextCodec::WriteField(Operator, kOperatorWidth, text);
}

void FILE_HEAD::SetOperatorName(const QString& text) {
  TextCodec::WriteField(Operator, kOperatorNameWidth, text);
}

QString FILE_HEAD::GetOperator() const { return TextCodec::ReadField(Operator, kOperatorWidth); }

void FILE_HEAD::AssignFileInfo(const FILE_HEAD& from) {
  std::memcpy(FileName, from.FileName, sizeof FileName);
  std::memcpy(Operator, from.Operator, sizeof Operator);
  SaveTime = from.SaveTime;
}

QByteArray FILE_HEAD::ToBytes() const {
  ByteWriter w;
  w.Bytes(FileName, kFileNameWidth);
  w.Bytes(Operator, kOperatorWidth);
  w.F64(SaveTime);
  WriteRecord(w, LampParams);
  w.U8(LoadedFlag);
  return w.Data();
}

bool FILE_HEAD::FromBytes(const QByteArray& bytes) {
  if (bytes.size() != kSize) return false;
  ByteReader r(bytes);
  // Filled aside and assigned at the end, so a failed read leaves this record as it was.
  FILE_HEAD h;
  std::memcpy(h.FileName, r.Bytes(kFileNameWidth).constData(), kFileNameWidth);
  std::memcpy(h.Operator, r.Bytes(kOperatorWidth).constData(), kOperatorWidth);
  h.SaveTime = r.F64();
  ReadRecord(r, h.LampParams);
  h.LoadedFlag = r.U8();
  if (!r.Ok()) return false;
  *this = h;
  return true;
}

namespace {
const QDate kFileTimeEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
}  // namespace

double DateTimeToFileTime(const QDateTime& local) {
  const QDateTime t = local.toLocalTime();
  const double days = static_cast<double>(kFileTimeEpoch.daysTo(t.date()));
  // 06:00 is 21600000 ms, hence 0.25 of a day.
  return days + t.time().msecsSinceStartOfDay() / kMsPerDay;
}

QDateTime FileTimeToDateTime(double days) {
  if (!std::isfinite(days)) return {};
  // Rounding down keeps the time of day positive before the epoch: -0.25 is day -1 plus 0.75, that
  // is 18:00.
  const double whole = std::floor(days);
  const qint64 ms = std::llround((days - whole) * kMsPerDay);
  return QDateTime(kFileTimeEpoch.addDays(static_cast<qint64>(whole)), QTime(0, 0))
      .addMSecs(ms);
}
