// The speciation settings' channel rows: lamp-state bars that command the
// lamps at once, the lamp information of a channel and the channel colours.
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSlider>
#include <array>
#include <memory>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/IMainWindowPanels.h"
#include "foundation/MessageTable.h"
#include "link/LongOperation.h"
#include "speciation/ISpeciationHost.h"
#include "speciation/SaLink.h"
#include "speciation/TSaParamForm.h"
#include "stationwidgets/TZNLampInfoForm.h"
#include "widgets/ModalDialogs.h"
#include "widgets/TLongOperationForm.h"

namespace {

constexpr int kSaLampWaitSeconds = 3;
constexpr int kSaLampRetryPauseMs = 1000;
constexpr int kSaAfterLampsMs = 100;
constexpr int kSaMsgLampSendFailed = 228;  // "Sending lamp current error!"
// Sent as the main current of a mercury channel, whose auxiliary current stays 0.
constexpr int kSaMercuryMainCurrent = 40;

// One request of LampInfoClick: the item number handed to ReadLampInfo and the text shown when
// that read fails. The table's order is the order of the requests.
struct SaLampInfoItem {
  int item;
  const char* failure;
};
constexpr SaLampInfoItem kSaLampInfoItems[] = {
    {0, "The lamp SN searching failed!"},
    {5, "The producing date searching failed!"},
    {8, "The recommended main cathode current searching failed!"},
    {9, "The recommended auxiliary cathode current searching failed!"},
    {10, "The recommended negative high voltage searching failed!"},
    {12, "The lamp life searching failed!"},
    {14, "The lamp using time searching failed!"},
};

}  // namespace

// While loading_ is set, the bars are not copied into the measurement and the host is not told.
// The lamp command still goes out, built from the states already stored.
void TSaParamForm::ElementBarChange() {
  if (!loading_) {
    const QSlider* bars[3] = {FirstElementBar, SecondElementBar, ThirdElementBar};
    for (int c = 0; c < 3; ++c) measurement_.LampStates[c] = static_cast<uint16_t>(bars[c]->value());
    host_.LampStatesChanged();
  }
  ApplyLampStates();
}

// Works from the stored LampStates, not from the bars' positions, and sends all three channels in
// one command. With A at 60 and 30, B stopped and C mercury, the six currents are 60, 30, 0, 0,
// 40, 0.
void TSaParamForm::ApplyLampStates() {
  const QSlider* bars[3] = {FirstElementBar, SecondElementBar, ThirdElementBar};
  QLabel* mainLabels[3] = {A_LCLabel, B_LCLabel, C_LCLabel};
  QLineEdit* mains[3] = {A_LCEdit, B_LCEdit, C_LCEdit};
  QLabel* auxLabels[3] = {A_ALCLabel, B_BLCLabel, C_CLCLabel};
  QLineEdit* auxes[3] = {A_ALCEdit, B_BLCEdit, C_CLCEdit};
  IMainWindowPanels& panels = panels_;
  std::array<int, 6> currents{};  // A main, A aux, B main, B aux, C main, C aux
  for (int c = 0; c < 3; ++c) {
    // A stopped channel, or one whose bar is hidden, keeps the 0 its currents start with. The bar
    // is tested with isHidden() because isVisible() would also be false while the form or its tab
    // is off screen, and running lamps would then be sent 0.
    if (measurement_.LampStates[c] == LampStopped) {
      for (QWidget* w : {static_cast<QWidget*>(mainLabels[c]), static_cast<QWidget*>(mains[c]),
                         static_cast<QWidget*>(auxLabels[c]), static_cast<QWidget*>(auxes[c])})
        w->setEnabled(false);
      panels.SetLampPanelVisible(c, false);
    } else if (!bars[c]->isHidden()) {
      panels.SetLampPanelVisible(c, true);
      for (QWidget* w : {static_cast<QWidget*>(mainLabels[c]), static_cast<QWidget*>(mains[c]),
                         static_cast<QWidget*>(auxLabels[c]), static_cast<QWidget*>(auxes[c])})
        w->setEnabled(true);
      if (method_.ChannelParams.Element[c] == kMercuryElement) {
        currents[2 * c] = kSaMercuryMainCurrent;
      } else {
        // Channel c owns slots 2c and 2c + 1, so channel 1 fills slots 2 and 3.
        currents[2 * c] = method_.LampParams.MainCurrent[c];
        currents[2 * c + 1] = method_.LampParams.AuxCurrent[c];
      }
    }
  }
  // A second command while this one waits would take its reply.
  SetLampCommandsEnabled(false);
  const bool sent =
      instrument_.Link()
          .Exchange([i = currents](LinkCommands& c) { return c.SetLampCurrents(i[0], i[1], i[2], i[3], i[4], i[5]); },
                    {.seconds = kSaLampWaitSeconds, .again = 1, .pauseMs = kSaLampRetryPauseMs})
          .Done();
  // Unlocked before the result is looked at, so a failed command does not leave the bars and
  // buttons disabled.
  SetLampCommandsEnabled(true);
  if (sent)
    Clock::Sleep(kSaAfterLampsMs);
  else
    ShowMessageByCode(kSaMsgLampSendFailed);
  // Needed after a failure too: the lamp panels were shown or hidden before the command was sent.
  host_.TileSampleWindows();
}

