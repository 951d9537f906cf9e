// The speciation settings' apply sequence against the simulator: the frames
// of a full apply in order, each failing step with its message while the
// later steps still run, and Ok, Apply and Cancel.
#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QFile>
#include <QIODevice>
#include <QLabel>
#include <QLatin1Char>
#include <QLatin1String>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStringLiteral>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "foundation/Clock.h"
#include "foundation/Constants.h"
#include "core/Session.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Settings.h"
#include "core/IMainWindowPanels.h"
#include "link/InstrumentConnect.h"
#include "link/TVtComm32.h"
#include "speciation/ISpeciationHost.h"
#include "speciation/TSaParamForm.h"
#include "support/FreshState.h"
#include "support/LinkTestAccess.h"
#include "support/ModalPresenter.h"
#include "support/SimInstrument.h"
#include "widgets/ModalDialogs.h"

namespace {

// The scale is handed to SimInstrument when it is made, so one value governs the whole run.
// Lowering it shortens the cases that wait for a silent command, but also the time a slow machine
// has to answer in.
constexpr double kApplyScale = 0.1;  // 3 s reply waits last 300 ms: room for a loaded machine

using Frame = QList<int>;

// What a frame is: "1/3" for main-unit command 3, "90/20" for accessory
// module 90, command 20.
QString KindOf(const Frame& f) {
  // Accessory frames share address 40 in byte 0 and carry the module in byte 2 and the command in
  // byte 3. Main-unit frames carry the command in byte 2. So "40/4" is module 40, command 4, while
  // "1/104" is main-unit command 104.
  return f[0] == 40 ? QStringLiteral("%1/%2").arg(f[2]).arg(f[3]) : QStringLiteral("1/%1").arg(f[2]);
}

// A file that cannot be opened reads as empty instead of failing, so a caller comparing two reads
// sees a missing file as an empty one.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Turns a frame written as hex bytes, such as "28 FF 5A", into the list of ints the simulator
// reports, here 40, 255, 90. Doubled spaces are skipped and give no extra byte.
Frame Hex(const char* text) {
  Frame out;
  for (const QString& h : QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) out << h.toInt(nullptr, 16);
  return out;
}

const QString kGradientFailed = QStringLiteral("Gradient sending failed!");

}  // namespace

// Records what the dialog asks of the sample page and the main window.
class RecordingHost : public ISpeciationHost {
 public:
  void ResetSampleAxes() override { ++axisResets; }
  // Appends instead of overwriting, so a check against a one-element list proves both the value
  // and that the panel was asked for exactly once.
  void ShowPumpPressurePanel(bool visible) override { pressurePanel << visible; }
  int axisResets = 0;
  QList<bool> pressurePanel;
};

// The cases share one simulator and one presenter for the whole run, while the records and the
// Instrument are renewed for each case by init and cleanup. A case builds its dialog with MakeForm
// or directly, edits the widgets, then runs ApplySettings, clicks a button, or goes through
// ShowSettings with a modal runner that does the clicking. The outcome is read from three places:
// the frames the simulator received, the texts the presenter was given, and the fields of method_
// and measurement_.
class tst_SaApply : public QObject, public PerCaseState {
  Q_OBJECT

  std::unique_ptr<SimInstrument> sim_;
  // Message boxes spin an event loop here, so timers and link events go on being handled while a
  // box is up.
  std::unique_ptr<ModalPresenter> presenter_;  // boxes run a real modal loop
  // Fresh per case, made before and freed after the case's Instrument.
  std::unique_ptr<TSaParamForm> form_;
  IMainWindowPanels panels_;
  // Must stay declared above the two references below, which bind to its members when the test
  // object is built.
  RecordingHost host_;
  int& axisResets_ = host_.axisResets;
  QList<bool>& pressurePanel_ = host_.pressurePanel;

  // The kinds of the frames received since the last ClearFrames, in order of arrival. Comparing
  // the whole list checks order, repetition and the absence of extra frames at once.
  QStringList Kinds() {
    QStringList out;
    for (const Frame& f : sim_->AllFrames()) out << KindOf(f);
    return out;
  }
  // Frames of one kind in order of arrival. Callers that take element 0 with value(0) get an empty
  // frame when nothing was sent, so the comparison fails cleanly instead of indexing past the end.
  QList<Frame> FramesOf(const QString& kind) {
    QList<Frame> out;
    for (const Frame& f : sim_->AllFrames())
      if (KindOf(f) == kind) out << f;
    return out;
  }
  // Shown dialogs run `press` (the buttons it clicks end them) instead of a
  // modal loop.
  void PressInDialog(std::function<void(TSaParamForm&)>& press) {
    // The runner keeps a reference to the caller's function, not a copy. A case can therefore
    // assign new steps to `press` between two showings without installing the runner again, but
    // `press` must outlive the runner, which is why the cases end by setting an empty one.
    SetModalRunner([&press](QDialog& d) {
      auto* form = qobject_cast<TSaParamForm*>(&d);
      if (!form) return int(QDialog::Rejected);
      // Accepted is 1 and Rejected is 0, so -1 can only mean that no button has ended the dialog
      // yet. The cases read result() after a click and take -1 as "still open".
      form->setResult(-1);
      press(*form);
      return form->result();
    });
  }
  // A dialog with three channels, two pumps and the gradient on, and a
  // gradient of three rows ending at 5, 12 and 20 min.
  void MakeForm() {
    // Mode 6 stands for the three-channel instrument and must be set before the dialog is built.
    // ShowSettings looks at the mode again, so a case can change it between MakeForm and the
    // showing.
    sim_->Status().DetectedChannelMode = 6;
    method_->SamplingParams.GasAmt = 300;
    method_->SamplingParams.PBGasAmt = 600;
    method_->SamplingParams.Temperature = 200;
    method_->PumpParams.PumpCount = 2;
    method_->PumpParams.UseGradTable = 1;
    // Clears the whole record first, so rows beyond the three set below hold no leftovers.
    method_->GradientParams = GRADIENT_PARAMS();
    method_->GradientParams.RowCount = 3;
    // These are end times in minutes, but a row is sent as its own length in seconds: 5 gives 300,
    // 12 - 5 = 7 gives 420, and 20 - 12 = 8 gives 480.
    const int times[3] = {5, 12, 20};
    for (int i = 0; i < 3; ++i) {
      method_->GradientParams.Time[i] = times[i];
      method_->GradientParams.PercentA[i] = 60;
      method_->GradientParams.PercentB[i] = 40;
      method_->GradientParams.Flow[i] = 1.0f;
      method_->GradientParams.MaxPressure[i] = 3000;
      method_->GradientParams.CurveStyle[i] = 1;
    }
    // The constructor fills the fields and the grid from the records, so everything above has to
    // be in place by now. The dialog also keeps references to the Instrument and the records and
    // must be destroyed before them.
    form_ = std::make_unique<TSaParamForm>(sim_->Get(), *method_, *measurement_, panels_, host_, nullptr);
    // The grid holds the program; the stored one is emptied so that a
    // sent row can only come from the grid.
    method_->GradientParams = GRADIENT_PARAMS();
    // Drops whatever arrived while the dialog was being made, so a case counts frames from its own
    // first action.
    sim_->ClearFrames();
  }

