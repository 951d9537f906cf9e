#include "setup/TSetupForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>

#include "core/FormatFloat.h"
#include "core/Measurement.h"
#include "core/MeasurementActive.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/ISetupPageHost.h"
#include "core/StdListKeeper.h"
#include "core/WindowRoutines.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "link/Instrument.h"
#include "setup/SampleTableModel.h"
#include "setup/StdGridModel.h"
#include "setup/TSpinEdit.h"

namespace {

constexpr int kMsgStockZero = 65;
constexpr int kMsgStandardAboveStock = 225;
constexpr int kMsgUnreadableFile = 43;
constexpr int kChineseLocaleId = 0x0804;
constexpr char kMethodFileFilter[] = "Corvane method file (*.met)";  // _MethodFileFilter

QString Integer(long long value) { return QString::number(value); }

int UserLocaleId() {
  const QLocale locale;
  return locale.language() == QLocale::Chinese && locale.territory() == QLocale::China ? kChineseLocaleId : 0;
}

// A line edit that is enabled and painted as an input field, or disabled and
// painted like a button face.
void EnableField(QWidget* field, bool enabled) {
  field->setEnabled(enabled);
  field->setBackgroundRole(enabled ? QPalette::Base : QPalette::Button);
}

}  // namespace

TSetupForm::TSetupForm(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
                       IMainWindowPanels& panels, ISetupPageHost* host, QWidget* owner)
    : QWidget(owner),
      instrument_(instrument),
      host_(host ? host : &defaultHost_),
      method_(method),
      measurement_(measurement),
      session_(session),
      panels_(panels) {
  // 1. The form.
  BuildForm();
  pending_.stockParams = method_.StockParams;

  // 2. Channels, gas and temperature, then the default instrument texts.
  TSetupInstrumentTab& instrumentTab = *instrumentTab_;
  instrumentTab.LoadChannelSettings(method_.ChannelParams);
  instrumentTab.LoadGasTemperature(method_.SamplingParams);
  ResetInstrumentDefaults();

  // 3. Element names are filled by the refreshers.
  instrumentTab.FirstElement->clear();
  instrumentTab.SecondElement->clear();
  instrumentTab.ThirdElement->clear();

  // 4. Filament brightness and the auto-sampler valve: debug mode only.
  const bool debug = session_.IsDebugMode();
  instrumentTab.BurnerLabel->setVisible(debug);
  instrumentTab.BrightnessEdit->setVisible(debug);
  measureTab_->RzGroupBox9->setVisible(debug);

  // 5. First tab, table geometry.
  PageControl->setCurrentIndex(InstrumentTab);

  // 6.
  SignalGroupBox->hide();

  // 7. The measurement values.
  LoadMeasureOptions(&method_.SystemParams.IntTime);
  measureTab_->LoadVolumes(method_.SamplingParams);
  LoadMeasureParams(method_.MeasureParams);

  // 8. The form takes the screen's size.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) resize(screen->size());

  // 9. Background picture for a Chinese (PRC) user locale only.
  if (UserLocaleId() == kChineseLocaleId) {
    Image1->setGeometry(QRect(QPoint(0, 0), size()));
    QPalette palette = Image1->palette();
    palette.setBrush(QPalette::Window, QBrush(Image2->pixmap()));
    Image1->setPalette(palette);
    Image1->setAutoFillBackground(true);
    Image1->lower();
    Image1->show();
  } else {
    Image1->hide();
  }

  // 10.
  ZeroFilterEdit->setText(QString::number(method_.FilterParams.Correction, 'g', 15));

  // 11, 14. The standards' first rack on 32 tubes, and the cups of auto
  // dilution as loaded: the standards read before the page go there.  Only
  // a refusal (a run, a rack taken by samples) needs the tab for its box.
  if (MeasurementActive(measurement_) || TSetupStandardsTab::FindTrayConflict(measurement_, 1, 1) != -1) {
    standardsTab_.Get();
  } else {
    TSetupStandardsTab::PutStandardsOnTray(measurement_, 1, 1);
    TSetupStandardsTab::PlaceStandardCups(measurement_, pending_.stockParams.IsAutoStd != 0,
                                          StdGridModel::kFirstStockPos);
  }

  // 12. The first Apply sends everything.
  MarkAllChanged();

  // 13. Service tabs and controls: debug mode only.
  PageControl->setTabVisible(FlowTab, debug);
  PageControl->setTabVisible(SamplerTab, debug);
  measureTab_->RzGroupBox10->setVisible(debug);
  measureTab_->Label49->setVisible(debug);
  measureTab_->DepthComboBox->setVisible(debug);

  // 15. Repeat limits of the spin edits.
  measureTab_->UnkRepeatEdit->SetMaximum(60);
  measureTab_->StdZeroRepeatEdit->SetMaximum(50);

  // 14, 16: with the standards and sample tabs.

  shownTab_ = PageControl->currentIndex();
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int) {
    const int leaving = shownTab_;
    shownTab_ = PageControl->currentIndex();
    PageControlChanging(leaving);
    PageControlChange();
  });
  connect(NextPageBtn, &QPushButton::clicked, this, [this] { NextPageBtnClick(); });
  connect(PreviousPageBtn, &QPushButton::clicked, this, [this] { PreviousPageBtnClick(); });
  connect(LoadMeasureBtn, &QPushButton::clicked, this, [this] { LoadMeasureBtnClick(LoadMeasureBtn); });
  // UnkList may have changed while the tab was hidden (a method or data file
  // was read, a sample deleted on the sample page); a tab built now shows
  // the list as it is.
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int tab) {
    if (TSetupSamplesTab* samples = samplesTab_.Built(); samples && tab == UnkSampleTab) samples->SampleModel->Repaint();
  });
  // ConcList may have changed while the tab was hidden (a method or data
  // file was read).
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int tab) {
    if (TSetupStandardsTab* standards = standardsTab_.Built(); standards && tab == ConcTab) standards->StdModel->Repaint();
  });
  // A bar's move changes the channels in use: the tables' columns follow.
  connect(instrumentTab_, &TSetupInstrumentTab::ChannelsChanged, this, [this] {
    SetTableColumnCounts();
    host_->UpdateResultColumns();
  });
  BindMeasureControls();
  constructed_ = true;
}

