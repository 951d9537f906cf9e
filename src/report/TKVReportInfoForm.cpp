/*
 * Edits a method's ReportInfo, with the edits holding what is typed until OK. The constructor runs
 * one exchange with the instrument and then fills the edits from the stored record, or the two
 * ambient values from the reading when it came. OkButtonClick goes the other way: it parses the
 * two number texts, writes the remaining texts and the operator choice into the method, and
 * accepts the dialog. The text edits limit their length in bytes while the user types, so only the
 * two numbers are left to check on OK.
 */
#include "report/TKVReportInfoForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QValidator>

#include "core/FormatFloat.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/MessageTable.h"
#include "foundation/TextCodec.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "widgets/Faces.h"

namespace {

constexpr char _InfoCaption[] = "Measurement Info";
constexpr char _ReportNumLabel[] = "Report No. \uFF1A";
constexpr char _InstNumLabel[] = "Instrument SN.\uFF1A";
constexpr char _TemperatureLabel[] = "Temperature\uFF1A";
constexpr char _HumidityLabel[] = "Humidity\uFF1A";
constexpr char _SampleTypeLabel[] = "Sample category\uFF1A";
constexpr char _SampleSourceLabel[] = "Sample sources\uFF1A";
constexpr char _PretreatmentLabel[] = "Pretreatment\uFF1A";
constexpr char _ConsignorLabel[] = "Consignor\uFF1A";
constexpr char _MeasureSectionLabel[] = "Measurement units\uFF1A";
constexpr char _PrintOptInfo[] = "Print operator information";
constexpr char _ReviseHumidityData[] =
    "Temperature and humidity data has been read, there is a deviation with the actual, please correct!";
constexpr int kMsgBadTemperatureHumidity = 93;
// Used twice in ReadAmbientValues, as the argument of the command and as the limit of the
// exchange, so the two stay equal.
constexpr int kAmbientSeconds = 3;
constexpr int kNumberLength = 6;

// Accepts a text only while its stored form (8-bit, as the field keeps it)
// fits in `maxBytes`: a character that would be cut is refused as typed.
class FieldWidthValidator : public QValidator {
 public:
  FieldWidthValidator(int maxBytes, QObject* parent) : QValidator(parent), maxBytes_(maxBytes) {}
  // Invalid makes the line edit refuse the keystroke. Intermediate is not needed, because a text
  // that is too long cannot become valid by typing more.
  State validate(QString& input, int&) const override {
    return TextCodec::ToLocal8(input).size() <= maxBytes_ ? Acceptable : Invalid;
  }

 private:
  int maxBytes_;
};

// The field's text edit: at most the field width less its terminating zero.
QLineEdit* TextEdit(QWidget* parent, const char* name, int fieldWidth, const QString& text) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  // The two limits count differently: setMaxLength counts characters, the validator bytes. With a
  // field width of 21 the edit takes 20 one-byte characters, but only 10 that need two bytes each.
  // The validator has the edit as parent and is deleted with it.
  edit->setMaxLength(fieldWidth - 1);
  edit->setValidator(new FieldWidthValidator(fieldWidth - 1, edit));
  edit->setText(text);
  return edit;
}

// The locale's decimal notation, else the C notation.
bool ParseNumber(const QString& text, float* value) {
  // `value` is written only on success. Under a German locale "23,5" is read by the first attempt,
  // while "23.5" fails there and is read as 23.5 by the second. An empty text fails both and gives
  // false.
  bool ok = false;
  const float v = QLocale().toFloat(text.trimmed(), &ok);
  if (ok) {
    *value = v;
    return true;
  }
  const float c = QLocale::c().toFloat(text.trimmed(), &ok);
  if (ok) *value = c;
  return ok;
}

