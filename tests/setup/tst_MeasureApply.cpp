// The measurement parameters of the setup page and its Apply command against
// the instrument simulator: the parameter checks and the volume limits as
// tables, the sequence stopping at each step in turn, the rack check and the
// No answer, the frames of the volumes, the sampling mode and the sipper
// speed, the valve constant, the filter group and the stop command.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/IMainWindowPanels.h"
#include "foundation/MessageTable.h"
#include "core/ISetupPageHost.h"
#include "core/StdListKeeper.h"
#include "support/CategoryLog.h"
#include "support/IntList.h"
#include "setup/TSetupForm.h"
#include "setup/TSpinEdit.h"
#include "support/QueuedInput.h"
#include "support/ScriptedPresenter.h"
#include "support/SetupFlags.h"
#include "support/SimInstrument.h"

namespace {

constexpr double kApplyScale = 0.05;
using F = TSetupForm::ModifiedFlag;

// Hands the run-log lines of the page to `log` while it is set.
class RunLogHost : public ISetupPageHost {
 public:
  void RunLog(const QString& line) override {
    // An empty std::function throws when called, so the test is what lets a page log while no case
    // listens.
    if (log) log(line);
  }
  std::function<void(const QString& line)> log;
};

// Keeps what the page reports to the main window so that a case can check it afterwards. Each
// ShowBusy text is appended, the empty one too. The cases read an empty last entry as the end of
// the busy display.
class ApplyPanels : public IMainWindowPanels {
 public:
  void RefreshLampCurrents() override { ++lampRefreshes; }
  void ShowBusy(const QString& text, bool, int) override { busy << text; }
  int lampRefreshes = 0;
  QStringList busy;
};

const QString kQuestion = QStringLiteral("Apply the new settings?");
const QString kMicroInitFailed =
    QStringLiteral("Micro-volume auto sampler initialization failed, please check connections.");
const QString kSampleVolume = QStringLiteral("The sample volume is 0~2ml!");
const QString kFirstCarrier = QStringLiteral("The first carrier liquid sampling volume is 0~3ml!");
const QString kMicroSample = QStringLiteral(
    "Micro volume injection mode, sample volume should be less than 0.35mL, please confirm again.");
const QString kMercuryTotal = QStringLiteral(
    "Micro volume Hg mode, the total volume of HCl and sample cannot over 8mL, please confirm again. ");

// The steps of Apply in their order, by flag.
const QList<int> kStepFlags = {F::LampCurrentsFlag, F::FurnaceVoltageFlag, F::GasFlag,
                               F::StdRepeatFlag,    F::UnkRepeatFlag,      F::StdZeroRepeatFlag,
                               F::ManualIntervalFlag, F::DelayTimeFlag,    F::ReadTimeFlag,
                               F::ReadModeFlag,     F::MeasureModeFlag,    F::AutoSaveFlag,
                               F::BlankLimitFlag,   F::VolumesFlag,        F::SamplingModeFlag,
                               F::BlankIntervalFlag, F::CleaningFlag};
// Flags no step clears.
const QList<int> kNeverCleared = {F::UnusedFlag15, F::UnusedFlag18, F::FurnaceHeightFlag};

// The flags left after a sequence that stopped at step `flag`.
QList<int> FlagsFrom(int flag) {
  // The failing step keeps its own flag, so the part of the list taken begins at that step.
  // FlagsFrom(F::SamplingModeFlag), for example, gives the sampling mode, blank interval and
  // cleaning flags plus the three that are never cleared. Sorting by number lets the result be
  // compared with SetFlags whatever the order of the steps.
  QList<int> set = kStepFlags.mid(kStepFlags.indexOf(flag)) + kNeverCleared;
  std::sort(set.begin(), set.end());
  return set;
}

}  // namespace

// One simulator and one presenter serve the whole run, while the models are made anew for each
// case by init and dropped by cleanup. A case builds its page with MakePage, alters fields or
// simulator, runs one command, then looks at four things: the messages in the presenter, the
// frames in the simulator, the values in the models and the flags left on the page.
class tst_MeasureApply : public QObject {
  Q_OBJECT

  // Fresh per case.
  std::optional<Method> method_;
  std::optional<Measurement> measurement_;
  std::optional<Session> session_;
  std::unique_ptr<SimInstrument> sim_;
  std::unique_ptr<ScriptedPresenter> presenter_;
  // Members rather than locals, because the page takes both panels_ and host_ by reference or
  // pointer and they have to outlive it. Only panels_ is renewed by init. A case that sets
  // host_.log has to clear it again.
  ApplyPanels panels_;
  RunLogHost host_;

  // A page over channel A with valid parameters everywhere: 1.0/1.6/1.0 mL,
  // B = 2.8, automatic sampling, every flag set.
  std::unique_ptr<TSetupForm> MakePage() {
    sim_->Status().DetectedChannelMode = 0;
    method_->ChannelParams = CHANNEL_PARAMS{};
    method_->ChannelParams.ChannelConfig = 0;
    method_->ChannelParams.Element[0] = 2;
    for (uint16_t& s : measurement_->LampStates) s = LampInUse;
    method_->LampParams = LAMP_PARAMS{};
    method_->SamplingParams = SAMPLING_PARAMS{};
    method_->SamplingParams.HClFirsAmt = 1.0;
    method_->SamplingParams.HClSecondAmt = 1.6;
    method_->SamplingParams.SampleAmt = 1.0;
    method_->SamplingParams.GasAmt = 300;
    method_->SamplingParams.PBGasAmt = 600;
    method_->SamplingParams.Temperature = 200;
    method_->DelayB = 2.8;
    // The valve times start at zero, so a case can tell a refused volume (still 0) from an
    // accepted one.
    method_->FirstCarrierValveTime = method_->SecondCarrierValveTime = method_->SampleValveTime = 0;
    method_->MeasureParams = MEASURE_PARAMS{};
    method_->MeasureParams.StdZeroRepeat = method_->MeasureParams.StdRepeat = method_->MeasureParams.UnkRepeat = 1;
    method_->MeasureParams.ManualDelayTime = 6;
    method_->MeasureParams.ReadTime = 15;
    method_->MeasureParams.DelayTime = 4;
    method_->MeasureParams.AutoSave = 5;
    method_->MeasureParams.BlankLimit = 4;
    method_->MeasureParams.SampleNum = 10;
    // The injector sensors and the gas module are reported as present. A case that needs one
    // missing has to change the status after MakePage, since this would overwrite it.
    sim_->Status().InstrumentStatus.InjectorSensorsPresent = 1;
    sim_->Status().InstrumentStatus.GasPresent = 1;
    // Built only after the models are filled, because the edits start with the model values:
    // volumesFrameAndValveTimes applies 1.0/1.6/1.0 without typing anything.
    auto page = std::make_unique<TSetupForm>(sim_->Get(), *method_, *measurement_, *session_, panels_, &host_);
    page->MarkAllChanged();
    // Frames and messages from building the page are dropped here, so the counts in a case cover
    // only what the case itself caused.
    sim_->ClearFrames();
    presenter_->Clear();
    return page;
  }