TSetupForm::~TSetupForm() = default;

// ---- Modified flags ---------------------------------------------------------

void TSetupForm::MarkAllChanged() { ChangedMarks.fill(1); }

// ---- Defaults and loaders -------------------------------------------------------

void TSetupForm::ResetInstrumentDefaults() {
  instrumentTab_->ShowDefaultTexts();
  EnableParameterTabs();
}

void TSetupForm::EnableParameterTabs() {
  InstrumentTabSheet->setEnabled(true);
  MeasureTabSheet->setEnabled(true);
  ConcSheet->setEnabled(true);
}

void TSetupForm::LoadMeasureOptions(const double* intTime) {
  IntEdit->setText(FormatFloat(OneDecimalFormat, intTime ? *intTime : 0.0));
  measureTab_->ShowSamplingOptions();
  FilterGroupBox->setVisible(session_.IsDebugMode());
  const int filterType = method_.FilterParams.FilterType.load();
  FilterTypeComboBox->setCurrentIndex(filterType >= 0 && filterType < FilterTypeComboBox->count() ? filterType : -1);
  const int item = FilterTypeComboBox->currentIndex();
  FilterNumLabel->setEnabled(item == 1 || item == 2);
  EnableField(FilterEdit, item == 1 || item == 2);
  FilterEdit->setText(FormatFloat(VolumeFormat, method_.FilterParams.Filter.load()));
}

void TSetupForm::LoadMeasureParams(MEASURE_PARAMS params) {
  StdBlankRepeatEdit->setText(Integer(params.StdBlankRepeat));
  UnkBlankRepeatEdit->setText(Integer(params.UnkBlankRepeat));
  RealTimeEdit->setText(Integer(params.RealTimeMin));
  PushTimeEdit->setText(Integer(params.PushTime));
  AutoSaveEdit->setText(Integer(params.AutoSave));
  measureTab_->ShowMeasureParams(params);
}

