// The setup page: construction from the program values, the modified flags,
// tab navigation and the checks when "Standard conc." is left, the table
// column counts, debug-only controls, and the standards' checks.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPair>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStringLiteral>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <map>

#include <optional>

#include "link/Instrument.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/ISetupPageHost.h"
#include "foundation/MessageTable.h"
#include "setup/SampleTableModel.h"
#include "setup/StdGridModel.h"
#include "setup/TSetupSamplesTab.h"
#include "setup/TSetupStandardsTab.h"
#include "core/IMainWindowPanels.h"
#include "setup/TSetupForm.h"
#include "setup/TSpinEdit.h"
#include "support/FreshState.h"
#include "support/ScriptedPresenter.h"
#include "support/SetupFlags.h"
#include "support/LinkTestAccess.h"

namespace {

// Stands in for the host the page calls back into. It counts one call and answers the other from a
// plain field, so a case can check how often the page asked for new result columns and choose
// whether the standards count as measured.
class RecordingSetupHost : public ISetupPageHost {
 public:
  int resultColumnUpdates = 0;
  // False lets the page bring StdList in line with the table when the standards tab is left.
  // leavingStandardsKeepsMeasuredStandards sets it to true to see StdList left alone.
  bool standardsDone = false;
  void UpdateResultColumns() override { ++resultColumnUpdates; }
  bool StandardsDone() override { return standardsDone; }
};

using Action = std::function<void(TSetupForm&)>;

// The actions of the flag table, by name.
const std::map<QString, Action>& FlagActions() {
  // Built once, on the first call. The lambdas capture nothing and take the page as an argument,
  // so the table can outlive each page. The "chosen" entries emit activated by hand: Qt sends that
  // signal when a user picks an item and not when setCurrentIndex is called, which is the
  // difference the "by code" entries are there to show.
  static const std::map<QString, Action> actions = {
      {"GasEdit text", [](TSetupForm& p) { p.InstrumentSettingsTab().GasEdit->setText("350"); }},
      {"PBGasEdit text", [](TSetupForm& p) { p.InstrumentSettingsTab().PBGasEdit->setText("650"); }},
      {"C_CLCEdit text", [](TSetupForm& p) { p.InstrumentSettingsTab().C_CLCEdit->setText("41"); }},
      {"HVEdit text", [](TSetupForm& p) { p.InstrumentSettingsTab().HVEdit->setText("300"); }},
      {"TemperatureEdit text", [](TSetupForm& p) { p.InstrumentSettingsTab().TemperatureEdit->setText("210"); }},
      {"StdRepeatEdit text", [](TSetupForm& p) { p.MeasureSettingsTab().StdRepeatEdit->setText("7"); }},
      {"UnkRepeatEdit text", [](TSetupForm& p) { p.MeasureSettingsTab().UnkRepeatEdit->setText("61"); }},
      {"StdZeroRepeatEdit text", [](TSetupForm& p) { p.MeasureSettingsTab().StdZeroRepeatEdit->setText("9"); }},
      {"ManualDelayTimeEdit text", [](TSetupForm& p) { p.MeasureSettingsTab().ManualDelayTimeEdit->setText("abc"); }},
      {"DelayTimeEdit text", [](TSetupForm& p) { p.MeasureSettingsTab().DelayTimeEdit->setText("5.5"); }},
      {"ReadTimeEdit text", [](TSetupForm& p) { p.MeasureSettingsTab().ReadTimeEdit->setText("20"); }},
      {"BlankLimitEdit text", [](TSetupForm& p) { p.MeasureSettingsTab().BlankLimitEdit->setText("3.0"); }},
      {"SampleEdit text", [](TSetupForm& p) { p.MeasureSettingsTab().SampleEdit->setText("2.00"); }},
      {"SampleNumEdit text", [](TSetupForm& p) { p.MeasureSettingsTab().SampleNumEdit->setText("12"); }},
      {"HeightEdit text", [](TSetupForm& p) { p.MeasureSettingsTab().HeightEdit->setText("12"); }},
      {"work mode radio by code", [](TSetupForm& p) { p.MeasureSettingsTab().MicHgRadioButton->setChecked(true); }},
      {"sampling radio by code", [](TSetupForm& p) { p.MeasureSettingsTab().AutoRadioButton->setChecked(true); }},
      {"ReadType index by code", [](TSetupForm& p) { p.MeasureSettingsTab().ReadTypeComboBox->setCurrentIndex(1); }},
      {"MeaMethod index by code", [](TSetupForm& p) { p.MeasureSettingsTab().MeaMethodComboBox->setCurrentIndex(-1); }},
      {"Depth index by code", [](TSetupForm& p) { p.MeasureSettingsTab().DepthComboBox->setCurrentIndex(3); }},
      {"ReadType chosen", [](TSetupForm& p) { emit p.MeasureSettingsTab().ReadTypeComboBox->activated(1); }},
      {"MeaMethod chosen", [](TSetupForm& p) { emit p.MeasureSettingsTab().MeaMethodComboBox->activated(0); }},
      {"Depth chosen", [](TSetupForm& p) { emit p.MeasureSettingsTab().DepthComboBox->activated(2); }},
  };
  return actions;
}

// Not hidden by the page (the tab widget hides the pages not shown).
bool Shown(const QWidget* w) { return !(w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden()); }

}  // namespace

// Qt Test calls init before and cleanup after each data row, so no row sees the state of another.
// method_, measurement_ and session_ come from PerCaseState and are replaced by NewState. Each
// page is a local of its case, so it is gone before cleanup takes away the objects it was built
// on.
class tst_SetupPage : public QObject, public PerCaseState {
  Q_OBJECT

  ScriptedPresenter* presenter_ = nullptr;
  // The page gets the address of this member, so it has to outlive the page. init assigns a new
  // value to it and leaves the address as it was.
  RecordingSetupHost host_;
  // Fresh per case.
  IMainWindowPanels panels_;  // the main window's panels: nothing to show
  // Optional because the instrument takes the per-case objects in its constructor and so can't be
  // built together with the test class.
  std::optional<Instrument> instrument_;  // a fresh one per case, never connected