// The channel counts from 1 here and goes to ReadLampInfo as it is, while the information form
// takes it from 0.
void TSaParamForm::LampInfoClick(int channel) {
  SetLampCommandsEnabled(false);
  // Declared outside the block because the operation is destroyed at the block's end, before the
  // information form opens.
  bool stopped = false;
  {
    // Only read: a stop leaves nothing to put back, and no window follows.
    LongOperation op(instrument_, &measurement_, QStringLiteral("The lamp information reading"));
    op.SetView(std::make_unique<TLongOperationForm>([&op] { op.Stop(); }, this));
    op.ShowStep(QStringLiteral("Reading the lamp information..."));
    for (const SaLampInfoItem& item : kSaLampInfoItems) {
      const int number = item.item;
      const bool done = op.Exchange([channel, number](LinkCommands& c) { return c.ReadLampInfo(channel, number); },
                                    {.seconds = kSaLampWaitSeconds})
                            .Done();
      // Tested before the result, so an exchange cut short by the stop brings no failure box. A
      // read that merely failed reports itself and the loop goes on to the next item.
      if (op.Stopped()) break;
      if (!done) ShowError(QString::fromLatin1(item.failure));
    }
    stopped = op.Stopped();
  }
  if (!stopped) {
    TZNLampInfoForm form(instrument_.Status(), method_, this);
    form.ShowLampInfo(channel - 1);
  }
  SetLampCommandsEnabled(true);
}

// Locks the bars and the lamp information buttons together, since both ways of talking to the
// lamps use the same link.
void TSaParamForm::SetLampCommandsEnabled(bool on) {
  for (QWidget* w : {static_cast<QWidget*>(FirstElementBar), static_cast<QWidget*>(SecondElementBar),
                     static_cast<QWidget*>(ThirdElementBar), static_cast<QWidget*>(ALampBtn),
                     static_cast<QWidget*>(BLampBtn), static_cast<QWidget*>(CLampBtn)})
    w->setEnabled(on);
}

void TSaParamForm::ColorPanelClick(int channel) {
  // The channel counts from 0 here, unlike in LampInfoClick, and indexes Color directly.
  if (channel < 0 || channel > 2) return;
  QColorDialog dialog(sa::ColorOfSetting(method_.SystemParams.Color[channel]), this);
  if (ShowModal(dialog) != QDialog::Accepted) return;
  // Must be stored before the refresh, because LoadColorPanels reads the colours back from the
  // method.
  method_.SystemParams.Color[channel] = sa::SettingOfColor(dialog.currentColor());
  panels_.RefreshChannelColors();
  LoadColorPanels();
}

void TSaParamForm::LoadColorPanels() {
  QLabel* panels[3] = {FirstColorPanel, SecondColorPanel, ThirdColorPanel};
  for (int c = 0; c < 3; ++c) {
    QPalette palette = panels[c]->palette();
    palette.setColor(QPalette::Window, sa::ColorOfSetting(method_.SystemParams.Color[c]));
    panels[c]->setPalette(palette);
  }
}
