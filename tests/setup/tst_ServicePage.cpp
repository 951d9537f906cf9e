// The service controls of the setup page against the simulator: the frames
// each button sends, the input checks, the valve opening with its pause,
// the failures that stop or do not stop a sequence, the furnace zero point
// and the furnace height.
#include <QApplication>
#include <algorithm>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLatin1Char>
#include <QLatin1String>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "foundation/Clock.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/IMainWindowPanels.h"
#include "setup/TSetupFlowTab.h"
#include "setup/TSetupForm.h"
#include "setup/TSetupInfoTab.h"
#include "setup/TSpinEdit.h"
#include "support/FreshState.h"
#include "support/ModalPresenter.h"
#include "support/SimInstrument.h"
#include "widgets/TManualWarnForm.h"

namespace {

constexpr double kServiceScale = 0.1;  // 3 s reply waits last 300 ms (and at least the suite's floor)

using Bytes = QList<int>;
// A frame as command and its eight data bytes.
struct Sent {
  // The equality covers the command and the whole data list, so comparing two lists of these also
  // checks the number of frames and their order.
  int command;
  Bytes data;
  bool operator==(const Sent& o) const { return command == o.command && data == o.data; }
};

// Renders the frames for a failure message, for example "97[2,0,60,1,0,0,0,255]" for a motor speed
// frame, with a space between frames.
QString Describe(const QList<Sent>& frames) {
  QStringList parts;
  for (const Sent& s : frames) {
    QStringList b;
    for (int v : s.data) b << QString::number(v);
    parts << QStringLiteral("%1[%2]").arg(s.command).arg(b.join(QLatin1Char(',')));
  }
  return parts.join(QLatin1Char(' '));
}

Sent SentFrame(int command, Bytes data) { return {command, data}; }

// These texts are compared verbatim with what the page shows, so a change of wording, spelling or
// spacing there has to be repeated here.
const QString kOutOfRange = QStringLiteral("Out of range!");
const QString kIllegal = QStringLiteral("Illegal Values!");
const QString kSetSuccess = QStringLiteral("Set Success!");
const QString kSteps = QStringLiteral("The motor speed can not be empty and the adjustment range is 0~600 step!");
const QString kSpeedEmpty = QStringLiteral("The motor speed can not be empty!");
const QString kFurnaceRange = QStringLiteral("Furnace height range is between 0~22!");

// Takes the place of the main window for the page and records the busy texts in call order. An
// empty text is recorded too, which motorSpeedBusyText needs to see the busy text cleared. The
// other two arguments are ignored.
class BusyPanels : public IMainWindowPanels {
 public:
  void ShowBusy(const QString& text, bool, int) override { texts << text; }
  QStringList texts;
};

}  // namespace

// The state, method, measurement and session objects come from the PerCaseState base. The
// simulator is started once for the whole run, while the page is built anew by each init.
class tst_ServicePage : public QObject, public PerCaseState {
  Q_OBJECT

  // Fresh per case.
  std::unique_ptr<SimInstrument> sim_;
  // Created once in initTestCase and kept for the run; init only clears its recorded messages.
  // Since it answers the boxes, a click() on the page returns without a user and the texts can be
  // read right after it.
  std::unique_ptr<ModalPresenter> presenter_;  // boxes run a real modal loop
  // Lives as long as the test object and is not reset by init, so a case that reads its texts
  // clears them first.
  BusyPanels panels_;
  std::unique_ptr<TSetupForm> page_;

  // Every frame the simulator received since the last ClearFrames, in order.
  QList<Sent> Frames() {
    sim_->Control("stats");
    QList<Sent> out;
    for (const QString& line : sim_->Sim().Received()) {
      Bytes bytes;
      // A received line is a row of hexadecimal bytes separated by spaces.
      for (const QString& h : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) bytes << h.toInt(nullptr, 16);
      // Lines that are not 12 bytes long are skipped. In a kept one, byte 2 is the command and
      // bytes 3 to 10 are the data; bytes 0, 1 and 11 are dropped, so the cases do not check them.
      if (bytes.size() == 12) out << Sent{bytes[2], bytes.mid(3, 8)};
    }
    return out;
  }

