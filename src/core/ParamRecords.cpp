#include "core/ParamRecords.h"

#include <cstring>

#include "foundation/TextCodec.h"

REPORT_INFO::REPORT_INFO() {
  SetReportNum(QString());
  SetInstNum(QStringLiteral("36K2405-07-0009"));
  SetSampNum(QStringLiteral("00-0000-00-0000"));
  SetInstSerial(QStringLiteral("00-0000-00-0000"));
}

REPORT_INFO::REPORT_INFO(const REPORT_INFO& other)
    : Temperature(other.Temperature), Humidity(other.Humidity), IsPrintOptInfo(other.IsPrintOptInfo) {
  std::lock_guard guard(other.lock_);
  texts_ = other.texts_;
}

REPORT_INFO& REPORT_INFO::operator=(const REPORT_INFO& other) {
  if (this == &other) return *this;
  std::scoped_lock guard(lock_, other.lock_);
  texts_ = other.texts_;
  Temperature = other.Temperature;
  Humidity = other.Humidity;
  IsPrintOptInfo = other.IsPrintOptInfo;
  return *this;
}

void REPORT_INFO::Set(char* field, int width, const QString& text) {
  char buffer[kSamplePretreatmentWidth];
  TextCodec::WriteField(buffer, width, text);
  std::lock_guard guard(lock_);
  std::memcpy(field, buffer, static_cast<size_t>(width));
}

QString REPORT_INFO::Get(const char* field, int width) const {
  char buffer[kSamplePretreatmentWidth];
  {
    std::lock_guard guard(lock_);
    std::memcpy(buffer, field, static_cast<size_t>(width));
  }
  return TextCodec::ReadField(buffer, width);
}

#define QELTO_REPORT_TEXT(Member, Width)                                                  \
  void REPORT_INFO::Set##Member(const QString& text) { Set(texts_.Member, Width, text); } \
  QString REPORT_INFO::Get##Member() const { return Get(texts_.Member, Width); }

QELTO_REPORT_TEXT(ReportNum, kReportNumWidth)
QELTO_REPORT_TEXT(InstNum, kInstNumWidth)
QELTO_REPORT_TEXT(SampNum, kSampNumWidth)
QELTO_REPORT_TEXT(SampleType, kSampleTypeWidth)
QELTO_REPORT_TEXT(SampleSource, kSampleSourceWidth)
QELTO_REPORT_TEXT(SamplePretreatment, kSamplePretreatmentWidth)
QELTO_REPORT_TEXT(ConsignorSection, kConsignorSectionWidth)
QELTO_REPORT_TEXT(MeasureSection, kMeasureSectionWidth)

#undef QELTO_REPORT_TEXT

void REPORT_INFO::SetInstSerial(const QString& text) {
  Set(texts_.InstSerial, kInstSerialWidth, text);
}
QString REPORT_INFO::GetInstSerial() const { return Get(texts_.InstSerial, kInstSerialWidth); }
