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
#include <QSignalBlocker>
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

namespace {

// `tab` as the whole content of `sheet`, shown when the sheet shows.
template <class Tab>
Tab* ContentOf(QWidget* sheet, Tab* tab) {
  auto* frame = new QVBoxLayout(sheet);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->addWidget(tab);
  if (sheet->isVisible()) tab->show();
  return tab;
}

}  // namespace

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
  instrumentTab_ = new TSetupInstrumentTab(instrument_, method_, measurement_, ChangedMarks, panels_, *host_);
  InstrumentTabSheet = instrumentTab_;
  measureTab_ = new TSetupMeasureTab(instrument_, method_, measurement_, ChangedMarks, *this);
  MeasureTabSheet = measureTab_;
  // The standards and sample tabs are built into their sheets when a sheet
  // first shows or code first asks for the tab.
  ConcSheet = Named(new QWidget(), "ConcTabHolder");
  UnkSampleTabSheet = Named(new QWidget(), "UnkSampleTabHolder");
  standardsTab_.SetBuilder([this] { return BuildStandardsTab(); });
  samplesTab_.SetBuilder([this] { return BuildSamplesTab(); });
  BuildWhenShown(ConcSheet, [this] { standardsTab_.Get(); });
  BuildWhenShown(UnkSampleTabSheet, [this] { samplesTab_.Get(); });
  // The two service tabs show in debug mode only: each is built into its
  // sheet when the sheet first shows or code first asks for it.
  FlowTabSheet = Named(new QWidget(), "FlowTabHolder");
  SamplerTabSheet = Named(new QWidget(), "SamplerTabHolder");
  flowTab_.SetBuilder([this] { return ContentOf(FlowTabSheet, new TSetupFlowTab(instrument_, method_, measurement_, panels_)); });
  infoTab_.SetBuilder([this] { return ContentOf(SamplerTabSheet, new TSetupInfoTab(instrument_)); });
  BuildWhenShown(FlowTabSheet, [this] { flowTab_.Get(); });
  BuildWhenShown(SamplerTabSheet, [this] { infoTab_.Get(); });
  PageControl->addTab(InstrumentTabSheet, QStringLiteral("Instrument settings"));
  PageControl->addTab(MeasureTabSheet, QStringLiteral("Sampling and meas. settings"));
  PageControl->addTab(ConcSheet, QStringLiteral("Standard conc."));
  PageControl->addTab(UnkSampleTabSheet, QStringLiteral("Sample settings"));
  PageControl->addTab(FlowTabSheet, QStringLiteral("Flow circuit setting "));
  PageControl->addTab(SamplerTabSheet, QStringLiteral("Information Setting"));
  // The page opens on the first tab; the others are measured and laid out
  // when first shown.
  LayOutWhenShown(MeasureTabSheet);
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

TSetupStandardsTab* TSetupForm::BuildStandardsTab() {
  auto* tab = ContentOf(ConcSheet, new TSetupStandardsTab(method_, measurement_, entryMemory_, *host_));
  tab->SetInitialColumnWidths();
  tab->LoadConcUnits(pending_.stockParams);
  // The standards' first rack on 32 tubes, auto dilution as loaded.
  tab->StdComboBox1->setCurrentIndex(1);
  if (constructed_) {
    // The page placed the standards read before it when it was made; what
    // the two handlers showed then: the rack's picture, the other racks
    // empty.
    for (int other = 2; other <= 3; ++other) {
      const QSignalBlocker quiet(tab->RackList(other));
      tab->RackList(other)->setCurrentIndex(0);
    }
    tab->StdSecondAreaImage->clear();
    tab->StdThirdAreaImage->clear();
    tab->StdModel->Repaint();
  } else {
    // Built with the page (a run or samples on the rack refuse it, with a
    // box): the handlers do it all.
    tab->StdComboBox1Change(nullptr);
  }
  tab->StdFirstAreaImage->setPixmap(tab->CanImage1->pixmap());
  if (!constructed_) tab->AutoStdCheckBoxClick(nullptr);
  for (int rack = 1; rack <= 3; ++rack) {
    QComboBox* list = tab->RackList(rack);
    connect(list, &QComboBox::activated, this, [tab, rack, list] { tab->RackChange(rack, list); });
  }
  // The box follows its own changes only from here on: the loaders above
  // set it without the handler.
  connect(tab->AutoStdCheckBox, &QCheckBox::toggled, this, [tab] { tab->AutoStdCheckBoxClick(tab->AutoStdCheckBox); });
  tab->ShowUnitRows(pending_.unitRowsMode);
  if (pending_.stdColumns > 0) tab->StdModel->SetColumnCount(pending_.stdColumns);
  return tab;
}

TSetupSamplesTab* TSetupForm::BuildSamplesTab() {
  auto* tab = ContentOf(UnkSampleTabSheet, new TSetupSamplesTab(method_, measurement_, entryMemory_));
  tab->StandardsTray = [this](int rack) { return StandardsTab().RackList(rack)->currentIndex(); };
  tab->ScanWindow = pending_.scanWindow;
  tab->SetInitialColumnWidths();
  tab->ScanButton->setEnabled(true);
  if (pending_.sampleColumns > 0) tab->SetColumnCount(pending_.sampleColumns);
  if (pending_.scanButtonShown >= 0) tab->ScanButton->setVisible(pending_.scanButtonShown != 0);
  return tab;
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
