// The speciation settings' apply sequence ("Ok" and "Apply"): every step
// checks its fields, stores them and sends them; a failing step shows its
// own message and the sequence goes on with the next one.  Ok checks every
// shown field first and sends nothing while one is refused.
#include <QCoreApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <cmath>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/LinkOperationGuard.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "link/LongOperation.h"
#include "link/TSAComm32.h"
#include "speciation/ISpeciationHost.h"
#include "speciation/SaLink.h"
#include "speciation/TSaParamForm.h"
#include "widgets/TLongOperationForm.h"
#include "widgets/WaitCursor.h"

namespace {

constexpr int kApplyReplySeconds = 3;
constexpr int kApplyRetryPauseMs = 1000;
constexpr int kApplyAfterLampsMs = 100;
constexpr int kApplyLampErrorCode = 228;  // "Sending lamp current error!"
constexpr int kFurnaceWaitSeconds = 2;
constexpr int kHeightPauseMs = 400;
constexpr int kHeightMoveSeconds = 200;
constexpr int kHeightReadSeconds = 2;
constexpr int kAccessoryWaitSeconds = 5;
constexpr double kMaxAtomizerHeight = 22.0;
constexpr int kMax16 = 65535;
constexpr int kMaxGasFlow = 1000;

void ApplyError(const QString& text) { PresentMessage(text, QString::fromLatin1(_Error), MB_OK | MB_ICONSTOP); }
void ApplyError(const char* text) { ApplyError(QString::fromUtf8(text)); }

std::optional<int> IntegerOf(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(v) : std::nullopt;
}
std::optional<double> NumberOf(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return ok ? std::optional<double>(v) : std::nullopt;
}

// The negative high voltage the instrument takes: a whole number of volts
// within 200..400.
std::optional<int> HighVoltageOf(const QString& text) {
  const std::optional<int> v = IntegerOf(text);
  return v && *v >= 200 && *v <= 400 ? v : std::nullopt;
}

// The dialog's panel disabled while the sequence runs.
class PanelLock {
 public:
  explicit PanelLock(QWidget* panel) : panel_(panel) { panel_->setEnabled(false); }
  ~PanelLock() { panel_->setEnabled(true); }
  PanelLock(const PanelLock&) = delete;
  PanelLock& operator=(const PanelLock&) = delete;

 private:
  QWidget* panel_;
};

}  // namespace

void TSaParamForm::Refuse(QWidget* field, const QString& text) {
  // A hidden field (the filament brightness, the filter) cannot be
  // corrected here: its refusal is told, but Ok does not wait on it.
  if (!refusedField_ && !field->isHidden()) {
    refusedField_ = field;
    refusedText_ = text;
  }
  ApplyError(text);
}

void TSaParamForm::ShowRefusedField() {
  if (!refusedField_) return;
  for (int i = 0; i < PageControl->count(); ++i)
    if (PageControl->widget(i)->isAncestorOf(refusedField_)) PageControl->setCurrentIndex(i);
  refusedField_->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(refusedField_)) edit->selectAll();
}

std::optional<int> TSaParamForm::StoredInteger(QLineEdit* field) {
  std::optional<int> v = IntegerOf(field->text());
  if (!v) Refuse(field, QStringLiteral("'%1' is not a valid integer value").arg(field->text()));
  return v;
}

std::optional<double> TSaParamForm::StoredNumber(QLineEdit* field) {
  std::optional<double> v = NumberOf(field->text());
  if (!v) Refuse(field, QStringLiteral("'%1' is not a valid floating point value").arg(field->text()));
  return v;
}