  QList<QList<int>> Data(int command) {
    QList<QList<int>> out;
    // Skips the first three values of a frame and keeps the next eight, the part the cases
    // compare. The result has one entry per frame sent with this command, in order, so its size
    // also counts the sends and retries.
    for (const QList<int>& f : sim_->Frames(command)) out << f.mid(3, 8);
    return out;
  }

 private slots:
  // The presenter is made before the simulator and released after it, so it is there as long as
  // the simulator runs. A failed QVERIFY here makes Qt Test skip the cases.
  void initTestCase() {
    presenter_ = std::make_unique<ScriptedPresenter>();
    sim_ = std::make_unique<SimInstrument>(kApplyScale);
    QVERIFY(sim_->StartForCases());
  }
  void cleanupTestCase() {
    sim_.reset();
    presenter_.reset();
  }
  // The models have to exist before UseState hands them to the simulator. The "clear" drops
  // replies silenced or delayed by an earlier case, which would otherwise carry over, as the
  // simulator is shared.
  void init() {
    method_.emplace();
    measurement_.emplace();
    session_.emplace();
    sim_->UseState(*method_, *measurement_, *session_);
    QVERIFY(sim_->Renew());
    QVERIFY(sim_->Control("clear"));
    panels_ = ApplyPanels();
  }
  void cleanup() {
    // The simulator lets go of the models before they are destroyed. Qt Test calls cleanup after a
    // failed case as well, so the order holds there too.
    sim_->Release();
    session_.reset();
    measurement_.reset();
    method_.reset();
  }

  // ---- The parameter checks ----

