// The service controls of the setup page's measurement tab: the
// furnace-height group and the automatic adjustment of the reference light.  Each control sends one or a few
// commands, waits for the reply and reports what failed.
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "foundation/Clock.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/LinkOperationGuard.h"
#include "core/IMainWindowPanels.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "link/InstrumentConnect.h"
#include "link/TVtComm32.h"
#include "setup/ServiceSteps.h"
#include "setup/TSetupMeasureTab.h"
#include "setup/TSpinEdit.h"
#include "widgets/TManualWarnForm.h"

using namespace ServiceSteps;

namespace {

constexpr int kServiceMaxFurnaceHeight = 22;  // mm
constexpr int kServiceReferencePauseMs = 200;
constexpr float kServiceReferenceLow = 300;
constexpr float kServiceReferenceHigh = 600;
constexpr int kServiceReferenceStep = 10;
constexpr int kServiceReferenceRoom = 100;     // recorded readings
constexpr int kServiceReferenceReadings = 70;  // the search ends above this many
constexpr int kServiceMaxMovesDown = 100;

constexpr char kSvc_InitFurnaceHigStr[] = "Furnace height initializing, do not operate...";
constexpr char kSvc_FaileInitFurMotorStr[] = "Furnace height motor initialization failed!";
constexpr char kSvc_ControlFurHigStr[] = "Furnace height adjusting, cannot carry on the other operation...";
constexpr char kSvc_Command_error47[] = "Furnace height adjust command errors";
constexpr char kSvc_Command_error46[] = "Furnace height adjust command errors";
constexpr char kSvc_ResetFurnaceHigStr[] = "The furnace height setting error, please reset!";
constexpr char kSvc_RangeFurnaceStr[] = "Furnace height range is between 0~22!";
constexpr char kSvc_TransformLightStr[] = "Conversion of the reference light path failure!";
constexpr char kSvc_FaileRegulateStr[] = "The reference light intensity control motor tuning failure!";

// The frame of the long furnace operations: the setup page disabled, the
// keep-alive silent and the busy window on top with `text`.
class SvcFurnaceFrame {
 public:
  SvcFurnaceFrame(QWidget* form, std::atomic<uint8_t>& keepAlivePaused, const char* text)
      : disabled_(form), quiet_(std::in_place, keepAlivePaused), busy_(new TManualWarnForm(form, true)) {
    busy_->ShowText(SvcText(text));
  }
  ~SvcFurnaceFrame() { Close(); }
  // Closes and frees the busy window, enables the form and lets the
  // keep-alive go on.
  void Close() {
    if (busy_) {
      busy_->close();
      delete busy_;
    }
    quiet_.reset();
    disabled_.reset();
  }
  SvcFurnaceFrame(const SvcFurnaceFrame&) = delete;
  SvcFurnaceFrame& operator=(const SvcFurnaceFrame&) = delete;

 private:
  std::optional<SvcDisabled> disabled_;
  std::optional<SvcKeepAliveQuiet> quiet_;
  QPointer<TManualWarnForm> busy_;
};

// The furnace height read back (0.1 mm) shown in whole millimetres.
QString SvcHeightText(const Status& status) {
  return QString::number(std::lround(status.InstrumentReadings.FurnaceHeight.load()));
}

}  // namespace

bool TSetupMeasureTab::IsFurnaceHeightValid(long long height) {
  return height >= 0 && height <= kServiceMaxFurnaceHeight;
}

// ---- Furnace height ------------------------------------------------------------

void TSetupMeasureTab::StoInitButtonClick() {
  bool done = false;
  {
    SvcFurnaceFrame frame(&page_, measurement_.KeepAlivePaused, kSvc_InitFurnaceHigStr);
    done = instrument_.Link()
               .Exchange([](LinkCommands& c) { return c.InitMotor(kServiceFurnaceMotor, 150); }, {.seconds = 150})
               .Done();
  }
  if (!done) {
    ShowError(SvcText(kSvc_FaileInitFurMotorStr));
    return;
  }
  if (instrument_.Link().Exchange([](LinkCommands& c) { return c.ReadFurnaceHeight(2); }, {.seconds = 2}).Done())
    HeightEdit->setText(SvcHeightText(instrument_.Status()));
}

