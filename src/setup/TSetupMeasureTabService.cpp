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
#include <memory>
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
#include "link/FreshReadings.h"
#include "link/InstrumentConnect.h"
#include "link/LongOperation.h"
#include "link/TVtComm32.h"
#include "setup/ServiceSteps.h"
#include "setup/TSetupMeasureTab.h"
#include "setup/TSpinEdit.h"
#include "widgets/TLongOperationForm.h"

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
constexpr char kSvc_NoNewReadingStr[] =
    "The reference light was not adjusted: no new reading came from the instrument.";
constexpr char kSvc_AdjustReferenceStr[] = "The reference light intensity adjustment...";

// The long operations of the tab: the setup page disabled, the window
// with its Stop on top with `text`; after a stop the furnace (or the
// reference-light motor) stays where it stood: nothing is sent, and that is
// what the operation says.
class SvcMotorOperation {
 public:
  SvcMotorOperation(Instrument& instrument, Measurement& measurement, QWidget* page, const QString& name,
                    const QString& left, const char* text)
      : op_(instrument, &measurement, name), disabled_(page) {
    op_.SetView(std::make_unique<TLongOperationForm>([this] { op_.Stop(); }, page));
    op_.SetSafeState({{left, {}}});
    op_.ShowStep(SvcText(text));
  }
  LongOperation& op() { return op_; }

 private:
  LongOperation op_;
  SvcDisabled disabled_;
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
    SvcMotorOperation frame(instrument_, measurement_, &page_, QStringLiteral("The furnace height motor initialisation"),
                            QStringLiteral("the furnace height motor not initialised, where the stop found it"),
                            kSvc_InitFurnaceHigStr);
    done = frame.op()
               .Exchange([](LinkCommands& c) { return c.InitMotor(kServiceFurnaceMotor, 150); }, {.seconds = 150})
               .Done();
    if (frame.op().Stopped()) return;
  }
  if (!done) {
    ShowError(SvcText(kSvc_FaileInitFurMotorStr));
    return;
  }
  if (instrument_.Link().Exchange([](LinkCommands& c) { return c.ReadFurnaceHeight(2); }, {.seconds = 2}).Done())
    HeightEdit->setText(SvcHeightText(instrument_.Status()));
}

void TSetupMeasureTab::HeightButtonClick() { ApplyFurnaceHeight(); }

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
  SvcMotorOperation frame(instrument_, measurement_, &page_, QStringLiteral("The furnace height adjustment"),
                          QStringLiteral("the furnace where the stop found it, not at %1 mm").arg(*height),
                          kSvc_ControlFurHigStr);
  LongOperation& op = frame.op();
  const float h = static_cast<float>(*height);
  if (!op.Exchange([h](LinkCommands& c) { return c.SetFurnaceHeight(h); }, {.seconds = 3}).Done()) {
    if (!op.Stopped()) SvcErrorBox(kSvc_Command_error47);
    return false;
  }
  op.Pause(200);
  if (!op.Exchange([](LinkCommands& c) { return c.AdjustFurnaceHeight(200); }, {.seconds = 200}).Done()) {
    if (!op.Stopped()) SvcErrorBox(kSvc_Command_error46);
    return false;
  }
  if (op.Exchange([](LinkCommands& c) { return c.ReadFurnaceHeight(2); }, {.seconds = 2}).Done())
    HeightEdit->setText(SvcHeightText(instrument_.Status()));
  return !op.Stopped();
}

// ---- Reference light automatic adjustment ---------------------------------------

void TSetupMeasureTab::AdjustReferenceLight(int channel) {
  if (channel < 1 || channel > 3) return;
  SvcMotorOperation frame(
      instrument_, measurement_, &page_, QStringLiteral("The reference light adjustment"),
      QStringLiteral("the reference light motor of channel %1 where the stop found it").arg(QChar(u'A' + channel - 1)),
      kSvc_AdjustReferenceStr);
  LongOperation& op = frame.op();
  if (!op.Exchange([](LinkCommands& c) { return c.SelectReferenceLight(); }, {.seconds = 10}).Done()) {
    if (op.Stopped()) return;
    ShowError(SvcText(kSvc_TransformLightStr));
  }

  // The channel's reading from a live point made after `moved` (noted when
  // the light path or the last move was answered): a point from before it
  // would judge where the motor was.  None (said once) when none came.
  const FreshReadings readings(instrument_, &measurement_.Live());
  float level = 0;
  const auto readAfter = [&](const ReadingMoment& moved) {
    const auto point = AwaitReading([&] { return readings.LivePoint(moved); }, kReferenceLightWaitMs,
                                    [&op] { return op.Stopped(); });
    if (point) {
      level = point->Get(channel - 1);
      return true;
    }
    if (!op.Stopped()) ShowError(SvcText(kSvc_NoNewReadingStr));
    return false;
  };
  // One move, tried once more when it fails, then the pause and a reading
  // made after the move; false (with the message) when the second try
  // failed too or no reading came, false without one after a stop.
  const auto move = [&](int direction) {
    const auto send = [channel, direction](LinkCommands& c) {
      return c.MoveReferenceLightMotor(channel, direction, kServiceReferenceStep, 5);
    };
    if (!op.Exchange(send, {.seconds = 5, .again = 1}).Done()) {
      if (!op.Stopped()) ShowError(SvcText(kSvc_FaileRegulateStr));
      return false;
    }
    const ReadingMoment moved = readings.Now();
    return op.Pause(kServiceReferencePauseMs) && readAfter(moved);
  };

  if (!readAfter(readings.Now())) return;
  if (level > kServiceReferenceHigh) {
    // Too bright: down in small moves.  At the motor's end stop the light
    // never drops, so the moves are bounded.
    for (int moves = 0; level > kServiceReferenceHigh; ++moves) {
      if (moves >= kServiceMaxMovesDown) {
        ShowError(SvcText(kSvc_FaileRegulateStr));
        break;
      }
      if (!move(0)) break;
    }
  } else if (level < kServiceReferenceLow) {
    // Too dark: up in small moves, keeping each reading; after enough of
    // them go back to the brightest position.
    std::vector<float> recorded;
    recorded.reserve(kServiceReferenceRoom);
    while (level < kServiceReferenceLow) {
      if (!move(1)) break;
      recorded.push_back(level);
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
        if (!op.Exchange(moveBack, {.seconds = 10}).Done() && !op.Stopped())
          ShowError(SvcText(kSvc_FaileRegulateStr));
        break;
      }
    }
  }
}