 private slots:
  void initTestCase() {
    presenter_ = std::make_unique<ModalPresenter>();
    sim_ = std::make_unique<SimInstrument>(kApplyScale);
    QVERIFY(sim_->StartForCases());
  }
  void cleanupTestCase() {
    // The runner goes first because it may refer to a dialog or to locals of a case that has
    // ended. The dialog goes before the simulator because it uses the simulator's Instrument.
    SetModalRunner({});
    form_.reset();
    sim_.reset();
  }
  void init() {
    NewState();
    // Removes the silences, delays and statuses a former case asked of the simulator, which would
    // otherwise stay in force for this one.
    QVERIFY(sim_->Control("clear"));
    // The new records are handed over before Renew, so that the Instrument made for this case
    // works on them and not on the freed ones of the last case.
    sim_->UseState(*state_);
    QVERIFY(sim_->Renew());
    // A lamp that is not in use has its currents sent as 0. Marking the lamps as in use lets a
    // case see its typed currents in the frame, and fullApply stops lamp B on purpose to see the
    // zeros.
    for (uint16_t& s : measurement_->LampStates) s = LampInUse;
    axisResets_ = 0;
    pressurePanel_.clear();
    presenter_->Clear();
  }
  void cleanup() {
    // The order matters: the dialog refers to the Instrument and the records, and the Instrument
    // refers to the records, so the records are freed last.
    form_.reset();
    sim_->Release();
    FreeState();
  }

  // A full apply: gas, lamp currents, furnace and high voltage, the height
  // move with the keep-alive polls paused, the gradient program, cooling and
  // stirring; everything stored.
  void fullApply() {
    MakeForm();
    // Set after the dialog was built, so the zero currents expected for B below show that the lamp
    // state is read at apply time.
    measurement_->LampStates[1] = LampStopped;
    form_->CarrierGasEdit->setText(QStringLiteral("350"));
    form_->SupportGasEdit->setText(QStringLiteral("650"));
    form_->A_LCEdit->setText(QStringLiteral("61"));
    form_->B_LCEdit->setText(QStringLiteral("62"));
    form_->C_LCEdit->setText(QStringLiteral("63"));
    form_->A_ALCEdit->setText(QStringLiteral("31"));
    form_->B_BLCEdit->setText(QStringLiteral("32"));
    form_->C_CLCEdit->setText(QStringLiteral("33"));
    form_->HVEdit->setText(QStringLiteral("300"));
    form_->TemperatureEdit->setText(QStringLiteral("180"));
    form_->ReadTimeEdit->setText(QStringLiteral("10"));
    // Ticking this box is what brings the three height frames 1/104, 1/124 and 1/149 into the
    // sequence. Without it a typed height is neither sent nor stored.
    form_->SetAtomHeightBox->click();
    form_->AtomHeightEdit->setText(QStringLiteral("8.5"));
    form_->FlowEdit->setText(QStringLiteral("0.5"));
    form_->chkStirring->setChecked(false);
    // The height move takes 10 s: far beyond a 3 s wait.
    QVERIFY(sim_->Control("delay 124:10000"));

    bool pausedDuringMove = false, pausedOutside = false, panelEnabledMeanwhile = false;
    QTimer probe;
    // The apply handles events while it waits for replies, so this timer fires in the middle of it
    // and samples the state from inside. Each tick pairs the command being awaited with the pause
    // flag, which ties the pause to the height move rather than to the apply as a whole.
    connect(&probe, &QTimer::timeout, this, [&] {
      if (form_->MainPanel->isEnabled()) panelEnabledMeanwhile = true;
      const auto& awaited = LinkTestAccess::Awaited(sim_->Link());
      const int address = awaited.address.load(), command = awaited.command.load();
      const bool paused = measurement_->KeepAlivePaused.load() != 0;
      if (address == 1 && command == 124 && paused) pausedDuringMove = true;
      // Main-unit commands up to 2 come before the move, and address 40 covers the gradient,
      // cooling and stirring after it. Together they catch a pause that starts too early or is not
      // lifted.
      if ((address == 40 || (address == 1 && command <= 2)) && paused) pausedOutside = true;
    });
    probe.start(1);
    // The click returns once the whole sequence is over, so the probe can be stopped and its flags
    // read straight after it.
    form_->ApplyBtn->click();
    probe.stop();

    QCOMPARE(presenter_->Texts(), QStringList());
    // The three gradient rows appear as three groups of 90/90, 90/91 and 90/92, between the
    // opening 90/20 and the closing 90/19. The indexes into `all` below rely on exactly this
    // order.
    QCOMPARE(Kinds(), (QStringList{"1/1", "1/2", "1/3", "1/104", "1/124", "1/149", "90/20", "90/90", "90/91", "90/92",
                                   "90/90", "90/91", "90/92", "90/90", "90/91", "90/92", "90/19", "40/4", "40/7"}));
    // Besides the pause itself, this proves that the probe ran during the apply. The two negative
    // checks that follow would also hold if the timer had never fired.
    QVERIFY(pausedDuringMove);
    QVERIFY(!pausedOutside);
    QCOMPARE(measurement_->KeepAlivePaused.load(), uint8_t(0));
    QVERIFY(!panelEnabledMeanwhile);
    QVERIFY(form_->MainPanel->isEnabled());
    QVERIFY(form_->Applied);

    // Numbers over 255 travel as two bytes, high byte first: 350 is 1 * 256 + 94 and 650 is 2 *
    // 256 + 138. Main-unit data starts at byte 3, accessory data at byte 4.
    const QList<Frame> all = sim_->AllFrames();
    QCOMPARE(all[0].mid(3, 4), (Frame{1, 94, 2, 138}));                  // 350, 650
    QCOMPARE(all[1].mid(3, 6), (Frame{61, 31, 0, 0, 63, 33}));           // B stopped
    QCOMPARE(all[2].mid(3, 4), (Frame{method_->FilamentBrightness, 180, 1, 44}));  // brightness in force, 180, 300 V
    QCOMPARE(all[3].mid(3, 2), (Frame{0, 85}));                          // 8.5 mm in tenths
    QCOMPARE(all[4][10], 200);  // time byte
    QCOMPARE(all[5][10], 2);
    // An accessory frame has 12 bytes, and the last is the low byte of the sum of the others. Here
    // 28 + FF + 5A + 14 + 01 + 03 makes 199 in hex, so the frame ends in 99.
    QCOMPARE(all[6], Hex("28 FF 5A 14 01 03 00 00 00 00 00 99"));
    // Row one: 01 2C is 300 s, 17 70 is 6000 for 60 % A, and 0F A0 is 4000 for 40 % B. The
    // percentages are sent in hundredths.
    QCOMPARE(all[7], Hex("28 FF 5A 5A 01 2C 17 70 0F A0 00 3E"));
    // 03 E8 is 1000, the flow of 1.0 in thousandths. The comparison stops before the checksum
    // byte.
    QCOMPARE(all[8].mid(0, 11), Hex("28 FF 5A 5B 00 00 00 00 03 E8 00"));
    // 0B B8 is the maximum pressure of 3000, followed by curve style 1 and the row number, which
    // counts from 0. The third row therefore carries 2 in byte 7, as checked further down.
    QCOMPARE(all[9], Hex("28 FF 5A 5C 0B B8 01 00 00 00 00 A1"));
    QCOMPARE(all[10].mid(4, 2), (Frame{0x01, 0xA4}));                    // 420 s
    QCOMPARE(all[13].mid(4, 2), (Frame{0x01, 0xE0}));                    // 480 s
    QCOMPARE(all[15][7], 2);                                             // row number
    QCOMPARE(all[16], Hex("28 FF 5A 13 03 00 00 00 00 00 00 97"));
    QCOMPARE(all[17], Hex("28 FF 28 04 01 00 00 00 00 00 00 54"));
    // The 0 in byte 4 is the unticked stirring box: the command is sent to switch stirring off as
    // well, not left out.
    QCOMPARE(all[18].mid(0, 5), Hex("28 FF 28 07 00"));

    QCOMPARE(method_->SamplingParams.GasAmt, uint16_t(350));
    QCOMPARE(method_->SamplingParams.PBGasAmt, uint16_t(650));
    QCOMPARE(method_->SamplingParams.Temperature, uint16_t(180));
    QCOMPARE(method_->LampParams.MainCurrent[1], 62);  // stored, sent as 0
    QCOMPARE(method_->LampParams.HV, 300);
    QCOMPARE(method_->SaLampParams.AuxCurrent[2], 33);
    QCOMPARE(method_->SaLampParams.HV, 300.0f);
    QCOMPARE(method_->SaReadTime, 10);
    // The reading time is typed in minutes and stored here as seconds plus 3: 10 * 60 + 3 = 603.
    QCOMPARE(int(method_->MeasureParams.ReadTime), 603);
    QCOMPARE(axisResets_, 1);
    QCOMPARE(method_->SaAtomizerHeight, 8.5f);
    QCOMPARE(method_->PumpParams.Flow, 0.5f);
    QCOMPARE(pressurePanel_, QList<bool>{true});
    // One bit per channel, A = 1, B = 2 and C = 4. B was stopped, so its bit is missing although
    // its typed current was stored.
    QCOMPARE(measurement_->LampChannelMask, 1 | 4);
    // MakeForm emptied the stored program after filling the grid, so three rows here can only have
    // been written back by the apply.
    QCOMPARE(method_->GradientParams.RowCount, 3);
    QCOMPARE(method_->GradientParams.Time[2], 20);
    QCOMPARE(method_->FilterParams.Filter.load(), 0.01);

    // The simulator kept the rows.
    QVERIFY(sim_->Control("state"));
    // The answer to "state" arrives as text lines some time after the request, hence the retrying
    // check. Each row reads seconds, A and B in hundredths of a percent, flow in thousandths,
    // maximum pressure and curve style.
    QTRY_VERIFY(sim_->Sim().Lines().join(QLatin1Char('\n')).contains(
        QLatin1String("sa.rows=300:6000:4000:1000:3000:1;420:6000:4000:1000:3000:1;480:6000:4000:1000:3000:1")));
  }