void TSaParamForm::OkBtnClick() {
  // Untouched since it was shown or last applied, the dialog holds the
  // values in force: nothing to send.  An edit made after Apply is applied.
  if (!Edited()) {
    accept();
    return;
  }
  // A value refused by the last Apply and not edited since: nothing new
  // to send; the dialog stays on that field.
  if (refusedField_ && FieldTexts() == appliedFields_) {
    ApplyError(refusedText_);
    ShowRefusedField();
    return;
  }
  // A refused value keeps the dialog open on its field, so the entry is
  // neither lost nor left out of force unnoticed; and it is found before
  // anything is sent (no gas, lamps, cooling or stirring of the steps
  // before it).
  refusedField_ = nullptr;
  refusedText_.clear();
  if (!ShownFieldsAccepted()) {
    appliedFields_ = FieldTexts();
    ShowRefusedField();
    return;
  }
  if (ApplySettings() && !refusedField_) {
    accept();
    return;
  }
  ShowRefusedField();
}

bool TSaParamForm::ShownFieldsAccepted() {
  // The refusal of `field` when `accepted` is false, as its step says it.
  const auto check = [this](QLineEdit* field, bool accepted, const QString& text) {
    if (accepted || field->isHidden()) return true;
    Refuse(field, text);
    return false;
  };
  const auto integerIn = [](QLineEdit* field, int low, int high) {
    const std::optional<int> v = IntegerOf(field->text());
    return v && *v >= low && *v <= high;
  };
  const auto number = [](QLineEdit* field) { return NumberOf(field->text()).has_value(); };
  const auto integer = [](QLineEdit* field) { return IntegerOf(field->text()).has_value(); };
  const auto notInteger = [](QLineEdit* field) {
    return QStringLiteral("'%1' is not a valid integer value").arg(field->text());
  };
  const auto notNumber = [](QLineEdit* field) {
    return QStringLiteral("'%1' is not a valid floating point value").arg(field->text());
  };
  const QString gasText = QStringLiteral("Set the argon carrier gas, shield gas flow rate error, please input again");
  if (!check(CarrierGasEdit, integer(CarrierGasEdit), gasText) ||
      !check(CarrierGasEdit, integerIn(CarrierGasEdit, 0, kMaxGasFlow),
             QStringLiteral("Argon flow range is 0~1000/min, please input again")) ||
      !check(SupportGasEdit, integer(SupportGasEdit), gasText) ||
      !check(SupportGasEdit, integerIn(SupportGasEdit, 0, kMaxGasFlow),
             QStringLiteral("Shield gas flow range is 0-1000ml/min, please input again!")))
    return false;
  QLineEdit* const currents[6] = {A_LCEdit, B_LCEdit, C_LCEdit, A_ALCEdit, B_BLCEdit, C_CLCEdit};
  for (int i = 0; i < 6; ++i) {
    QLineEdit* field = currents[i];
    if (!ChannelRowShown(i % 3)) continue;
    // Channel C's current beyond the range is sent as 0.
    if (!check(field, integer(field), field->text().isEmpty()
                                          ? notInteger(field)
                                          : QStringLiteral("Lamp current input error, please input again!")) ||
        !check(field, i % 3 == 2 || integerIn(field, 0, 100),
               QStringLiteral("Lamp current range is 0~100mA, please input again")))
      return false;
  }
  const std::optional<int> temperature = IntegerOf(TemperatureEdit->text());
  if (!check(HVEdit, number(HVEdit), notNumber(HVEdit)) ||
      !check(BrightnessEdit, integerIn(BrightnessEdit, 50, 250),
             QStringLiteral("Furnace filament brightness range is 50 ~ 250 degrees, please input again!")) ||
      !check(TemperatureEdit, temperature && *temperature >= 50 && *temperature <= 220 && *temperature % 10 == 0,
             QString::fromUtf8(
                 "Atomizer temperature range is 50 \uFF5E 220 degree and precision is 10, please input again!")) ||
      !check(HVEdit, HighVoltageOf(HVEdit->text()).has_value(),
             QStringLiteral("Negative high voltage range is 200~400V, please input again!")))
    return false;
  if (SetAtomHeightBox->isChecked()) {
    const std::optional<double> height = NumberOf(AtomHeightEdit->text());
    if (!check(AtomHeightEdit, height && *height >= 0 && *height <= kMaxAtomizerHeight,
               QStringLiteral("The furnace height setting error, please reset!")))
      return false;
  }
  for (QLineEdit* field : {EmptyFlowEdit, EmptyTimeEdit, FlowEdit, FilterEdit})
    if (!check(field, number(field), notNumber(field))) return false;
  for (QLineEdit* field : {MinPressureEdit, MaxPressureEdit})
    if (!check(field, integer(field), notInteger(field))) return false;
  return true;
}

