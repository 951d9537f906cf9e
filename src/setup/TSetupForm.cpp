#include "setup/TSetupForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/FormatFloat.h"
#include "core/WindowRoutines.h"

TSetupForm* SetupForm = nullptr;

int ChannelConfigOfMask(int32_t mask) {
  switch (mask) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 3;
    case 4: return 2;
    case 5: return 4;
    case 6: return 5;
    case 7: return 6;
    default: return -1;
  }
}

namespace {
QGroupBox* Group(const char* name, const QString& title, QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}
QLineEdit* Edit(const QString& name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setMaximumWidth(80);
  return edit;
}
}  // namespace

TSetupForm::TSetupForm(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("SetupForm"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(PageControl);

  auto* instrument = new QWidget();
  auto* measurement = new QWidget();
  auto* concentration = new QWidget();
  auto* sample = new QWidget();
  PageControl->addTab(instrument, QStringLiteral("Instrument"));
  PageControl->addTab(measurement, QStringLiteral("Measurement"));
  PageControl->addTab(concentration, QStringLiteral("Standard Conc."));
  PageControl->addTab(sample, QStringLiteral("Sample"));
  BuildInstrumentPage(instrument);
  BuildMeasurementPage(measurement);
  BuildConcentrationPage(concentration);
  BuildSamplePage(sample);

  MarkAllChanged();
}

TSetupForm::~TSetupForm() {
  if (SetupForm == this) SetupForm = nullptr;
}

void TSetupForm::BuildInstrumentPage(QWidget* page) {
  auto* layout = new QGridLayout(page);

  ChannelSettingGroupBox = Group("ChannelSettingGroupBox", QStringLiteral("Channels"), page);
  auto* channels = new QGridLayout(ChannelSettingGroupBox);
  channels->addWidget(new QLabel(QStringLiteral("Use"), ChannelSettingGroupBox), 0, 2);
  channels->addWidget(new QLabel(QStringLiteral("Preheat"), ChannelSettingGroupBox), 0, 3);
  channels->addWidget(new QLabel(QStringLiteral("Stop"), ChannelSettingGroupBox), 0, 4);
  channels->addWidget(new QLabel(QStringLiteral("Main I (mA)"), ChannelSettingGroupBox), 0, 5);
  channels->addWidget(new QLabel(QStringLiteral("Aux I (mA)"), ChannelSettingGroupBox), 0, 6);
  QLabel** colorPanels[3] = {&FirstColorPanel, &SecondColorPanel, &ThirdColorPanel};
  QLabel** elements[3] = {&FirstElement, &SecondElement, &ThirdElement};
  QSlider** bars[3] = {&FirstElementBar, &SecondElementBar, &ThirdElementBar};
  const char* ordinals[3] = {"First", "Second", "Third"};
  for (int c = 0; c < 3; ++c) {
    const QString ordinal = QString::fromLatin1(ordinals[c]);
    auto* color = new QLabel(ChannelSettingGroupBox);
    color->setObjectName(ordinal + QStringLiteral("ColorPanel"));
    color->setFixedSize(24, 18);
    color->setAutoFillBackground(true);
    *colorPanels[c] = color;
    auto* element = new QLabel(ChannelSettingGroupBox);
    element->setObjectName(ordinal + QStringLiteral("Element"));
    element->setMinimumWidth(36);
    *elements[c] = element;
    auto* bar = new QSlider(Qt::Horizontal, ChannelSettingGroupBox);
    bar->setObjectName(ordinal + QStringLiteral("ElementBar"));
    bar->setRange(LampInUse, LampStopped);
    bar->setValue(LampStates[c]);
    *bars[c] = bar;
    MainCurrentEdits[c] = Edit(QStringLiteral("MainCurrentEdit%1").arg(QChar(u'A' + c)), ChannelSettingGroupBox);
    AuxCurrentEdits[c] = Edit(QStringLiteral("AuxCurrentEdit%1").arg(QChar(u'A' + c)), ChannelSettingGroupBox);
    channels->addWidget(color, c + 1, 0);
    channels->addWidget(element, c + 1, 1);
    channels->addWidget(bar, c + 1, 2, 1, 3);
    channels->addWidget(MainCurrentEdits[c], c + 1, 5);
    channels->addWidget(AuxCurrentEdits[c], c + 1, 6);
  }
  layout->addWidget(ChannelSettingGroupBox, 0, 0, 1, 2);

  VoltageGroupBox = Group("VoltageGroupBox", QStringLiteral("Negative high voltage"), page);
  auto* voltage = new QGridLayout(VoltageGroupBox);
  HVEdit = Edit(QStringLiteral("HVEdit"), VoltageGroupBox);
  voltage->addWidget(new QLabel(QStringLiteral("Voltage (V)"), VoltageGroupBox), 0, 0);
  voltage->addWidget(HVEdit, 0, 1);
  layout->addWidget(VoltageGroupBox, 1, 0);

  GasTempGroupBox = Group("GasTempGroupBox", QStringLiteral("Gas and atomizer"), page);
  auto* gas = new QGridLayout(GasTempGroupBox);
  BrightnessEdit = Edit(QStringLiteral("BrightnessEdit"), GasTempGroupBox);
  gas->addWidget(new QLabel(QStringLiteral("Filament brightness"), GasTempGroupBox), 0, 0);
  gas->addWidget(BrightnessEdit, 0, 1);
  layout->addWidget(GasTempGroupBox, 1, 1);

  KV3GroupBox = Group("KV3GroupBox", QStringLiteral("Furnace"), page);
  auto* furnace = new QGridLayout(KV3GroupBox);
  HeightEdit = new QSpinBox(KV3GroupBox);
  HeightEdit->setObjectName(QStringLiteral("HeightEdit"));
  furnace->addWidget(new QLabel(QStringLiteral("Height"), KV3GroupBox), 0, 0);
  furnace->addWidget(HeightEdit, 0, 1);
  KV3GroupBox->hide();  // shown for instrument generation 3 only
  layout->addWidget(KV3GroupBox, 2, 0);
  layout->setRowStretch(3, 1);
}

void TSetupForm::BuildMeasurementPage(QWidget* page) {
  auto* layout = new QGridLayout(page);
  MeaParamGroupBox = Group("MeaParamGroupBox", QStringLiteral("Measurement"), page);
  AddStyeGroupBox = Group("AddStyeGroupBox", QStringLiteral("Sampling"), page);
  RzGroupBox7 = Group("RzGroupBox7", QString(), page);
  RzGroupBox8 = Group("RzGroupBox8", QStringLiteral("Blank"), page);
  auto* blank = new QGridLayout(RzGroupBox8);
  BlankLimitEdit = Edit(QStringLiteral("BlankLimitEdit"), RzGroupBox8);
  blank->addWidget(new QLabel(QStringLiteral("Blank limit"), RzGroupBox8), 0, 0);
  blank->addWidget(BlankLimitEdit, 0, 1);
  layout->addWidget(MeaParamGroupBox, 0, 0);
  layout->addWidget(AddStyeGroupBox, 0, 1);
  layout->addWidget(RzGroupBox7, 1, 0);
  layout->addWidget(RzGroupBox8, 1, 1);
  layout->setRowStretch(2, 1);
}

void TSetupForm::BuildConcentrationPage(QWidget* page) {
  auto* layout = new QGridLayout(page);
  RzGroupBox2 = Group("RzGroupBox2", QStringLiteral("Standard solution"), page);
  auto* stock = new QGridLayout(RzGroupBox2);
  AutoDiluteCheckBox = new QCheckBox(QStringLiteral("Auto dilute"), RzGroupBox2);
  AutoDiluteCheckBox->setObjectName(QStringLiteral("AutoDiluteCheckBox"));
  stock->addWidget(AutoDiluteCheckBox, 0, 0);
  RzGroupBox4 = Group("RzGroupBox4", QStringLiteral("Standards"), page);
  layout->addWidget(RzGroupBox2, 0, 0);
  layout->addWidget(RzGroupBox4, 1, 0);
  layout->setRowStretch(2, 1);
}

void TSetupForm::BuildSamplePage(QWidget* page) {
  auto* layout = new QGridLayout(page);
  ScanButton = new QPushButton(QStringLiteral("Scan"), page);
  ScanButton->setObjectName(QStringLiteral("ScanButton"));
  ScanButton->hide();  // shown for instrument generation 1 only
  RzGroupBox9 = Group("RzGroupBox9", QStringLiteral("Samples"), page);
  RzGroupBox1 = Group("RzGroupBox1", QStringLiteral("Sample blanks"), page);
  layout->addWidget(ScanButton, 0, 0);
  layout->addWidget(RzGroupBox9, 1, 0);
  layout->addWidget(RzGroupBox1, 2, 0);
  layout->setRowStretch(3, 1);
}

std::array<QGroupBox*, 12> TSetupForm::LockableGroupBoxes() const {
  return {ChannelSettingGroupBox, GasTempGroupBox, VoltageGroupBox, AddStyeGroupBox,
          MeaParamGroupBox,       RzGroupBox7,     RzGroupBox8,     RzGroupBox2,
          RzGroupBox4,            KV3GroupBox,     RzGroupBox9,     RzGroupBox1};
}

void TSetupForm::MarkAllChanged() { ChangedMarks.fill(1); }

void TSetupForm::SetDefaultHighVoltage() { HVEdit->setText(FormatFloat("0", 280)); }

void TSetupForm::SetDefaultMainCurrents() {
  for (QLineEdit* edit : MainCurrentEdits) edit->setText(QStringLiteral("40"));
}

void TSetupForm::SetDefaultAuxCurrents() {
  for (QLineEdit* edit : AuxCurrentEdits) edit->setText(QStringLiteral("40"));
}

bool TSetupForm::CheckStockConcentration() const {
  if (!AutoDiluteCheckBox->isChecked()) return true;
  for (int channel : ChannelsOfConfig(ChannelParams.ChannelConfig))
    if (StockParams.OrigConc[channel] == 0) return false;
  return true;
}

int TSetupForm::CheckAutoDiluteStandards(int check) const {
  if (!AutoDiluteCheckBox->isChecked() || (check != 1 && check != 2) || !ConcList) return 0;
  for (int channel : ChannelsOfConfig(ChannelParams.ChannelConfig)) {
    const double stock = StockParams.OrigConc[channel];
    for (int row = 0; row < ConcList->Count(); ++row) {
      const double conc = ConcList->GetItems(row)->Conc[channel];
      if (check == 2 && conc > stock) return 2;
      if (check == 1 && conc < stock / 20.0) return 1;
    }
  }
  return 0;
}

void TSetupForm::UpdateLampChannelMask() {
  QSlider* bars[3] = {FirstElementBar, SecondElementBar, ThirdElementBar};
  int32_t mask = 0;
  for (int c = 0; c < 3; ++c) {
    LampStates[c] = static_cast<uint16_t>(bars[c]->value());
    if (!bars[c]->isHidden() && LampStates[c] == LampInUse) mask |= 1 << c;
  }
  LampChannelMask = mask;
  const int config = ChannelConfigOfMask(mask);
  if (config >= 0) ChannelParams.ChannelConfig = static_cast<uint16_t>(config);
}