void TSetupForm::LoadConcUnits(STOCK_PARAMS params) {
  // Another "Auto dilute" moves the standards' cups: the tab's handler does.
  if ((params.IsAutoStd != 0) != (pending_.stockParams.IsAutoStd != 0)) standardsTab_.Get();
  pending_.stockParams = params;
  if (TSetupStandardsTab* standards = standardsTab_.Built()) standards->LoadConcUnits(params);
}

void TSetupForm::SetScanWindow(std::function<TScanForm*()> window) {
  pending_.scanWindow = window;
  if (TSetupSamplesTab* samples = samplesTab_.Built()) samples->ScanWindow = std::move(window);
}

void TSetupForm::ShowScanButton(bool shown) {
  pending_.scanButtonShown = shown ? 1 : 0;
  if (TSetupSamplesTab* samples = samplesTab_.Built()) samples->ScanButton->setVisible(shown);
}

bool TSetupForm::CheckStockConcentration() const {
  if (const TSetupStandardsTab* standards = standardsTab_.Built()) return standards->CheckStockConcentration();
  return TSetupStandardsTab::StockConcentrationsSet(method_, pending_.stockParams.IsAutoStd != 0);
}

int TSetupForm::CheckAutoDiluteStandards() const {
  if (const TSetupStandardsTab* standards = standardsTab_.Built()) return standards->CheckAutoDiluteStandards(2);
  return TSetupStandardsTab::StandardsAboveStock(method_, measurement_, pending_.stockParams.IsAutoStd != 0, 2);
}

void TSetupForm::ShowChannelControls() {
  const int mode = instrument_.Status().DetectedChannelMode.load();
  if (mode >= 0 && mode <= 6) pending_.unitRowsMode = mode;
  if (TSetupStandardsTab* standards = standardsTab_.Built()) standards->ShowUnitRows(mode);
  SetTableColumnCounts();
  host_->UpdateResultColumns();
}

void TSetupForm::SetTableColumnCounts() {
  const int config = method_.ChannelParams.ChannelConfig;
  int stdColumns = 0;
  int sampleColumns = 0;
  if (config >= 0 && config <= 2) {
    stdColumns = 5;
    sampleColumns = 9;
  } else if (config >= 3 && config <= 5) {
    stdColumns = 6;
    sampleColumns = 10;
  } else if (config == 6) {
    stdColumns = 7;
    sampleColumns = 11;
  } else {
    return;
  }
  pending_.stdColumns = stdColumns;
  pending_.sampleColumns = sampleColumns;
  if (TSetupStandardsTab* standards = standardsTab_.Built()) standards->StdModel->SetColumnCount(stdColumns);
  if (TSetupSamplesTab* samples = samplesTab_.Built()) samples->SetColumnCount(sampleColumns);
}

void TSetupForm::ShowStandardConcentrationTab() {
  if (PageControl) PageControl->setCurrentIndex(kStandardConcentrationPage);
}

bool TSetupForm::StandardConcentrationTabShown() const {
  return PageControl && PageControl->currentIndex() == kStandardConcentrationPage;
}

std::array<QGroupBox*, 12> TSetupForm::LockableGroupBoxes() const {
  const TSetupInstrumentTab& instrument = *instrumentTab_;
  const TSetupMeasureTab& measure = *measureTab_;
  return {instrument.ChannelSettingGroupBox, instrument.GasTempGroupBox, instrument.VoltageGroupBox,
          measure.AddStyeGroupBox,           measure.MeaParamGroupBox,   measure.RzGroupBox7,
          measure.RzGroupBox8,               StandardsTab().RzGroupBox2, StandardsTab().RzGroupBox4,
          measure.KV3GroupBox,               measure.RzGroupBox9,        SamplesTab().RzGroupBox1};
}

// ---- Showing and navigation -----------------------------------------------------

void TSetupForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TSetupForm::FormShow() {
  host_->HideStdWarningPanel();
  if (TSetupStandardsTab* standards = standardsTab_.Built()) standards->StdModel->Repaint();
  ConcSheet->setEnabled(true);
  InstrumentTabSheet->setEnabled(true);
  MeasureTabSheet->setEnabled(true);
}