void TSaParamForm::ApplyBtnClick() {
  // What an Apply put in force whole is what a later Ok compares with; after
  // a refused or failed step Ok applies again.
  if (ApplySettings() && lastApplyWhole_) shownFields_ = FieldTexts();
  Applied = true;
}

void TSaParamForm::CancelBtnClick() { reject(); }

bool TSaParamForm::ChannelRowShown(int channel) const {
  const QSlider* bars[3] = {FirstElementBar, SecondElementBar, ThirdElementBar};
  return channel >= 0 && channel < 3 && !bars[channel]->isHidden();
}

bool TSaParamForm::UpdateActiveChannelMask() {
  const QSlider* bars[3] = {FirstElementBar, SecondElementBar, ThirdElementBar};
  int32_t mask = 0;
  for (int c = 0; c < 3; ++c)
    if (!bars[c]->isHidden() && measurement_.LampStates[c] == LampInUse) mask |= 1 << c;
  measurement_.LampChannelMask = mask;
  return true;
}

std::optional<GRADIENT_PARAMS> TSaParamForm::GradientFromGrid() {
  GRADIENT_PARAMS program;
  program.RowCount = std::min(GridRowCount() - 1, GRADIENT_PARAMS::kMaxRows);
  for (int i = 0; i < program.RowCount; ++i) {
    const int row = i + 1;
    // Names the row and the column of a cell that holds no number.
    const auto refuse = [this, row](int column, const char* kind) {
      const QTableWidgetItem* header = GradTableGrid->horizontalHeaderItem(column);
      Refuse(GradTableGrid, QStringLiteral("Gradient row %1, %2: '%3' is not a valid %4 value; nothing was applied.")
                                .arg(row)
                                .arg(header ? header->text() : QString::number(column), GridCell(column, row),
                                     QLatin1String(kind)));
      return std::nullopt;
    };
    const std::optional<int> time = IntegerOf(GridCell(1, row));
    if (!time) return refuse(1, "integer");
    const std::optional<double> a = NumberOf(GridCell(2, row));
    if (!a) return refuse(2, "floating point");
    const std::optional<double> b = NumberOf(GridCell(3, row));
    if (!b) return refuse(3, "floating point");
    const std::optional<double> rowFlow = NumberOf(GridCell(4, row));
    if (!rowFlow) return refuse(4, "floating point");
    const std::optional<int> pressure = IntegerOf(GridCell(5, row));
    if (!pressure) return refuse(5, "integer");
    const std::optional<int> style = IntegerOf(GridCell(6, row));
    if (!style) return refuse(6, "integer");
    program.Time[i] = *time;
    program.PercentA[i] = float(*a);
    program.PercentB[i] = float(*b);
    program.Flow[i] = float(*rowFlow);
    program.MaxPressure[i] = *pressure;
    program.CurveStyle[i] = *style;
  }
  return program;
}

