// The work mode, the intake volumes and the sampling mode of the setup
// page's measurement tab: stored in the method, turned into the auto sampler's valve open
// times and sent to the instrument; and the debug group of the valve
// constant B.
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <memory>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "link/Instrument.h"
#include "link/LongOperation.h"
#include "link/TVtComm32.h"
#include "setup/ParamText.h"
#include "setup/TSetupMeasureTab.h"
#include "widgets/TLongOperationForm.h"
#include "widgets/WaitCursor.h"

namespace {

constexpr int kVolMsgCarrierRange = 171;
constexpr int kVolMsgInvalidData = 0;
constexpr char kVolMicroInitFailed[] =
    "Micro-volume auto sampler initialization failed, please check connections.";  // _MessageTransfer7
constexpr char kVolSendFailed[] = "Set up carrier fluid, sample Volumecommand errors!";  // _Command_error38
constexpr char kVolBadText[] = "Sample volume set error, please input again!";  // _ReInputDataStr
constexpr char kVolModeSendFailed[] = "Set sampling mode command errors";  // _Command_error49

constexpr int kMicroSyringe = 1;      // mechanism of the micro-volume syringe
constexpr int kMicroInitSeconds = 60;
constexpr int kVolumesWaitSeconds = 3;
constexpr int kSamplingWaitSeconds = 3;
constexpr double kValveSecondsPerMl = 1.25;
constexpr double kMaxCarrier = 3.0;  // mL
constexpr char kVolMicroInitText[] = "Micro-volume auto sampler initializing...";

}  // namespace

void TSetupMeasureTab::BuildHostModeGroup() {
  // Never shown; the fluorescence host is ticked.
  HostModeGroupBox = new QGroupBox(QStringLiteral("Host mode"), this);
  HostModeGroupBox->setObjectName(QStringLiteral("HostModeGroupBox"));
  auto* layout = new QGridLayout(HostModeGroupBox);
  KVRadioButton = new QRadioButton(QStringLiteral("Fluorescence mode"), HostModeGroupBox);
  KVRadioButton->setObjectName(QStringLiteral("KVRadioButton"));
  PARadioButton = new QRadioButton(QStringLiteral("Configuration mode"), HostModeGroupBox);
  PARadioButton->setObjectName(QStringLiteral("PARadioButton"));
  KVRadioButton->setChecked(true);
  layout->addWidget(KVRadioButton, 0, 0);
  layout->addWidget(PARadioButton, 1, 0);
  HostModeGroupBox->hide();
}

int TSetupMeasureTab::ChosenWorkMode() const {
  if (MicInjectRadioButton->isChecked()) return 1;
  if (MicHgRadioButton->isChecked()) return 2;
  return 0;
}

bool TSetupMeasureTab::ApplyVolumes() {
  WaitCursor cursor;
  // 1. The work mode is stored first, whatever follows.
  const int mode = ChosenWorkMode();
  method_.SamplingParams.WorkMode = static_cast<uint16_t>(mode);

  // 2. The three volumes and the valve constant.
  const std::optional<double> first = ParamText::Real(HClFirstEdit->text());
  const std::optional<double> second = ParamText::Real(HClSecondEdit->text());
  const std::optional<double> sample = ParamText::Real(SampleEdit->text());
  const std::optional<double> b = ParamText::Real(AscMVEdit->text());
  if (!first || !second || !sample || !b) {
    ShowStopError(QString::fromUtf8(kVolBadText));
    return false;
  }
  // 3. The carriers, in every work mode.
  if (*first < 0 || *first > kMaxCarrier || *second < 0 || *second > kMaxCarrier) {
    ShowMessageByCode(kVolMsgCarrierRange);
    return false;
  }
  // The limits of Apply hold here too: the valve constant's button reaches
  // this without them, and the line carries each volume in 16 bits.
  if (!CheckVolumeLimits()) return false;
  // A negative constant would give negative valve open times.
  if (*b < 0) {
    ShowError(MessageText(kVolMsgInvalidData));
    return false;
  }

  // 4. Micro samples: the micro-volume syringe first.
  if (mode == 1) {
    // A stop halts the syringe's pump and leaves the volumes unsent: the
    // Apply ends here.
    bool ready = false;
    bool stopped = false;
    {
      LongOperation op(instrument_, &measurement_, QStringLiteral("The micro syringe initialisation"));
      op.SetView(std::make_unique<TLongOperationForm>([&op] { op.Stop(); }, &page_));
      op.SetSafeState({LongOperation::FlowCircuitHalt()});
      op.ShowStep(QString::fromLatin1(kVolMicroInitText));
      ready = op.Exchange([](LinkCommands& c) { return c.InitMotor(kMicroSyringe, kMicroInitSeconds); },
                          {.seconds = kMicroInitSeconds})
                  .Done();
      stopped = op.Stopped();
    }
    if (stopped) return false;
    if (!ready) {
      ShowInfo(QString::fromLatin1(kVolMicroInitFailed));
      return false;
    }
  }

  // 5., 6. Stored, with the valve open times the measurement uses.
  method_.SamplingParams.HClFirsAmt = *first;
  method_.SamplingParams.HClSecondAmt = *second;
  method_.SamplingParams.SampleAmt = *sample;
  method_.DelayB = *b;
  method_.FirstCarrierValveTime = kValveSecondsPerMl * *first + method_.DelayB;
  method_.SecondCarrierValveTime = kValveSecondsPerMl * *second + method_.DelayB;
  method_.SampleValveTime = kValveSecondsPerMl * *sample + method_.DelayB;

  // 7. Sent; only a command that did not go out fails (the instrument may
  // not answer this one).
  const double v1 = *first, v2 = *second, s = *sample;
  const ExchangeResult r = instrument_.Link().Exchange(
      [mode, v1, v2, s](LinkCommands& c) { return c.SetVolumes(mode, v1, v2, s); }, {.seconds = kVolumesWaitSeconds});
  if (!r.WentOut()) {  // a missing or late reply counts as taken
    ShowStopError(QString::fromUtf8(kVolSendFailed));
    return false;
  }
  return true;
}

bool TSetupMeasureTab::ApplySamplingMode() {
  WaitCursor cursor;
  const int host = KVRadioButton->isChecked() ? 0 : 1;
  const int addition = ManualRadioButton->isChecked() ? 0 : 1;
  const int mode = ChosenWorkMode();
  const ExchangeResult r = instrument_.Link().Exchange(
      [host, addition, mode](LinkCommands& c) { return c.SetSamplingMode(host, addition, mode); },
      {.seconds = kSamplingWaitSeconds});
  if (!r.WentOut()) {  // a missing or late reply counts as taken
    ShowStopError(QString::fromUtf8(kVolModeSendFailed));
    return false;
  }
  method_.MeasureParams.IsASC = static_cast<uint8_t>(addition);
  return true;
}

void TSetupMeasureTab::AscMVButtonClick() { ApplyVolumes(); }