 private slots:
  // The order matters: NewState has to come first, because the instrument is built from the
  // objects it makes, and the status writes need the instrument.
  void init() {
    NewState();
    instrument_.emplace(*method_, *measurement_, *session_);
    // No case hands the presenter to the page. Making it is enough for the page's boxes to arrive
    // in it, so it has to exist before a page does.
    presenter_ = new ScriptedPresenter;
    host_ = RecordingSetupHost();
    // With no injector sensors a new page starts in manual sampling. A case that wants the auto
    // sampler sets this to 1 before it makes its page.
    LinkTestAccess::WritableStatus(*instrument_).InstrumentStatus.InjectorSensorsPresent = 0;
    // 255 means that no channels were detected. ShowChannelControls then leaves the unit rows as
    // they are, so a case that wants rows hidden sets a mode itself.
    LinkTestAccess::WritableStatus(*instrument_).DetectedChannelMode = 255;
  }
  // The instrument goes before FreeState because it was built from the objects that call releases.
  // tabsBuiltLaterShowWhatTheyWereGiven also calls this by hand between its two halves.
  void cleanup() {
    delete presenter_;
    presenter_ = nullptr;
    instrument_.reset();
    FreeState();
  }

  // Zero values: formats and defaults as the page writes them.
  void constructionFromZeroValues() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    QCOMPARE(page.MeasureSettingsTab().HClFirstEdit->text(), QStringLiteral("0.00"));
    QCOMPARE(page.MeasureSettingsTab().HClSecondEdit->text(), QStringLiteral("0.00"));
    QCOMPARE(page.MeasureSettingsTab().SampleEdit->text(), QStringLiteral("0.00"));
    QCOMPARE(page.MeasureSettingsTab().AscMVEdit->text(), QStringLiteral("0.00"));
    QCOMPARE(page.MeasureSettingsTab().DelayTimeEdit->text(), QStringLiteral("0.0"));
    QCOMPARE(page.IntEdit->text(), QStringLiteral("0.0"));
    QCOMPARE(page.MeasureSettingsTab().BlankLimitEdit->text(), QStringLiteral("0.0"));
    QCOMPARE(page.MeasureSettingsTab().ReadTimeEdit->text(), QStringLiteral("0"));
    // The instrument defaults, whatever the program values hold.
    QCOMPARE(page.InstrumentSettingsTab().GasEdit->text(), QStringLiteral("300"));
    QCOMPARE(page.InstrumentSettingsTab().PBGasEdit->text(), QStringLiteral("600"));
    QCOMPARE(page.InstrumentSettingsTab().TemperatureEdit->text(), QStringLiteral("200"));
    QCOMPARE(page.InstrumentSettingsTab().HVEdit->text(), QStringLiteral("280"));
    for (QLineEdit* e : {page.InstrumentSettingsTab().A_LCEdit, page.InstrumentSettingsTab().A_ALCEdit, page.InstrumentSettingsTab().B_LCEdit, page.InstrumentSettingsTab().B_BLCEdit, page.InstrumentSettingsTab().C_LCEdit, page.InstrumentSettingsTab().C_CLCEdit})
      QCOMPARE(e->text(), QStringLiteral("40"));
    // Construction leaves each mark at 1, so the cases that look for a single mark fill the array
    // with 0 first.
    for (uint8_t mark : page.ChangedMarks) QCOMPARE(mark, uint8_t(1));
    // No auto sampler: manual sampling, the automatic button disabled.
    QVERIFY(page.MeasureSettingsTab().ManualRadioButton->isChecked());
    QVERIFY(!page.MeasureSettingsTab().AutoRadioButton->isEnabled());
    // The page writes this value into the method from the sampling mode it chose. With an injector
    // sensor present the same field becomes 1, as the next case checks.
    QCOMPARE(method_->MeasureParams.IsASC, uint8_t(0));
    QVERIFY(page.MeasureSettingsTab().ManualDelayTimeEdit->isEnabled());
    QCOMPARE(page.StandardsTab().StdComboBox1->currentIndex(), 1);
    QCOMPARE(page.PageControl->currentIndex(), 0);
    QVERIFY(page.SamplesTab().ScanButton->isEnabled());
    // The maximum bounds stepping and not the text: modifiedFlags puts 61 into this edit and still
    // expects its mark.
    QCOMPARE(page.MeasureSettingsTab().UnkRepeatEdit->Maximum(), 60);
    QCOMPARE(page.MeasureSettingsTab().StdZeroRepeatEdit->Maximum(), 50);
    QCOMPARE(page.MeasureSettingsTab().StdRepeatEdit->Maximum(), 20);
    // Shown is used here and not isVisible, because the page itself was never shown and isVisible
    // would be false for each of its widgets.
    QVERIFY(!Shown(page.SignalGroupBox));
    QVERIFY(presenter_->Messages().isEmpty());
  }

  // The neighbouring repeat counts get the different values 2 to 6, so two edits wired to each
  // other's field would show a wrong text.
  void constructionFromProgramValues() {
    method_->SamplingParams.HClFirsAmt = 1.0;
    method_->SamplingParams.HClSecondAmt = 1.6;
    method_->SamplingParams.SampleAmt = 0.35;
    // The gas edit is still expected to read 300 below: the page's default wins over the 400 held
    // by the method.
    method_->SamplingParams.GasAmt = 400;
    method_->DelayB = 2.8;
    // Shown with one decimal as "1.3". Cutting the digits off would give "1.2", so the value tells
    // rounding from truncation. The filter's 0.016, shown as "0.02", and the blank limit's 4.26,
    // shown as "4.3", do the same.
    method_->SystemParams.IntTime = 1.26;
    method_->SystemParams.HighConcCheck = 1;
    method_->FilamentBrightness = 248;
    method_->SipperSpeed = 110;
    // Type 0 is expected to disable the filter edit, though the edit still shows the stored value.
    method_->FilterParams.FilterType = 0;
    method_->FilterParams.Filter = 0.016;
    method_->MeasureParams.StdZeroRepeat = 2;
    method_->MeasureParams.StdRepeat = 3;
    method_->MeasureParams.UnkRepeat = 4;
    method_->MeasureParams.StdBlankRepeat = 5;
    method_->MeasureParams.UnkBlankRepeat = 6;
    method_->MeasureParams.RealTimeMin = 30;
    method_->MeasureParams.ManualDelayTime = 6;
    method_->MeasureParams.PushTime = 20;
    method_->MeasureParams.ReadTime = 15;
    method_->MeasureParams.DelayTime = 4;
    method_->MeasureParams.ReadType = 1;
    method_->MeasureParams.AutoSave = 5;
    method_->MeasureParams.BlankLimit = 4.26;
    method_->MeasureParams.ReMeasureBlank = 1;
    method_->MeasureParams.SampleNum = 10;
    // Units are stored as indexes into a list of four: 0 is mg/L, 2 is ug/mL and 3 is ng/mL. Three
    // different indexes show that each channel reads its own entry.
    method_->StockParams.Unit[0] = 0;
    method_->StockParams.Unit[1] = 2;
    method_->StockParams.Unit[2] = 3;
    method_->StockParams.IsAutoStd = 1;
    method_->StockParams.OrigConc[0] = method_->StockParams.OrigConc[1] = method_->StockParams.OrigConc[2] = 10;
    // Has to be set before the page is made, since the page picks automatic or manual sampling
    // from it during construction.
    LinkTestAccess::WritableStatus(*instrument_).InstrumentStatus.InjectorSensorsPresent = 1;

    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    const QList<QPair<QLineEdit*, QString>> texts = {
        {page.MeasureSettingsTab().HClFirstEdit, "1.00"},      {page.MeasureSettingsTab().HClSecondEdit, "1.60"},   {page.MeasureSettingsTab().SampleEdit, "0.35"},
        {page.MeasureSettingsTab().AscMVEdit, "2.80"},         {page.IntEdit, "1.3"},          {page.FilterEdit, "0.02"},
        {page.InstrumentSettingsTab().BrightnessEdit, "248"},     {page.MeasureSettingsTab().StdZeroRepeatEdit, "2"},  {page.MeasureSettingsTab().StdRepeatEdit, "3"},
        {page.MeasureSettingsTab().UnkRepeatEdit, "4"},        {page.StdBlankRepeatEdit, "5"}, {page.UnkBlankRepeatEdit, "6"},
        {page.RealTimeEdit, "30"},        {page.MeasureSettingsTab().ManualDelayTimeEdit, "6"}, {page.PushTimeEdit, "20"},
        {page.MeasureSettingsTab().ReadTimeEdit, "15"},        {page.MeasureSettingsTab().DelayTimeEdit, "4.0"},    {page.AutoSaveEdit, "5"},
        {page.MeasureSettingsTab().BlankLimitEdit, "4.3"},     {page.MeasureSettingsTab().SampleNumEdit, "10"},     {page.MeasureSettingsTab().SipperPumEdit, "110"},
        {page.InstrumentSettingsTab().GasEdit, "300"},
    };
    for (const auto& [edit, text] : texts) {
      // QCOMPARE would report just the loop's variable names, so the edit's object name is printed
      // first to tell which entry failed.
      if (edit->text() != text) qWarning() << edit->objectName();
      QCOMPARE(edit->text(), text);
    }
    QCOMPARE(page.MeasureSettingsTab().ReadTypeComboBox->count(), 2);
    QCOMPARE(page.MeasureSettingsTab().ReadTypeComboBox->itemText(0), QStringLiteral("Area"));
    QCOMPARE(page.MeasureSettingsTab().ReadTypeComboBox->currentText(), QStringLiteral("Height"));
    QCOMPARE(page.MeasureSettingsTab().MeaMethodComboBox->currentText(), QStringLiteral("Standard curve"));
    QCOMPARE(page.StandardsTab().FirstStdUnitComboBox->currentText(), QStringLiteral("mg/L"));
    QCOMPARE(page.StandardsTab().SecondStdUnitComboBox->currentText(), QStringLiteral("ug/mL"));
    QCOMPARE(page.StandardsTab().ThirdStdUnitComboBox->currentText(), QStringLiteral("ng/mL"));
    QCOMPARE(page.StandardsTab().FirstStdUnitComboBox->count(), 4);
    QCOMPARE(page.FilterTypeComboBox->currentIndex(), 0);
    QVERIFY(!page.FilterEdit->isEnabled());
    QVERIFY(page.StandardsTab().AutoStdCheckBox->isChecked());
    QVERIFY(page.MeasureSettingsTab().ReMeasureBlankCheckBox->isChecked());
    QVERIFY(page.MeasureSettingsTab().SampleNumEdit->isEnabled());
    QVERIFY(page.MeasureSettingsTab().HighWashCheckBox->isChecked());
    // An auto sampler: automatic sampling, manual interval locked.
    QVERIFY(page.MeasureSettingsTab().AutoRadioButton->isChecked());
    QVERIFY(page.MeasureSettingsTab().AutoRadioButton->isEnabled());
    QCOMPARE(method_->MeasureParams.IsASC, uint8_t(1));
    QVERIFY(!page.MeasureSettingsTab().ManualDelayTimeEdit->isEnabled());
    for (uint8_t mark : page.ChangedMarks) QCOMPARE(mark, uint8_t(1));
    method_->FilterParams.FilterType = 2;
    method_->FilterParams.Filter = 0.01;
  }

  // The action text is a key into FlagActions and has to match it letter for letter, since the
  // lookup uses at(), which throws for an unknown key.
  void modifiedFlags_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("flag");  // index into ChangedMarks; -1 none
    using F = TSetupForm;
    QTest::newRow("gas") << "GasEdit text" << int(F::GasFlag);
    // One mark can cover several edits. Both gas flows share GasFlag, as high voltage and
    // temperature share FurnaceVoltageFlag further down.
    QTest::newRow("shield gas") << "PBGasEdit text" << int(F::GasFlag);
    QTest::newRow("lamp current") << "C_CLCEdit text" << int(F::LampCurrentsFlag);
    QTest::newRow("high voltage") << "HVEdit text" << int(F::FurnaceVoltageFlag);
    QTest::newRow("temperature") << "TemperatureEdit text" << int(F::FurnaceVoltageFlag);
    QTest::newRow("std repeat") << "StdRepeatEdit text" << int(F::StdRepeatFlag);
    // 61 is one above the edit's maximum of 60. The mark is set whether or not the text is
    // acceptable, as the row with letters in the manual interval shows too.
    QTest::newRow("unk repeat, out of range") << "UnkRepeatEdit text" << int(F::UnkRepeatFlag);
    QTest::newRow("std zero repeat") << "StdZeroRepeatEdit text" << int(F::StdZeroRepeatFlag);
    QTest::newRow("manual interval, letters") << "ManualDelayTimeEdit text" << int(F::ManualIntervalFlag);
    QTest::newRow("delay time") << "DelayTimeEdit text" << int(F::DelayTimeFlag);
    QTest::newRow("read time") << "ReadTimeEdit text" << int(F::ReadTimeFlag);
    QTest::newRow("blank limit") << "BlankLimitEdit text" << int(F::BlankLimitFlag);
    QTest::newRow("volume") << "SampleEdit text" << int(F::VolumesFlag);
    QTest::newRow("blank interval") << "SampleNumEdit text" << int(F::BlankIntervalFlag);
    QTest::newRow("furnace height") << "HeightEdit text" << int(F::FurnaceHeightFlag);
    // A radio button marks its group even when code sets it, unlike the combo boxes in the next
    // rows. The work mode belongs to the volumes group.
    QTest::newRow("work mode radio set by code") << "work mode radio by code" << int(F::VolumesFlag);
    QTest::newRow("sampling radio set by code") << "sampling radio by code" << int(F::SamplingModeFlag);
    // -1 stands for an empty list of flags: moving a combo box by code must leave all marks at 0.
    QTest::newRow("read type index by code") << "ReadType index by code" << -1;
    QTest::newRow("measure mode index by code") << "MeaMethod index by code" << -1;
    QTest::newRow("depth index by code") << "Depth index by code" << -1;
    QTest::newRow("read type chosen") << "ReadType chosen" << int(F::ReadModeFlag);
    QTest::newRow("measure mode chosen") << "MeaMethod chosen" << int(F::MeasureModeFlag);
    // Depth has no mark of its own and shares the one of the measure mode.
    QTest::newRow("depth chosen") << "Depth chosen" << int(F::MeasureModeFlag);
  }
  void modifiedFlags() {
    QFETCH(QString, action);
    QFETCH(int, flag);
    // The automatic radio has to start unchecked. Checking a button that is already checked
    // changes nothing and sends no signal, so the row for the sampling radio would see no mark.
    LinkTestAccess::WritableStatus(*instrument_).InstrumentStatus.InjectorSensorsPresent = 0;  // manual sampling chosen
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    page.ChangedMarks.fill(0);
    FlagActions().at(action)(page);
    // The whole list is compared, so a mark set in addition to the expected one fails the row as
    // well.
    QCOMPARE(SetFlags(page), flag < 0 ? QList<int>{} : QList<int>{flag});
  }

  // A loader's writes mark their groups; its index changes mark nothing.
  void loaderMarksWhatItWrites() {
    // The new page has all marks at 1, so they are cleared before the loader runs.
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    page.ChangedMarks.fill(0);
    MEASURE_PARAMS p;
    // A line edit reports a change only when its text differs, so the loaded values have to differ
    // from what the page starts with, such as the "0" in ReadTimeEdit.
    p.StdZeroRepeat = 3;
    p.StdRepeat = 3;
    p.UnkRepeat = 3;
    p.ManualDelayTime = 3;
    p.ReadTime = 3;
    p.DelayTime = 3;
    // Moves the combo box to index 1 through code. ReadModeFlag is therefore absent from the
    // expected list, while the index itself is checked at the end.
    p.ReadType = 1;
    p.BlankLimit = 3;
    p.SampleNum = 3;
    page.LoadMeasureParams(p);
    using F = TSetupForm;
    // QList compares element by element, so the flags have to stand here in the order in which
    // SetFlags returns them, not in the order of the assignments above.
    QCOMPARE(SetFlags(page), (QList<int>{F::StdRepeatFlag, F::UnkRepeatFlag, F::StdZeroRepeatFlag,
                                         F::ManualIntervalFlag, F::DelayTimeFlag, F::ReadTimeFlag,
                                         F::BlankLimitFlag, F::BlankIntervalFlag}));
    QCOMPARE(page.MeasureSettingsTab().ReadTypeComboBox->currentIndex(), 1);
  }

  void furnaceHeightOutOfRange() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    page.ChangedMarks.fill(0);
    // The edit takes the heights the furnace can reach, 0..22 mm, and
    // judges a typed text once the edit is finished: one box for "abc",
    // none while typing. The box comes once the key has returned to the
    // event loop, never inside the edit's own handler.
    page.MeasureSettingsTab().HeightEdit->clear();
    QTest::keyClicks(page.MeasureSettingsTab().HeightEdit, QStringLiteral("abc"));
    // Three letters are in the edit by now, yet no box has come: the text is judged when Return
    // finishes the edit.
    QVERIFY(presenter_->Texts().isEmpty());
    QTest::keyClick(page.MeasureSettingsTab().HeightEdit, Qt::Key_Return);
    // Runs the event loop once so that the postponed box reaches the presenter. Without it the
    // next check would still find an empty list.
    QCoreApplication::processEvents();
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("Furnace height range is between 0~22!")});
    // 23 is the first whole height above the range. Setting the text by code raises no box by
    // itself; the Return after it does.
    page.MeasureSettingsTab().HeightEdit->setText(QStringLiteral("23"));
    QTest::keyClick(page.MeasureSettingsTab().HeightEdit, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(presenter_->Texts().size(), 2);
    // Neither "abc", nor the cleared edit, nor 23 has marked the height as changed, so a refused
    // text isn't taken for a new value.
    QCOMPARE(page.ChangedMarks[TSetupForm::FurnaceHeightFlag], uint8_t(0));
    page.MeasureSettingsTab().HeightEdit->clear();
    // 22 is the upper end and belongs to the range: the number of boxes stays at 2 and the mark is
    // set at last.
    QTest::keyClicks(page.MeasureSettingsTab().HeightEdit, QStringLiteral("22"));
    QTest::keyClick(page.MeasureSettingsTab().HeightEdit, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(presenter_->Texts().size(), 2);
    QCOMPARE(page.ChangedMarks[TSetupForm::FurnaceHeightFlag], uint8_t(1));
  }

  void nextAndPrevious() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    QVERIFY(!page.PreviousPageBtn->isEnabled());
    // Previous from tab 0 stays on 0.
    page.PreviousPageBtnClick();
    QCOMPARE(page.PageControl->currentIndex(), 0);
    QVERIFY(!page.PreviousPageBtn->isEnabled());
    QVERIFY(page.NextPageBtn->isEnabled());
    // Each step is checked together with both buttons: Previous is enabled as soon as tab 0 is
    // left, and Next goes off on reaching tab 3.
    for (int expected : {1, 2, 3}) {
      page.NextPageBtnClick();
      QCOMPARE(page.PageControl->currentIndex(), expected);
      QVERIFY(page.PreviousPageBtn->isEnabled());
      QCOMPARE(page.NextPageBtn->isEnabled(), expected < 3);
    }
    // Next from tab 3 stays on 3 (the debug tabs are reached by their tabs).
    page.NextPageBtnClick();
    QCOMPARE(page.PageControl->currentIndex(), 3);
    QVERIFY(!page.NextPageBtn->isEnabled());
    for (int expected : {2, 1, 0}) {
      page.PreviousPageBtnClick();
      QCOMPARE(page.PageControl->currentIndex(), expected);
      QVERIFY(page.NextPageBtn->isEnabled());
      QCOMPARE(page.PreviousPageBtn->isEnabled(), expected > 0);
    }
    // The walk also enters and leaves the standards tab in both directions. With the values of a
    // fresh state its checks have nothing to object to.
    QVERIFY(presenter_->Messages().isEmpty());
  }

  // The standards table's first column holds its longest label whole.
  void stockSolutionLabelNotCut() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    // Measured in the grid's own font, so the check holds whatever font the platform supplies. On
    // failure the actual column width is printed.
    const int needed = QFontMetrics(page.StandardsTab().StdGrid->font()).horizontalAdvance(QStringLiteral("Stock Solution"));
    QVERIFY2(page.StandardsTab().StdGrid->columnWidth(0) > needed, qPrintable(QString::number(page.StandardsTab().StdGrid->columnWidth(0))));
  }

  // A tab chosen by clicking it: Next and Previous follow it.
  void nextAndPreviousFollowAClickedTab() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    // The mouse clicks need a tab bar that has been laid out and is on the screen, so this case
    // sizes and shows the page and waits until it is exposed.
    page.resize(1000, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTabBar* tabs = page.PageControl->tabBar();
    // tabRect gives its rectangle in the tab bar's own coordinates, which is what mouseClick
    // expects when the tab bar is the target.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    QCOMPARE(page.PageControl->currentIndex(), 3);
    QVERIFY(!page.NextPageBtn->isEnabled());
    QVERIFY(page.PreviousPageBtn->isEnabled());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QCOMPARE(page.PageControl->currentIndex(), 0);
    QVERIFY(page.NextPageBtn->isEnabled());
    QVERIFY(!page.PreviousPageBtn->isEnabled());
    // Next goes on from the clicked tab 0 to 1, so the page counts from the current tab and not
    // from its own last step, which would have been from 3.
    page.NextPageBtnClick();
    QCOMPARE(page.PageControl->currentIndex(), 1);
  }

  void leavingStandardConcentrations_data() {
    QTest::addColumn<double>("stock");     // channel A, configuration 0
    QTest::addColumn<double>("standard");  // one standard on channel A
    // The number is a key for MessageText, which supplies the expected wording. 0 marks a row in
    // which the tab may be left.
    QTest::addColumn<int>("message");      // 0: none
    QTest::newRow("zero stock") << 0.0 << 0.0 << 65;
    QTest::newRow("standard above stock") << 10.0 << 12.0 << 225;
    // The limit is inclusive: a standard of 10 can be made from a stock of 10, whereas 12 in the
    // row above can't.
    QTest::newRow("standard equal to stock") << 10.0 << 10.0 << 0;
  }
  void leavingStandardConcentrations() {
    QFETCH(double, stock);
    QFETCH(double, standard);
    QFETCH(int, message);
    // Configuration 0 uses channel A alone, so the stocks of B and C play no part in the result.
    method_->ChannelParams.ChannelConfig = 0;
    method_->StockParams.IsAutoStd = 1;
    method_->StockParams.OrigConc[0] = stock;
    CONC_PARAMS row;
    row.Conc[0] = standard;
    // Added before the page is made, so the page starts with one standard in its table.
    measurement_->ConcList.Add(row);
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    QVERIFY(page.StandardsTab().AutoStdCheckBox->isChecked());
    page.PageControl->setCurrentIndex(TSetupForm::ConcTab);
    // Entering the tab must raise nothing, even with a zero stock. The checks belong to leaving
    // it.
    QVERIFY(presenter_->Messages().isEmpty());
    page.PageControl->setCurrentIndex(TSetupForm::UnkSampleTab);
    if (message == 0) {
      QVERIFY(presenter_->Messages().isEmpty());
      QCOMPARE(page.PageControl->currentIndex(), int(TSetupForm::UnkSampleTab));
    } else {
      // Exactly one box: sending the user back to the standards tab is itself a tab change and
      // must not run the check a second time.
      QCOMPARE(presenter_->Texts(), QStringList{MessageText(message)});
      QCOMPARE(page.PageControl->currentIndex(), int(TSetupForm::ConcTab));
    }
    // Leaving the tab brought the standards in line with the table.
    QCOMPARE(measurement_->StdList.Count(), 1);
  }

  void leavingStandardsKeepsMeasuredStandards() {
    // With standards measured, leaving the tab leaves StdList alone.
    host_.standardsDone = true;
    // Two rows in ConcList would give two standards in StdList if the page updated it, so a count
    // of 0 at the end shows that it was left alone.
    measurement_->ConcList.Add(CONC_PARAMS());
    measurement_->ConcList.Add(CONC_PARAMS());
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    page.PageControl->setCurrentIndex(TSetupForm::ConcTab);
    page.PageControl->setCurrentIndex(TSetupForm::InstrumentTab);
    QCOMPARE(measurement_->StdList.Count(), 0);
  }

  // Configurations 0 to 2 use one channel, 3 to 5 use two and 6 uses all three. Each channel adds
  // a column to both tables: 4 plus the channels for the standards and 8 plus the channels for the
  // samples, so 6 gives 7 and 11.
  void tableColumnCounts_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<int>("stdColumns");
    QTest::addColumn<int>("sampleColumns");
    for (int c : {0, 1, 2}) QTest::addRow("config %d", c) << c << 5 << 9;
    for (int c : {3, 4, 5}) QTest::addRow("config %d", c) << c << 6 << 10;
    QTest::newRow("config 6") << 6 << 7 << 11;
  }
  void tableColumnCounts() {
    QFETCH(int, config);
    QFETCH(int, stdColumns);
    QFETCH(int, sampleColumns);
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    // Changed after the page was made, so the counts checked below can come only from the
    // SetTableColumnCounts call that follows.
    method_->ChannelParams.ChannelConfig = static_cast<uint16_t>(config);
    page.SetTableColumnCounts();
    QCOMPARE(page.StandardsTab().StdModel->columnCount(), stdColumns);
    QCOMPARE(page.SamplesTab().SampleGrid->model()->columnCount(), sampleColumns);
    // 255 (no configuration) leaves both.
    method_->ChannelParams.ChannelConfig = 255;
    page.SetTableColumnCounts();
    QCOMPARE(page.StandardsTab().StdModel->columnCount(), stdColumns);
    QCOMPARE(page.SamplesTab().SampleGrid->model()->columnCount(), sampleColumns);
  }

  void showChannelControls() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    // Collects label and combo box of the units for A, B and C in that order. The casts give the
    // list one element type, which the mixed widget classes would not allow by themselves.
    auto rows = [&page] {
      QList<bool> shown;
      for (QWidget* w : {static_cast<QWidget*>(page.StandardsTab().FirstStdUnitLabel), static_cast<QWidget*>(page.StandardsTab().FirstStdUnitComboBox),
                         static_cast<QWidget*>(page.StandardsTab().SecondStdUnitLabel), static_cast<QWidget*>(page.StandardsTab().SecondStdUnitComboBox),
                         static_cast<QWidget*>(page.StandardsTab().ThirdStdUnitLabel), static_cast<QWidget*>(page.StandardsTab().ThirdStdUnitComboBox)})
        shown << Shown(w);
      return shown;
    };
    LinkTestAccess::WritableStatus(*instrument_).DetectedChannelMode = 4;  // A and C
    method_->ChannelParams.ChannelConfig = 4;
    page.ShowChannelControls();
    // Label and combo box go together, so the middle pair, channel B, is the hidden one.
    const QList<bool> ac{true, true, false, false, true, true};
    QCOMPARE(rows(), ac);
    // The count is 1 after construction and one call, so construction itself doesn't ask the host
    // for new columns.
    QCOMPARE(host_.resultColumnUpdates, 1);
    // No instrument: the rows stay, the columns follow the method.
    LinkTestAccess::WritableStatus(*instrument_).DetectedChannelMode = 255;
    // Detection and method now disagree. The rows follow the detected channels, so B stays hidden,
    // while both tables grow to three channels.
    method_->ChannelParams.ChannelConfig = 6;
    page.ShowChannelControls();
    QCOMPARE(rows(), ac);
    QCOMPARE(page.StandardsTab().StdModel->columnCount(), 7);
    QCOMPARE(page.SamplesTab().SampleGrid->model()->columnCount(), 11);
    QCOMPARE(host_.resultColumnUpdates, 2);
  }

  void debugOnlyControls_data() {
    QTest::addColumn<bool>("debug");
    QTest::newRow("debug") << true;
    QTest::newRow("normal") << false;
  }
  void debugOnlyControls() {
    QFETCH(bool, debug);
    // Set before the page is made, because the page is expected to come up with the right controls
    // without a further call.
    session_->DebugMode = debug;
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    // The debug tabs exist in both modes and are merely hidden, so the tab indexes stay the same
    // whether or not the program runs in debug mode.
    QCOMPARE(page.PageControl->count(), 6);
    QCOMPARE(page.PageControl->isTabVisible(TSetupForm::FlowTab), debug);
    QCOMPARE(page.PageControl->isTabVisible(TSetupForm::SamplerTab), debug);
    for (int tab = 0; tab < 4; ++tab) QVERIFY(page.PageControl->isTabVisible(tab));
    for (QWidget* w : {static_cast<QWidget*>(page.FilterGroupBox), static_cast<QWidget*>(page.MeasureSettingsTab().RzGroupBox10),
                       static_cast<QWidget*>(page.MeasureSettingsTab().DepthComboBox), static_cast<QWidget*>(page.MeasureSettingsTab().Label49),
                       static_cast<QWidget*>(page.InstrumentSettingsTab().BurnerLabel), static_cast<QWidget*>(page.InstrumentSettingsTab().BrightnessEdit),
                       static_cast<QWidget*>(page.MeasureSettingsTab().RzGroupBox9)})
      QCOMPARE(Shown(w), debug);
    // The blank at the end is part of the tab's text, and the comparison fails without it.
    QCOMPARE(page.PageControl->tabText(4), QStringLiteral("Flow circuit setting "));
    QCOMPARE(page.PageControl->tabText(5), QStringLiteral("Information Setting"));
    // Always shown: the furnace height group, which holds HeightEdit.
    QVERIFY(Shown(page.MeasureSettingsTab().RzGroupBox3));
    QCOMPARE(page.MeasureSettingsTab().HeightEdit->parentWidget(), page.MeasureSettingsTab().RzGroupBox3);
  }

  // The result is the tray of the first record on the given rack whose tray differs from the one
  // asked for, or -1 if there is none. Blanks are looked at before samples.
  void findTrayConflict_data() {
    QTest::addColumn<int>("rack");
    QTest::addColumn<int>("tray");
    QTest::addColumn<int>("result");
    // Sample blank: rack 2 on tray 1.  Samples: rack 2 on 3, rack 1 on 2.
    QTest::newRow("blank matches, a sample differs") << 2 << 1 << 3;
    // Rack 2 with tray 3: the sample would agree, but the blank on tray 1 is met first and gives
    // 1.
    QTest::newRow("blank differs first") << 2 << 3 << 1;
    QTest::newRow("samples only, matching") << 1 << 2 << -1;
    QTest::newRow("empty rack") << 3 << 1 << -1;
  }
  void findTrayConflict() {
    QFETCH(int, rack);
    QFETCH(int, tray);
    QFETCH(int, result);
    // Area holds the rack and Disk the tray; the other fields of the record don't matter to this
    // search.
    auto record = [](int area, int disk) {
      SAMPLE_PARAMS s;
      s.Area = static_cast<uint16_t>(area);
      s.Disk = static_cast<uint16_t>(disk);
      return s;
    };
    measurement_->UnkBlankList.Add(record(2, 1));
    measurement_->UnkList.Add(record(2, 3));
    measurement_->UnkList.Add(record(1, 2));
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    QCOMPARE(page.StandardsTab().FindTrayConflict(rack, tray), result);
  }

  void defaults() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    // Construction has already written 280, so the edit is emptied first to show that
    // SetDefaultHighVoltage writes it.
    page.InstrumentSettingsTab().HVEdit->clear();
    page.InstrumentSettingsTab().SetDefaultHighVoltage();
    page.InstrumentSettingsTab().SetDefaultMainCurrents();
    page.InstrumentSettingsTab().SetDefaultAuxCurrents();
    QCOMPARE(page.InstrumentSettingsTab().HVEdit->text(), QStringLiteral("280"));
    for (QLineEdit* e : {page.InstrumentSettingsTab().A_LCEdit, page.InstrumentSettingsTab().A_ALCEdit, page.InstrumentSettingsTab().B_LCEdit, page.InstrumentSettingsTab().B_BLCEdit, page.InstrumentSettingsTab().C_LCEdit, page.InstrumentSettingsTab().C_CLCEdit})
      QCOMPARE(e->text(), QStringLiteral("40"));
  }

  void spinEditStepsWithinRange() {
    TSpinEdit edit(1, 3);
    edit.setText(QStringLiteral("61"));  // typed text stays as typed
    QCOMPARE(edit.text(), QStringLiteral("61"));
    // A step brings an out-of-range number back into the range: from 61 one step up ends at the
    // maximum of 3.
    edit.Step(1);
    QCOMPARE(edit.text(), QStringLiteral("3"));
    edit.setText(QStringLiteral("x"));
    // A text that is no number can be stepped as well. From "x" one step down ends at the minimum
    // of 1.
    edit.Step(-1);
    QCOMPARE(edit.text(), QStringLiteral("1"));
  }

  // Rows for stockConcentration, which stands further down; Qt Test pairs the two by name. The
  // stocks of A and B are left as a fresh state gives them, so the rows turn on channel C alone.
  void stockConcentration_data() {
    QTest::addColumn<bool>("autoDilute");
    QTest::addColumn<int>("config");
    QTest::addColumn<double>("stockC");
    QTest::addColumn<bool>("ok");
    QTest::newRow("no auto dilution") << false << 6 << 0.0 << true;
    // Configuration 4 is A and C, so the zero stock of C counts. Configuration 3 in the next row
    // is A and B, and the same zero is ignored.
    QTest::newRow("C used, zero") << true << 4 << 0.0 << false;
    QTest::newRow("C unused, zero") << true << 3 << 0.0 << true;
    QTest::newRow("C used, set") << true << 6 << 5.0 << true;
  }
  // The standards and sample tabs are built when first used: a tab built
  // after the page was given method values, channels, the scan button or
  // rows shows and does what a tab built with the page would, and the
  // checks answer the same before it is built.
  void tabsBuiltLaterShowWhatTheyWereGiven_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("nothing given") << "nothing";
    QTest::newRow("standards read before the page") << "rows";
    QTest::newRow("auto diluted standards read before the page") << "auto rows";
    QTest::newRow("stock units of a loaded method") << "units";
    QTest::newRow("auto dilution switched on by a loaded method") << "auto on";
    QTest::newRow("auto dilution with a zero stock") << "zero stock";
    QTest::newRow("channels of the instrument") << "channels";
    QTest::newRow("scan button of a first generation") << "scan shown";
  }
  // Runs each case twice, once on a page whose two tabs are built at the start and once on a page
  // that builds them when they are first asked for, and compares what both show. The first run
  // thus supplies the expected values for the second.
  void tabsBuiltLaterShowWhatTheyWereGiven() {
    QFETCH(QString, name);
    struct Case {
      std::function<void()> before;  // on the method before the page is made
      Action given;  // on the page
      // Where this is true, the standards tab is expected to be built already when observe starts,
      // because loading the method has to move the rows. In the other cases it must still be
      // unbuilt.
      bool movesRows = false;  // the standards tab must move the rows
      QStringList rows = {};  // rack/tray/cup of the standards at the end
    };
    const auto addStandards = [this] {
      for (int i = 0; i < 3; ++i) {
        // Add returns the index of the new row, and GetItems the row in the list itself, so the
        // assignments below change the stored standard.
        CONC_PARAMS* row = measurement_->ConcList.GetItems(measurement_->ConcList.Add(CONC_PARAMS()));
        // Rack 2, tray 3 and cups 5 to 7 are places the page is expected to replace, so rows that
        // were not moved can be told from moved ones.
        row->Area = 2;
        row->Disk = 3;
        row->Cup = uint16_t(5 + i);
        // Gives 0, 2 and 4. The zero standard matters with auto dilution: it keeps a cup of its
        // own, while the other two share the stock vial in cup 1.
        row->Conc[0] = 2.0f * i;
      }
    };
    // The lambdas capture this and not the objects behind method_ and measurement_. The second run
    // replaces those objects, and through this the same lambda reaches the new ones.
    const std::map<QString, Case> cases = {
        {"nothing", {[] {}, [](TSetupForm&) {}}},
        // On the first rack's 32-tube tray, one cup each or the stock vial's.
        {"rows", {addStandards, [](TSetupForm&) {}, false, {"1/1/0", "1/1/1", "1/1/2"}}},
        {"auto rows",
         {[this, addStandards] {
            addStandards();
            method_->StockParams.IsAutoStd = 1;
          },
          [](TSetupForm&) {}, false, {"1/1/0", "1/1/1", "1/1/1"}}},
        {"units",
         {[] {},
          [](TSetupForm& p) {
            // The values are handed over in a local and not through method_, so the tab built
            // later can show them only if the page kept them.
            STOCK_PARAMS stock;
            stock.Unit[0] = 2;
            stock.Unit[1] = 0;
            stock.Unit[2] = 3;
            p.LoadConcUnits(stock);
          }}},
        {"auto on",
         {[] {},
          [this, addStandards](TSetupForm& p) {
            // The rows are added once the page exists, so it is the LoadConcUnits call, with auto
            // dilution on, that has to place them.
            addStandards();
            method_->StockParams.IsAutoStd = 1;
            p.LoadConcUnits(method_->StockParams);
          },
          true}},
        {"zero stock",
         {[this] {
            // Auto dilution with a zero stock on channel A makes the stock check fail, and the
            // page has to give that answer before the standards tab exists.
            method_->StockParams.IsAutoStd = 1;
            method_->StockParams.OrigConc[0] = 0;
          },
          [this, addStandards](TSetupForm&) { addStandards(); }}},
        {"channels",
         {[] {},
          [this](TSetupForm& p) {
            LinkTestAccess::WritableStatus(*instrument_).DetectedChannelMode = 4;
            method_->ChannelParams.ChannelConfig = 4;
            p.ShowChannelControls();
          }}},
        {"scan shown", {[] {}, [](TSetupForm& p) { p.ShowScanButton(true); }}},
    };
    const Case& c = cases.at(name);
    // What the page shows and answers; `lazy`: the tabs were not built yet.
    const auto observe = [this, &c](TSetupForm& page, bool lazy) {
      QStringList seen;
      // Both checks are asked first and through the page, because the StandardsTab call below
      // builds the tab and would hide a check that depends on it.
      seen << QString::number(page.CheckStockConcentration()) << QString::number(page.CheckAutoDiluteStandards());
      // The extra entry is added to the later-built list alone, so a tab built too early makes the
      // final comparison fail and names the reason in its output.
      if (lazy && (page.StandardsTabBuilt() != c.movesRows || page.SamplesTabBuilt())) seen << "built before use";
      // Asking for the tab builds it if need be. From here on both runs look at a built tab.
      TSetupStandardsTab& standards = page.StandardsTab();
      for (QComboBox* box : {standards.FirstStdUnitComboBox, standards.SecondStdUnitComboBox, standards.ThirdStdUnitComboBox})
        seen << QString::number(box->currentIndex()) << QString::number(Shown(box));
      seen << QString::number(standards.AutoStdCheckBox->isChecked());
      for (int rack = 1; rack <= 3; ++rack) seen << QString::number(standards.RackList(rack)->currentIndex());
      seen << QString::number(standards.StdFirstAreaImage->pixmap().isNull())
           << QString::number(standards.StdModel->columnCount());
      TSetupSamplesTab& samples = page.SamplesTab();
      seen << QString::number(samples.SampleModel->columnCount()) << QString::number(Shown(samples.ScanButton))
           << QString::number(samples.ScanButton->isEnabled()) << QString::number(samples.StandardsTray(1));
      for (int i = 0; i < measurement_->ConcList.Count(); ++i) {
        const CONC_PARAMS* row = measurement_->ConcList.GetItems(i);
        seen << QStringLiteral("%1/%2/%3").arg(row->Area).arg(row->Disk).arg(row->Cup);
      }
      // Read after both tabs have been built, so a build that switched auto dilution in the method
      // would show up as a difference.
      seen << QString::number(method_->StockParams.IsAutoStd);
      return seen;
    };
    // The block ends the first page's life before cleanup releases the method, measurement and
    // instrument it was built on.
    QStringList withThePage;
    {
      c.before();
      TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
      // Called for their effect: they build both tabs before the page is given anything.
      page.StandardsTab();
      page.SamplesTab();
      c.given(page);
      withThePage = observe(page, false);
    }
    // Starts the second run from a fresh state, without the rows and settings of the first. The
    // pair leaves things as Qt Test expects them, with an init still to be matched by its own
    // cleanup.
    cleanup();
    init();
    c.before();
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    // Making the page must not build either tab, even when the standards were there before it.
    QVERIFY(!page.StandardsTabBuilt() && !page.SamplesTabBuilt());
    c.given(page);
    QCOMPARE(observe(page, true), withThePage);
    // The comparison above would also pass if both runs were wrong in the same way, so the cases
    // that list rows are checked against fixed places too.
    if (!c.rows.isEmpty()) {
      QStringList rows;
      for (int i = 0; i < measurement_->ConcList.Count(); ++i) {
        const CONC_PARAMS* row = measurement_->ConcList.GetItems(i);
        rows << QStringLiteral("%1/%2/%3").arg(row->Area).arg(row->Disk).arg(row->Cup);
      }
      QCOMPARE(rows, c.rows);
    }
  }

  void stockConcentration() {
    QFETCH(bool, autoDilute);
    QFETCH(int, config);
    QFETCH(double, stockC);
    QFETCH(bool, ok);
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    // The tick is set on the box itself, after the page is made, because the check has to follow
    // the current state of the tab.
    page.StandardsTab().AutoStdCheckBox->setChecked(autoDilute);
    method_->ChannelParams.ChannelConfig = static_cast<uint16_t>(config);
    // Index 2 is channel C. It is written behind the page's back, so the check has to read the
    // method at the time of the call.
    method_->StockParams.OrigConc[2] = stockC;
    QCOMPARE(page.StandardsTab().CheckStockConcentration(), ok);
  }

  // The stock of 10 comes with the fresh state and isn't set here. The rows with 10.5 and 10.0 lie
  // just above it and on it, which shows that the limit is inclusive.
  void autoDiluteStandards_data() {
    QTest::addColumn<bool>("autoDilute");
    QTest::addColumn<int>("check");
    QTest::addColumn<double>("standard");  // one row, channel A; stock 10
    QTest::addColumn<int>("result");
    QTest::newRow("off") << false << 2 << 50.0 << 0;
    QTest::newRow("2: above stock") << true << 2 << 10.5 << 2;
    QTest::newRow("2: equal to stock") << true << 2 << 10.0 << 0;
    QTest::newRow("kind 1 is not checked") << true << 1 << 0.4 << 0;
    // Check 3 gives 0 even for 50 against a stock of 10: of the kinds tried here, 2 is the one
    // that compares with the stock.
    QTest::newRow("other check") << true << 3 << 50.0 << 0;
  }
  void autoDiluteStandards() {
    QFETCH(bool, autoDilute);
    QFETCH(int, check);
    QFETCH(double, standard);
    QFETCH(int, result);
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    page.StandardsTab().AutoStdCheckBox->setChecked(autoDilute);
    method_->ChannelParams.ChannelConfig = 0;
    CONC_PARAMS row;
    row.Conc[0] = standard;
    // Added after the page was made, so the check has to take the standards as they stand in
    // ConcList when it is called.
    measurement_->ConcList.Add(row);
    QCOMPARE(page.StandardsTab().CheckAutoDiluteStandards(check), result);
  }

  void maskToConfiguration() {
    // Bit 0 of the mask is A, bit 1 is B and bit 2 is C. Single channels come first as 0 to 2,
    // then the pairs, then all three. Hence the swap in the middle: mask 3, A and B, gives 3,
    // while mask 4, C alone, gives 2.
    const int expected[8] = {-1, 0, 1, 3, 2, 4, 5, 6};
    for (int mask = 0; mask < 8; ++mask) QCOMPARE(ChannelConfigOfMask(mask), expected[mask]);
    // Masks beyond the three channels are answered like the empty mask, with -1, so the result
    // can't be used as a configuration unchecked.
    QCOMPARE(ChannelConfigOfMask(8), -1);
  }

  void lampBarsSetTheConfiguration() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    // Starts with all three channels, so the change to A and C can be seen.
    method_->ChannelParams.ChannelConfig = 6;
    page.InstrumentSettingsTab().FirstElementBar->setValue(LampInUse);
    page.InstrumentSettingsTab().SecondElementBar->setValue(LampStopped);
    page.InstrumentSettingsTab().ThirdElementBar->setValue(LampInUse);
    // Called explicitly because a slider sends no change when it is set to the value it already
    // has, so moving the bars need not have derived anything.
    page.InstrumentSettingsTab().DeriveChannelConfiguration();
    // A in use gives 1 and C gives 4, together 5, which is configuration 4.
    QCOMPARE(measurement_->LampChannelMask, 5);
    QCOMPARE(int(method_->ChannelParams.ChannelConfig), 4);
    QCOMPARE(measurement_->LampStates[1], uint16_t(LampStopped));
    // Every move derives it: A preheating leaves C alone; then no lamp is
    // in use and the configuration stays.
    page.InstrumentSettingsTab().FirstElementBar->setValue(LampPreheating);
    QCOMPARE(int(method_->ChannelParams.ChannelConfig), 2);
    page.InstrumentSettingsTab().ThirdElementBar->setValue(LampStopped);
    // The mask does go to 0, but it has no configuration to match, so the method keeps 2 and isn't
    // given -1.
    QCOMPARE(measurement_->LampChannelMask, 0);
    QCOMPARE(int(method_->ChannelParams.ChannelConfig), 2);
  }
};

// Supplies main with the application object that the widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(tst_SetupPage)
#include "tst_SetupPage.moc"
