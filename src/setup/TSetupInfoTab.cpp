// The information tab of the setup page: the lamp information write and the
// gas flow calibration.
#include "setup/TSetupInfoTab.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <optional>

#include "core/LinkOperationGuard.h"
#include "foundation/MessageTable.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "setup/ServiceSteps.h"
#include "setup/SetupFormParts.h"

using namespace ServiceSteps;
using namespace SetupFormParts;

namespace {

// Builds the lamp information form and the gas flow form and sends their values over the
// instrument link. A lamp write walks eight items in a fixed order: a reader takes the values from
// the controls, the loop checks the outcome, and one exchange per item sends them. A refused or
// failed item is reported and the next one follows, while a text that is no number ends the walk.
// The gas calibration checks both points first and sends them in a single exchange. Both
// operations start from button lambdas that hold a LinkOperationGuard until the handler returns.
constexpr char kLamp_FaileSetEleLampStr[] = "Element lamp number setting failed!";
constexpr char kLamp_FaileSetEleNameStr[] = "The element name setting failed!";
constexpr char kLamp_FaileSetDateStr[] = "Production date setting failed!";
constexpr char kLamp_FaileSetLampEletricStr[] = "Lamp current setting failed!";
constexpr char kLamp_FaileSetAuxiliaryLampStr[] = "The auxiliary lamp current setting failed!";
constexpr char kLamp_FaileSetNegativeHigVolStr[] = "Negative high voltage settings failed!";
constexpr char kLamp_FaileSetLampLifeStr[] = "Failed to set the total lamp life!";
constexpr char kLamp_FaileSetLampLossStr[] = "Failed to set the lamp wastage!";

// The years the date item carries: one byte holding year - 2000.
constexpr int kLampFirstYear = 2000;
// The last year is accepted and the one after it is not: 2255 passes the test in
// btnLampWriteClick, 2256 is refused.
constexpr int kLampLastYear = 2000 + 255;

constexpr char kSvc_IlegalNumStr[] = "Illegal Values!";

// One item of the write group: its values, or why it is not written.
struct LampWriteValues {
  // Send goes to the instrument, OutOfRange skips this item with its failure message, and
  // NotInteger ends the whole write.
  enum Outcome { Send, OutOfRange, NotInteger } outcome = Send;
  // Values an item does not use stay 0 and are sent as 0.
  int p1 = 0, p2 = 0, p3 = 0;
  QString badText;  // the text that is no number
};

// The whole number a text holds, or nothing.
std::optional<long long> LampInteger(const QString& text) {
  bool ok = false;
  // Trimming lets " 40 " give 40. An empty text or "40.5" gives nothing, while "-1" is a number
  // and is left to the range test.
  const long long v = text.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// Values of `edits` into p1.. p3, each within 0..its limit.
LampWriteValues LampValuesOf(std::initializer_list<std::pair<const QLineEdit*, long long>> edits) {
  // Starts as Send and is downgraded by the first text that breaks a rule.
  LampWriteValues v;
  // There are three slots, so a caller may pass at most three edits.
  int* targets[3] = {&v.p1, &v.p2, &v.p3};
  int i = 0;
  for (const auto& [edit, limit] : edits) {
    const std::optional<long long> n = LampInteger(edit->text());
    // This wins over an earlier OutOfRange, because the text that is no number decides whether the
    // write goes on.
    if (!n) {
      v.outcome = LampWriteValues::NotInteger;
      v.badText = edit->text();
      return v;
    }
    // The loop does not stop here, so later texts are still checked: "300" against 255 followed by
    // "x" ends as NotInteger. The value stored below may be cut, but it is not sent with this
    // outcome.
    if (*n < 0 || *n > limit) v.outcome = LampWriteValues::OutOfRange;
    *targets[i++] = static_cast<int>(*n);
  }
  return v;
}

}  // namespace

// BuildForm comes first, since BindControls connects buttons that it creates.
TSetupInfoTab::TSetupInfoTab(Instrument& instrument, QWidget* owner) : QWidget(owner), instrument_(instrument) {
  BuildForm();
  BindControls();
}

// Widgets get their parent here, which owns and deletes them; the members are plain pointers to
// them.
void TSetupInfoTab::BuildForm() {
  setObjectName(QStringLiteral("SamplerTabSheet"));
  QWidget* page = this;
  auto* layout = new QGridLayout(page);

  LampWriteGroupBox = Group("LampWriteGroupBox", QStringLiteral("Lamp information write"), page);
  auto* write = new QGridLayout(LampWriteGroupBox);
  // The order matters: btnLampWriteClick sends the index plus 1 as the channel, so A is 1 and C is
  // 3.
  cbLampCh = Combo("cbLampCh", LampWriteGroupBox, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
  Row(write, 0, QStringLiteral("Write channel:"), cbLampCh);
  LampInfoGroupBox = Group("LampInfoGroupBox", QStringLiteral("Information"), LampWriteGroupBox);
  auto* info = new QGridLayout(LampInfoGroupBox);
  auto* number = new QWidget(LampInfoGroupBox);
  auto* numberParts = new QHBoxLayout(number);
  numberParts->setContentsMargins(0, 0, 0, 0);
  txtLampID1 = Edit("txtLampID1", number, 40);
  txtLampID2 = Edit("txtLampID2", number, 50);
  txtLampID3 = Edit("txtLampID3", number, 60);
  txtLampID1->setMaxLength(2);
  // Four characters allow 9999, yet this part is limited to 255 when it is written. The first
  // part, at two characters, cannot exceed its limit by length alone.
  txtLampID2->setMaxLength(4);
  txtLampID3->setMaxLength(4);
  txtLampID1->setText(QStringLiteral("13"));
  txtLampID2->setText(QStringLiteral("00"));
  txtLampID3->setText(QStringLiteral("0000"));
  numberParts->addWidget(txtLampID1);
  numberParts->addWidget(txtLampID2);
  numberParts->addWidget(txtLampID3);
  Row(info, 0, QStringLiteral("Lamp No.:"), number);
  QStringList elements;
  // The position is the element's code, so the order must not change. Zn at index 0 is sent as 1
  // and Hg at index 8 as 9.
  for (const char* symbol : {"Zn", "Ge", "As", "Se", "Cd", "Sn", "Sb", "Te", "Hg", "Pb", "Bi"})
    elements << QString::fromLatin1(symbol);
  cbLampName = Combo("cbLampName", LampInfoGroupBox, elements);
  Row(info, 1, QStringLiteral("Element name:"), cbLampName);
  tmDate = Named(new QDateEdit(QDate::currentDate(), LampInfoGroupBox), "tmDate");
  tmDate->setCalendarPopup(true);
  Row(info, 2, QStringLiteral("Producing date:"), tmDate);
  struct Item {
    // Points at the member itself, so the loop below can store the new edit in it.
    QLineEdit** edit;
    const char* name;
    int length;
    const char* text;
    const char* caption;
    const char* unit;
  };
  const Item items[] = {
      {&txtLampA, "txtLampA", 3, "40", "Main lamp current:", "mA"},
      {&txtLampLA, "txtLampLA", 3, "40", "Minor lamp current:", "mA"},
      {&txtLampV, "txtLampV", 3, "280", "Negative voltage:", "V"},
      {&txtLampT, "txtLampT", 5, "5000", "Total lifetime:", "mAh"},
      {&txtLampUsed, "txtLampUsed", 5, "0", "Operation time:", "mAh"},
  };
  // Rows 0 to 2 hold the lamp number, element and date, so the five items take rows 3 to 7.
  int row = 3;
  for (const Item& item : items) {
    *item.edit = Edit(item.name, LampInfoGroupBox);
    (*item.edit)->setMaxLength(item.length);
    (*item.edit)->setText(QString::fromLatin1(item.text));
    Row(info, row++, QString::fromLatin1(item.caption), *item.edit, QString::fromLatin1(item.unit));
  }
  write->addWidget(LampInfoGroupBox, 1, 0, 1, 2);
  btnLampWrite = Button("btnLampWrite", QStringLiteral("Write"), LampWriteGroupBox);
  write->addWidget(btnLampWrite, 2, 1);
  layout->addWidget(LampWriteGroupBox, 0, 0, 2, 1);

  GasFlowGroupBox = Group("GasFlowGroupBox", QStringLiteral("Gas flow setting"), page);
  auto* gas = new QGridLayout(GasFlowGroupBox);
  rbAir1 = Radio("rbAir1", QStringLiteral("Carrier gas"), GasFlowGroupBox);
  rbAir2 = Radio("rbAir2", QStringLiteral("Shield gas"), GasFlowGroupBox);
  // Radio buttons with one parent exclude each other, so one gas stays chosen from here on.
  rbAir1->setChecked(true);
  gas->addWidget(rbAir1, 0, 0);
  gas->addWidget(rbAir2, 0, 1);
  txtValueStart = Edit("txtValueStart", GasFlowGroupBox);
  txtValueEnd = Edit("txtValueEnd", GasFlowGroupBox);
  for (QLineEdit* e : {txtValueStart, txtValueEnd}) {
    // Three characters still allow 999, so btnAirWriteClick tests the range itself.
    e->setMaxLength(3);
    e->setToolTip(QStringLiteral("0~255"));
  }
  Row(gas, 1, QStringLiteral("Zero point parameter:"), txtValueStart);
  Row(gas, 2, QStringLiteral("Terminal point parameter:"), txtValueEnd);
  btnAirWrite = Button("btnAirWrite", QStringLiteral("Write"), GasFlowGroupBox);
  gas->addWidget(btnAirWrite, 3, 1);
  layout->addWidget(GasFlowGroupBox, 0, 1);
  // The empty row and column 2 take the spare space and keep the groups at the top left.
  layout->setRowStretch(2, 1);
  layout->setColumnStretch(2, 1);
}

void TSetupInfoTab::BindControls() {
  const std::pair<QPushButton*, void (TSetupInfoTab::*)()> buttons[] = {
      {btnAirWrite, &TSetupInfoTab::btnAirWriteClick},
      {btnLampWrite, &TSetupInfoTab::btnLampWriteClick},
  };
  // Each operation holds the link for its whole length: a close of the
  // main window waits for its end.
  for (const auto& [button, handler] : buttons)
    connect(button, &QPushButton::clicked, this, [this, handler = handler] {
      // The guard lives until the lambda returns, which covers every early return in the handler.
      LinkOperationGuard linkHeld(instrument_.Operations());
      (this->*handler)();
    });
}

// ---- Lamp information write ------------------------------------------------------

void TSetupInfoTab::btnLampWriteClick() {
  // Stays off through all exchanges and messages, until the line after the loop.
  LampWriteGroupBox->setEnabled(false);
  const int channel = cbLampCh->currentIndex() + 1;

  // Cuts the parts out of the ISO text: "2024-03-15" gives 2024, 3 and 15. The year is passed
  // whole, and its bounds are tested here.
  const auto dateValues = [this] {
    LampWriteValues v;
    const QString text = tmDate->date().toString(QStringLiteral("yyyy-MM-dd"));
    v.p1 = text.mid(0, 4).toInt();
    v.p2 = text.mid(5, 2).toInt();
    v.p3 = text.mid(8, 2).toInt();
    if (v.p1 < kLampFirstYear || v.p1 > kLampLastYear) v.outcome = LampWriteValues::OutOfRange;
    return v;
  };
  // Each item is read from its controls just before it is written, so a
  // text that is no number stops the writing at that item.
  const std::function<LampWriteValues()> readers[] = {
      [this] {
        LampWriteValues v;
        // With no element chosen the index is -1, which becomes 0 and is refused.
        v.p1 = cbLampName->currentIndex() + 1;
        if (v.p1 < 1) v.outcome = LampWriteValues::OutOfRange;
        return v;
      },
      [this] { return LampValuesOf({{txtLampID1, 255}, {txtLampID2, 255}, {txtLampID3, 65535}}); },
      dateValues,
      [this] { return LampValuesOf({{txtLampA, 255}}); },
      [this] { return LampValuesOf({{txtLampLA, 255}}); },
      [this] { return LampValuesOf({{txtLampV, 65535}}); },
      [this] { return LampValuesOf({{txtLampT, 65535}}); },
      [this] { return LampValuesOf({{txtLampUsed, 65535}}); },
  };
  // Runs parallel to readers: position 0 reads the element name and writes item 4, position 1
  // reads the lamp number and writes item 0. A change to one array needs the same change in the
  // other.
  const std::pair<int, const char*> items[] = {
      {4, kLamp_FaileSetEleNameStr},      {0, kLamp_FaileSetEleLampStr},        {5, kLamp_FaileSetDateStr},
      {8, kLamp_FaileSetLampEletricStr},  {9, kLamp_FaileSetAuxiliaryLampStr},  {10, kLamp_FaileSetNegativeHigVolStr},
      {12, kLamp_FaileSetLampLifeStr},    {14, kLamp_FaileSetLampLossStr},
  };
  // The count must match the length of both arrays.
  for (int i = 0; i < 8; ++i) {
    const auto [item, failure] = items[i];
    // Reads the controls only now, after the earlier items have been sent.
    const LampWriteValues v = readers[i]();
    if (v.outcome == LampWriteValues::NotInteger) {
      // Items written before this one stay written.
      ShowError(QStringLiteral("'%1' is not a valid integer value").arg(v.badText));
      break;
    }
    // A value the item's bytes cannot carry would reach the lamp cut to
    // those bytes: it is refused and the next item is written.
    bool done = false;
    if (v.outcome == LampWriteValues::Send) {
      // Plain copies for the lambda; item is a structured binding, which C++17 does not let a
      // lambda capture.
      const int p1 = v.p1, p2 = v.p2, p3 = v.p3, it = item;
      done =
          instrument_.Link()
              .Exchange([channel, it, p1, p2, p3](LinkCommands& c) { return c.WriteLampInfo(channel, it, p1, p2, p3); },
                        {.seconds = 3})
              .Done();
    }
    // Covers a refused value and a failed exchange alike. A successful item shows nothing.
    if (!done) ShowError(QString::fromUtf8(failure));
  }
  if (LampWriteGroupBox) LampWriteGroupBox->setEnabled(true);
}

// ---- Gas-flow calibration ----------------------------------------------------

void TSetupInfoTab::btnAirWriteClick() {
  // A named object, so it lasts to the end of the method on every return path.
  SvcDisabled disabled(GasFlowGroupBox);
  // Both texts are read before anything is sent, and the first one that is no number is named in
  // the message.
  const std::optional<long long> zero = SvcInteger(txtValueStart->text());
  if (!zero) {
    SvcShowNotInteger(txtValueStart->text());
    return;
  }
  const std::optional<long long> terminal = SvcInteger(txtValueEnd->text());
  if (!terminal) {
    SvcShowNotInteger(txtValueEnd->text());
    return;
  }
  // Tested on the wide value, before the narrowing below. 0 and 255 pass, 256 does not.
  if (*zero < 0 || *zero > 255 || *terminal < 0 || *terminal > 255) {
    ShowError(SvcText(kSvc_IlegalNumStr));
    return;
  }
  // Carrier gas is sent as 1 and shield gas as 2.
  const int gas = rbAir1->isChecked() ? 1 : (rbAir2->isChecked() ? 2 : 0);
  const int z = static_cast<int>(*zero), t = static_cast<int>(*terminal);
  // Both points travel in one exchange, so a single result decides which message appears.
  if (instrument_.Link()
          .Exchange([gas, z, t](LinkCommands& c) { return c.WriteGasCalibration(gas, z, t); }, {.seconds = 5})
          .Done())
    ShowInfo(SvcText(kSvc_SetSuccessStr));
  else
    ShowError(SvcText(kSvc_SetFaileStr));
}