void TSetupForm::NextPageBtnClick() {
  const int i = PageControl->currentIndex();
  if (i < UnkSampleTab) PageControl->setCurrentIndex(i + 1);
  const int now = PageControl->currentIndex();
  if (now == UnkSampleTab) NextPageBtn->setEnabled(false);
  if (now > InstrumentTab) PreviousPageBtn->setEnabled(true);
}

void TSetupForm::PreviousPageBtnClick() {
  const int i = PageControl->currentIndex();
  if (i > InstrumentTab) PageControl->setCurrentIndex(i - 1);
  const int now = PageControl->currentIndex();
  if (now == InstrumentTab) PreviousPageBtn->setEnabled(false);
  if (now < SamplerTab) NextPageBtn->setEnabled(true);
}

void TSetupForm::PageControlChanging(int leaving) {
  if (leaving == ConcTab && measurement_.StdBlankList.Count() == 0 && !host_->StandardsDone()) UpdateStdList(method_, measurement_);
}

void TSetupForm::PageControlChange() {
  // Next and Previous follow the shown tab however it was chosen.
  const int shown = PageControl->currentIndex();
  NextPageBtn->setEnabled(shown < UnkSampleTab);
  PreviousPageBtn->setEnabled(shown > InstrumentTab);
  ModalityComboBox->hide();
  UnitComboBox->hide();
  if (PageControl->currentIndex() == ConcTab) return;
  if (!CheckStockConcentration()) {
    ShowMessageByCode(kMsgStockZero);
    PageControl->setCurrentIndex(ConcTab);
  } else if (CheckAutoDiluteStandards() == 2) {
    ShowMessageByCode(kMsgStandardAboveStock);
    PageControl->setCurrentIndex(ConcTab);
  }
}

// ---- "Loading Method" -----------------------------------------------------------

void TSetupForm::LoadMeasureBtnClick(QObject* /*sender*/) {
  FileDialogRequest request;
  request.directory = DataFolder();
  request.filter = QString::fromLatin1(kMethodFileFilter);
  const QString path = PresentOpenFile(request);
  if (path.isEmpty() || !CheckFileExists(path)) return;

  ISetupPageHost& host = *host_;
  // The user kept the unsaved results: no method goes over them.
  if (!host.NewMeasurement()) return;
  if (!host.LoadMethodFile(path)) {
    ShowMessageByCode(kMsgUnreadableFile);
    return;
  }
  host.UpdateCaption(path);
  instrumentTab_->LoadLampParams(method_.LampParams);

  // The racks: the standards' rack and its sample rack from the first
  // standard, the other sample racks from their first samples.
  int stdRack = 0;
  if (measurement_.ConcList.Count() > 0) {
    const CONC_PARAMS* first = measurement_.ConcList.GetItems(0);
    stdRack = first->Area;
    if (stdRack >= 1 && stdRack <= 3) {
      StandardsTab().RackList(stdRack)->setCurrentIndex(first->Disk);
      StandardsTab().RackChange(stdRack, nullptr);
      SamplesTab().RackList(stdRack)->setCurrentIndex(first->Disk);
      SamplesTab().RackChange(stdRack, ProgrammaticChangeMarker());
    }
  }
  for (int rack = 1; rack <= 3; ++rack) {
    if (rack == stdRack) continue;
    for (int i = 0; i < measurement_.UnkList.Count(); ++i) {
      const SAMPLE_PARAMS* s = measurement_.UnkList.GetItems(i);
      if (s->Area != rack) continue;
      if (s->Disk != 0) {
        SamplesTab().RackList(rack)->setCurrentIndex(s->Disk);
        SamplesTab().RackChange(rack, ProgrammaticChangeMarker());
      }
      break;
    }
  }
}

// ---- Handlers whose work comes with the tables ------------------------------------

void TSetupForm::ChannelAddButtonClick() { AddChannel(); }

bool TSetupForm::AddChannel() { return true; }