 private slots:
  void initTestCase() {
    presenter_ = std::make_unique<ModalPresenter>();
    sim_ = std::make_unique<SimInstrument>(kServiceScale);
    // Qt runs no case when initTestCase fails, so a simulator that does not start shows up as one
    // failure here.
    QVERIFY(sim_->StartForCases());
  }
  void cleanupTestCase() {
    // The page was built on the simulator's instrument, so it has to go first.
    page_.reset();
    sim_.reset();
  }
  void init() {
    // Qt calls init before each case, and several cases also call it themselves to begin their
    // next row or part with a new page and empty records. What they set on the controls before is
    // gone after that.
    NewState();
    QVERIFY(sim_->Control("clear"));
    sim_->UseState(*state_);
    QVERIFY(sim_->Renew());
    method_->MeasureParams.IsASC = 0;  // no auto sampler: the needle reset sends nothing
    sim_->Status().InstrumentGeneration = 2;
    // The furnace cases expect to find 0 here again after an operation, so each one has to start
    // from 0.
    measurement_->KeepAlivePaused = 0;
    page_ = std::make_unique<TSetupForm>(sim_->Get(), *method_, *measurement_, *session_, panels_);
    // Comes after the page is built, so that frames sent while connecting or building do not
    // count. The cases compare complete frame lists and would fail on one extra frame.
    sim_->ClearFrames();
    presenter_->Clear();
  }
  void cleanup() {
    // The reverse of init: the page holds on to the instrument and the case's state, and the
    // simulator was given that state, so the state is freed last.
    page_.reset();
    sim_->Release();
    FreeState();
  }