// Returns only whether the exchange succeeded. The values are not passed back: after true the
// constructor takes them from the instrument's status. Without a connection it returns at once,
// with no wait.
bool ReadAmbientValues(Instrument& instrument) {
  if (!instrument.Connected()) return false;
  return instrument.Link()
      .Exchange([](LinkCommands& c) { return c.ReadTemperatureHumidity(kAmbientSeconds); },
                {.seconds = kAmbientSeconds})
      .Done();
}

}  // namespace

// The exchange runs inside the constructor, so the caller waits for it before the dialog can be
// shown.
TKVReportInfoForm::TKVReportInfoForm(Instrument& instrument, Method& method, Session& session, QWidget* owner)
    : QDialog(owner), instrument_(instrument), method_(method), session_(session) {
  setObjectName(QStringLiteral("KVReportInfoForm"));
  setWindowTitle(QString::fromUtf8(_InfoCaption));
  setFixedSize(kClientWidth, kClientHeight);
  setFont(DialogFace(11));

  InfoGroupBox = new QGroupBox(QString::fromUtf8(_InfoCaption), this);
  InfoGroupBox->setObjectName(QStringLiteral("InfoGroupBox"));
  InfoGroupBox->setGeometry(10, 8, 510, 288);

  auto label = [this](const char* text, int left, int top) {
    auto* l = new QLabel(QString::fromUtf8(text), InfoGroupBox);
    // A label is 16 high and the edit beside it 21, so 3 pixels down puts the caption about level
    // with the text.
    l->setGeometry(left, top + 3, 120, 16);
    return l;
  };
  // A reference to the method's own record, only read here; the edits get their texts from it.
  const REPORT_INFO& info = method_.ReportInfo;
  // Two columns of short fields, then one row per long field.
  label(_ReportNumLabel, 12, 22);
  ReportNumEdit = TextEdit(InfoGroupBox, "ReportNumEdit", REPORT_INFO::kReportNumWidth, info.GetReportNum());
  ReportNumEdit->setGeometry(132, 22, 110, 21);
  label(_InstNumLabel, 258, 22);
  InstNumEdit = TextEdit(InfoGroupBox, "InstNumEdit", REPORT_INFO::kInstNumWidth, info.GetInstNum());
  InstNumEdit->setGeometry(378, 22, 110, 21);
  // Read-only because OkButtonClick does not store this field.
  InstNumEdit->setReadOnly(true);

  label(_TemperatureLabel, 12, 52);
  TemperatureEdit = new QLineEdit(InfoGroupBox);
  TemperatureEdit->setObjectName(QStringLiteral("TemperatureEdit"));
  // Room for a text such as -10.25. The number edits have no validator; OkButtonClick checks them
  // through ParseNumber.
  TemperatureEdit->setMaxLength(kNumberLength);
  TemperatureEdit->setGeometry(132, 52, 90, 21);
  label("\u00B0C", 226, 52);
  label(_HumidityLabel, 258, 52);
  HumidityEdit = new QLineEdit(InfoGroupBox);
  HumidityEdit->setObjectName(QStringLiteral("HumidityEdit"));
  HumidityEdit->setMaxLength(kNumberLength);
  HumidityEdit->setGeometry(378, 52, 90, 21);
  label("%", 472, 52);

  // The instrument's reading when it answers; the stored values otherwise.
  const bool read = ReadAmbientValues(instrument_);
  // One flag chooses the source of both values, so the pair shown is either all from the
  // instrument or all from the method.
  const float temperature = read ? instrument_.Status().InstrumentStatus.AmbientTemperature.load() : info.Temperature;
  const float humidity = read ? instrument_.Status().InstrumentStatus.Humidity.load() : info.Humidity;
  // OkButtonClick parses this text again, so an untouched value is stored with the one decimal
  // shown here, not with the digits of the reading.
  TemperatureEdit->setText(FormatFloat("0.0", temperature));
  HumidityEdit->setText(FormatFloat("0.0", humidity));
  if (read) ShowInfo(QString::fromUtf8(_ReviseHumidityData));

  // `edit` points to the dialog's member pointer, which lets the loop below set SampleTypeEdit and
  // the others while it creates them.
  struct Row {
    const char* label;
    const char* name;
    int width;
    QString text;
    QLineEdit** edit;
  };
  const Row rows[] = {
      {_SampleTypeLabel, "SampleTypeEdit", REPORT_INFO::kSampleTypeWidth, info.GetSampleType(), &SampleTypeEdit},
      {_SampleSourceLabel, "SampleSourceEdit", REPORT_INFO::kSampleSourceWidth, info.GetSampleSource(),
       &SampleSourceEdit},
      {_PretreatmentLabel, "SamplePretreatmentEdit", REPORT_INFO::kSamplePretreatmentWidth,
       info.GetSamplePretreatment(), &SamplePretreatmentEdit},
      {_ConsignorLabel, "ConsignorSectionEdit", REPORT_INFO::kConsignorSectionWidth, info.GetConsignorSection(),
       &ConsignorSectionEdit},
      {_MeasureSectionLabel, "MeasureSectionEdit", REPORT_INFO::kMeasureSectionWidth, info.GetMeasureSection(),
       &MeasureSectionEdit},
  };
  // Five rows, 30 apart, start at 82, 112, 142, 172 and 202. The loop leaves `top` at 232, which
  // puts the check box at 236. A further row moves the check box down by itself, but not the group
  // box's height or the buttons.
  int top = 82;
  for (const Row& row : rows) {
    label(row.label, 12, top);
    *row.edit = TextEdit(InfoGroupBox, row.name, row.width, row.text);
    (*row.edit)->setGeometry(132, top, 356, 21);
    top += 30;
  }
  cbPrintOptInfo = new QCheckBox(QString::fromUtf8(_PrintOptInfo), InfoGroupBox);
  cbPrintOptInfo->setObjectName(QStringLiteral("cbPrintOptInfo"));
  cbPrintOptInfo->setGeometry(132, top + 4, 250, 17);
  cbPrintOptInfo->setChecked(info.IsPrintOptInfo != 0);

  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  OkButton->setGeometry(330, 306, 85, 27);
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setGeometry(430, 306, 85, 27);
  // Not connected to accept directly: OkButtonClick must be able to keep the dialog open when a
  // number cannot be read.
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  SizeCaptionsFromText(this);
}