  void parameterChecks_data() {
    // Most fields get a row on a limit and a row just beyond it. `stored` matters only for code
    // -1, because a refused text must leave the marker 7 in place.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");      // message code; -1 none, -2 the text below
    QTest::addColumn<QString>("other");  // message not in the table
    QTest::addColumn<double>("stored");  // the value after an accepted text
    const QString none;
    QTest::newRow("samples 60") << "UnkRepeat" << "60" << -1 << none << 60.0;
    QTest::newRow("samples 61") << "UnkRepeat" << "61" << 183 << none << 0.0;
    QTest::newRow("samples letters") << "UnkRepeat" << "x" << 184 << none << 0.0;
    QTest::newRow("std zero 20") << "StdZeroRepeat" << "20" << -1 << none << 20.0;
    QTest::newRow("std zero 21") << "StdZeroRepeat" << "21" << 185 << none << 0.0;
    QTest::newRow("std 0") << "StdRepeat" << "0" << 181 << none << 0.0;
    QTest::newRow("std letters") << "StdRepeat" << "1a" << 182 << none << 0.0;
    // Zero is a valid manual interval, unlike the repeats and the read time, where 0 is refused.
    QTest::newRow("manual 0") << "ManualDelayTime" << "0" << -1 << none << 0.0;
    QTest::newRow("manual 21") << "ManualDelayTime" << "21" << 192 << none << 0.0;
    QTest::newRow("read 0") << "ReadTime" << "0" << 197 << none << 0.0;
    // The check follows the message: 1 to 20 s.
    QTest::newRow("read 20") << "ReadTime" << "20" << -1 << none << 20.0;
    QTest::newRow("read 21") << "ReadTime" << "21" << 197 << none << 0.0;
    QTest::newRow("read 3600") << "ReadTime" << "3600" << 197 << none << 0.0;
    QTest::newRow("read 70000 not wrapped") << "ReadTime" << "70000" << 197 << none << 0.0;
    QTest::newRow("read letters") << "ReadTime" << "abc" << 198 << none << 0.0;
    // The number is readable but below 1, and its message is not in the table, hence code -2 with
    // the text in `other`. Text that is no number gets message 200 instead.
    QTest::newRow("delay 0.5") << "DelayTime" << "0.5" << -2 << "Delay time 1-20 seconds, please input again!" << 0.0;
    QTest::newRow("delay 20.0") << "DelayTime" << "20.0" << -1 << none << 20.0;
    QTest::newRow("delay letters") << "DelayTime" << "abc" << 200 << none << 0.0;
    QTest::newRow("delay nan") << "DelayTime" << "nan" << 200 << none << 0.0;
    QTest::newRow("blank limit letters") << "BlankLimit" << "abc" << 203 << none << 0.0;
    QTest::newRow("blank limit inf") << "BlankLimit" << "inf" << 203 << none << 0.0;
    QTest::newRow("blank limit -2.5") << "BlankLimit" << "-2.5" << -1 << none << -2.5;
    QTest::newRow("auto save 12345") << "AutoSave" << "12345" << -1 << none << 12345.0;
    QTest::newRow("auto save 0") << "AutoSave" << "0" << -1 << none << 0.0;
    QTest::newRow("auto save letters")
        << "AutoSave" << "five" << -2 << "Auto save interval setting error, please re-enter!" << 0.0;
    QTest::newRow("interval 65535") << "SampleNum" << "65535" << -1 << none << 65535.0;
    // Cut to 16 bits, -1 would become 65535, which the row above accepts. The range therefore has
    // to be judged before the value is narrowed.
    QTest::newRow("interval -1 not wrapped") << "SampleNum" << "-1" << 204 << none << 0.0;
    QTest::newRow("interval 0") << "SampleNum" << "0" << 204 << none << 0.0;
    // The first value beyond 16 bits: narrowed, it would be 0.
    QTest::newRow("interval 65536") << "SampleNum" << "65536" << 204 << none << 0.0;
    QTest::newRow("interval letters") << "SampleNum" << "x" << 205 << none << 0.0;
  }
  // Runs one row of the table: put the text into the field, call that field's check directly
  // without Apply, then compare the result, the message and the stored value.
  void parameterChecks() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(QString, other);
    QFETCH(double, stored);
    // Ties a field name of the table to its edit, its check and its stored value. The value is
    // read as double so that integer and floating fields share one comparison.
    struct Param {
      std::function<QLineEdit*(TSetupForm&)> edit;
      std::function<bool(TSetupForm&)> check;
      std::function<double()> value;
    };
    // Taken before MakePage, yet still valid after it, because MakePage assigns new contents to
    // MeasureParams in place and does not replace the Method.
    MEASURE_PARAMS& m = method_->MeasureParams;
    const std::map<QString, Param> params = {
        {"UnkRepeat", {[](TSetupForm& p) { return p.MeasureSettingsTab().UnkRepeatEdit; }, [](TSetupForm& p) { return p.MeasureSettingsTab().ValidateUnkRepeat(); },
                       [&] { return double(m.UnkRepeat); }}},
        {"StdZeroRepeat", {[](TSetupForm& p) { return p.MeasureSettingsTab().StdZeroRepeatEdit; }, [](TSetupForm& p) { return p.MeasureSettingsTab().ValidateStdZeroRepeat(); },
                           [&] { return double(m.StdZeroRepeat); }}},
        {"StdRepeat", {[](TSetupForm& p) { return p.MeasureSettingsTab().StdRepeatEdit; }, [](TSetupForm& p) { return p.MeasureSettingsTab().ValidateStdRepeat(); },
                       [&] { return double(m.StdRepeat); }}},
        {"ManualDelayTime", {[](TSetupForm& p) { return p.MeasureSettingsTab().ManualDelayTimeEdit; },
                             [](TSetupForm& p) { return p.MeasureSettingsTab().ValidateManualDelayTime(); }, [&] { return double(m.ManualDelayTime); }}},
        {"ReadTime", {[](TSetupForm& p) { return p.MeasureSettingsTab().ReadTimeEdit; }, [](TSetupForm& p) { return p.MeasureSettingsTab().ValidateReadTime(); },
                      [&] { return double(m.ReadTime); }}},
        {"DelayTime", {[](TSetupForm& p) { return p.MeasureSettingsTab().DelayTimeEdit; }, [](TSetupForm& p) { return p.MeasureSettingsTab().ValidateDelayTime(); },
                       [&] { return m.DelayTime; }}},
        {"BlankLimit", {[](TSetupForm& p) { return p.MeasureSettingsTab().BlankLimitEdit; }, [](TSetupForm& p) { return p.MeasureSettingsTab().ValidateBlankLimit(); },
                        [&] { return m.BlankLimit; }}},
        {"AutoSave", {[](TSetupForm& p) { return p.AutoSaveEdit; }, [](TSetupForm& p) { return p.ValidateAutoSave(); },
                      [&] { return double(m.AutoSave); }}},
        {"SampleNum", {[](TSetupForm& p) { return p.MeasureSettingsTab().SampleNumEdit; }, [](TSetupForm& p) { return p.MeasureSettingsTab().ValidateSampleNum(); },
                       [&] { return double(m.SampleNum); }}},
    };
    // at() throws for a name missing from the map, so a misspelt row fails and is not skipped.
    const Param& param = params.at(field);
    auto page = MakePage();
    // The checks judge the text, whatever the field's width lets one type.
    param.edit(*page)->setMaxLength(32767);
    // The text is set before the marker is written. Whatever setting it may store is overwritten,
    // and a value other than 7 can then come only from the check.
    param.edit(*page)->setText(text);
    // A marker no text of the table gives: a refused text leaves it.
    m.UnkRepeat = m.StdZeroRepeat = m.StdRepeat = m.ManualDelayTime = m.ReadTime = m.AutoSave = m.SampleNum = 7;
    m.DelayTime = m.BlankLimit = 7;
    const bool accepted = param.check(*page);
    QCOMPARE(accepted, code == -1);
    if (code == -1) {
      QVERIFY(presenter_->Texts().isEmpty());
      QCOMPARE(param.value(), stored);
    } else {
      // The whole list is compared, so a second message for the same refusal would fail the case
      // too.
      QCOMPARE(presenter_->Texts(), QStringList{code >= 0 ? MessageText(code) : other});
      QCOMPARE(param.value(), 7.0);
    }
  }

  void readAndMeasureModeTakeTheItem() {
    auto page = MakePage();
    page->MeasureSettingsTab().ReadTypeComboBox->setCurrentIndex(1);
    QVERIFY(page->MeasureSettingsTab().ValidateReadType());
    QCOMPARE(method_->MeasureParams.ReadType, uint16_t(1));
    // Index -1 means that no item is selected. The check must refuse it and leave the model alone,
    // which the 7 set below makes visible.
    page->MeasureSettingsTab().MeaMethodComboBox->setCurrentIndex(-1);
    method_->MeasureParams.MeaMethord = 7;
    QVERIFY(!page->MeasureSettingsTab().ValidateMeaMethod());
    QCOMPARE(presenter_->Texts(), QStringList{MessageText(202)});
    QCOMPARE(method_->MeasureParams.MeaMethord, uint16_t(7));
  }

  // ---- Volume limits ----

  void volumeLimits_data() {
    // `mode` indexes the radio buttons in volumeLimits: 0 common, 1 micro injection, 2 micro Hg.
    // An empty message stands for a set of volumes that passes.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("v1");
    QTest::addColumn<QString>("v2");
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("message");  // empty: passes
    // Each volume is within its own range here, so only the total can refuse: 3 + 3 + 1 = 7. The
    // next row shows that 2 + 2 + 2 = 6 still passes.
    QTest::newRow("mode 0, total 7") << 0 << "3" << "3" << "1" << MessageText(206);
    QTest::newRow("mode 0, total 6") << 0 << "2" << "2" << "2" << QString();
    // The check follows the message: 0 to 2 mL.
    QTest::newRow("mode 0, sample 2") << 0 << "1" << "1" << "2" << QString();
    QTest::newRow("mode 0, sample 2.5") << 0 << "1" << "1" << "2.5" << kSampleVolume;
    // The total is 5.5 and would pass, so the refusal comes from the sample limit alone.
    QTest::newRow("mode 0, sample 3.5") << 0 << "1" << "1" << "3.5" << kSampleVolume;
    QTest::newRow("first carrier 3.5") << 0 << "3.5" << "1" << "1" << kFirstCarrier;
    // Run in mode 2 to show that the range of the first carrier is not tied to the common mode.
    QTest::newRow("first carrier -0.1") << 2 << "-0.1" << "1" << "1" << kFirstCarrier;
    QTest::newRow("letters") << 1 << "1" << "x" << "0.1" << MessageText(0);
    QTest::newRow("mode 1, sample 0.36") << 1 << "1" << "1" << "0.36" << kMicroSample;
    // The limit itself passes, although the message says "less than 0.35mL".
    QTest::newRow("mode 1, sample 0.35") << 1 << "1" << "1" << "0.35" << QString();
    QTest::newRow("mode 1, negative sample") << 1 << "1" << "1" << "-0.1" << kMicroSample;
    // 1 + 1 + 6 = 8 is just allowed, and the 2 mL sample limit of mode 0 does not hold here. The
    // next row reaches 8.5 and is refused.
    QTest::newRow("mode 2, 1/1/6") << 2 << "1" << "1" << "6" << QString();
    QTest::newRow("mode 2, 1/1.5/6") << 2 << "1" << "1.5" << "6" << kMercuryTotal;
  }
  void volumeLimits() {
    QFETCH(int, mode);
    QFETCH(QString, v1);
    QFETCH(QString, v2);
    QFETCH(QString, s);
    QFETCH(QString, message);
    auto page = MakePage();
    QRadioButton* modes[3] = {page->MeasureSettingsTab().CommonRadioButton, page->MeasureSettingsTab().MicInjectRadioButton, page->MeasureSettingsTab().MicHgRadioButton};
    // The mode is chosen before the texts are set, so the check sees the volumes of the row even
    // if changing the mode touches the fields.
    modes[mode]->setChecked(true);
    page->MeasureSettingsTab().HClFirstEdit->setText(v1);
    page->MeasureSettingsTab().HClSecondEdit->setText(v2);
    page->MeasureSettingsTab().SampleEdit->setText(s);
    QCOMPARE(page->MeasureSettingsTab().CheckVolumeLimits(), message.isEmpty());
    QCOMPARE(presenter_->Texts(), message.isEmpty() ? QStringList() : QStringList{message});
  }

  // ---- The sequence ----

  void applyStopsAtTheFailingStep_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("flag");  // the failing step
    QTest::addColumn<QString>("step");  // its name in the qelto.setup log
    // The flags are cast to int because Qt Test matches the type of each value against its column,
    // and an enum value would not match addColumn<int>.
    QTest::newRow("lamp reply silenced twice") << "lamp" << int(F::LampCurrentsFlag) << "lamp currents";
    QTest::newRow("furnace reply silenced twice")
        << "furnace" << int(F::FurnaceVoltageFlag) << "brightness, atomizer temperature and high voltage";
    QTest::newRow("delay time refused") << "delay" << int(F::DelayTimeFlag) << "delay time";
    QTest::newRow("micro syringe silent") << "micro" << int(F::VolumesFlag) << "work mode and volumes";
  }
  // Breaks one step, checks that everything before it is done and nothing after it, then removes
  // the fault and applies again. The second run has to resume at the failed step and not repeat
  // the earlier ones.
  void applyStopsAtTheFailingStep() {
    QFETCH(QString, fault);
    QFETCH(int, flag);
    QFETCH(QString, step);
    auto page = MakePage();
    // Two probes for how far Apply came: 55 is stored by the first step, and 9 by the standard
    // repeat step, which otherwise leaves the 1 from MakePage.
    page->InstrumentSettingsTab().A_LCEdit->setText("55");
    page->MeasureSettingsTab().StdRepeatEdit->setText("9");
    // Two replies to command 2 are held back. One alone could be made good by a retry, such as the
    // one failedGasStepIsPassedOver sees for command 1.
    if (fault == "lamp") QVERIFY(sim_->Control("silent 2:2"));
    if (fault == "furnace") QVERIFY(sim_->Control("silent 3:2"));
    if (fault == "delay") page->MeasureSettingsTab().DelayTimeEdit->setText("0.5");
    if (fault == "micro") {
      page->MeasureSettingsTab().MicInjectRadioButton->setChecked(true);
      // 0.2 mL is below the 0.35 mL limit of this mode. The volume check passes, and Apply gets as
      // far as the volumes step, where command 122 stays unanswered.
      page->MeasureSettingsTab().SampleEdit->setText("0.2");
      QVERIFY(sim_->Control("silent 122"));
    }
    presenter_->Clear();

    // Held in an optional so that it can be ended and started again: the second log then has only
    // the lines of the second Apply, and an old line cannot satisfy its check.
    std::optional<CategoryLog> log(std::in_place, "qelto.setup");
    QVERIFY(!page->ApplyModifiedSettings());
    QVERIFY2(log->Has("Apply stopped: " + step + " refused or not taken"), qPrintable(log->Text()));
    QVERIFY2(!log->Has("Apply done"), qPrintable(log->Text()));
    log.reset();
    QCOMPARE(SetFlags(*page), FlagsFrom(flag));
    QVERIFY(page->MeasureButton->isEnabled());
    // Values stored before the failing step stay stored (the currents are
    // stored before they are sent).
    const int pos = kStepFlags.indexOf(flag);
    QCOMPARE(method_->LampParams.MainCurrent[0], 55);
    // Steps are compared by position in kStepFlags. The delay time is at 7, beyond the standard
    // repeat at 3, so 9 is stored; the furnace voltage is at 1, so the value stays 1.
    QCOMPARE(method_->MeasureParams.StdRepeat, uint16_t(pos > kStepFlags.indexOf(F::StdRepeatFlag) ? 9 : 1));
    // Nothing after the failing step went out.
    QVERIFY(Data(99).isEmpty());
    QVERIFY(Data(106).isEmpty());
    // Only the lamp and furnace faults stop before the gas step. In the other two rows command 1
    // has already gone out by then.
    if (pos < kStepFlags.indexOf(F::GasFlag)) QVERIFY(Data(1).isEmpty());
    if (fault == "micro") {
      QCOMPARE(presenter_->Texts().last(), kMicroInitFailed);
      // Sent once, with no retry after the missing reply.
      QCOMPARE(Data(122).size(), 1);
      QCOMPARE(int(method_->SamplingParams.WorkMode), 1);  // stored first
      QCOMPARE(method_->SamplingParams.SampleAmt, 1.0);    // the volumes are not
      // The keep-alive must not stay paused when the step is left by its failure path.
      QCOMPARE(int(measurement_->KeepAlivePaused.load()), 0);
    }

    // The next Apply starts again at the step that failed.
    QVERIFY(sim_->Control("clear"));
    // Only these two faults need a change on the page. The silenced replies of the other rows are
    // ended by the "clear" above.
    if (fault == "delay") page->MeasureSettingsTab().DelayTimeEdit->setText("5.0");
    if (fault == "micro") page->MeasureSettingsTab().CommonRadioButton->setChecked(true);
    sim_->ClearFrames();
    log.emplace("qelto.setup");
    QVERIFY(page->ApplyModifiedSettings());
    QVERIFY2(log->Has("Apply done: ") && log->Lines().join('\n').contains(step), qPrintable(log->Text()));
    log.reset();
    // Compared without sorting, so kNeverCleared has to be listed in the order SetFlags returns.
    QCOMPARE(SetFlags(*page), kNeverCleared);
    // Command 2 belongs to the first step. It goes out again only if that step was the one that
    // failed; in the other rows its flag is already cleared.
    QCOMPARE(Data(2).isEmpty(), pos > 0);
  }

  // A gas step without a reply does not stop Apply as other steps do. The later steps still run
  // and Apply returns true, but the gas flag stays set, so the next Apply tries it again.
  void failedGasStepIsPassedOver() {
    auto page = MakePage();
    QVERIFY(sim_->Control("silent 1"));
    // Watch the steps after the gas step (the parameters are stored then):
    // Apply stays locked while the volumes wait for their reply.
    QVERIFY(sim_->Control("delay 99:1000"));
    int laterSteps = 0;
    int buttonEnabled = 0;
    QTimer watch;
    connect(&watch, &QTimer::timeout, page.get(), [&] {
      // Lets through only the stretch between two steps: the standard repeat flag is already
      // cleared and the volumes flag is still set. The delayed reply to command 99 makes this
      // stretch long enough for the 1 ms timer.
      if (page->ChangedMarks[F::StdRepeatFlag] || !page->ChangedMarks[F::VolumesFlag]) return;
      if (++laterSteps == 1) page->MeasureButtonClick();  // a click inside the sequence
      if (page->MeasureButton->isEnabled()) ++buttonEnabled;
    });
    watch.start(1);
    QVERIFY(page->ApplyModifiedSettings());
    watch.stop();
    // Without this the next check could pass for nothing: if the timer never hit the stretch,
    // buttonEnabled would be 0 as well.
    QVERIFY(laterSteps > 0);
    QCOMPARE(buttonEnabled, 0);
    // The click made inside the sequence must be ignored. A second Apply starting there would have
    // asked the question.
    QVERIFY(!presenter_->Texts().contains(kQuestion));
    QList<int> left = kNeverCleared + QList<int>{F::GasFlag};
    std::sort(left.begin(), left.end());
    QCOMPARE(SetFlags(*page), left);
    QCOMPARE(Data(1).size(), 2);  // one retry
    QCOMPARE(Data(99).size(), 1);
    QCOMPARE(Data(106).size(), 1);
    QVERIFY(page->MeasureButton->isEnabled());
  }

  // With no gas module the step is skipped without a frame and without failing Apply. Its flag
  // stays set, so the gas settings still count as not applied.
  void noGasModuleKeepsTheGasFlag() {
    auto page = MakePage();
    sim_->Status().InstrumentStatus.GasPresent = 0;
    QVERIFY(page->ApplyModifiedSettings());
    QVERIFY(Data(1).isEmpty());
    QVERIFY(page->ChangedMarks[F::GasFlag]);
  }

  void volumeLimitsComeFirst() {
    auto page = MakePage();
    // 3 + 3 + 1 = 7 is over the total, and the refusal must come before the first step: no lamp
    // frame and every flag still set.
    page->MeasureSettingsTab().HClFirstEdit->setText("3");
    page->MeasureSettingsTab().HClSecondEdit->setText("3");
    QVERIFY(!page->ApplyModifiedSettings());
    QCOMPARE(presenter_->Texts(), QStringList{MessageText(206)});
    QVERIFY(Data(2).isEmpty());
    QCOMPARE(SetFlags(*page), FlagsFrom(F::LampCurrentsFlag));
  }

  // ---- The Apply command ----

  void rackCapacity_data() {
    // The tray codes used here are 1 for 32 tubes, 2 for 18, 3 for 10 and 4 for 55. A position
    // equal to the capacity still passes.
    QTest::addColumn<int>("tray");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("stops");
    QTest::newRow("18 tubes, 19") << 2 << 19 << true;
    QTest::newRow("18 tubes, 18") << 2 << 18 << false;
    QTest::newRow("32 tubes, 33") << 1 << 33 << true;
    QTest::newRow("10 tubes, 11") << 3 << 11 << true;
    QTest::newRow("55 tubes, 56") << 4 << 56 << true;
    QTest::newRow("55 tubes, 55") << 4 << 55 << false;
  }
  void rackCapacity() {
    QFETCH(int, tray);
    QFETCH(int, position);
    QFETCH(bool, stops);
    auto page = MakePage();
    TSampleList& samples = measurement_->UnkList;
    SAMPLE_PARAMS* first = samples.GetItems(samples.Add(SAMPLE_PARAMS()));
    first->SeqNo = 0;
    first->SetName(QStringLiteral("S1"));
    // The second sample is the misplaced one, so the message has to name S2. That shows the check
    // goes through the list and does not stop at the first entry.
    SAMPLE_PARAMS* s = samples.GetItems(samples.Add(SAMPLE_PARAMS()));
    s->SeqNo = 1;
    s->SetName(QStringLiteral("S2"));
    s->Disk = uint16_t(tray);
    s->Cup = uint16_t(position);
    // A rack that passes leads to the question, and No ends the command there, so the case need
    // not run the whole sequence.
    presenter_->QueueAnswer(IDNO);
    page->MeasureButtonClick();
    const QStringList texts = presenter_->Texts();
    if (stops) {
      QCOMPARE(texts, QStringList{QStringLiteral("S2, Tube quantity exceeded, please re-enter quantity.")});
      QVERIFY(panels_.busy.isEmpty());
    } else {
      QCOMPARE(texts, QStringList{kQuestion});
    }
  }

  void answerNoSendsNothingButUpdatesTheStandards() {
    auto page = MakePage();
    CONC_PARAMS row;
    for (int i = 0; i < 3; ++i) measurement_->ConcList.Add(row);
    QCOMPARE(measurement_->StdList.Count(), 0);
    presenter_->QueueAnswer(IDNO);
    page->MeasureButtonClick();
    const QList<ScriptedPresenter::Shown> shown = presenter_->Messages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, kQuestion);
    QCOMPARE(shown[0].caption, QStringLiteral("Information"));
    QCOMPARE(shown[0].style, unsigned(MB_YESNO | MB_ICONQUESTION));
    // The standards are built from the three concentrations even after No; only sending and
    // clearing flags depend on the answer.
    QCOMPARE(measurement_->StdList.Count(), 3);
    for (int command : {1, 2, 3, 97, 99, 106}) QVERIFY(Data(command).isEmpty());
    QCOMPARE(SetFlags(*page).size(), TSetupForm::kChangedMarkCount);
    QCOMPARE(panels_.busy, (QStringList{QStringLiteral("Applying the new settings"), QString()}));
    QVERIFY(panels_.lampRefreshes > 0);
  }

  void answerYesAppliesAndUpdatesTheStandards() {
    auto page = MakePage();
    measurement_->ConcList.Add(CONC_PARAMS());
    // No answer is queued, and the presenter then answers Yes. Other cases rely on this as well.
    page->MeasureButtonClick();
    QCOMPARE(presenter_->Texts(), QStringList{kQuestion});
    QCOMPARE(measurement_->StdList.Count(), 1);
    QCOMPARE(Data(99).size(), 1);
    QCOMPARE(SetFlags(*page), kNeverCleared);
    QCOMPARE(panels_.busy.last(), QString());
  }

  // Apply reaches every tab: a change made on a tab's control (found by its
  // name once the tab is shown, as the scripts find it) is what Apply takes
  // or checks.
  void applyTakesAChangeOnEachTab_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("index");
    QTest::newRow("instrument settings") << QStringLiteral("InstrumentTabSheet") << int(TSetupForm::InstrumentTab);
    QTest::newRow("sampling and measurement") << QStringLiteral("MeasureTabSheet") << int(TSetupForm::MeasureTab);
    QTest::newRow("standard concentrations") << QStringLiteral("ConcSheet") << int(TSetupForm::ConcTab);
    QTest::newRow("sample settings") << QStringLiteral("UnkSampleTabSheet") << int(TSetupForm::UnkSampleTab);
  }
  void applyTakesAChangeOnEachTab() {
    QFETCH(QString, tab);
    QFETCH(int, index);
    auto page = MakePage();
    measurement_->ConcList.Add(CONC_PARAMS());
    page->show();
    page->PageControl->setCurrentIndex(index);
    QWidget* sheet = page->findChild<QWidget*>(tab);
    QVERIFY(sheet);
    // Searches below the shown sheet only, so a control of the same name on another tab cannot be
    // picked.
    const auto control = [sheet](const char* name) { return sheet->findChild<QWidget*>(QString::fromLatin1(name)); };
    // `change` alters the tab, `taken` tells afterwards whether Apply used or checked it, and
    // `texts` are the messages expected. The lambdas run later than they are built, so what they
    // refer to has to live to the end of the case.
    struct Case {
      std::function<void()> change;
      std::function<bool()> taken;
      QStringList texts;
    };
    const std::map<QString, Case> cases = {
        {"InstrumentTabSheet",
         {[&] { qobject_cast<QLineEdit*>(control("HVEdit"))->setText(QStringLiteral("310")); },
          [&] { return method_->LampParams.HV == 310; }, {kQuestion}}},
        {"MeasureTabSheet",
         {[&] { qobject_cast<QLineEdit*>(control("StdRepeatEdit"))->setText(QStringLiteral("7")); },
          [&] { return method_->MeasureParams.StdRepeat == 7; }, {kQuestion}}},
        {"ConcSheet",
         {[&] {
            auto* rack = qobject_cast<QComboBox*>(control("StdComboBox2"));
            rack->setCurrentIndex(2);
            // setCurrentIndex does not emit activated, which Qt sends only for a choice by the
            // user, so the signal is raised by hand.
            emit rack->activated(2);
          },
          [&] { return measurement_->StdList.Count() == 1 && measurement_->StdList.GetItems(0)->Area == 2; },
          {kQuestion}}},
        {"UnkSampleTabSheet",
         {[&] {
            // A sample beyond its 18-tube tray: Apply stops and selects its row.
            SAMPLE_PARAMS* misplaced = measurement_->UnkList.GetItems(measurement_->UnkList.Add(SAMPLE_PARAMS()));
            misplaced->SetName(QStringLiteral("S1"));
            misplaced->Area = 1;
            misplaced->Disk = 2;
            misplaced->Cup = 19;
          },
          [&] {
            const auto* grid = qobject_cast<QAbstractItemView*>(control("SampleGrid"));
            return grid->currentIndex().row() == 1 && Data(97).isEmpty() && Data(99).isEmpty();
          },
          {QStringLiteral("S1, Tube quantity exceeded, please re-enter quantity.")}}},
    };
    const Case& c = cases.at(tab);
    c.change();
    // Goes through the button and its connection, where other cases call MeasureButtonClick
    // directly.
    page->MeasureButton->click();
    QCOMPARE(presenter_->Texts(), c.texts);
    QVERIFY(c.taken());
  }

  // ---- Frames ----

  void volumesFrameAndValveTimes() {
    auto page = MakePage();
    QVERIFY(page->MeasureSettingsTab().ApplyVolumes());
    // The first value is the work mode, followed by the three volumes in microlitres, high byte
    // first: 0x03E8 is 1000 for 1.0 mL and 0x0640 is 1600 for 1.6 mL.
    QCOMPARE(Data(99), QList<QList<int>>{Ints({0, 0x03, 0xE8, 0x06, 0x40, 0x03, 0xE8, 0xFF})});
    // The expected times fit 1.25 times the volume plus B: 1.25 + 2.8 = 4.05 for 1.0 mL, and 2.0 +
    // 2.8 = 4.8 for 1.6 mL.
    QCOMPARE(method_->FirstCarrierValveTime, 4.05);
    QCOMPARE(method_->SecondCarrierValveTime, 4.8);
    QCOMPARE(method_->SampleValveTime, 4.05);
    QCOMPARE(method_->SamplingParams.HClSecondAmt, 1.6);

    // The volume is truncated on the line: 2.01 mL goes out as 2009 uL.
    sim_->ClearFrames();
    page->MeasureSettingsTab().MicHgRadioButton->setChecked(true);
    page->MeasureSettingsTab().SampleEdit->setText("2.01");
    QVERIFY(page->MeasureSettingsTab().ApplyVolumes());
    // 2.01 has no exact binary form and times 1000 falls just short of 2010, so truncation gives
    // 2009, or 0x07D9. Rounding would change the last byte to 0xDA.
    QCOMPARE(Data(99), QList<QList<int>>{Ints({2, 0x03, 0xE8, 0x06, 0x40, 0x07, 0xD9, 0xFF})});
    QCOMPARE(int(method_->SamplingParams.WorkMode), 2);
  }

  void volumesWithoutReplyStillPass() {
    auto page = MakePage();
    // A missing reply to command 99 is tolerated without a message. Only a command that could not
    // be sent at all makes the step fail.
    QVERIFY(sim_->Control("silent 99"));
    QVERIFY(page->MeasureSettingsTab().ApplyVolumes());
    QVERIFY(presenter_->Texts().isEmpty());
    // Not sent at all: the box and false.
    LinkTestAccess::SetConnected(sim_->Link(), false);
    QVERIFY(!page->MeasureSettingsTab().ApplyVolumes());
    LinkTestAccess::SetConnected(sim_->Link(), true);
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("Set up carrier fluid, sample Volumecommand errors!")});
  }

  void samplingModeFrame() {
    auto page = MakePage();
    QVERIFY(page->MeasureSettingsTab().AutoRadioButton->isChecked());
    // Set against the button on purpose, to show that Apply takes the mode from the button and
    // writes it back to the model. The same is done with 1 further down.
    method_->MeasureParams.IsASC = 0;
    QVERIFY(page->MeasureSettingsTab().ApplySamplingMode());
    QCOMPARE(int(method_->MeasureParams.IsASC), 1);
    // The buttons set IsASC at once and the manual interval follows them.
    page->MeasureSettingsTab().ManualRadioButton->setChecked(true);
    QCOMPARE(int(method_->MeasureParams.IsASC), 0);
    QVERIFY(page->MeasureSettingsTab().ManualDelayTimeEdit->isEnabled());
    QVERIFY(page->ChangedMarks[F::SamplingModeFlag]);
    method_->MeasureParams.IsASC = 1;
    page->MeasureSettingsTab().MicHgRadioButton->setChecked(true);
    QVERIFY(page->MeasureSettingsTab().ApplySamplingMode());
    QCOMPARE(int(method_->MeasureParams.IsASC), 0);
    // The second value is 1 for automatic and 0 for manual sampling, and the third is the work
    // mode: 0 at first, then 2 after the micro Hg button.
    QCOMPARE(Data(106), (QList<QList<int>>{Ints({0, 1, 0, 0, 0, 0, 0, 0xFF}), Ints({0, 0, 2, 0, 0, 0, 0, 0xFF})}));
  }

  // For generation 3 the pump speed does not hang on a flag: each confirmed Apply sends it again,
  // even with nothing changed. The third press is answered No and must add neither a frame nor a
  // log line.
  void sipperSpeedOnEveryApplyOfGeneration3() {
    auto page = MakePage();
    sim_->Status().InstrumentGeneration = 3;
    QStringList log;
    host_.log = [&log](const QString& line) { log << line; };
    page->MeasureSettingsTab().SipperPumEdit->setText("120");
    page->MeasureButtonClick();  // Yes
    page->MeasureButtonClick();  // Yes, nothing flagged any more
    presenter_->QueueAnswer(IDNO);
    page->MeasureButtonClick();  // No
    // The function refers to the local `log`, while host_ lives on into the next case, so it is
    // cleared before the list goes out of scope.
    host_.log = {};
    QCOMPARE(Data(97), (QList<QList<int>>{Ints({4, 0, 120, 1, 0, 0, 0, 0xFF}), Ints({4, 0, 120, 1, 0, 0, 0, 0xFF})}));
    QCOMPARE(method_->SipperSpeed, 120);
    QCOMPARE(log, QStringList(2, QStringLiteral("KV3 Mode set sipper pum speed : 120 r/min")));

    // The pump not answering fails the Apply.
    sim_->ClearFrames();
    QVERIFY(sim_->Control("silent 97"));
    // The earlier runs cleared the step flags, so one is set again to give this Apply a step to do
    // besides the pump speed.
    page->ChangedMarks[F::StdRepeatFlag] = 1;
    presenter_->Clear();
    QVERIFY(!page->ApplyModifiedSettings());
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("Set sipper pum speed error")});
    QVERIFY(page->MeasureButton->isEnabled());
  }

  void generation1SendsNoSipperSpeed() {
    // MakePage leaves the instrument generation alone, so the page works with the one the
    // simulator has after init.
    auto page = MakePage();
    QVERIFY(page->ApplyModifiedSettings());
    QVERIFY(Data(97).isEmpty());
  }

  // ---- The valve constant ----

  void valveConstantButton_data() {
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("valveTime");  // of the sample; 0 when refused
    // The time is 1.25 times the sample volume plus B: 1.25 + 3.0 = 4.25. The next row shows that
    // B may be 0: 1.25 times 2.0 gives 2.5.
    QTest::newRow("B 3.0") << "3.0" << "1.0" << QString() << 4.25;
    QTest::newRow("B 0") << "0" << "2.0" << QString() << 2.5;
    QTest::newRow("B below 0") << "-0.5" << "1.0" << MessageText(0) << 0.0;
    QTest::newRow("B letters") << "b" << "1.0" << "Sample volume set error, please input again!" << 0.0;
    // Besides breaking the 2 mL limit, 70 mL would be 70000 uL, more than the two bytes of the
    // frame can hold.
    QTest::newRow("sample 70 mL") << "2.8" << "70" << kSampleVolume << 0.0;
    QTest::newRow("carrier 3.5") << "2.8" << "1.0" << MessageText(171) << 0.0;
  }
  void valveConstantButton() {
    QFETCH(QString, b);
    QFETCH(QString, sample);
    QFETCH(QString, message);
    QFETCH(double, valveTime);
    auto page = MakePage();
    page->MeasureSettingsTab().AscMVEdit->setText(b);
    page->MeasureSettingsTab().SampleEdit->setText(sample);
    // The table has no column for the carrier, so this row is known by its tag. The QByteArray
    // makes the comparison go by content and not by pointer.
    if (QTest::currentDataTag() == QByteArray("carrier 3.5")) page->MeasureSettingsTab().HClFirstEdit->setText("3.5");
    page->MeasureSettingsTab().AscMVButton->click();
    QCOMPARE(presenter_->Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // A refused row expects 0, the value MakePage left, so this also shows that nothing was
    // calculated before the refusal.
    QCOMPARE(method_->SampleValveTime, valveTime);
    QCOMPARE(Data(99).size(), message.isEmpty() ? 1 : 0);
    // B must keep its old value when any of the inputs is refused, even if B itself was readable.
    if (!message.isEmpty()) QCOMPARE(method_->DelayB, 2.8);
  }

  // ---- Filter group ----

  void filterGroup() {
    auto page = MakePage();
    method_->FilterParams.Filter = 0.01;
    method_->FilterParams.FilterType = 2;
    // One text that is no number, one value too low and one too high. All three give the same
    // message and leave 0.01 in place.
    for (const char* bad : {"abc", "0", "1.5"}) {
      presenter_->Clear();
      page->FilterEdit->setText(QString::fromLatin1(bad));
      page->FilterButton->click();
      QCOMPARE(presenter_->Texts(), QStringList{MessageText(212)});
      QCOMPARE(method_->FilterParams.Filter.load(), 0.01);
      QVERIFY(page->FilterButton->isEnabled());
    }
    presenter_->Clear();
    page->FilterEdit->setText("0.5");
    // The first field is valid and the second is not: the filter value is stored all the same, and
    // only the zero filter is reported.
    page->ZeroFilterEdit->setText("x");
    page->FilterButton->click();
    QCOMPARE(method_->FilterParams.Filter.load(), 0.5);
    QCOMPARE(presenter_->Texts(), QStringList{MessageText(213)});

    // The type takes effect at once, without Apply.
    page->FilterTypeComboBox->setCurrentIndex(0);
    emit page->FilterTypeComboBox->activated(0);
    QCOMPARE(method_->FilterParams.FilterType.load(), 0);
    // Type 0 has no use for the filter number, so its edit and label are disabled; type 1 enables
    // the edit again.
    QVERIFY(!page->FilterEdit->isEnabled());
    QVERIFY(!page->FilterNumLabel->isEnabled());
    page->FilterTypeComboBox->setCurrentIndex(1);
    emit page->FilterTypeComboBox->activated(1);
    QCOMPARE(method_->FilterParams.FilterType.load(), 1);
    QVERIFY(page->FilterEdit->isEnabled());
    method_->FilterParams.FilterType = 2;
    method_->FilterParams.Filter = 0.01;

    // click() both toggles the box and emits clicked, so the handler runs as it does for a user.
    // The zero filter field follows the box.
    page->ZeroCheckBox->click();
    QCOMPARE(int(method_->FilterParams.AutoZero), 1);
    QVERIFY(page->ZeroFilterEdit->isEnabled());
    page->ZeroCheckBox->click();
    QCOMPARE(int(method_->FilterParams.AutoZero), 0);
    QVERIFY(!page->ZeroFilterEdit->isEnabled());
  }

  // ---- Stop ----

  void stopCommandAndItsPause() {
    // SendStopCommand waits after sending. During that wait timers have to go on, while user input
    // has to be held back until it returns.
    auto page = MakePage();
    QPushButton other(QStringLiteral("Other"));
    other.show();
    // The click is aimed at a separate window, which must be on the screen before input can reach
    // it.
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QPushButton* button = &other;
    // Stays true until SendStopCommand has returned, so the two handlers can record whether they
    // ran inside the call or after it.
    bool paused = true;
    bool timerRan = false;
    bool timerDuringPause = false;
    int clicks = 0;
    bool clickDuringPause = false;
    connect(button, &QPushButton::clicked, page.get(), [&] {
      ++clicks;
      clickDuringPause = paused;
    });
    // Due at once, but it runs only when events are processed. Nothing else does that before the
    // check below, so timerRan proves that the pause does.
    QTimer::singleShot(0, page.get(), [&] {
      timerRan = true;
      timerDuringPause = paused;
    });
    QVERIFY(QueuedInput::Click(button));
    page->SendStopCommand();
    paused = false;
    QVERIFY(timerRan && timerDuringPause);  // timers run during the pause
    QCOMPARE(clicks, 0);                     // the click waits
    // The held click must not be lost: it arrives exactly once when events are processed again
    // after the call.
    QVERIFY(SimInstrument::WaitFor([&] { return clicks == 1; }));
    QVERIFY(!clickDuringPause);
    QCOMPARE(Data(0), QList<QList<int>>{Ints({0, 1, 1, 1, 0, 0, 0, 0xFF})});
    QVERIFY(presenter_->Texts().isEmpty());

    // Not connected: nothing written, the message.
    LinkTestAccess::SetConnected(sim_->Link(), false);
    page->SendStopCommand();
    // Connected again before the comparison, because a failing QCOMPARE leaves the case at once
    // and the next case uses the same simulator.
    LinkTestAccess::SetConnected(sim_->Link(), true);
    QCOMPARE(presenter_->Texts(), QStringList{MessageText(1)});
  }
};

// Supplies main with the application object the widgets need and runs the private slots. The moc
// file has to be included below because the class with Q_OBJECT is defined in this source and not
// in a header.
QTEST_MAIN(tst_MeasureApply)
#include "tst_MeasureApply.moc"
#include "support/LinkTestAccess.h"