bool TSaParamForm::ApplySettings() {
  LinkOperationGuard linkHeld(instrument_.Operations());
  // Whatever the sequence stored before it ended, the pages show it.
  struct StoredShown {
    ISpeciationHost& host;
    ~StoredShown() { host.SettingsApplied(); }
  } shown{host_};
  refusedField_ = nullptr;
  refusedText_.clear();
  appliedFields_ = FieldTexts();
  // The gradient grid is read before anything is stored or sent: a cell
  // that holds no number ends the sequence here, naming its row and column.
  const bool gradient = method_.PumpParams.PumpCount == 2 && method_.PumpParams.UseGradTable;
  std::optional<GRADIENT_PARAMS> program;
  if (gradient && !(program = GradientFromGrid())) return false;
  lastApplyWhole_ = false;
  UpdateActiveChannelMask();
  PanelLock lock(MainPanel);
  bool whole = ApplyGasFlows();

  // The rows of channels the instrument does not have are hidden: their
  // fields are neither stored nor sent.
  QLineEdit* const currentFields[6] = {A_LCEdit, B_LCEdit, C_LCEdit, A_ALCEdit, B_BLCEdit, C_CLCEdit};
  SA_LAMP_PARAMS& sa = method_.SaLampParams;
  int32_t* const saCurrents[6] = {&sa.MainCurrent[0], &sa.MainCurrent[1], &sa.MainCurrent[2],
                                  &sa.AuxCurrent[0],  &sa.AuxCurrent[1],  &sa.AuxCurrent[2]};
  int currents[6];
  for (int i = 0; i < 6; ++i) {
    if (!ChannelRowShown(i % 3)) continue;
    const std::optional<int> v = StoredInteger(currentFields[i]);
    if (!v) return false;
    currents[i] = *v;
  }
  // The accessory's copy of the currents takes what the lamp step took:
  // a refused current is stored nowhere.
  lampCurrentsTaken_ = false;
  whole = ApplyLampCurrents() && whole;
  if (lampCurrentsTaken_)
    for (int i = 0; i < 6; ++i)
      if (ChannelRowShown(i % 3)) *saCurrents[i] = currents[i];

  // Likewise the high voltage: stored only once its range check passed.
  const std::optional<double> hv = StoredNumber(HVEdit);
  if (!hv) return false;
  if (HighVoltageOf(HVEdit->text())) method_.SaLampParams.HV = float(*hv);
  whole = ApplyFurnaceAndHighVoltage() && whole;

  if (SetAtomHeightBox->isChecked()) {
    // The furnace move is a long operation of its own: its Stop (or Esc, or
    // a confirmed close) ends the Apply there, and nothing after it is sent.
    LongOperation op(instrument_, &measurement_, QStringLiteral("The furnace height adjustment"));
    op.SetView(std::make_unique<TLongOperationForm>([&op] { op.Stop(); }, this));
    op.SetSafeState({{QStringLiteral("the furnace where the stop found it; the later settings not applied"), {}}});
    op.ShowStep(QStringLiteral("Furnace height adjusting..."));
    whole = ApplyAtomizerHeight(op) && whole;
    if (op.Stopped()) return false;
  }
  StoreReadTimeAndHeight();

  const std::optional<double> flushFlow = StoredNumber(EmptyFlowEdit);
  if (!flushFlow) return false;
  method_.PumpParams.FlushFlow = float(*flushFlow);
  const std::optional<double> flushTime = StoredNumber(EmptyTimeEdit);
  if (!flushTime) return false;
  method_.PumpParams.FlushTime = static_cast<int32_t>(std::trunc(*flushTime));
  const std::optional<double> flow = StoredNumber(FlowEdit);
  if (!flow) return false;
  method_.PumpParams.Flow = float(*flow);
  const std::optional<int> minPressure = StoredInteger(MinPressureEdit);
  if (!minPressure) return false;
  method_.PumpParams.MinPressure = *minPressure;
  const std::optional<int> maxPressure = StoredInteger(MaxPressureEdit);
  if (!maxPressure) return false;
  method_.PumpParams.MaxPressure = *maxPressure;
  method_.PumpParams.PressureUnit = PsiBtn->isChecked() ? QStringLiteral("psi") : QStringLiteral("mpa");

  host_.ShowPumpPressurePanel(method_.PumpParams.PumpCount == 2);

  const std::optional<double> filter = StoredNumber(FilterEdit);
  if (!filter) return false;
  method_.FilterParams.Filter = *filter;

  if (program) {
    // A refused program is neither stored nor sent.
    if (const int bad = FirstInvalidGradientRow(*program)) {
      Refuse(GradTableGrid, QString::fromLatin1(kGradientRefused) + QStringLiteral(" (row %1)").arg(bad));
      whole = false;
    } else {
      method_.GradientParams = *program;
      whole = SendGradientProgram(*program) && whole;
    }
  }

  const bool cooling = chkCooling->isChecked();
  if (!instrument_.Link()
           .Exchange(
               [cooling](LinkCommands& c) { return cooling ? c.Accessory().PeltierOn() : c.Accessory().PeltierOff(); },
               {.seconds = kAccessoryWaitSeconds})
           .Done()) {
    ApplyError(cooling ? "Peltier start command failed" : "Peltier stop command failed");
    whole = false;
  }
  const bool stirring = chkStirring->isChecked();
  if (!instrument_.Link()
           .Exchange(
               [stirring](LinkCommands& c) { return stirring ? c.Accessory().StirOn() : c.Accessory().StirOff(); },
               {.seconds = kAccessoryWaitSeconds})
           .Done()) {
    ApplyError(stirring ? "magnetic stirring start command failed" : "magnetic stirring stop command failed");
    whole = false;
  }
  lastApplyWhole_ = whole;
  return true;
}