  // Each failing step shows its message and the later steps still run.
  void failures() {
    // One row of the table. `messages` must match the presenter's texts exactly, in order and
    // number, while `absent` and `present` name just the frame kinds that matter to the row. An
    // empty `set`, `control` or `check` is skipped.
    struct Case {
      const char* name;
      std::function<void(TSaParamForm&)> set;
      // In "silent 2:2" the number after the colon is how many frames go unanswered, and without
      // it the command stays silent until "clear". "status 124:5" makes the simulator answer
      // command 124 with that status instead of success.
      QString control;           // simulator control line
      QStringList messages;
      QStringList absent;        // frame kinds not sent
      QStringList present;       // frame kinds sent
      std::function<bool()> check;
    };
    // The values beyond 16 bits are chosen to look valid once cut to 16 bits: 65836 - 65536 = 300
    // for the gas, 65736 - 65536 = 200 for the temperature and 65816 - 65536 = 280 for the
    // voltage. The range must be checked on the full number. The flow of 66 is refused for a
    // similar reason: in thousandths it is 66000, more than the 65535 two bytes can hold.
    const Case cases[] = {
        {"gas 1001", [](TSaParamForm& f) { f.CarrierGasEdit->setText(QStringLiteral("1001")); }, QString(),
         {QStringLiteral("Argon flow range is 0~1000/min, please input again")}, {"1/1"}, {"1/2", "1/3", "40/7"},
         [this] { return method_->SamplingParams.GasAmt == 300; }},
        {"gas 65836, beyond 16 bits", [](TSaParamForm& f) { f.CarrierGasEdit->setText(QStringLiteral("65836")); },
         QString(), {QStringLiteral("Argon flow range is 0~1000/min, please input again")}, {"1/1"}, {"1/2"},
         [this] { return method_->SamplingParams.GasAmt == 300; }},
        {"gas -1", [](TSaParamForm& f) { f.CarrierGasEdit->setText(QStringLiteral("-1")); }, QString(),
         {QStringLiteral("Argon flow range is 0~1000/min, please input again")}, {"1/1"}, {"1/2"}, nullptr},
        {"shield 1001", [](TSaParamForm& f) { f.SupportGasEdit->setText(QStringLiteral("1001")); }, QString(),
         {QStringLiteral("Shield gas flow range is 0-1000ml/min, please input again!")}, {"1/1"}, {"1/2"},
         nullptr},
        {"gas not acknowledged", nullptr, QStringLiteral("silent 1"),
         {QStringLiteral("Set carrier and shielding traffic command errors")}, {}, {"1/1", "1/2", "1/3"}, nullptr},
        {"C current 150", [](TSaParamForm& f) { f.C_LCEdit->setText(QStringLiteral("150")); }, QString(), {}, {},
         {"1/2"}, [this] { return method_->LampParams.MainCurrent[2] == 0; }},
        {"A current 150", [](TSaParamForm& f) { f.A_LCEdit->setText(QStringLiteral("150")); }, QString(),
         {QStringLiteral("Lamp current range is 0~100mA, please input again")}, {"1/2"}, {"1/3", "90/20"}, nullptr},
        {"lamp currents twice unanswered", nullptr, QStringLiteral("silent 2:2"),
         {QStringLiteral("Sending lamp current error!")}, {}, {"1/3"}, nullptr},
        {"temperature 205", [](TSaParamForm& f) { f.TemperatureEdit->setText(QStringLiteral("205")); }, QString(),
         {QStringLiteral("Atomizer temperature range is 50 \uFF5E 220 degree and precision is 10, please input again!")},
         {"1/3"}, {"90/20"}, nullptr},
        {"temperature 230", [](TSaParamForm& f) { f.TemperatureEdit->setText(QStringLiteral("230")); }, QString(),
         {QStringLiteral("Atomizer temperature range is 50 \uFF5E 220 degree and precision is 10, please input again!")},
         {"1/3"}, {}, nullptr},
        {"temperature 220", [](TSaParamForm& f) { f.TemperatureEdit->setText(QStringLiteral("220")); }, QString(), {},
         {}, {"1/3"}, [this] { return method_->SamplingParams.Temperature == 220; }},
        {"temperature 65736, beyond 16 bits", [](TSaParamForm& f) { f.TemperatureEdit->setText(QStringLiteral("65736")); },
         QString(),
         {QStringLiteral("Atomizer temperature range is 50 \uFF5E 220 degree and precision is 10, please input again!")},
         {"1/3"}, {"90/20"}, [this] { return method_->SamplingParams.Temperature == 200; }},
        {"temperature not a number", [](TSaParamForm& f) { f.TemperatureEdit->setText(QStringLiteral("hot")); },
         QString(),
         {QStringLiteral("Atomizer temperature range is 50 \uFF5E 220 degree and precision is 10, please input again!")},
         {"1/3"}, {"90/20"}, nullptr},
        {"high voltage 280.5", [](TSaParamForm& f) { f.HVEdit->setText(QStringLiteral("280.5")); }, QString(),
         {QStringLiteral("Negative high voltage range is 200~400V, please input again!")}, {"1/3"}, {"40/4"}, nullptr},
        {"high voltage 65816", [](TSaParamForm& f) { f.HVEdit->setText(QStringLiteral("65816")); }, QString(),
         {QStringLiteral("Negative high voltage range is 200~400V, please input again!")}, {"1/3"}, {"40/4"}, nullptr},
        {"high voltage 401", [](TSaParamForm& f) { f.HVEdit->setText(QStringLiteral("401")); }, QString(),
         {QStringLiteral("Negative high voltage range is 200~400V, please input again!")}, {"1/3"}, {"40/4"}, nullptr},
        {"height 23", [](TSaParamForm& f) {
           f.SetAtomHeightBox->click();
           f.AtomHeightEdit->setText(QStringLiteral("23"));
         },
         QString(), {QStringLiteral("The furnace height setting error, please reset!")}, {"1/104", "1/124"},
         {"90/20"}, [this] { return method_->SaAtomizerHeight == 23.0f; }},
        {"height move refused", [](TSaParamForm& f) { f.SetAtomHeightBox->click(); },
         QStringLiteral("status 124:5"), {QStringLiteral("Furnace height adjust command errors")}, {"1/149"},
         {"1/104", "1/124", "90/20"}, [this] { return measurement_->KeepAlivePaused.load() == 0; }},
        {"height unticked", nullptr, QString(), {}, {"1/104"}, {"1/3"}, nullptr},
        {"empty reading time", [](TSaParamForm& f) {
           f.ReadTimeEdit->setText(QString());
           // Typed while the height box is not ticked, so the stored height must stay at 2.0. The
           // emptied reading time likewise keeps its old value of 4 and does not reset the sample
           // axes.
           f.AtomHeightEdit->setText(QStringLiteral("7"));
         },
         QString(), {}, {}, {}, [this] { return method_->SaReadTime == 4 && method_->SaAtomizerHeight == 2.0f && axisResets_ == 0; }},
        {"one silent gradient row", nullptr, QStringLiteral("silent 90/91:1"), {kGradientFailed}, {},
         {"90/19", "40/4", "40/7"}, [this] {
           // The closing 90/19 must still follow the last row's final frame, which shows that a
           // row without an answer neither cuts the program short nor moves its end forward.
           const QStringList k = Kinds();
           return k.indexOf(QStringLiteral("90/19")) > k.lastIndexOf(QStringLiteral("90/92"));
         }},
        {"one pump", [](TSaParamForm& f) { f.OnePumpBtn->click(); }, QString(), {}, {"90/20", "90/90", "90/19"},
         {"40/4"}, [this] { return pressurePanel_ == QList<bool>{false}; }},
        {"gradient off", [](TSaParamForm& f) { f.UseGradTableBox->click(); }, QString(), {}, {"90/20", "90/90"},
         {"40/7"}, nullptr},
        {"descending times refused", [](TSaParamForm& f) { f.SetGridCell(1, 3, QStringLiteral("10")); }, QString(),
         {QString::fromLatin1(TSaParamForm::kGradientRefused) + " (row 3)"}, {"90/20", "90/90", "90/19"}, {"40/4", "40/7"},
         nullptr},
        {"flow beyond the frame refused", [](TSaParamForm& f) { f.SetGridCell(4, 2, QStringLiteral("66")); },
         QString(), {QString::fromLatin1(TSaParamForm::kGradientRefused) + " (row 2)"}, {"90/20"}, {"40/4"}, nullptr},
        {"cooling unanswered", nullptr, QStringLiteral("silent 40/4"),
         {QStringLiteral("Peltier start command failed")}, {}, {"40/7"}, nullptr},
        {"stirring off unanswered", [](TSaParamForm& f) { f.chkStirring->setChecked(false); },
         QStringLiteral("silent 40/7"), {QStringLiteral("magnetic stirring stop command failed")}, {}, {}, nullptr},
    };
    for (const Case& c : cases) {
      // Qt Test runs init and cleanup once around the whole slot, so the loop calls them itself to
      // give each row new records, a renewed Instrument and a simulator without leftover faults.
      // The first pass frees what Qt's own init made.
      cleanup();
      init();
      // Set before MakeForm, since the dialog reads its fields when it is built. The two times
      // agree with each other, 4 min being 4 * 60 + 3 s, so an apply that leaves the field alone
      // has no change to act on.
      method_->SaReadTime = 4;
      method_->MeasureParams.ReadTime = 4 * 60 + 3;
      method_->SaAtomizerHeight = 2.0f;
      MakeForm();
      if (c.set) c.set(*form_);
      // The fault is set up after the dialog exists, so a limited count such as ":1" is not used
      // up by traffic from its construction.
      if (!c.control.isEmpty()) QVERIFY2(sim_->Control(c.control), c.name);
      sim_->ClearFrames();
      presenter_->Clear();
      // ApplySettings returns true even when a step was refused or not answered, because the
      // sequence still ran to its end. False is kept for input that stops the apply before its
      // first step, as in gradientCellThatIsNoNumber.
      QVERIFY2(form_->ApplySettings(), c.name);
      const QStringList kinds = Kinds();
      QVERIFY2(presenter_->Texts() == c.messages,
               qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), presenter_->Texts().join(" | "))));
      for (const QString& k : c.absent) QVERIFY2(!kinds.contains(k), qPrintable(QLatin1String(c.name) + " " + k));
      for (const QString& k : c.present) QVERIFY2(kinds.contains(k), qPrintable(QLatin1String(c.name) + " " + k));
      if (c.check) QVERIFY2(c.check(), c.name);
      QVERIFY2(form_->MainPanel->isEnabled(), c.name);
      // An override cursor still set here would mean that a failing step left the wait cursor on
      // the application.
      QVERIFY2(QApplication::overrideCursor() == nullptr, c.name);
    }
    // C current 150 was sent as 0.
    cleanup();
    init();
    MakeForm();
    form_->C_LCEdit->setText(QStringLiteral("150"));
    form_->ApplySettings();
    // The lamp frame holds main and auxiliary current for A, B and C from byte 3 on, so byte 7 is
    // C's main current.
    QCOMPARE(FramesOf(QStringLiteral("1/2")).value(0).mid(7, 1), Frame{0});
  }

  // An edit made after Apply is applied by Ok (typed, as an analyst does);
  // an Apply that refused a value leaves Ok to apply again.
  void okAppliesWhatChangedSinceApply() {
    MakeForm();
    QVERIFY(sim_->Control("state"));
    // Sends key events to the field as a user would, with the old text selected first so that the
    // typed text replaces it instead of being added to it.
    const auto type = [](QLineEdit* edit, const char* text) {
      edit->selectAll();
      QTest::keyClicks(edit, QString::fromLatin1(text));
    };
    std::function<void(TSaParamForm&)> press;
    // `press` is still empty here. The runner looks at it when the dialog is shown, so it only has
    // to be assigned before ShowSettings.
    PressInDialog(press);
    press = [&](TSaParamForm& f) {
      type(f.CarrierGasEdit, "350");
      f.ApplyBtn->click();
      type(f.CarrierGasEdit, "400");
      f.OkBtn->click();
    };
    QCOMPARE(form_->ShowSettings(), int(QDialog::Accepted));
    QList<Frame> gas = FramesOf(QStringLiteral("1/1"));
    // One frame from Apply and one from Ok: the edit between them makes Ok apply again instead of
    // just closing.
    QCOMPARE(gas.size(), 2);
    QCOMPARE(gas[0].mid(3, 2), (Frame{1, 94}));   // 350
    QCOMPARE(gas[1].mid(3, 2), (Frame{1, 144}));  // 400
    QCOMPARE(method_->SamplingParams.GasAmt, uint16_t(400));

    // Apply refuses the voltage; Ok with the field put right applies it,
    // and Ok untouched after that Apply would still not leave it unsent.
    sim_->ClearFrames();
    presenter_->Clear();
    press = [&](TSaParamForm& f) {
      type(f.HVEdit, "1000000000");
      f.ApplyBtn->click();
      type(f.HVEdit, "300");
      f.OkBtn->click();
    };
    QCOMPARE(form_->ShowSettings(), int(QDialog::Accepted));
    QCOMPARE(presenter_->Texts(), QStringList{"Negative high voltage range is 200~400V, please input again!"});
    const QList<Frame> furnace = FramesOf(QStringLiteral("1/3"));
    // The refused voltage sent no 1/3 frame at all, so the single one must come from Ok. Its bytes
    // 1 and 44 give 1 * 256 + 44 = 300.
    QCOMPARE(furnace.size(), 1);
    QCOMPARE(furnace[0].mid(5, 2), (Frame{1, 44}));  // 300 V
    QCOMPARE(method_->LampParams.HV, 300);
    SetModalRunner({});
  }

  // Ok after a refused value keeps the dialog open on that field: pressed
  // again without an edit it sends nothing and says the refusal once more;
  // with the field put right it applies and closes.
  void okAfterARefusalStaysOnTheField() {
    MakeForm();
    QVERIFY(sim_->Control("state"));
    const auto type = [](QLineEdit* edit, const char* text) {
      edit->selectAll();
      QTest::keyClicks(edit, QString::fromLatin1(text));
    };
    const QString refusal = QStringLiteral("Negative high voltage range is 200~400V, please input again!");
    // The starting values differ from the expected ones, so the checks fail if the steps below
    // never ran.
    int sentBeforeOk = -1, sentAfterOk = -1, resultAfterOk = 0, tabAfterOk = -1;
    QString selectedAfterOk;
    QStringList saidAfterOk;
    std::function<void(TSaParamForm&)> press = [&](TSaParamForm& f) {
      type(f.HVEdit, "500");
      f.ApplyBtn->click();
      // Leaves the page that holds the voltage field, so that finding page 0 current after Ok
      // shows that the dialog itself went back to the refused field.
      f.PageControl->setCurrentIndex(1);
      sentBeforeOk = int(sim_->AllFrames().size());
      f.OkBtn->click();
      resultAfterOk = f.result();
      sentAfterOk = int(sim_->AllFrames().size());
      tabAfterOk = f.PageControl->currentIndex();
      selectedAfterOk = f.HVEdit->selectedText();
      saidAfterOk = presenter_->Texts();
      type(f.HVEdit, "300");
      f.OkBtn->click();
    };
    PressInDialog(press);
    QCOMPARE(form_->ShowSettings(), int(QDialog::Accepted));
    QCOMPARE(resultAfterOk, -1);  // still open
    QCOMPARE(form_->RefusedField(), nullptr);
    // Apply did send its other steps, so the equal count after Ok means that nothing was repeated,
    // not that nothing was ever sent.
    QVERIFY(sentBeforeOk > 0);
    QCOMPARE(sentAfterOk, sentBeforeOk);  // nothing sent again
    QCOMPARE(tabAfterOk, 0);
    QCOMPARE(selectedAfterOk, QStringLiteral("500"));
    // The refusal is said twice, once by Apply and once by Ok, although the field was not edited
    // in between.
    QCOMPARE(saidAfterOk, (QStringList{refusal, refusal}));
    const QList<Frame> furnace = FramesOf(QStringLiteral("1/3"));
    QCOMPARE(furnace.size(), 1);
    QCOMPARE(furnace[0].mid(5, 2), (Frame{1, 44}));  // 300 V
    QCOMPARE(method_->LampParams.HV, 300);

    // Ok straight after typing a refused current: applied once, the
    // dialog open on the current's field.
    sim_->ClearFrames();
    presenter_->Clear();
    press = [&](TSaParamForm& f) {
      type(f.B_LCEdit, "150");
      f.OkBtn->click();
      resultAfterOk = f.result();
      f.CancelBtn->click();
    };
    QCOMPARE(form_->ShowSettings(), int(QDialog::Rejected));
    QCOMPARE(resultAfterOk, -1);
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("Lamp current range is 0~100mA, please input again")});
    QCOMPARE(form_->RefusedField(), static_cast<QWidget*>(form_->B_LCEdit));
    SetModalRunner({});
  }

  // Ok with one refused value sends nothing, not even the steps before the
  // refused field nor the stirring ticked by default, and stays open on
  // that field with its one refusal; put back, Ok closes.
  void okWithARefusedValueSendsNothing_data() {
    // Qt Test runs the case once per row, with init and cleanup around each. The column names must
    // match the QFETCH names below, and `field` must be the object name of the line edit, because
    // findChild looks it up.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("gas") << "CarrierGasEdit" << "1001" << "Argon flow range is 0~1000/min, please input again";
    QTest::newRow("lamp current") << "B_LCEdit" << "150" << "Lamp current range is 0~100mA, please input again";
    QTest::newRow("high voltage") << "HVEdit" << "500" << "Negative high voltage range is 200~400V, please input again!";
    // The message holds a full-width tilde outside ASCII, so it is decoded explicitly as UTF-8.
    QTest::newRow("temperature")
        << "TemperatureEdit" << "205"
        << QString::fromUtf8("Atomizer temperature range is 50 \uFF5E 220 degree and precision is 10, please input again!");
    QTest::newRow("pump flow") << "FlowEdit" << "fast" << "'fast' is not a valid floating point value";
  }
  void okWithARefusedValueSendsNothing() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    MakeForm();
    auto* edit = form_->findChild<QLineEdit*>(field);
    QVERIFY(edit);
    // The text the dialog was built with is accepted by its step, so typing it back is enough to
    // let the second Ok close the dialog.
    const QString good = edit->text();
    int sentAfterOk = -1, resultAfterOk = 0;
    QStringList saidAfterOk;
    QWidget* focusAfterOk = nullptr;
    std::function<void(TSaParamForm&)> press = [&](TSaParamForm& f) {
      f.PageControl->setCurrentWidget(f.PageControl->widget(0));
      // Brings the page holding the field to the front, since a widget on a hidden page cannot
      // take the focus.
      for (int i = 0; i < f.PageControl->count(); ++i)
        if (f.PageControl->widget(i)->isAncestorOf(edit)) f.PageControl->setCurrentIndex(i);
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, typed);
      // Cleared right before Ok, so the count taken after it covers that one press.
      sim_->ClearFrames();
      QTest::keyClick(f.OkBtn, Qt::Key_Space);
      sentAfterOk = int(sim_->AllFrames().size());
      resultAfterOk = f.result();
      saidAfterOk = presenter_->Texts();
      // Holds the field the dialog reports as refused, not the widget that has the keyboard focus.
      focusAfterOk = f.RefusedField();
      edit->selectAll();
      QTest::keyClicks(edit, good);
      QTest::keyClick(f.OkBtn, Qt::Key_Space);
    };
    PressInDialog(press);
    QCOMPARE(form_->ShowSettings(), int(QDialog::Accepted));
    QCOMPARE(sentAfterOk, 0);
    QCOMPARE(resultAfterOk, -1);  // still open
    QCOMPARE(saidAfterOk, QStringList{refusal});
    QCOMPARE(focusAfterOk, static_cast<QWidget*>(edit));
    SetModalRunner({});
  }

  // The rows of the current and voltage fields are as high as the face's
  // line needs, also in a face with a taller line (the Chinese one).
  void rowsFitTheFace_data() {
    QTest::addColumn<QString>("family");
    QTest::newRow("default") << QString();
    QTest::newRow("Chinese face") << QStringLiteral("Noto Sans CJK SC");
  }
  void rowsFitTheFace() {
    QFETCH(QString, family);
    // A failing check returns from the slot at once. Restoring the font in a destructor keeps the
    // larger face from staying on for the cases that follow.
    struct FontKept {
      QFont before = QApplication::font();
      ~FontKept() { QApplication::setFont(before); }
    } kept;
    if (!family.isEmpty()) {
      QFont chinese = kept.before;
      chinese.setFamilies({family});
      // The font is changed before the dialog is built, so that its rows are laid out for the new
      // face from the start.
      QApplication::setFont(chinese);
    }
    MakeForm();
    form_->show();
    // Heights are read once the window is really on screen, when the layout has given the fields
    // their final size.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    for (QLineEdit* edit : {form_->A_LCEdit, form_->B_LCEdit, form_->C_LCEdit, form_->A_ALCEdit, form_->B_BLCEdit,
                            form_->C_CLCEdit, form_->HVEdit, form_->CarrierGasEdit, form_->ReadTimeEdit}) {
      // Measured from the field's own font, so the expected height follows whatever face is in
      // use, plus 2 pixels.
      const int line = QFontMetrics(edit->font()).height();
      QVERIFY2(edit->height() >= line + 2, qPrintable(QStringLiteral("%1: %2 px for a %3 px line")
                                                           .arg(edit->objectName())
                                                           .arg(edit->height())
                                                           .arg(line)));
    }
    QVERIFY(form_->width() >= 750 && form_->height() >= 546);
  }

  // Nothing a step refused is stored, neither in the method's records nor
  // in the accessory's copy; the other steps still run.
  void refusedValuesAreStoredNowhere() {
    struct Case {
      const char* name;
      std::function<void(TSaParamForm&)> set;
      QString message;
    };
    const QString hvMessage = QStringLiteral("Negative high voltage range is 200~400V, please input again!");
    const QString currentMessage = QStringLiteral("Lamp current range is 0~100mA, please input again");
    const Case cases[] = {
        {"high voltage 1e9", [](TSaParamForm& f) { f.HVEdit->setText(QStringLiteral("1e9")); }, hvMessage},
        {"high voltage -1", [](TSaParamForm& f) { f.HVEdit->setText(QStringLiteral("-1")); }, hvMessage},
        {"high voltage 280.5", [](TSaParamForm& f) { f.HVEdit->setText(QStringLiteral("280.5")); }, hvMessage},
        {"B current 150 after a good A", [](TSaParamForm& f) {
           // A valid current typed before the refused one. A must still be 40 afterwards, which
           // shows that the lamp step checks its fields before it stores the first of them.
           f.A_LCEdit->setText(QStringLiteral("55"));
           f.B_LCEdit->setText(QStringLiteral("150"));
         }, currentMessage},
        {"gradient times descending", [](TSaParamForm& f) { f.SetGridCell(1, 3, QStringLiteral("10")); },
         QString::fromLatin1(TSaParamForm::kGradientRefused) + " (row 3)"},
    };
    for (const Case& c : cases) {
      cleanup();
      init();
      // The starting values are valid and differ from each value the rows type, so any write by a
      // refused step shows up as a change from 280 or 40.
      method_->LampParams.HV = 280;
      method_->SaLampParams.HV = 280;
      for (int ch = 0; ch < 3; ++ch) method_->LampParams.MainCurrent[ch] = method_->SaLampParams.MainCurrent[ch] = 40;
      MakeForm();
      c.set(*form_);
      presenter_->Clear();
      QVERIFY2(form_->ApplySettings(), c.name);
      QVERIFY2(presenter_->Texts() == QStringList{c.message}, qPrintable(presenter_->Texts().join(" | ")));
      QVERIFY2(method_->LampParams.HV == 280 && method_->SaLampParams.HV == 280.0f, c.name);
      for (int ch = 0; ch < 3; ++ch)
        QVERIFY2(method_->LampParams.MainCurrent[ch] == 40 && method_->SaLampParams.MainCurrent[ch] == 40, c.name);
      // The grid's program is stored once it passed its checks.
      const bool gradientRefused = c.message.startsWith(QLatin1String(TSaParamForm::kGradientRefused));
      // MakeForm left the stored program empty, so 0 rows means that the refused grid was not
      // written, and 3 means that a good one was.
      QVERIFY2(method_->GradientParams.RowCount == (gradientRefused ? 0 : 3), c.name);
      QVERIFY2(Kinds().contains(QStringLiteral("40/7")), c.name);  // the last step ran
    }
  }

  // A gradient cell that holds no number is refused before anything is
  // stored or sent, naming its row and column; Ok keeps the dialog open.
  void gradientCellThatIsNoNumber() {
    MakeForm();
    form_->CarrierGasEdit->setText(QStringLiteral("350"));
    // The arguments are column, row and text, both counted from 1. The columns run time, A, B,
    // flow, maximum pressure, curve style, so this empties A% in row 2.
    form_->SetGridCell(2, 2, QString());
    // The valid gas value typed above must not get through either: the stored amount stays at 300
    // and no frame goes out, although gas is the first step of the sequence.
    QVERIFY(!form_->ApplySettings());
    QCOMPARE(presenter_->Texts(),
             QStringList{"Gradient row 2, A%: '' is not a valid floating point value; nothing was applied."});
    QVERIFY(sim_->AllFrames().isEmpty());
    QCOMPARE(method_->SamplingParams.GasAmt, uint16_t(300));
    QVERIFY(form_->MainPanel->isEnabled());

    presenter_->Clear();
    form_->SetGridCell(2, 2, QStringLiteral("60"));
    form_->SetGridCell(6, 3, QStringLiteral("x"));
    // The button is clicked without ShowSettings here, so the case sets the "still open" mark
    // itself.
    form_->setResult(-1);
    form_->OkBtn->click();
    QCOMPARE(form_->result(), -1);  // still open
    QCOMPARE(presenter_->Texts(),
             QStringList{"Gradient row 3, Curve Style: 'x' is not a valid integer value; nothing was applied."});
    QVERIFY(sim_->AllFrames().isEmpty());
  }

  // Apply then Ok sends everything once; Ok at a later showing applies
  // again; Cancel sends nothing.
  void okApplyCancel() {
    MakeForm();
    QVERIFY(sim_->Control("state"));  // nothing pending
    std::function<void(TSaParamForm&)> press;
    PressInDialog(press);
    press = [](TSaParamForm& f) {
      f.ApplyBtn->click();
      f.OkBtn->click();
    };
    QCOMPARE(form_->ShowSettings(), int(QDialog::Accepted));
    // Ok right after Apply finds nothing changed and just closes, so the first and the last
    // command of the sequence were each sent once.
    QCOMPARE(FramesOf(QStringLiteral("1/1")).size(), 1);
    QCOMPARE(FramesOf(QStringLiteral("40/7")).size(), 1);

    // A later showing: Ok applies an edit again; untouched, it sends
    // nothing.
    sim_->ClearFrames();
    press = [](TSaParamForm& f) {
      f.CarrierGasEdit->setText(QStringLiteral("320"));
      f.OkBtn->click();
    };
    QCOMPARE(form_->ShowSettings(), int(QDialog::Accepted));
    QCOMPARE(FramesOf(QStringLiteral("1/1")).size(), 1);
    QCOMPARE(method_->SamplingParams.GasAmt, uint16_t(320));
    sim_->ClearFrames();
    press = [](TSaParamForm& f) { f.OkBtn->click(); };
    QCOMPARE(form_->ShowSettings(), int(QDialog::Accepted));
    QVERIFY(sim_->AllFrames().isEmpty());

    sim_->ClearFrames();
    press = [](TSaParamForm& f) { f.CancelBtn->click(); };
    QCOMPARE(form_->ShowSettings(), int(QDialog::Rejected));
    QVERIFY(sim_->AllFrames().isEmpty());
    SetModalRunner({});
  }

  // The dialog is made at start-up, before the connection: one row, no
  // element.  Shown once the three-channel instrument is connected, it lays
  // out its three rows with their elements and holds the values in force,
  // so Ok without an edit sends nothing and the settings file stays as it
  // was.
  void shownAfterConnectingUntouchedOk() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Points the settings file at a temporary folder, so that the two saves below do not touch the
    // real one.
    SetProgramFolder(folder.path());
    sim_->Status().DetectedChannelMode = 0;
    for (int c = 0; c < 3; ++c) method_->ChannelParams.Element[c] = NoElement;
    // Built here and not by MakeForm, which would set the three-channel mode first and so hide the
    // start-up situation this case is about.
    form_ = std::make_unique<TSaParamForm>(sim_->Get(), *method_, *measurement_, panels_, host_, nullptr);
    QVERIFY(!form_->FirstElementBar->isHidden());
    QVERIFY(form_->SecondElementBar->isHidden());
    QCOMPARE(form_->FirstElementLabel->text(), QStringLiteral("Null"));

    // The connection finds the lamps and their elements; the method holds
    // a 15 s reading time and the setup page's currents.
    sim_->Status().DetectedChannelMode = DetectChannelMode(sim_->Get(), *method_);
    QCOMPARE(sim_->Status().DetectedChannelMode.load(), 6);
    // 15 s is not of the form minutes * 60 + 3 that an apply writes, so a needless rewrite by Ok
    // would show in the stored time and in the file.
    method_->MeasureParams.ReadTime = 15;
    method_->FilterParams.Filter = 0.05;
    for (int c = 0; c < 3; ++c) method_->LampParams.MainCurrent[c] = method_->LampParams.AuxCurrent[c] = 40;
    // Saved before and after the showing and compared byte by byte, which covers each stored
    // setting and not just the ones checked by name.
    QVERIFY(SaveSettings(*method_, *measurement_));
    const QByteArray before = ReadAll(IniFileName());
    sim_->ClearFrames();

    QStringList labels;
    bool allRows = false, currentsInForce = false;
    // The rows, labels and currents are read while the dialog is being shown and before Ok,
    // because ShowSettings is what lays them out again for the detected channels.
    SetModalRunner([&](QDialog&) {
      allRows = !form_->FirstElementBar->isHidden() && !form_->SecondElementBar->isHidden() &&
                !form_->ThirdElementBar->isHidden() && !form_->C_CLCEdit->isHidden();
      labels = {form_->FirstElementLabel->text(), form_->SecondElementLabel->text(),
                form_->ThirdElementLabel->text()};
      currentsInForce = form_->A_LCEdit->text() == QLatin1String("40") && form_->C_CLCEdit->text() == QLatin1String("40");
      form_->OkBtn->click();
      return form_->result();
    });
    QCOMPARE(form_->ShowSettings(), int(QDialog::Accepted));
    SetModalRunner({});
    QVERIFY(allRows);
    for (int c = 0; c < 3; ++c) {
      QCOMPARE(labels[c], QString::fromLatin1(ElementSymbols[method_->ChannelParams.Element[c]]));
      QVERIFY(labels[c] != QLatin1String("Null"));
    }
    QVERIFY(currentsInForce);
    QVERIFY(sim_->AllFrames().isEmpty());
    QVERIFY(presenter_->Texts().isEmpty());
    QVERIFY(SaveSettings(*method_, *measurement_));
    QCOMPARE(ReadAll(IniFileName()), before);
    QCOMPARE(int(method_->MeasureParams.ReadTime), 15);
    QCOMPARE(method_->FilterParams.Filter.load(), 0.05);
    SetProgramFolder(QString());

    // Bar A moved at the next showing: B and C keep burning at their
    // currents.
    sim_->ClearFrames();
    SetModalRunner([&](QDialog&) {
      // Moving the bar sends a lamp frame at once, without Apply, so the frame is there although
      // the dialog is then cancelled.
      form_->FirstElementBar->setValue(LampPreheating);
      form_->CancelBtn->click();
      return form_->result();
    });
    form_->ShowSettings();
    SetModalRunner({});
    Frame expected;
    // The frame carries main and auxiliary current for the three channels, 40 and 40 each, except
    // that a mercury lamp gets 0 as its auxiliary current.
    for (int c = 0; c < 3; ++c)
      expected << 40 << (method_->ChannelParams.Element[c] == TSaParamForm::kMercuryElement ? 0 : 40);
    QCOMPARE(FramesOf(QStringLiteral("1/2")).value(0).mid(3, 6), expected);
  }

  // Apply with channel C hidden (an A+B instrument): the hidden fields are
  // neither stored nor sent, and a mercury lamp gets no aux current.
  void hiddenRowsKeepTheirCurrents() {
    sim_->Status().DetectedChannelMode = 3;
    method_->ChannelParams.Element[1] = TSaParamForm::kMercuryElement;
    method_->LampParams.MainCurrent[2] = 35;
    method_->LampParams.AuxCurrent[2] = 25;
    MakeForm();
    sim_->Status().DetectedChannelMode = 3;  // MakeForm makes a three-channel dialog
    SetModalRunner([&](QDialog&) {
      // Text can be set in a hidden field as well. The 70 typed here must show up neither in the
      // frame nor in the records.
      form_->C_LCEdit->setText(QStringLiteral("70"));
      form_->C_CLCEdit->setText(QStringLiteral("70"));
      form_->B_LCEdit->setText(QStringLiteral("45"));
      form_->ApplyBtn->click();
      form_->CancelBtn->click();
      return form_->result();
    });
    form_->ShowSettings();
    SetModalRunner({});
    QVERIFY(form_->C_LCEdit->isHidden());
    const QList<Frame> lamps = FramesOf(QStringLiteral("1/2"));
    QCOMPARE(lamps.size(), 1);
    // A keeps 40 and 40, B gets the new 45 with 0 as its auxiliary current because it is mercury,
    // and the hidden C goes out as 0 and 0, while its stored 35 and 25 stay as they were.
    QCOMPARE(lamps[0].mid(3, 6), (Frame{40, 40, 45, 0, 0, 0}));
    QCOMPARE(method_->LampParams.MainCurrent[2], 35);
    QCOMPARE(method_->LampParams.AuxCurrent[2], 25);
    QCOMPARE(method_->LampParams.MainCurrent[1], 45);
  }
};

QTEST_MAIN(tst_SaApply)
#include "tst_SaApply.moc"