void TSetupMeasureTab::HeightButtonClick() {
  SvcFurnaceFrame frame(&page_, measurement_.KeepAlivePaused, kSvc_ControlFurHigStr);
  ApplyFurnaceHeight();
}

bool TSetupMeasureTab::ApplyFurnaceHeight() {
  WaitCursor hourglass;
  const std::optional<long long> height = SvcInteger(HeightEdit->text());
  if (!height) {
    SvcErrorBox(kSvc_ResetFurnaceHigStr);
    return false;
  }
  // The instrument takes the height in tenths of a millimetre: a value past
  // the furnace's travel is refused here.
  if (!IsFurnaceHeightValid(*height)) {
    ShowError(SvcText(kSvc_RangeFurnaceStr));
    return false;
  }
  const float h = static_cast<float>(*height);
  if (!instrument_.Link().Exchange([h](LinkCommands& c) { return c.SetFurnaceHeight(h); }, {.seconds = 3}).Done()) {
    SvcErrorBox(kSvc_Command_error47);
    return false;
  }
  Clock::Delay(200);
  if (!instrument_.Link()
           .Exchange([](LinkCommands& c) { return c.AdjustFurnaceHeight(200); }, {.seconds = 200})
           .Done()) {
    SvcErrorBox(kSvc_Command_error46);
    return false;
  }
  if (instrument_.Link().Exchange([](LinkCommands& c) { return c.ReadFurnaceHeight(2); }, {.seconds = 2}).Done())
    HeightEdit->setText(SvcHeightText(instrument_.Status()));
  return true;
}

// ---- Reference light automatic adjustment ---------------------------------------

void TSetupMeasureTab::AdjustReferenceLight(int channel) {
  if (channel < 1 || channel > 3) return;
  if (!instrument_.Link().Exchange([](LinkCommands& c) { return c.SelectReferenceLight(); }, {.seconds = 10}).Done())
    ShowError(SvcText(kSvc_TransformLightStr));
  SvcDisabled disabled(RzGroupBox10);

  const auto reading = [this, channel] { return measurement_.Live().LivePoint(channel - 1); };
  // One move, tried once more when it fails; false (with the message) when
  // the second try failed too.
  const auto move = [this, channel](int direction) {
    const auto send = [channel, direction](LinkCommands& c) {
      return c.MoveReferenceLightMotor(channel, direction, kServiceReferenceStep, 5);
    };
    if (instrument_.Link().Exchange(send, {.seconds = 5, .again = 1}).Done()) return true;
    ShowError(SvcText(kSvc_FaileRegulateStr));
    return false;
  };

  if (reading() > kServiceReferenceHigh) {
    // Too bright: down in small moves.  At the motor's end stop the light
    // never drops, so the moves are bounded.
    for (int moves = 0; reading() > kServiceReferenceHigh; ++moves) {
      if (moves >= kServiceMaxMovesDown) {
        ShowError(SvcText(kSvc_FaileRegulateStr));
        break;
      }
      if (!move(0)) break;
      Clock::PauseWithoutInput(kServiceReferencePauseMs);
    }
  } else if (reading() < kServiceReferenceLow) {
    // Too dark: up in small moves, keeping each reading; after enough of
    // them go back to the brightest position.
    std::vector<float> recorded;
    recorded.reserve(kServiceReferenceRoom);
    while (reading() < kServiceReferenceLow) {
      if (!move(1)) break;
      Clock::PauseWithoutInput(kServiceReferencePauseMs);
      recorded.push_back(reading());
      if (static_cast<int>(recorded.size()) > kServiceReferenceReadings) {
        int64_t best = 0;
        int peak = 0;
        for (int i = 0; i < static_cast<int>(recorded.size()); ++i) {
          if (recorded[i] > static_cast<float>(best)) {
            best = static_cast<int64_t>(recorded[i]);
            peak = i;
          }
        }
        const int back = (static_cast<int>(recorded.size()) - peak) * kServiceReferenceStep;
        const auto moveBack = [channel, back](LinkCommands& c) {
          return c.MoveReferenceLightMotor(channel, 0, back, 10);
        };
        if (!instrument_.Link().Exchange(moveBack, {.seconds = 10}).Done()) ShowError(SvcText(kSvc_FaileRegulateStr));
        break;
      }
    }
  }
}