bool TSaParamForm::ApplyGasFlows() {
  WaitCursor hourglass;
  // Whole numbers only, checked before they are narrowed to the frame's
  // 16 bits.
  const std::optional<int> carrierText = IntegerOf(CarrierGasEdit->text());
  if (!carrierText) {
    Refuse(CarrierGasEdit, QStringLiteral("Set the argon carrier gas, shield gas flow rate error, please input again"));
    return false;
  }
  if (*carrierText < 0 || *carrierText > kMaxGasFlow) {
    Refuse(CarrierGasEdit, QStringLiteral("Argon flow range is 0~1000/min, please input again"));
    return false;
  }
  const uint16_t carrier = static_cast<uint16_t>(*carrierText);
  method_.SamplingParams.GasAmt = carrier;
  const std::optional<int> shieldText = IntegerOf(SupportGasEdit->text());
  if (!shieldText) {
    Refuse(SupportGasEdit, QStringLiteral("Set the argon carrier gas, shield gas flow rate error, please input again"));
    return false;
  }
  if (*shieldText < 0 || *shieldText > kMaxGasFlow) {
    Refuse(SupportGasEdit, QStringLiteral("Shield gas flow range is 0-1000ml/min, please input again!"));
    return false;
  }
  const uint16_t shield = static_cast<uint16_t>(*shieldText);
  method_.SamplingParams.PBGasAmt = shield;
  if (!instrument_.Link()
           .Exchange([carrier, shield](LinkCommands& c) { return c.SetGasFlows(carrier, shield); },
                     {.seconds = kApplyReplySeconds})
           .Done()) {
    ApplyError("Set carrier and shielding traffic command errors");
    return false;
  }
  return true;
}