  // Each button, with its controls set, sends exactly these frames.
  void buttonFrames() {
    // One row per button: the name goes into the failure message, press sets the controls and
    // clicks, and frames is the complete list expected, in sending order. A control that press
    // leaves alone keeps the value of a new page.
    struct Row {
      const char* name;
      std::function<void(TSetupForm&)> press;
      QList<Sent> frames;
    };
    const Row rows[] = {
        {"motor speed: furnace motor anticlockwise 60",
         [](TSetupForm& p) {
           // The speed edit is not touched, so the 60 in the frame is its initial value. The 1
           // behind the speed is the anticlockwise direction.
           p.FlowCircuitTab().HigRadioButton->setChecked(true);
           p.FlowCircuitTab().InversionRadioButton->setChecked(true);
           p.FlowCircuitTab().FlowPathButton->click();
         },
         {SentFrame(97, {2, 0, 60, 1, 0, 0, 0, 255})}},
        {"motor speed: stirrer clockwise 300",
         [](TSetupForm& p) {
           // The speed goes out high byte first: 300 = 1 * 256 + 44, hence 1, 44 after the motor
           // number 3. The direction follows it and is 0 for clockwise.
           p.FlowCircuitTab().MagRadioButton->setChecked(true);
           p.FlowCircuitTab().RevolvingSpeedEdit->setText(QStringLiteral("300"));
           p.FlowCircuitTab().FlowPathButton->click();
         },
         {SentFrame(97, {3, 1, 44, 0, 0, 0, 0, 255})}},
        {"motor steps: micro syringe clockwise 1",
         [](TSetupForm& p) {
           // In the step frame the direction stands before the count, unlike in the speed frame:
           // motor 1, direction 0, then the count 0, 1.
           p.FlowCircuitTab().MicRzRadioButton->setChecked(true);
           p.FlowCircuitTab().SpeedRzEdit->setText(QStringLiteral("1"));
           p.FlowCircuitTab().MicRzButton->click();
         },
         {SentFrame(125, {1, 0, 0, 1, 0, 0, 0, 20})}},
        {"motor steps: furnace anticlockwise 599, then the zero offset",
         [](TSetupForm& p) {
           // 599 is the largest count accepted, since refusedInputs has 600 refused. It is sent as
           // 2, 87, because 2 * 256 + 87 = 599, behind motor 2 and direction 1.
           p.FlowCircuitTab().HigRzRadioButton->setChecked(true);
           p.FlowCircuitTab().AnCloRzRadioButton->setChecked(true);
           p.FlowCircuitTab().SpeedRzEdit->setText(QStringLiteral("599"));
           p.FlowCircuitTab().MicRzButton->click();
           // Sends the furnace steps counted so far. Here the magnitude comes first and the sign
           // flag after it: 2, 87, then 1 for anticlockwise.
           p.FlowCircuitTab().MicAppRzButton->click();
         },
         {SentFrame(125, {2, 1, 2, 87, 0, 0, 0, 20}), SentFrame(105, {2, 87, 1, 0, 0, 0, 0, 255})}},
        {"valves 1 and 11 on",
         [](TSetupForm& p) {
           // Index i of the buttons is valve i + 1, so 0 and 10 are valves 1 and 11. One frame
           // goes out per valve, and those not switched on are sent with 0, so the button sets all
           // eleven valves and not just the changed ones.
           p.FlowCircuitTab().OpenButtons[0]->setChecked(true);
           p.FlowCircuitTab().OpenButtons[10]->setChecked(true);
           p.FlowCircuitTab().SetMVRzButton->click();
         },
         {SentFrame(127, {1, 1, 0, 0, 0, 0, 0, 255}), SentFrame(127, {2, 0, 0, 0, 0, 0, 0, 255}),
          SentFrame(127, {3, 0, 0, 0, 0, 0, 0, 255}), SentFrame(127, {4, 0, 0, 0, 0, 0, 0, 255}),
          SentFrame(127, {5, 0, 0, 0, 0, 0, 0, 255}), SentFrame(127, {6, 0, 0, 0, 0, 0, 0, 255}),
          SentFrame(127, {7, 0, 0, 0, 0, 0, 0, 255}), SentFrame(127, {8, 0, 0, 0, 0, 0, 0, 255}),
          SentFrame(127, {9, 0, 0, 0, 0, 0, 0, 255}), SentFrame(127, {10, 0, 0, 0, 0, 0, 0, 255}),
          SentFrame(127, {11, 1, 0, 0, 0, 0, 0, 255})}},
        {"1st washing", [](TSetupForm& p) { p.FlowCircuitTab().Button2->click(); },
         {SentFrame(1, {0, 0, 0, 0, 0, 0, 0, 255}), SentFrame(130, {0, 0, 0, 0, 0, 0, 0, 255})}},
        {"drain waste", [](TSetupForm& p) { p.FlowCircuitTab().Button1->click(); },
         {SentFrame(1, {1, 44, 2, 88, 0, 0, 0, 255}), SentFrame(120, {0, 0, 0, 0, 0, 0, 0, 30})}},
        {"washing with power", [](TSetupForm& p) { p.FlowCircuitTab().Button3->click(); },
         {SentFrame(115, {0, 0, 0, 0, 0, 0, 0, 70})}},
        {"liquid circuit stop", [](TSetupForm& p) { p.FlowCircuitTab().StopButton->click(); },
         {SentFrame(0, {0, 1, 0, 0, 0, 0, 0, 255})}},
        {"washing volume 60",
         [](TSetupForm& p) {
           // The highest volume accepted; refusedInputs tries 61.
           p.FlowCircuitTab().edtSXL->setText(QStringLiteral("60"));
           p.FlowCircuitTab().btnSXL->click();
         },
         {SentFrame(103, {60, 0, 0, 0, 0, 0, 0, 255})}},
        {"gas calibration: carrier 0..255",
         [](TSetupForm& p) {
           // Both ends of the accepted range, each sent in a single data byte: the start in the
           // fourth and the end in the fifth. The first data byte is the gas, 1 for carrier.
           p.InformationTab().txtValueStart->setText(QStringLiteral("0"));
           p.InformationTab().txtValueEnd->setText(QStringLiteral("255"));
           p.InformationTab().btnAirWrite->click();
         },
         {SentFrame(12, {1, 0, 0, 0, 255, 0, 0, 255})}},
        {"gas calibration: shield 12..200",
         [](TSetupForm& p) {
           // Choosing the shield gas changes the first data byte from 1 to 2.
           p.InformationTab().rbAir2->setChecked(true);
           p.InformationTab().txtValueStart->setText(QStringLiteral("12"));
           p.InformationTab().txtValueEnd->setText(QStringLiteral("200"));
           p.InformationTab().btnAirWrite->click();
         },
         {SentFrame(12, {2, 0, 0, 12, 200, 0, 0, 255})}},
        {"furnace initialisation", [](TSetupForm& p) { p.MeasureSettingsTab().StoInitButton->click(); },
         {SentFrame(122, {2, 0, 0, 0, 0, 0, 0, 150}), SentFrame(149, {0, 0, 0, 0, 0, 0, 0, 2})}},
        {"furnace height 12",
         [](TSetupForm& p) {
           // The height is sent as ten times the entered value, 12 as 120. Command 104 carries it,
           // 124 makes the adjustment and 149 reads the height back, which also ends the
           // initialisation in the row above.
           p.MeasureSettingsTab().HeightEdit->setText(QStringLiteral("12"));
           p.MeasureSettingsTab().HeightButton->click();
         },
         {SentFrame(104, {0, 120, 0, 0, 0, 0, 0, 255}), SentFrame(124, {0, 0, 0, 0, 0, 0, 0, 200}),
          SentFrame(149, {0, 0, 0, 0, 0, 0, 0, 2})}},
    };
    for (const Row& row : rows) {
      // A new page for each row, so that radio buttons and texts set by one row cannot change the
      // frames of the next.
      init();
      row.press(*page_);
      const QList<Sent> frames = Frames();
      // The whole list is compared, so a missing, additional or reordered frame fails the row, and
      // the message shows what was sent instead.
      QVERIFY2(frames == row.frames, qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(row.name),
                                                                            Describe(frames))));
      // Some buttons report success in a box, so boxes as such are allowed here; one with the
      // caption "Error" fails the row.
      for (const auto& m : presenter_->Messages())
        QVERIFY2(m.caption != QStringLiteral("Error"), qPrintable(QString::fromLatin1(row.name) + m.text));
    }
  }

  // The washes end with "Finshed.", the settings with "Set Success!", the
  // furnace operations with the height read back in the edit.
  void successMessagesAndReadBack() {
    page_->FlowCircuitTab().Button2->click();
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("Finshed.")});
    QVERIFY(page_->FlowCircuitTab().Button2->isEnabled());
    presenter_->Clear();
    // The volume edit is left as the new page fills it, so this also shows that its initial value
    // is accepted.
    page_->FlowCircuitTab().btnSXL->click();
    QCOMPARE(presenter_->Texts(), QStringList{kSetSuccess});
    presenter_->Clear();
    page_->MeasureSettingsTab().HeightEdit->setText(QStringLiteral("15"));
    page_->MeasureSettingsTab().HeightButton->click();
    QCOMPARE(page_->MeasureSettingsTab().HeightEdit->text(), QStringLiteral("15"));
    // Unlike the washes and settings, a furnace operation that succeeds shows no box.
    QVERIFY(presenter_->Texts().isEmpty());
    QVERIFY(page_->isEnabled());
    QCOMPARE(measurement_->KeepAlivePaused.load(), uint8_t(0));
  }

  // While the furnace moves, the form is disabled, the keep-alive silent and
  // the busy window shows what happens.
  void furnaceOperationFrame() {
    // The initialisation's reply is held back so that the probe below gets time to look while the
    // operation is running.
    QVERIFY(sim_->Control("delay 122:2000"));
    bool seen = false;
    QTimer probe;
    // The click further down does not return until the operation ends, so the state in between can
    // only be seen from a timer served by the event loop that runs meanwhile. The busy window is
    // searched among the top-level windows. Its text, the disabled page and the paused keep-alive
    // must all be found in the same tick.
    connect(&probe, &QTimer::timeout, this, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* busy = qobject_cast<TManualWarnForm*>(w);
        if (busy && busy->isVisible() &&
            busy->Text() == QStringLiteral("Furnace height initializing, do not operate...") && !page_->isEnabled() &&
            measurement_->KeepAlivePaused.load() == 1)
          seen = true;
      }
    });
    probe.start(5);
    page_->MeasureSettingsTab().StoInitButton->click();
    probe.stop();
    QVERIFY(seen);
    QVERIFY(page_->isEnabled());
    QCOMPARE(measurement_->KeepAlivePaused.load(), uint8_t(0));
    // The busy window may be destroyed or merely hidden after the operation; either passes.
    for (QWidget* w : QApplication::topLevelWidgets())
      QVERIFY(!qobject_cast<TManualWarnForm*>(w) || !w->isVisible());
  }

  // Values the controls refuse send nothing.
  void refusedInputs() {
    struct Row {
      const char* name;
      std::function<void(TSetupForm&)> press;
      QString message;
    };
    const Row rows[] = {
        {"washing volume 61",
         [](TSetupForm& p) {
           // One above the 60 that buttonFrames has accepted.
           p.FlowCircuitTab().edtSXL->setText(QStringLiteral("61"));
           p.FlowCircuitTab().btnSXL->click();
         },
         kOutOfRange},
        {"washing volume -1",
         [](TSetupForm& p) {
           p.FlowCircuitTab().edtSXL->setText(QStringLiteral("-1"));
           p.FlowCircuitTab().btnSXL->click();
         },
         kOutOfRange},
        {"gas calibration 256",
         [](TSetupForm& p) {
           // The first value that no longer fits in a single data byte.
           p.InformationTab().txtValueStart->setText(QStringLiteral("0"));
           p.InformationTab().txtValueEnd->setText(QStringLiteral("256"));
           p.InformationTab().btnAirWrite->click();
         },
         kIllegal},
        {"steps 0",
         [](TSetupForm& p) {
           // Both ends named in the message are refused: 1 and 599 are sent in buttonFrames, while
           // 0 here and 600 in the next row are not.
           p.FlowCircuitTab().SpeedRzEdit->setText(QStringLiteral("0"));
           p.FlowCircuitTab().MicRzButton->click();
         },
         kSteps},
        {"steps 600",
         [](TSetupForm& p) {
           p.FlowCircuitTab().SpeedRzEdit->setText(QStringLiteral("600"));
           p.FlowCircuitTab().MicRzButton->click();
         },
         kSteps},
        {"steps empty", [](TSetupForm& p) { p.FlowCircuitTab().MicRzButton->click(); }, kSteps},
        {"steps not a number",
         [](TSetupForm& p) {
           p.FlowCircuitTab().SpeedRzEdit->setText(QStringLiteral("1x"));
           p.FlowCircuitTab().MicRzButton->click();
         },
         QStringLiteral("'1x' is not a valid integer value")},
        {"motor speed empty",
         [](TSetupForm& p) {
           // This edit starts with a value, so it has to be cleared to be empty. The step edit
           // starts empty, which is why the row "steps empty" only clicks.
           p.FlowCircuitTab().RevolvingSpeedEdit->clear();
           p.FlowCircuitTab().FlowPathButton->click();
         },
         kSpeedEmpty},
        {"motor speed not a number",
         [](TSetupForm& p) {
           p.FlowCircuitTab().RevolvingSpeedEdit->setText(QStringLiteral("fast"));
           p.FlowCircuitTab().FlowPathButton->click();
         },
         QStringLiteral("The number of carrier liq. is error. Please try again!")},
        {"furnace height 23",
         [](TSetupForm& p) {
           p.MeasureSettingsTab().HeightEdit->setText(QStringLiteral("23"));
           QCoreApplication::processEvents();  // the edit's own refusal, answered first
           p.MeasureSettingsTab().HeightButton->click();
         },
         kFurnaceRange},
        {"furnace height 150",
         [](TSetupForm& p) {
           p.MeasureSettingsTab().HeightEdit->setText(QStringLiteral("150"));
           QCoreApplication::processEvents();  // the edit's own refusal, answered first
           p.MeasureSettingsTab().HeightButton->click();
         },
         kFurnaceRange},
        {"furnace height not a number",
         [](TSetupForm& p) {
           p.MeasureSettingsTab().HeightEdit->setText(QStringLiteral("x"));
           QCoreApplication::processEvents();  // the edit's own refusal, answered first
           p.MeasureSettingsTab().HeightButton->click();
         },
         QStringLiteral("The furnace height setting error, please reset!")},
    };
    for (const Row& row : rows) {
      init();
      row.press(*page_);
      QVERIFY2(Frames().isEmpty(), row.name);
      // Only the last text is compared, because in the furnace height rows the edit's own refusal
      // has been shown before the button's message.
      QVERIFY2(presenter_->Texts().endsWith(row.message),
               qPrintable(QString::fromLatin1(row.name) + QLatin1String(": ") + presenter_->Texts().join(QLatin1Char('|'))));
      // A refusal must not leave the page or these controls disabled.
      QVERIFY2(page_->InformationTab().GasFlowGroupBox->isEnabled() && page_->isEnabled() && page_->FlowCircuitTab().FlowPathButton->isEnabled(),
               row.name);
    }
  }

  // The edit's own check takes the heights the instrument takes.
  void heightEditRange() {
    // Both ends, 0 and 22, are accepted. 220 is 22 in the tenfold form of the height frame, and is
    // refused because the edit takes the plain height.
    const struct {
      const char* text;
      bool accepted;
    } rows[] = {{"0", true}, {"22", true}, {"23", false}, {"150", false}, {"220", false}, {"-1", false}};
    for (const auto& row : rows) {
      init();
      // Cleared so that a mark found below can only come from this row's input.
      page_->ChangedMarks.fill(0);
      page_->MeasureSettingsTab().HeightEdit->setText(QString::fromLatin1(row.text));
      QTest::keyClick(page_->MeasureSettingsTab().HeightEdit, Qt::Key_Return);  // the edit finished
      QCOMPARE(page_->ChangedMarks[TSetupForm::FurnaceHeightFlag] == 1, row.accepted);
      // The refusal's box comes after the change, from the event loop.
      QVERIFY(presenter_->Texts().isEmpty());
      QCoreApplication::processEvents();
      QCOMPARE(presenter_->Texts().contains(kFurnaceRange), !row.accepted);
    }
  }

  // A missing reply to the motor speed still counts as set; a frame that
  // cannot go out does not.
  void motorSpeedReply() {
    QVERIFY(sim_->Control("silent 97:1"));
    QVERIFY(page_->FlowCircuitTab().ApplyMotorSpeed());
    QCOMPARE(Frames().size(), 1);
    QVERIFY(presenter_->Texts().isEmpty());
    // Makes the send itself fail, in contrast to the missing reply above, which ApplyMotorSpeed
    // reports as success without a box.
    LinkTestAccess::SetConnected(sim_->Link(), false);
    QVERIFY(!page_->FlowCircuitTab().ApplyMotorSpeed());
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("Set the flow motor speed command errors!")});
    // Put back before the case ends, because the simulator object is used by the cases after it.
    LinkTestAccess::SetConnected(sim_->Link(), true);
  }

  // A failed furnace step ends the adjustment with its error.
  void furnaceHeightFailures() {
    QVERIFY(sim_->Control("silent 104:1"));
    page_->MeasureSettingsTab().HeightEdit->setText(QStringLiteral("10"));
    QVERIFY(!page_->MeasureSettingsTab().ApplyFurnaceHeight());
    // Only the height frame went out; neither the adjustment nor the read-back follows a failure
    // of 104.
    QCOMPARE(Frames().size(), 1);
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("Furnace height adjust command errors")});
    init();
    QVERIFY(sim_->Control("silent 124:1"));
    page_->MeasureSettingsTab().HeightEdit->setText(QStringLiteral("10"));
    // The adjustment waits 200 s for its reply: waited out at a tenth of the
    // page's scale (2 s), the height before it still answered within the
    // suite's reply floor.
    Clock::SetTimeScale(kServiceScale / 10);
    // The result is kept and checked after the scale is restored. QVERIFY returns from the case
    // when it fails, which would leave the shorter scale set for the cases that follow.
    const bool applied = page_->MeasureSettingsTab().ApplyFurnaceHeight();
    Clock::SetTimeScale(kServiceScale);
    QVERIFY(!applied);
    // The height and the failed adjustment, without the read-back.
    QCOMPARE(Frames().size(), 2);
    init();
    // This failure is a reply with status 5 instead of a missing reply.
    QVERIFY(sim_->Control("status 122:5"));
    page_->MeasureSettingsTab().StoInitButton->click();
    QCOMPARE(Frames().size(), 1);  // no read-back after a failed initialisation
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("Furnace height motor initialization failed!")});
    QVERIFY(page_->isEnabled());
    QCOMPARE(measurement_->KeepAlivePaused.load(), uint8_t(0));
  }

  // Valves 1..11 with valve 3 silent: every valve is sent, valve 3's
  // failure shown.
  void valvesGoOnAfterAFailure() {
    // The number behind the dot picks the valve, the first data byte, so the other ten valves are
    // answered as usual.
    QVERIFY(sim_->Control("silent 127.3:1"));
    page_->FlowCircuitTab().SetMVRzButton->click();
    QList<int> valves;
    for (const Sent& s : Frames()) valves << s.data[0];
    QCOMPARE(valves, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("3rd valve switch setting command sending failed!")});
  }

  // "Open the valve 7 seconds": valves 2, 4, 5, 8 on, the pause, then off;
  // a failed opening ends the opening and the closing still runs.
  void valveOpening() {
    QElapsedTimer timer;
    timer.start();
    page_->FlowCircuitTab().Button7->click();
    // Real gives the scaled length of the nominal 7 s, which at the scale of 0.1 is 700 ms. It is
    // only a lower bound, since the eight frames and their replies take time as well.
    QVERIFY(timer.elapsed() >= sim_->Real(7000));
    QList<QList<int>> sent;
    // Only the command, the valve and its on or off value are kept, which is enough to check the
    // order of switching.
    for (const Sent& s : Frames()) sent << QList<int>{s.command, s.data[0], s.data[1]};
    QCOMPARE(sent, (QList<QList<int>>{{127, 2, 1}, {127, 4, 1}, {127, 5, 1}, {127, 8, 1},
                                      {127, 2, 0}, {127, 4, 0}, {127, 5, 0}, {127, 8, 0}}));
    QVERIFY(presenter_->Texts().isEmpty());

    init();
    QVERIFY(sim_->Control("silent 127.4:1"));
    page_->FlowCircuitTab().Button7->click();
    sent.clear();
    for (const Sent& s : Frames()) sent << QList<int>{s.command, s.data[0], s.data[1]};
    // Valve 4 fails to open, so 5 and 8 are not switched on. The closing still goes through all
    // four, including the two that were not opened.
    QCOMPARE(sent, (QList<QList<int>>{{127, 2, 1}, {127, 4, 1}, {127, 2, 0}, {127, 4, 0}, {127, 5, 0}, {127, 8, 0}}));
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("Switch on the valve 7 seconds command sending failed!")});

    // Valve 5 fails to close: the rule is set once the four are open.
    init();
    // A rule for valve 5 set before the click would already hit its opening. The timer therefore
    // runs during the click and sets the rule when the simulator has four valve frames, which are
    // the four openings; from then on the next frame for valve 5 is its closing.
    QTimer arm;
    connect(&arm, &QTimer::timeout, this, [&] {
      if (sim_->Sim().CountReceived(127) >= 4) {
        arm.stop();
        sim_->Control("silent 127.5:1");
      }
    });
    arm.start(2);
    page_->FlowCircuitTab().Button7->click();
    // Stops the timer in case the fourth frame was never counted.
    arm.stop();
    sent.clear();
    for (const Sent& s : Frames()) sent << QList<int>{s.command, s.data[0], s.data[1]};
    // The closing ends with the valve that failed, so no frame for valve 8 follows. The valve
    // settings button differs: it goes on after a failure.
    QCOMPARE(sent, (QList<QList<int>>{{127, 2, 1}, {127, 4, 1}, {127, 5, 1}, {127, 8, 1},
                                      {127, 2, 0}, {127, 4, 0}, {127, 5, 0}}));
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("Switch off valve command sending failed!")});
  }

  // The furnace steps add up; OK sends their sum and starts again from 0.
  void furnaceZeroPoint() {
    // Anticlockwise steps count up and clockwise steps down: 100 - 30 = 70.
    page_->FlowCircuitTab().HigRzRadioButton->setChecked(true);
    page_->FlowCircuitTab().AnCloRzRadioButton->setChecked(true);
    page_->FlowCircuitTab().SpeedRzEdit->setText(QStringLiteral("100"));
    page_->FlowCircuitTab().MicRzButton->click();
    page_->FlowCircuitTab().CloRzRadioButton->setChecked(true);
    page_->FlowCircuitTab().SpeedRzEdit->setText(QStringLiteral("30"));
    page_->FlowCircuitTab().MicRzButton->click();
    // Steps of another motor do not count.
    page_->FlowCircuitTab().ConRzRadioButton->setChecked(true);
    // Sends the 30 steps still in the edit, now for the other motor, and the sum has to stay at
    // 70.
    page_->FlowCircuitTab().MicRzButton->click();
    QCOMPARE(page_->FlowCircuitTab().FurnaceZeroSteps, 70);
    page_->FlowCircuitTab().MicAppRzButton->click();
    // The second click shows the restart: the sum is now 0, sent as 0, 0 with the flag 1 that a
    // positive sum has.
    page_->FlowCircuitTab().MicAppRzButton->click();
    QCOMPARE(sim_->Frames(105).size(), 2);
    // These are whole frames, not Sent values, so the data begins at index 3: magnitude high byte,
    // low byte, sign flag.
    QCOMPARE(sim_->Frames(105)[0].mid(3, 3), QList<int>({0, 70, 1}));
    QCOMPARE(sim_->Frames(105)[1].mid(3, 3), QList<int>({0, 0, 1}));
    // Clockwise beyond the zero: the magnitude with sign flag 0; a failed
    // send still starts again from 0.
    page_->FlowCircuitTab().HigRzRadioButton->setChecked(true);
    // Clockwise is still selected from above, so the sum goes from 0 to -300. It is sent as its
    // magnitude, 1 * 256 + 44, with flag 0.
    page_->FlowCircuitTab().SpeedRzEdit->setText(QStringLiteral("300"));
    page_->FlowCircuitTab().MicRzButton->click();
    QVERIFY(sim_->Control("silent 105:1"));
    page_->FlowCircuitTab().MicAppRzButton->click();
    QCOMPARE(sim_->Frames(105).last().mid(3, 3), QList<int>({1, 44, 0}));
    QCOMPARE(page_->FlowCircuitTab().FurnaceZeroSteps, 0);
    QCOMPARE(presenter_->Texts(),
             QStringList{QStringLiteral("Send zero point offset of furnace height command failed!")});
  }

  // A failed step adjustment is shown and not counted.
  void failedStepNotCounted() {
    QVERIFY(sim_->Control("silent 125:1"));
    page_->FlowCircuitTab().HigRzRadioButton->setChecked(true);
    page_->FlowCircuitTab().SpeedRzEdit->setText(QStringLiteral("50"));
    page_->FlowCircuitTab().MicRzButton->click();
    QCOMPARE(page_->FlowCircuitTab().FurnaceZeroSteps, 0);
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("Flow motor step adjustment command sending failed!")});
  }

  // The motor-speed button shows its busy text and clears it.
  void motorSpeedBusyText() {
    // The panels are shared by all cases, so texts left by earlier ones have to go first.
    panels_.texts.clear();
    page_->FlowCircuitTab().FlowPathButton->click();
    // The second entry, the empty text, is the call that clears the busy display.
    QCOMPARE(panels_.texts, QStringList({QStringLiteral("Applying the new settings"), QString()}));
    QVERIFY(page_->FlowCircuitTab().FlowPathButton->isEnabled());
  }

  // Washes and gas go on after a failure and report each one.
  void washFailures() {
    // Two kinds of failure in one wash: the gas command gets no reply and the wash command gets
    // status 5. Each brings its own message, and the closing "Finshed." is shown even so.
    QVERIFY(sim_->Control("silent 1:1"));
    QVERIFY(sim_->Control("status 130:5"));
    page_->FlowCircuitTab().Button2->click();
    QCOMPARE(presenter_->Texts(), QStringList({QStringLiteral("Switch off the carrier gas fail!"),
                                               QStringLiteral("1st washing process after Flow test fail!"),
                                               QStringLiteral("Finshed.")}));
    init();
    QVERIFY(sim_->Control("silent 0:1"));
    page_->FlowCircuitTab().StopButton->click();
    QCOMPARE(presenter_->Texts(),
             QStringList{QStringLiteral("Send flow circuit board emergency stop command failed!")});
  }

  // While a wash holds the link (the instrument never answers it) the
  // other commands are disabled and "Liquid circuit stop" is live: it ends
  // the wash's wait, the flow circuit's stop goes out, no failure is shown
  // (a box says the wash stopped and what it left) and the commands come
  // back.
  void washStoppedByItsStop_data() {
    // The first column is the object name by which the case finds the button, the second the
    // command the wash waits on, and the third the name the page uses for the wash in its stop
    // message.
    QTest::addColumn<QString>("wash");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("name");
    QTest::newRow("1st washing") << "Button2" << 130 << "The first washing";
    QTest::newRow("Drain waste") << "Button1" << 120 << "The waste drain";
    QTest::newRow("Washing with power") << "Button3" << 115 << "The wash with power";
  }
  void washStoppedByItsStop() {
    QFETCH(QString, wash);
    QFETCH(int, command);
    QFETCH(QString, name);
    // No count is given here, so the wash gets no reply at all and can end only through the stop
    // or its own time limit.
    QVERIFY(sim_->Control(QStringLiteral("silent %1").arg(command)));
    TSetupFlowTab& tab = page_->FlowCircuitTab();
    QPushButton* const others[] = {tab.Button1, tab.Button2, tab.Button3, tab.Button7, tab.SetMVRzButton,
                                   tab.FlowPathButton, tab.btnSXL, tab.MicRzButton, tab.MicAppRzButton};
    QStringList enabledDuringWash;
    bool stopEnabled = false;
    bool checked = false;
    // Some washes send a gas command first, so the test looks for the wash command itself before
    // it stops anything.
    const auto washSent = [&] {
      const QList<Sent> frames = Frames();
      return std::any_of(frames.begin(), frames.end(), [&](const Sent& f) { return f.command == command; });
    };
    // Looks again every 20 ms until the wash is running and its command has arrived, then records
    // the buttons' state and clicks stop. The state has to be read before that click, because the
    // stop ends the wash and enables the commands again.
    std::function<void()> check = [&] {
      if (!tab.WashRunning() || !washSent()) {
        QTimer::singleShot(20, &tab, check);
        return;
      }
      for (QPushButton* b : others)
        if (b->isEnabled()) enabledDuringWash << b->objectName();
      stopEnabled = tab.StopButton->isEnabled();
      checked = true;
      tab.StopButton->click();
    };
    // Has to be queued before the click below, which returns only when the wash is over. The timer
    // fires from the event loop that runs during the wash's wait.
    QTimer::singleShot(0, &tab, check);
    tab.findChild<QPushButton*>(wash)->click();
    // Without this, a wash that ended before the check ran would pass the next comparison with a
    // list that was never filled.
    QVERIFY(checked);
    QCOMPARE(enabledDuringWash, QStringList());
    QVERIFY(stopEnabled);
    QCOMPARE(presenter_->Texts(), QStringList{name + QStringLiteral(" stopped. The instrument was left with: the flow "
                                                                    "circuit halted (pumps off, valves closed).")});
    const QList<Sent> frames = Frames();
    int washAt = -1;
    for (int i = 0; i < frames.size(); ++i)
      if (frames[i].command == command) washAt = i;
    // Checked before the index is used: with -1 the mid() below would take the whole list and the
    // failure would be misleading.
    QVERIFY2(washAt >= 0, qPrintable(Describe(frames)));
    // After the wash command there must be exactly one frame, the stop, so no later step of the
    // wash was sent.
    QVERIFY2(frames.mid(washAt + 1) == QList<Sent>{SentFrame(0, Bytes{0, 1, 0, 0, 0, 0, 0, 255})}, qPrintable(Describe(frames)));
    for (QPushButton* b : others) QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
  }
};

QTEST_MAIN(tst_ServicePage)
#include "tst_ServicePage.moc"
#include "support/LinkTestAccess.h"
