// Lamp information on the setup page: the "Info" buttons that read one
// channel's lamp information and show it, and the group that writes every
// item of a lamp.
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <optional>

#include "core/Globals.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/MessageTable.h"
#include "link/TVtComm32.h"
#include "setup/TSetupForm.h"
#include "stationwidgets/TZNLampInfoForm.h"
#include "widgets/TManualWarnForm.h"

namespace {

struct LampReadItem {
  int item;
  const char* progress;
  const char* failure;
};

// Read order, the busy window's progress text before each item and the
// message of a failed item.
constexpr LampReadItem kLampReadItems[] = {
    {0, "Reading 0%", "The lamp SN searching failed!"},                                     // _Read0Str, _FaileQueryLampNumStr
    {5, "Reading 10%", "The producing date searching failed!"},                             // _Read10Str, _FaileQueryDateStr
    {8, "Reading 30%", "The recommended main cathode current searching failed!"},           // _Read30Str, _FaileQueryMainElecStr
    {9, "Reading 50%", "The recommended auxiliary cathode current searching failed!"},      // _Read50Str, _FaileQueryNextElecStr
    {10, "Reading 60%", "The recommended negative high voltage searching failed!"},         // _Read60Str, _FaileQueryNegativeVolStr
    {12, "Reading 70%", "The lamp life searching failed!"},                                 // _Read70Str, _FaileQueryLampLifeStr
    {14, "Reading 90%", "The lamp using time searching failed!"},                           // _Read90Str, _FaileQueryLampUseTimeStr
};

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
constexpr int kLampLastYear = 2000 + 255;

// Keeps the keep-alive thread from polling while the lamp items are read.
class LampKeepAliveQuiet {
 public:
  explicit LampKeepAliveQuiet(std::atomic<uint8_t>& paused) : paused_(paused), previous_(paused.exchange(1)) {}
  ~LampKeepAliveQuiet() { paused_ = previous_; }
  LampKeepAliveQuiet(const LampKeepAliveQuiet&) = delete;
  LampKeepAliveQuiet& operator=(const LampKeepAliveQuiet&) = delete;

 private:
  std::atomic<uint8_t>& paused_;
  uint8_t previous_;
};

// One item of the write group: its values, or why it is not written.
struct LampWriteValues {
  enum Outcome { Send, OutOfRange, NotInteger } outcome = Send;
  int p1 = 0, p2 = 0, p3 = 0;
  QString badText;  // the text that is no number
};

// The whole number a text holds, or nothing.
std::optional<long long> LampInteger(const QString& text) {
  bool ok = false;
  const long long v = text.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// Values of `edits` into p1.. p3, each within 0..its limit.
LampWriteValues LampValuesOf(std::initializer_list<std::pair<const QLineEdit*, long long>> edits) {
  LampWriteValues v;
  int* targets[3] = {&v.p1, &v.p2, &v.p3};
  int i = 0;
  for (const auto& [edit, limit] : edits) {
    const std::optional<long long> n = LampInteger(edit->text());
    if (!n) {
      v.outcome = LampWriteValues::NotInteger;
      v.badText = edit->text();
      return v;
    }
    if (*n < 0 || *n > limit) v.outcome = LampWriteValues::OutOfRange;
    *targets[i++] = static_cast<int>(*n);
  }
  return v;
}

}  // namespace

void TSetupForm::ReadLampInformation(int channel) {
  LampKeepAliveQuiet quiet(measurement_.KeepAlivePaused);
  QPointer<TManualWarnForm> busy = new TManualWarnForm(nullptr, true);
  for (const LampReadItem& item : kLampReadItems) {
    if (busy) busy->ShowText(QString::fromUtf8(item.progress));
    const int number = item.item;
    const bool done = instrument_.Link()
                          .Exchange([channel, number](LinkCommands& c) { return c.ReadLampInfo(channel, number); }, 5)
                          .Done();
    if (!done) ShowError(QString::fromUtf8(item.failure));
  }
  if (busy) {
    busy->close();
    delete busy;
  }
}

void TSetupForm::LampInfoButtonClick(int channel) {
  QPushButton* const buttons[3] = {ALampBtn, BLampBtn, CLampBtn};
  for (QPushButton* b : buttons) b->setEnabled(false);
  ReadLampInformation(channel);
  {
    TZNLampInfoForm form(instrument_.Status(), method_, this);
    form.ShowLampInfo(channel - 1);
  }
  for (QPushButton* b : buttons) b->setEnabled(true);
}

void TSetupForm::btnLampWriteClick() {
  LampWriteGroupBox->setEnabled(false);
  const int channel = cbLampCh->currentIndex() + 1;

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
  const std::pair<int, const char*> items[] = {
      {4, kLamp_FaileSetEleNameStr},      {0, kLamp_FaileSetEleLampStr},        {5, kLamp_FaileSetDateStr},
      {8, kLamp_FaileSetLampEletricStr},  {9, kLamp_FaileSetAuxiliaryLampStr},  {10, kLamp_FaileSetNegativeHigVolStr},
      {12, kLamp_FaileSetLampLifeStr},    {14, kLamp_FaileSetLampLossStr},
  };
  for (int i = 0; i < 8; ++i) {
    const auto [item, failure] = items[i];
    const LampWriteValues v = readers[i]();
    if (v.outcome == LampWriteValues::NotInteger) {
      ShowError(QStringLiteral("'%1' is not a valid integer value").arg(v.badText));
      break;
    }
    // A value the item's bytes cannot carry would reach the lamp cut to
    // those bytes: it is refused and the next item is written.
    bool done = false;
    if (v.outcome == LampWriteValues::Send) {
      const int p1 = v.p1, p2 = v.p2, p3 = v.p3, it = item;
      done =
          instrument_.Link()
              .Exchange([channel, it, p1, p2, p3](LinkCommands& c) { return c.WriteLampInfo(channel, it, p1, p2, p3); }, 3)
              .Done();
    }
    if (!done) ShowError(QString::fromUtf8(failure));
  }
  if (LampWriteGroupBox) LampWriteGroupBox->setEnabled(true);
}
