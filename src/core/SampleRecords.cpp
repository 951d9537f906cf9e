/*
 * Gives fresh records their start values and moves their texts between QString and fixed char
 * fields. The text setters and getters pass the field's own width to TextCodec, so the byte limit
 * is applied there.
 */
#include "core/SampleRecords.h"

#include "foundation/Constants.h"
#include "foundation/TextCodec.h"

SAMPLE_PARAMS::SAMPLE_PARAMS() {
  for (int c = 0; c < 3; ++c) {
    IF[c] = 0.0f;
    Conc[c] = 0.0f;
    // An analysis item only the barcode window sets: "none" until then
    // (0.0 would be zinc's index).
    Element[c] = static_cast<float>(NoElement);
    SD[c] = 0.0f;
    RSD[c] = 0.0f;
    Factor[c] = 1.0f;
    for (int r = 0; r < kMaxReadings; ++r) Reading[c][r] = 0.0f;
    Unit[c] = 0;
    // Left to the creator of the row; zero keeps a fresh record deterministic.
    RefIF[c] = 0.0f;
  }
  for (auto& flag : BlankFlag) flag = 0;
  Type = 0;
  SetNo(QString());
  SetName(QString());
  Measured = 0;
  SeqNo = -1;
  Area = 0;
  Disk = 0;
  Cup = 0;
  AutoDilute = 0;
  DiluteMultiple = 1;
  Amount = 1.0f;
  Volume = 1.0f;
  // Made anew per construction, so two separately built rows start with separate captures.
  DataList = std::make_shared<SampleDataList>();
}

QString SampleNameRefusal(const QString& name) {
  const QString lost = TextCodec::Unencodable(name);
  if (lost.isEmpty()) return QString();
  // The two-argument arg fills both places in one pass, so a name that itself contains "%2" is not
  // substituted again.
  return QStringLiteral("The sample name \"%1\" holds a character the data file cannot store: %2").arg(name, lost);
}

void SAMPLE_PARAMS::SetNo(const QString& text) { TextCodec::WriteField(No, kTextWidth, text); }
void SAMPLE_PARAMS::SetName(const QString& text) { TextCodec::WriteField(Name, kTextWidth, text); }
QString SAMPLE_PARAMS::GetNo() const { return TextCodec::ReadField(No, kTextWidth); }
QString SAMPLE_PARAMS::GetName() const { return TextCodec::ReadField(Name, kTextWidth); }

void USER_PARAMS::SetName(const QString& text) { TextCodec::WriteField(Name, kNameWidth, text); }
QString USER_PARAMS::GetName() const { return TextCodec::ReadField(Name, kNameWidth); }

void USER_PARAMS::SetRight(int32_t n, bool on) {
  // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so such n return
  // first.
  if (n < 0 || n > 31) return;
  // Example: n = 3 gives the bit value 8; Rights 5 becomes 13 when switched on, and 13 becomes 5
  // when switched off.
  const uint32_t bit = uint32_t{1} << n;
  Rights = on ? (Rights | bit) : (Rights & ~bit);
}

bool USER_PARAMS::HasRight(int32_t n) const {
  if (n < 0 || n > 31) return false;
  return (Rights >> n) & 1u;
}

SA_SAMPLE_PARAMS::SA_SAMPLE_PARAMS() { SetName(QStringLiteral("Sample1")); }
void SA_SAMPLE_PARAMS::SetName(const QString& text) { TextCodec::WriteField(Name, kNameWidth, text); }
QString SA_SAMPLE_PARAMS::GetName() const { return TextCodec::ReadField(Name, kNameWidth); }
