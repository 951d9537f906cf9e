// Lamp information on the setup page's instrument tab: the "Info" buttons
// that read one channel's lamp information and show it (the group that
// writes a lamp's items is on the information tab, TSetupInfoTab).
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <memory>
#include <optional>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/MessageTable.h"
#include "link/Instrument.h"
#include "link/LongOperation.h"
#include "link/TVtComm32.h"
#include "setup/TSetupInstrumentTab.h"
#include "stationwidgets/TZNLampInfoForm.h"
#include "widgets/TLongOperationForm.h"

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

}  // namespace

bool TSetupInstrumentTab::ReadLampInformation(int channel) {
  // Only read: a stop leaves nothing to put back.
  LongOperation op(instrument_, &measurement_, QStringLiteral("The lamp information reading"));
  op.SetView(std::make_unique<TLongOperationForm>([&op] { op.Stop(); }, this));
  // The first item that fails ends the read: what the record holds of the
  // items after it is older (another lamp's, or nothing), and one box says
  // what failed.
  const LampReadItem* failed = nullptr;
  for (const LampReadItem& item : kLampReadItems) {
    op.ShowStep(QString::fromUtf8(item.progress));
    const int number = item.item;
    const bool done =
        op.Exchange([channel, number](LinkCommands& c) { return c.ReadLampInfo(channel, number); }, {.seconds = 5})
            .Done();
    if (op.Stopped()) return false;
    if (!done) {
      failed = &item;
      break;
    }
  }
  if (failed) ShowError(QString::fromUtf8(failed->failure));
  return !failed;
}

void TSetupInstrumentTab::LampInfoButtonClick(int channel) {
  QPushButton* const buttons[3] = {ALampBtn, BLampBtn, CLampBtn};
  for (QPushButton* b : buttons) b->setEnabled(false);
  // The window shows only a lamp whose every item was just read.
  if (ReadLampInformation(channel)) {
    TZNLampInfoForm form(instrument_.Status(), method_, this);
    form.ShowLampInfo(channel - 1);
  }
  for (QPushButton* b : buttons) b->setEnabled(true);
}