bool TSaParamForm::ApplyLampCurrents() {
  // Fields in the order A, B, C main, then A, B, C aux.
  QLineEdit* const fields[6] = {A_LCEdit, B_LCEdit, C_LCEdit, A_ALCEdit, B_BLCEdit, C_CLCEdit};
  LAMP_PARAMS& lamps = method_.LampParams;
  int32_t* const stored[6] = {&lamps.MainCurrent[0], &lamps.MainCurrent[1], &lamps.MainCurrent[2],
                              &lamps.AuxCurrent[0],  &lamps.AuxCurrent[1],  &lamps.AuxCurrent[2]};
  // Every field is checked before any is stored: a refused step stores none.
  std::array<std::optional<int>, 6> taken{};
  for (int i = 0; i < 6; ++i) {
    const QString text = fields[i]->text();
    if (text.isEmpty() || !ChannelRowShown(i % 3)) continue;
    const std::optional<int> v = IntegerOf(text);
    if (!v) {
      Refuse(fields[i], QStringLiteral("Lamp current input error, please input again!"));
      return false;
    }
    const bool channelC = i % 3 == 2;
    if (*v >= 0 && *v <= 100) {
      taken[i] = *v;
    } else if (channelC) {
      taken[i] = 0;
    } else {
      Refuse(fields[i], QStringLiteral("Lamp current range is 0~100mA, please input again"));
      return false;
    }
  }
  for (int i = 0; i < 6; ++i)
    if (taken[i]) *stored[i] = *taken[i];
  lampCurrentsTaken_ = true;
  // A hidden channel's lamp is sent 0 and 0, as a lamp-state change sends
  // it; a mercury lamp runs without aux current (its field is disabled).
  std::array<int, 6> send{};  // A main, A aux, B main, B aux, C main, C aux
  for (int c = 0; c < 3; ++c) {
    if (measurement_.LampStates[c] == LampStopped || !ChannelRowShown(c)) continue;
    send[2 * c] = method_.LampParams.MainCurrent[c];
    send[2 * c + 1] = method_.ChannelParams.Element[c] == kMercuryElement ? 0 : method_.LampParams.AuxCurrent[c];
  }
  if (!instrument_.Link()
           .Exchange([i = send](LinkCommands& c) { return c.SetLampCurrents(i[0], i[1], i[2], i[3], i[4], i[5]); },
                     {.seconds = kApplyReplySeconds, .again = 1, .pauseMs = kApplyRetryPauseMs})
           .Done()) {
    ShowMessageByCode(kApplyLampErrorCode);
    return false;
  }
  Clock::Sleep(kApplyAfterLampsMs);
  return true;
}

bool TSaParamForm::ApplyFurnaceAndHighVoltage() {
  WaitCursor hourglass;
  static constexpr char kCommandFailed[] =
      "Ignition furnace filament brightness, atomizer temperature or negative high voltage command sending failed!";
  // A field that holds no whole number, or one outside its range, is
  // refused with that field's input message before anything is sent.
  const std::optional<int> brightness = IntegerOf(BrightnessEdit->text());
  if (!brightness || *brightness < 50 || *brightness > 250) {
    Refuse(BrightnessEdit, QStringLiteral("Furnace filament brightness range is 50 ~ 250 degrees, please input again!"));
    return false;
  }
  const std::optional<int> temperature = IntegerOf(TemperatureEdit->text());
  if (!temperature || *temperature < 50 || *temperature > 220 || *temperature % 10 != 0) {
    Refuse(TemperatureEdit,
           QString::fromUtf8("Atomizer temperature range is 50 \uFF5E 220 degree and precision is 10, please input again!"));
    return false;
  }
  method_.SamplingParams.Temperature = static_cast<uint16_t>(*temperature);
  const std::optional<int> voltage = HighVoltageOf(HVEdit->text());
  if (!voltage) {
    Refuse(HVEdit, QStringLiteral("Negative high voltage range is 200~400V, please input again!"));
    return false;
  }
  method_.LampParams.HV = *voltage;
  // A frame the line did not take is written once more a second later; the
  // reply itself is only awaited.
  const auto send = [brightness = uint16_t(*brightness), temperature = uint16_t(*temperature),
                     voltage = uint16_t(*voltage)](LinkCommands& c) {
    return c.SetFurnaceAndHighVoltage(brightness, temperature, voltage);
  };
  const auto written = [this, &send] {
    const LinkError e = instrument_.Link().Exchange(send, {.seconds = kFurnaceWaitSeconds}).error;
    return e == LinkError::None || e == LinkError::NoReply || e == LinkError::Unclear;
  };
  if (!written()) {
    Clock::Delay(kApplyRetryPauseMs);
    if (!written()) {
      ApplyError(kCommandFailed);
      return false;
    }
  }
  return true;
}