void TKVReportInfoForm::OkButtonClick() {
  float temperature = 0;
  if (!ParseNumber(TemperatureEdit->text(), &temperature)) {
    ShowMessageByCode(kMsgBadTemperatureHumidity);
    return;
  }
  method_.ReportInfo.Temperature = temperature;
  float humidity = 0;
  if (!ParseNumber(HumidityEdit->text(), &humidity)) {
    ShowMessageByCode(kMsgBadTemperatureHumidity);
    return;
  }
  method_.ReportInfo.Humidity = humidity;
  // Reached only when both numbers were read, so a refused number leaves the stored texts as they
  // were.
  method_.ReportInfo.SetReportNum(ReportNumEdit->text());
  method_.ReportInfo.SetSampleType(SampleTypeEdit->text());
  method_.ReportInfo.SetSampleSource(SampleSourceEdit->text());
  method_.ReportInfo.SetSamplePretreatment(SamplePretreatmentEdit->text());
  method_.ReportInfo.SetConsignorSection(ConsignorSectionEdit->text());
  method_.ReportInfo.SetMeasureSection(MeasureSectionEdit->text());
  // The name is that of the user logged in when OK is pressed. Without the tick it is emptied, so
  // no earlier operator's name stays behind.
  method_.SystemParams.LastUser = cbPrintOptInfo->isChecked() ? session_.CurrentUserInfo.GetName() : QString();
  method_.ReportInfo.IsPrintOptInfo = cbPrintOptInfo->isChecked() ? 1 : 0;
  accept();
}
