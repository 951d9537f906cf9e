// The setup page's form: its tabs, groups and controls with their names and
// captions.  Behaviour is bound in TSetupForm.cpp.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "setup/RackTrays.h"
#include "setup/SampleTableDelegate.h"
#include "setup/SampleTableModel.h"
#include "setup/StdGridModel.h"
#include "setup/TSetupFlowTab.h"
#include "setup/TSetupInfoTab.h"
#include "setup/SetupFormParts.h"
#include "setup/TSetupForm.h"
#include "setup/TSpinEdit.h"
#include "widgets/LayOutWhenShown.h"

using namespace SetupFormParts;

void TSetupForm::BuildForm() {
  setObjectName(QStringLiteral("SetupForm"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  ScrollBox1 = Named(new QScrollArea(this), "ScrollBox1");
  ScrollBox1->setWidgetResizable(true);
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  outer->addWidget(ScrollBox1);

  auto* content = new QWidget();
  content->setObjectName(QStringLiteral("ScrollBoxContent"));
  auto* columns = new QVBoxLayout(content);
  Image1 = Named(new QLabel(content), "Image1");
  Image1->hide();
  Image2 = Named(new QLabel(content), "Image2");
  Image2->hide();

  PageControl = Named(new QTabWidget(content), "PageControl");
  InstrumentTabSheet = BuildInstrumentTab();
  measureTab_ = new TSetupMeasureTab(instrument_, method_, measurement_, ChangedMarks, *this, SampleRunState);
  MeasureTabSheet = measureTab_;
  standardsTab_ = new TSetupStandardsTab(method_, measurement_, *host_);
  ConcSheet = standardsTab_;
  samplesTab_ = new TSetupSamplesTab(method_, measurement_, SampleRunState);
  UnkSampleTabSheet = samplesTab_;
  flowTab_ = new TSetupFlowTab(instrument_, method_, measurement_, panels_);
  FlowTabSheet = flowTab_;
  infoTab_ = new TSetupInfoTab(instrument_);
  SamplerTabSheet = infoTab_;
  PageControl->addTab(InstrumentTabSheet, QStringLiteral("Instrument settings"));
  PageControl->addTab(MeasureTabSheet, QStringLiteral("Sampling and meas. settings"));
  PageControl->addTab(ConcSheet, QStringLiteral("Standard conc."));
  PageControl->addTab(UnkSampleTabSheet, QStringLiteral("Sample settings"));
  PageControl->addTab(FlowTabSheet, QStringLiteral("Flow circuit setting "));
  PageControl->addTab(SamplerTabSheet, QStringLiteral("Information Setting"));
  // The page opens on the first tab; the others are measured and laid out
  // when first shown.
  for (QWidget* tab : {MeasureTabSheet, ConcSheet, UnkSampleTabSheet, FlowTabSheet, SamplerTabSheet})
    LayOutWhenShown(tab);
  columns->addWidget(PageControl, 1);

  auto* below = new QHBoxLayout();
  BuildButtonGroup(content);
  BuildFilterGroup(content);
  below->addWidget(RzGroupBox6, 0, Qt::AlignTop);
  below->addWidget(FilterGroupBox, 0, Qt::AlignTop);
  below->addStretch(1);
  columns->addLayout(below);
  BuildValueHolders(content);

  // The cell editors of the two tables, hidden until a cell is edited.
  ModalityComboBox = Combo("ModalityComboBox", content);
  UnitComboBox = Combo("UnitComboBox", content);
  ZoneComboBox = Combo("ZoneComboBox", content);
  TrayComboBox = Combo("TrayComboBox", content);
  for (QComboBox* editor : {ModalityComboBox, UnitComboBox, ZoneComboBox, TrayComboBox}) editor->hide();

  ScrollBox1->setWidget(content);
}

QWidget* TSetupForm::BuildInstrumentTab() {
  auto* page = Named(new QWidget(), "InstrumentTabSheet");
  auto* layout = new QGridLayout(page);

  ChannelSettingGroupBox = Group("ChannelSettingGroupBox", QStringLiteral("Channel settings"), page);
  auto* channels = new QGridLayout(ChannelSettingGroupBox);
  channels->addWidget(Label(QStringLiteral("Use"), ChannelSettingGroupBox), 0, 2);
  channels->addWidget(Label(QStringLiteral("Preheat"), ChannelSettingGroupBox), 0, 3);
  channels->addWidget(Label(QStringLiteral("Stop"), ChannelSettingGroupBox), 0, 4);
  QLabel** captions[3] = {&FirstElementLabel, &SecondElementLabel, &ThirdElementLabel};
  QLabel** elements[3] = {&FirstElement, &SecondElement, &ThirdElement};
  QSlider** bars[3] = {&FirstElementBar, &SecondElementBar, &ThirdElementBar};
  QPushButton** infos[3] = {&ALampBtn, &BLampBtn, &CLampBtn};
  QLabel** colorPanels[3] = {&FirstColorPanel, &SecondColorPanel, &ThirdColorPanel};
  const char* ordinals[3] = {"First", "Second", "Third"};
  for (int c = 0; c < 3; ++c) {
    const QString ordinal = QString::fromLatin1(ordinals[c]);
    const QChar letter(u'A' + c);
    auto* caption = Label(QStringLiteral("Element %1 :").arg(letter), ChannelSettingGroupBox);
    caption->setObjectName(ordinal + QStringLiteral("ElementLabel"));
    *captions[c] = caption;
    auto* element = new QLabel(ChannelSettingGroupBox);
    element->setObjectName(ordinal + QStringLiteral("Element"));
    element->setMinimumWidth(36);
    *elements[c] = element;
    auto* bar = new QSlider(Qt::Horizontal, ChannelSettingGroupBox);
    bar->setObjectName(ordinal + QStringLiteral("ElementBar"));
    bar->setRange(LampInUse, LampStopped);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(1);
    bar->setPageStep(1);
    bar->setValue(measurement_.LampStates[c]);
    *bars[c] = bar;
    auto* info = new QPushButton(QStringLiteral("Info"), ChannelSettingGroupBox);
    info->setObjectName(QStringLiteral("%1LampBtn").arg(letter));
    *infos[c] = info;
    auto* color = new QLabel(ChannelSettingGroupBox);
    color->setObjectName(ordinal + QStringLiteral("ColorPanel"));
    color->setProperty("tag", c);
    color->setFixedSize(24, 18);
    color->setAutoFillBackground(true);
    *colorPanels[c] = color;
    channels->addWidget(caption, c + 1, 0);
    channels->addWidget(element, c + 1, 1);
    channels->addWidget(bar, c + 1, 2, 1, 3);
    channels->addWidget(info, c + 1, 5);
    channels->addWidget(color, c + 1, 6);
  }
  MultiLampLabel = Label(QStringLiteral("Simultaneously Lighting :"), ChannelSettingGroupBox);
  MultiLampComboBox = Combo("MultiLampComboBox", ChannelSettingGroupBox);
  channels->addWidget(MultiLampLabel, 4, 0, 1, 2);
  channels->addWidget(MultiLampComboBox, 4, 2, 1, 3);
  MultiLampLabel->hide();
  MultiLampComboBox->hide();
  layout->addWidget(ChannelSettingGroupBox, 0, 0, 1, 2);

  VoltageGroupBox = Group("VoltageGroupBox", QStringLiteral("Neg. voltage and lamp current settings"), page);
  auto* voltage = new QGridLayout(VoltageGroupBox);
  HVEdit = Spin("HVEdit", 200, 400, VoltageGroupBox, QStringLiteral("200~400V"));
  Row(voltage, 0, QStringLiteral("Neg. voltage[V]"), HVEdit);
  const QString currentHint = QStringLiteral("0~100mA");
  A_LCEdit = Spin("A_LCEdit", 0, 100, VoltageGroupBox, currentHint);
  A_ALCEdit = Spin("A_ALCEdit", 0, 100, VoltageGroupBox, currentHint);
  B_LCEdit = Spin("B_LCEdit", 0, 100, VoltageGroupBox, currentHint);
  B_BLCEdit = Spin("B_BLCEdit", 0, 100, VoltageGroupBox, currentHint);
  C_LCEdit = Spin("C_LCEdit", 0, 100, VoltageGroupBox, currentHint);
  C_CLCEdit = Spin("C_CLCEdit", 0, 100, VoltageGroupBox, currentHint);
  TSpinEdit* mains[3] = {A_LCEdit, B_LCEdit, C_LCEdit};
  TSpinEdit* auxes[3] = {A_ALCEdit, B_BLCEdit, C_CLCEdit};
  QLabel** auxLabels[3] = {&A_ALCLabel, &B_BLCLabel, &C_CLCLabel};
  for (int c = 0; c < 3; ++c) {
    const QChar letter(u'A' + c);
    QLabel** mainLabels[3] = {&A_LCLabel, &B_LCLabel, &C_LCLabel};
    *mainLabels[c] = Label(QStringLiteral("Main current %1[mA]").arg(letter), VoltageGroupBox);
    voltage->addWidget(*mainLabels[c], c + 1, 0);
    voltage->addWidget(mains[c], c + 1, 1);
    *auxLabels[c] = Label(QStringLiteral("Aux. current %1[mA]").arg(letter), VoltageGroupBox);
    voltage->addWidget(*auxLabels[c], c + 1, 2);
    voltage->addWidget(auxes[c], c + 1, 3);
  }
  layout->addWidget(VoltageGroupBox, 1, 0);

  GasTempGroupBox = Group("GasTempGroupBox", QStringLiteral("Gas and temp. settings"), page);
  auto* gas = new QGridLayout(GasTempGroupBox);
  GasEdit = Spin("GasEdit", 0, 1000, GasTempGroupBox, QStringLiteral("100~1000 ml/min"));
  PBGasEdit = Spin("PBGasEdit", 0, 1000, GasTempGroupBox, QStringLiteral("0~1000 ml/min"));
  // The instrument takes at most 220 degrees; Apply refuses more.
  TemperatureEdit = Spin("TemperatureEdit", 50, 220, GasTempGroupBox, QStringLiteral("50~220"));
  BrightnessEdit = Spin("BrightnessEdit", 50, 250, GasTempGroupBox, QStringLiteral("50~250"));
  Row(gas, 0, QStringLiteral("Flow rate of carrier gas(ml/min) :"), GasEdit);
  Row(gas, 1, QStringLiteral("Flow rate of sheathing gas(ml/min) :"), PBGasEdit);
  Row(gas, 2, QStringLiteral("Atomizer temperature :"), TemperatureEdit);
  BurnerLabel = Named(Label(QStringLiteral("Brightness of furnace filament :"), GasTempGroupBox), "BurnerLabel");
  gas->addWidget(BurnerLabel, 3, 0);
  gas->addWidget(BrightnessEdit, 3, 1);
  layout->addWidget(GasTempGroupBox, 1, 1);
  layout->setRowStretch(2, 1);
  layout->setColumnStretch(2, 1);
  return page;
}

void TSetupForm::BuildButtonGroup(QWidget* parent) {
  RzGroupBox6 = Group("RzGroupBox6", QString(), parent);
  auto* buttons = new QHBoxLayout(RzGroupBox6);
  MeasureButton = Button("MeasureButton", QStringLiteral("Apply"), RzGroupBox6);
  PreviousPageBtn = Button("PreviousPageBtn", QStringLiteral("Previous"), RzGroupBox6);
  NextPageBtn = Button("NextPageBtn", QStringLiteral("Next"), RzGroupBox6);
  LoadMeasureBtn = Button("LoadMeasureBtn", QStringLiteral("Loading Method"), RzGroupBox6);
  PreviousPageBtn->setEnabled(false);  // the first tab is shown
  for (QPushButton* b : {MeasureButton, PreviousPageBtn, NextPageBtn, LoadMeasureBtn}) buttons->addWidget(b);
}

void TSetupForm::BuildFilterGroup(QWidget* parent) {
  FilterGroupBox = Group("FilterGroupBox", QStringLiteral("Filtering and Zero"), parent);
  auto* filter = new QGridLayout(FilterGroupBox);
  FilterTypeComboBox = Combo("FilterTypeComboBox", FilterGroupBox,
                             {QStringLiteral("None"), QStringLiteral("Unsigned shaping filtering"),
                              QStringLiteral("Floating-point shaping filtering")});
  Row(filter, 0, QStringLiteral("Filtering mode :"), FilterTypeComboBox);
  FilterNumLabel = Named(Label(QStringLiteral("Filtering coefficient :"), FilterGroupBox), "FilterNumLabel");
  FilterEdit = Edit("FilterEdit", FilterGroupBox);
  filter->addWidget(FilterNumLabel, 1, 0);
  filter->addWidget(FilterEdit, 1, 1);
  ZeroCheckBox = Named(new QCheckBox(QStringLiteral("AutoZero"), FilterGroupBox), "ZeroCheckBox");
  filter->addWidget(ZeroCheckBox, 2, 0);
  ZeroFilterLabel = Named(Label(QStringLiteral("Correction coefficient :"), FilterGroupBox), "ZeroFilterLabel");
  ZeroFilterEdit = Edit("ZeroFilterEdit", FilterGroupBox);
  filter->addWidget(ZeroFilterLabel, 3, 0);
  filter->addWidget(ZeroFilterEdit, 3, 1);
  FilterButton = Button("FilterButton", QStringLiteral("OK"), FilterGroupBox);
  filter->addWidget(FilterButton, 4, 1);
}

void TSetupForm::BuildValueHolders(QWidget* parent) {
  SignalGroupBox = Group("SignalGroupBox", QStringLiteral("Data signal  "), parent);
  auto* holders = new QGridLayout(SignalGroupBox);
  IntEdit = Edit("IntEdit", SignalGroupBox);
  Row(holders, 0, QStringLiteral("Integrating time:                        sec."), IntEdit);
  StdBlankRepeatEdit = Edit("StdBlankRepeatEdit", SignalGroupBox);
  UnkBlankRepeatEdit = Edit("UnkBlankRepeatEdit", SignalGroupBox);
  RealTimeEdit = Edit("RealTimeEdit", SignalGroupBox);
  PushTimeEdit = Edit("PushTimeEdit", SignalGroupBox);
  AutoSaveEdit = Edit("AutoSaveEdit", SignalGroupBox);
  int row = 1;
  for (QLineEdit* e : {StdBlankRepeatEdit, UnkBlankRepeatEdit, RealTimeEdit, PushTimeEdit, AutoSaveEdit}) {
    holders->addWidget(e, row++, 1);
    e->hide();
  }
  SignalGroupBox->hide();
}