bool TSaParamForm::ApplyAtomizerHeight(LongOperation& op) {
  WaitCursor hourglass;
  // The height is a number of millimetres with one decimal, sent in tenths.
  const std::optional<double> height = NumberOf(AtomHeightEdit->text());
  if (!height || *height < 0 || *height > kMaxAtomizerHeight) {
    Refuse(AtomHeightEdit, QStringLiteral("The furnace height setting error, please reset!"));
    return false;
  }
  const float mm = float(*height);
  if (!op.Exchange([mm](LinkCommands& c) { return c.SetFurnaceHeight(mm); }, {.seconds = kApplyReplySeconds})
           .Done()) {
    if (!op.Stopped()) ApplyError("Furnace height adjust command errors");
    return false;
  }
  op.Pause(kHeightPauseMs);
  if (!op.Exchange([](LinkCommands& c) { return c.AdjustFurnaceHeight(kHeightMoveSeconds); },
                   {.seconds = kHeightMoveSeconds})
           .Done()) {
    if (!op.Stopped()) ApplyError("Furnace height adjust command errors");
    return false;
  }
  op.Exchange([](LinkCommands& c) { return c.ReadFurnaceHeight(kHeightReadSeconds); }, {.seconds = kHeightReadSeconds})
      .Done();
  return !op.Stopped();
}

bool TSaParamForm::StoreReadTimeAndHeight() {
  if (ReadTimeEdit->text().isEmpty()) return true;
  const std::optional<int> minutes = IntegerOf(ReadTimeEdit->text());
  if (!minutes) return false;
  method_.SaReadTime = *minutes;
  method_.MeasureParams.ReadTime = static_cast<uint16_t>(*minutes * 60 + 3);
  host_.ResetSampleAxes();
  if (AtomHeightEdit->text().isEmpty()) return true;
  const std::optional<double> height = NumberOf(AtomHeightEdit->text());
  if (!height) return false;
  method_.SaAtomizerHeight = float(*height);
  return true;
}

bool TSaParamForm::GradientProgramValid(const GRADIENT_PARAMS& program) {
  return FirstInvalidGradientRow(program) == 0;
}

int TSaParamForm::FirstInvalidGradientRow(const GRADIENT_PARAMS& program) {
  int previous = 0;
  for (int i = 0; i < program.RowCount; ++i) {
    const int row = i + 1;
    const long long seconds = (static_cast<long long>(program.Time[i]) - previous) * 60;
    if (seconds < 0 || seconds > kMax16) return row;
    previous = program.Time[i];
    for (float share : {program.PercentA[i], program.PercentB[i]})
      if (!(share >= 0.0f && share <= 100.0f)) return row;
    const double flow = double(program.Flow[i]) * 1000.0;
    if (!(flow >= 0.0 && flow <= kMax16)) return row;
    if (program.MaxPressure[i] < 0 || program.MaxPressure[i] > kMax16) return row;
  }
  return 0;
}

bool TSaParamForm::SendGradientProgram(GRADIENT_PARAMS program) {
  const int rows = program.RowCount;
  TSAComm32& accessory = instrument_.Accessory();
  instrument_.Link()
      .Exchange([rows](LinkCommands& c) { return c.Accessory().BeginGradient(rows, 0); },
                {.seconds = kApplyReplySeconds})
      .Done();
  int failures = 0;
  for (int i = 0; i < rows; ++i) {
    const int minutes = program.Time[i] - (i > 0 ? program.Time[i - 1] : 0);
    failures += accessory.WriteGradientRow(i, minutes * 60, program.PercentA[i], program.PercentB[i], 0, 0,
                                           program.Flow[i], program.MaxPressure[i], program.CurveStyle[i]) != 0;
    QCoreApplication::processEvents();
  }
  instrument_.Link().SendOnly([rows](LinkCommands& c) { return c.Accessory().EndGradient(rows); });
  if (failures > 0) {
    PresentMessage(QStringLiteral("Gradient sending failed!"), QString::fromLatin1(_Prompt), MB_OK);
    return false;
  }
  return true;
}
