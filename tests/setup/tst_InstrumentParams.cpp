// The instrument parameters tab of the setup page against the simulator:
// the element bars and the lamp currents they send, the channel rows, the
// mercury channel, the colour panels and the three send operations with
// their ranges and retries.
#include <optional>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QStringLiteral>
#include <QTest>

#include "foundation/Clock.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/IMainWindowPanels.h"
#include "core/ISetupPageHost.h"
#include "setup/TSetupForm.h"
#include "setup/TSpinEdit.h"
#include "support/IntList.h"
#include "support/ScriptedPresenter.h"
#include "support/SimInstrument.h"
#include "widgets/ModalDialogs.h"

namespace {

// Factor for the simulator's waits: a nominal reply wait of 3 s takes about 150 ms at 0.05. A
// smaller factor runs faster but leaves a loaded machine less time to answer before a wait
// expires.
constexpr double kParamsScale = 0.05;

// Records what the page asks of the main window, so a case can check the calls without one. The
// counters are compared as "more than zero" or by exact number, and init puts them back to zero by
// assigning a new object.
class ParamsPanels : public IMainWindowPanels {
 public:
  // The channel indexes the array directly with no range check, so it has to be 0 to 2.
  void SetLampPanelVisible(int channel, bool visible) override { lampVisible[channel] = visible; }
  void RefreshStatusPanels() override { ++statusRefreshes; }
  void RefreshLampCurrents() override { ++currentRefreshes; }
  void RefreshChannelColors() override { ++colorRefreshes; }
  // Starts as true for the three channels, so a false seen later can come only from a call that
  // hid the panel.
  bool lampVisible[3] = {true, true, true};
  int statusRefreshes = 0;
  int currentRefreshes = 0;
  int colorRefreshes = 0;
};

// Counts the requests to the other setup pages. The page takes it by pointer, so it has to outlive
// the page that MakePage returns.
class ParamsSetupHost : public ISetupPageHost {
 public:
  void ShowStandardsChannels() override { ++standardsShown; }
  void UpdateResultColumns() override { ++resultColumns; }
  int standardsShown = 0;
  int resultColumns = 0;
};

// The texts are compared whole with what the presenter received, so a changed space or punctuation
// mark in the page's message fails the case.
const QString kLampRange = QStringLiteral("Lamp current range is 0~100mA, please input again");
const QString kLampText = QStringLiteral("Lamp current input error, please input again!");
const QString kLampSend = QStringLiteral("Sending lamp current error!");
const QString kGasRange = QStringLiteral("Argon flow range is 0~1000/min, please input again");
// The tilde here is the full-width character, unlike the plain one in the other ranges. Replacing
// it with the ASCII tilde breaks the comparison.
const QString kAtomRange = QStringLiteral(
    "Atomizer temperature range is 50 ～ 220 degree and precision is 10, please input again!");
const QString kLightRange =
    QStringLiteral("Furnace filament brightness range is 50 ~ 250 degrees, please input again!");
const QString kVoltageRange = QStringLiteral("Negative high voltage range is 200~400V, please input again!");

}  // namespace

// Each case builds a page with MakePage, changes a control or calls an operation, and then looks
// at three results: the frames the simulator recorded, the texts the presenter received and the
// values left in the method and measurement. Lamp currents travel as command 2, gas flows as
// command 1, furnace and high voltage as command 3. The page is a local of the case, so it is gone
// before cleanup destroys the state it works on, even when a failed check returns early.
class tst_InstrumentParams : public QObject {
  Q_OBJECT

  // Fresh per case.
  std::optional<Method> method_;
  // Optional, so that emplace can replace the object with a new one for a case and reset can
  // destroy it at a chosen moment.
  std::optional<Measurement> measurement_;
  std::optional<Session> session_;
  // One simulator serves the whole run, because init only clears and renews it and points it at
  // the state of the coming case.
  std::unique_ptr<SimInstrument> sim_;
  // Shared by the cases as well. init does not empty it; MakePage does, so a case that skips
  // MakePage would still see the texts of the case before.
  std::unique_ptr<ScriptedPresenter> presenter_;
  ParamsPanels panels_;
  ParamsSetupHost host_;

  // A fresh page over three lit channels A, B, C with the currents
  // A 31/32, B 41/42, C 51/52.
  std::unique_ptr<TSetupForm> MakePage() {
    // Mode 6 means that A, B and C are detected. It is set before the form is built, so the page
    // finds three channels from the start.
    sim_->Status().DetectedChannelMode = 6;
    method_->ChannelParams.ChannelConfig = 6;
    // Three different elements, none of them 8, so that no channel starts as the mercury channel
    // and the three do not share an element.
    method_->ChannelParams.Element[0] = 2;
    method_->ChannelParams.Element[1] = 3;
    method_->ChannelParams.Element[2] = 4;
    // The lamps are in use before the page exists, so a case that wants a stopped channel has to
    // change the state or the bar itself.
    for (uint16_t& s : measurement_->LampStates) s = LampInUse;
    const int mains[3] = {31, 41, 51};
    for (int c = 0; c < 3; ++c) {
      method_->LampParams.MainCurrent[c] = mains[c];
      // Auxiliary is main plus one, which makes the six currents distinct: a frame with two of
      // them swapped cannot pass for the right one.
      method_->LampParams.AuxCurrent[c] = mains[c] + 1;
    }
    auto page = std::make_unique<TSetupForm>(sim_->Get(), *method_, *measurement_, *session_, panels_, &host_);
    // Fills the controls from the method. The channel settings go first; the lamp currents that
    // follow depend on the element of a channel, since element 8 has no auxiliary current.
    page->InstrumentSettingsTab().LoadChannelSettings(method_->ChannelParams);
    page->InstrumentSettingsTab().LoadLampParams(method_->LampParams);
    // Drops the frames and texts that building and loading the page may have caused, so what a
    // case finds later is its own doing.
    sim_->ClearFrames();
    presenter_->Clear();
    return page;
  }

  // Returns the data bytes of the recorded frames with this command, one inner list per frame in
  // the order sent. A resend therefore shows as a second entry, and a refused operation as an
  // empty list.
  QList<QList<int>> Data(int command) {
    QList<QList<int>> out;
    for (const QList<int>& f : sim_->Frames(command)) out << SimInstrument::Data(f);
    return out;
  }

 private slots:
  void initTestCase() {
    // The presenter exists before the simulator starts and before a page is built, so a message
    // raised early already has a place to go.
    presenter_ = std::make_unique<ScriptedPresenter>();
    sim_ = std::make_unique<SimInstrument>(kParamsScale);
    // When this fails, Qt Test runs none of the cases.
    QVERIFY(sim_->StartForCases());
  }
  void cleanupTestCase() {
    sim_.reset();
  }
  void init() {
    // The state is built first because UseState below receives references to it.
    method_.emplace();
    measurement_.emplace();
    session_.emplace();
    // Removes rules such as "silent 2" that an earlier row set and did not lift. Otherwise the
    // next case would run into missing replies.
    QVERIFY(sim_->Sim().Control(QStringLiteral("clear")));
    sim_->UseState(*method_, *measurement_, *session_);
    QVERIFY(sim_->Renew());
    // Assigning new objects also makes the lamp panels visible again, which resetting the counters
    // alone would not do.
    panels_ = ParamsPanels();
    host_ = ParamsSetupHost();
  }
  void cleanup() {
    // The simulator lets go of the state before the state is destroyed. The three objects then go
    // in the reverse order of their creation.
    sim_->Release();
    session_.reset();
    measurement_.reset();
    method_.reset();
  }

  // ---- The bars ----

  void stopAndPreheatOfChannelA() {
    auto page = MakePage();
    // setValue emits the slider's change signal, so this runs the same path as a user moving the
    // bar.
    page->InstrumentSettingsTab().FirstElementBar->setValue(LampStopped);
    // A's pair becomes 0, 0 while B and C keep their currents; the frame always carries the three
    // channels, and one move gives exactly one frame.
    QCOMPARE(Data(2), QList<QList<int>>{Ints({0, 0, 41, 42, 51, 52, 0, 0xFF})});
    QVERIFY(!page->InstrumentSettingsTab().A_LCEdit->isEnabled());
    QVERIFY(!page->InstrumentSettingsTab().A_ALCEdit->isEnabled());
    QVERIFY(!panels_.lampVisible[0]);
    // The mask has bit 1 for A, 2 for B and 4 for C, so without A it is 2 + 4 = 6. The
    // configuration for the same pair is 5, because it numbers the combinations in another order.
    QCOMPARE(measurement_->LampChannelMask, 6);
    QCOMPARE(int(method_->ChannelParams.ChannelConfig), 5);
    QCOMPARE(measurement_->LampStates[0], uint16_t(LampStopped));
    // The main window and the other pages follow.
    QVERIFY(panels_.statusRefreshes > 0 && panels_.currentRefreshes > 0);
    QVERIFY(host_.standardsShown > 0 && host_.resultColumns > 0);

    // Leaves only the frame of the next move to be compared.
    sim_->ClearFrames();
    page->InstrumentSettingsTab().FirstElementBar->setValue(LampPreheating);
    // The stop sent zeros but did not store them, so 31 and 32 are still in the method and go out
    // again.
    QCOMPARE(Data(2), QList<QList<int>>{Ints({31, 32, 41, 42, 51, 52, 0, 0xFF})});
    QVERIFY(page->InstrumentSettingsTab().A_LCEdit->isEnabled());
    QVERIFY(panels_.lampVisible[0]);
    // A preheating lamp gets its current and its panel back, yet it does not count as in use, so
    // the mask stays at 6.
    QCOMPARE(measurement_->LampChannelMask, 6);
    QCOMPARE(method_->LampParams.MainCurrent[0], 31);
  }

  void barsToConfiguration_data() {
    // Bars at 1 are in use and add their bit to the mask; 2 and 3 both count as off. The
    // configuration numbers single channels 0 to 2, then A+B 3, A+C 4, B+C 5 and A+B+C 6. For A+C
    // the mask is 1 + 4 = 5 and the configuration 4.
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("config");
    // Before each row the configuration is 6.
    QTest::newRow("A") << 1 << 2 << 3 << 1 << 0;
    QTest::newRow("B") << 3 << 1 << 2 << 2 << 1;
    QTest::newRow("A+B") << 1 << 1 << 3 << 3 << 3;
    QTest::newRow("C") << 2 << 3 << 1 << 4 << 2;
    QTest::newRow("A+C") << 1 << 3 << 1 << 5 << 4;
    QTest::newRow("B+C") << 2 << 1 << 1 << 6 << 5;
    QTest::newRow("A+B+C") << 1 << 1 << 1 << 7 << 6;
    // No configuration exists for an empty mask, so the mask goes to 0 and the last configuration,
    // 6, stays.
    QTest::newRow("all off keeps it") << 2 << 3 << 2 << 0 << 6;
  }
  void barsToConfiguration() {
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, mask);
    QFETCH(int, config);
    auto page = MakePage();
    QSlider* bars[3] = {page->InstrumentSettingsTab().FirstElementBar, page->InstrumentSettingsTab().SecondElementBar, page->InstrumentSettingsTab().ThirdElementBar};
    const int states[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
      // Without the blocker each setValue would run the handler on a half-set combination and
      // could change the configuration on the way. Blocked, the three bars are evaluated once, by
      // the call below.
      QSignalBlocker quiet(bars[i]);
      bars[i]->setValue(states[i]);
    }
    // Gives the "keeps it" row a known value to keep, whatever building the page did.
    method_->ChannelParams.ChannelConfig = 6;
    page->InstrumentSettingsTab().ElementBarChange();
    QCOMPARE(measurement_->LampChannelMask, mask);
    QCOMPARE(int(method_->ChannelParams.ChannelConfig), config);
  }

  void noLinkSendsNothing() {
    auto page = MakePage();
    // Marks the link as down without touching the simulator itself. The bar change must then
    // update the controls but send no frame and show no message.
    LinkTestAccess::SetConnected(sim_->Link(), false);
    page->InstrumentSettingsTab().SecondElementBar->setValue(LampStopped);
    // Restored before the checks, since a failed check returns at once and would leave the link
    // down for cleanup.
    LinkTestAccess::SetConnected(sim_->Link(), true);
    QVERIFY(Data(2).isEmpty());
    QVERIFY(presenter_->Texts().isEmpty());
    QVERIFY(!page->InstrumentSettingsTab().B_LCEdit->isEnabled());
  }

  // ---- Rows ----

  void rowsFollowTheDetectedChannels() {
    auto page = MakePage();
    // The rows are compared by their positions, and a layout assigns those once the page is shown.
    page->show();
    // Taken while A is still visible, as the place B's row has to move to.
    const int firstRowY = page->InstrumentSettingsTab().FirstElementBar->geometry().y();
    const int firstCurrentY = page->InstrumentSettingsTab().A_LCEdit->geometry().y();
    sim_->Status().DetectedChannelMode = 5;  // B and C
    page->InstrumentSettingsTab().LayoutChannelControls();
    // isHidden reports the widget's own flag and does not depend on whether its parents are on
    // screen.
    QVERIFY(page->InstrumentSettingsTab().FirstElementBar->isHidden());
    QVERIFY(page->InstrumentSettingsTab().A_LCEdit->isHidden());
    QVERIFY(page->InstrumentSettingsTab().FirstColorPanel->isHidden());
    QVERIFY(!page->InstrumentSettingsTab().SecondElementBar->isHidden());
    // B's row moved up into A's place.
    QTRY_COMPARE(page->InstrumentSettingsTab().SecondElementBar->geometry().y(), firstRowY);
    QTRY_COMPARE(page->InstrumentSettingsTab().B_LCEdit->geometry().y(), firstCurrentY);
    // A hidden bar counts for no channel.
    page->InstrumentSettingsTab().FirstElementBar->setValue(LampInUse);
    // A's bar is in use but hidden and B is stopped, so C alone is left: mask 4. Counting A as
    // well would give 5.
    page->InstrumentSettingsTab().SecondElementBar->setValue(LampStopped);
    QCOMPARE(measurement_->LampChannelMask, 4);
    QVERIFY(page->InstrumentSettingsTab().MultiLampComboBox->isHidden());
    // Any other mode changes nothing.
    sim_->Status().DetectedChannelMode = 255;
    page->InstrumentSettingsTab().LayoutChannelControls();
    QVERIFY(page->InstrumentSettingsTab().FirstElementBar->isHidden());
  }

  void simultaneousLightingList() {
    auto page = MakePage();
    // The same element on the three channels is what lets them be lit together, and it fills the
    // list with combinations.
    method_->ChannelParams.Element[0] = method_->ChannelParams.Element[1] = method_->ChannelParams.Element[2] = 3;
    // The stored word is not the list index: 4 selects the entry at index 1.
    method_->ChannelParams.SelectionWord2 = 4;
    page->InstrumentSettingsTab().LayoutChannelControls();
    QCOMPARE(page->InstrumentSettingsTab().MultiLampComboBox->count(), 3);
    QCOMPARE(page->InstrumentSettingsTab().MultiLampComboBox->itemText(2), QStringLiteral("ABC"));
    QCOMPARE(page->InstrumentSettingsTab().MultiLampComboBox->currentIndex(), 1);
    // The list is filled and a choice is made although the box itself stays hidden.
    QVERIFY(page->InstrumentSettingsTab().MultiLampComboBox->isHidden());
  }

  // ---- The mercury channel (element 8) has no auxiliary current ----

  void mercuryChannel() {
    auto page = MakePage();
    // B turns into the mercury channel only after the page was loaded, so its edit and the method
    // still hold 42 at this point.
    method_->ChannelParams.Element[1] = 8;
    page->InstrumentSettingsTab().SetDefaultAuxCurrents();
    QCOMPARE(page->InstrumentSettingsTab().A_ALCEdit->text(), QStringLiteral("40"));
    QCOMPARE(page->InstrumentSettingsTab().B_BLCEdit->text(), QStringLiteral("0"));
    // A wrong value typed on purpose: loading has to put 0 back, both in the edit and in the
    // method.
    page->InstrumentSettingsTab().B_BLCEdit->setText(QStringLiteral("7"));
    page->InstrumentSettingsTab().LoadLampParams(method_->LampParams);
    QCOMPARE(page->InstrumentSettingsTab().B_BLCEdit->text(), QStringLiteral("0"));
    QVERIFY(!page->InstrumentSettingsTab().B_BLCEdit->isEnabled());
    // The method keeps what the field shows; the other channels keep theirs.
    QCOMPARE(method_->LampParams.AuxCurrent[1], 0);
    // The default of 40 went into A's edit and not into the method, so the 32 from MakePage is
    // still stored.
    QCOMPARE(method_->LampParams.AuxCurrent[0], 32);
    page->InstrumentSettingsTab().B_LCEdit->setText(QStringLiteral("25"));
    page->InstrumentSettingsTab().B_BLCEdit->setText(QStringLiteral("9"));
    // Cleared after the edits above, so a mark found below comes from the bar change and not from
    // setText.
    page->ChangedMarks[TSetupForm::LampCurrentsFlag] = 0;
    // Any bar change: the layout writes 40 into the main edit (and so marks
    // the lamp flag), the frame carries aux 0 for B.
    page->InstrumentSettingsTab().ThirdElementBar->setValue(LampPreheating);
    QCOMPARE(page->InstrumentSettingsTab().B_LCEdit->text(), QStringLiteral("40"));
    QCOMPARE(page->InstrumentSettingsTab().B_BLCEdit->text(), QStringLiteral("0"));
    QCOMPARE(page->ChangedMarks[TSetupForm::LampCurrentsFlag], uint8_t(1));
    // The main current of B is the stored 41, neither the typed 25 nor the 40 now in the edit.
    // Edits reach a frame only through ApplyLampCurrents; the bars send what the method holds.
    QCOMPARE(Data(2), QList<QList<int>>{Ints({31, 32, 41, 0, 51, 52, 0, 0xFF})});
  }

  // ---- Colour panels ----

  void colourPanels() {
    auto page = MakePage();
    method_->SystemParams.Color[1] = 0x0000FF;  // red, stored blue-green-red
    QColor offered;
    // Takes the place of running the dialog: it notes the colour offered, chooses another one and
    // returns the dialog's result code.
    SetModalRunner([&](QDialog& dialog) {
      auto* colours = qobject_cast<QColorDialog*>(&dialog);
      offered = colours->currentColor();
      colours->setCurrentColor(QColor(0, 0, 255));
      return int(QDialog::Accepted);
    });
    page->InstrumentSettingsTab().SecondColorPanelClick();
    QCOMPARE(offered, QColor(255, 0, 0));
    // Blue sits in the high byte of the stored order, so QColor(0, 0, 255) becomes 0xFF0000.
    QCOMPARE(method_->SystemParams.Color[1], 0xFF0000);
    QCOMPARE(panels_.colorRefreshes, 1);
    // Picks green but rejects the dialog, so neither the stored colour nor the number of refreshes
    // may change.
    SetModalRunner([](QDialog& dialog) {
      qobject_cast<QColorDialog*>(&dialog)->setCurrentColor(Qt::green);
      return int(QDialog::Rejected);
    });
    QTest::mouseClick(page->InstrumentSettingsTab().SecondColorPanel, Qt::LeftButton);
    QCOMPARE(method_->SystemParams.Color[1], 0xFF0000);
    QCOMPARE(panels_.colorRefreshes, 1);
    // The runner above refers to locals of this case, so it is taken out before they go.
    SetModalRunner({});
  }

  // ---- Lamp currents ----

  void applyLampCurrents_data() {
    // The stored lists show the order of reading: the three main currents first, then the three
    // auxiliary ones. Each value is stored as soon as it passes, and a bad one stops the reading
    // without undoing what was stored before it.
    QTest::addColumn<QStringList>("edits");  // A main, A aux, B main, B aux, C main, C aux
    QTest::addColumn<int>("stateA");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<int>>("stored");  // A main, B main, C main, A aux, B aux, C aux
    QTest::addColumn<QList<int>>("sent");    // the frames' six currents; empty: none
    QTest::addColumn<int>("frames");
    // Holds 0 and 100, the two ends of the accepted range.
    const QStringList plain{"11", "12", "21", "22", "0", "100"};
    QTest::newRow("sent as typed") << plain << 1 << "" << true << "" << Ints({11, 21, 0, 12, 22, 100})
                                   << Ints({11, 12, 21, 22, 0, 100}) << 1;
    QTest::newRow("101 on A stops, later edits unread")
        << QStringList{"101", "12", "21", "22", "0", "100"} << 1 << "" << false << kLampRange
        << Ints({31, 41, 51, 32, 42, 52}) << Ints({}) << 0;
    // The main currents 11, 21, 0 and A's 12 are already stored when B's -1 is met; B keeps 42 and
    // C, not reached, keeps 52.
    QTest::newRow("B aux -1") << QStringList{"11", "12", "21", "-1", "0", "100"} << 1 << "" << false << kLampRange
                              << Ints({11, 21, 0, 12, 42, 52}) << Ints({}) << 0;
    QTest::newRow("101 on C main is refused like A and B")
        << QStringList{"11", "12", "21", "22", "101", "100"} << 1 << "" << false << kLampRange
        << Ints({11, 21, 51, 32, 42, 52}) << Ints({}) << 0;
    QTest::newRow("101 on C aux is refused like A and B")
        << QStringList{"11", "12", "21", "22", "0", "101"} << 1 << "" << false << kLampRange
        << Ints({11, 21, 0, 12, 22, 52}) << Ints({}) << 0;
    // 65547 is 65536 + 11. Narrowed to 16 bits before the check it would pass as 11, so the range
    // has to be tested on the full number.
    QTest::newRow("65547 does not wrap to 11")
        << QStringList{"65547", "12", "21", "22", "0", "100"} << 1 << "" << false << kLampRange
        << Ints({31, 41, 51, 32, 42, 52}) << Ints({}) << 0;
    // The text fails at the fourth value read, after the three main currents, and gives a
    // different message from a range error.
    QTest::newRow("no number") << QStringList{"11", "1x", "21", "22", "0", "100"} << 1 << "" << false << kLampText
                               << Ints({11, 21, 0, 32, 42, 52}) << Ints({}) << 0;
    // An empty edit is no error: the stored 31, 42 and 52 stay and also go into the frame.
    QTest::newRow("empty edits keep their values")
        << QStringList{"", "12", "21", "", "0", ""} << 1 << "" << true << "" << Ints({31, 21, 0, 12, 42, 52})
        << Ints({31, 12, 21, 42, 0, 52}) << 1;
    QTest::newRow("stopped channel sends 0, 0 and keeps what is stored")
        << plain << int(LampStopped) << "" << true << "" << Ints({11, 21, 0, 12, 22, 100})
        << Ints({0, 0, 21, 22, 0, 100}) << 1;
    QTest::newRow("one reply missing: sent again") << plain << 1 << "silent 2:1" << true << ""
                                                   << Ints({11, 21, 0, 12, 22, 100})
                                                   << Ints({11, 12, 21, 22, 0, 100}) << 2;
    // Two tries without a reply end in the send error. The new currents stay in the method even
    // though the instrument did not confirm them.
    QTest::newRow("never answered") << plain << 1 << "silent 2" << false << kLampSend
                                    << Ints({11, 21, 0, 12, 22, 100}) << Ints({11, 12, 21, 22, 0, 100}) << 2;
  }
  void applyLampCurrents() {
    QFETCH(QStringList, edits);
    QFETCH(int, stateA);
    QFETCH(QString, rule);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(QList<int>, stored);
    QFETCH(QList<int>, sent);
    QFETCH(int, frames);
    auto page = MakePage();
    // Listed by channel, main then auxiliary, as the frame lays them out; the stored list is
    // grouped by kind instead.
    TSpinEdit* fields[6] = {page->InstrumentSettingsTab().A_LCEdit, page->InstrumentSettingsTab().A_ALCEdit, page->InstrumentSettingsTab().B_LCEdit,
                            page->InstrumentSettingsTab().B_BLCEdit, page->InstrumentSettingsTab().C_LCEdit, page->InstrumentSettingsTab().C_CLCEdit};
    for (int i = 0; i < 6; ++i) fields[i]->setText(edits[i]);
    // Written directly and not through the bar, which would send a frame of its own.
    measurement_->LampStates[0] = static_cast<uint16_t>(stateA);
    // Set after MakePage, so that a rule good for one missing reply is not used up while the page
    // is built.
    if (!rule.isEmpty()) QVERIFY(sim_->Sim().Control(rule));
    sim_->ClearFrames();
    // Has to exist before the send, as it notes the times of the frames with command 2.
    FrameClock clock(sim_->Sim(), 2);

    QCOMPARE(page->InstrumentSettingsTab().ApplyLampCurrents(), ok);
    const QList<int> now{method_->LampParams.MainCurrent[0], method_->LampParams.MainCurrent[1],
                         method_->LampParams.MainCurrent[2], method_->LampParams.AuxCurrent[0],
                         method_->LampParams.AuxCurrent[1],  method_->LampParams.AuxCurrent[2]};
    QCOMPARE(now, stored);
    const QStringList expected = message.isEmpty() ? QStringList{} : QStringList{message};
    // Comparing the whole list also catches an unexpected second message.
    QCOMPARE(presenter_->Texts(), expected);
    const auto data = Data(2);
    QCOMPARE(data.size(), frames);
    for (const QList<int>& d : data) QCOMPARE(d.mid(0, 6), sent);
    if (frames == 2) {
      // The second try follows the 3 s wait and a pause of 1 s.
      const QList<int64_t> ticks = clock.Ticks();
      QCOMPARE(ticks.size(), 2);
      QVERIFY2(ticks[1] - ticks[0] >= 1000, qPrintable(QString::number(ticks[1] - ticks[0])));
    }
  }

  // ---- Gas flows ----

  void applyGasFlows_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("frames");
    QTest::newRow("1000 accepted") << "1000" << "" << true << "" << 1;
    QTest::newRow("1001 refused") << "1001" << "" << false << kGasRange << 0;
    // 65836 is 65536 + 300, so a check made after narrowing to 16 bits would let it through.
    QTest::newRow("65836 does not pass as 300") << "65836" << "" << false << kGasRange << 0;
    QTest::newRow("negative refused") << "-5" << "" << false << kGasRange << 0;
    QTest::newRow("retry after a missed wait") << "300" << "silent 1:1" << true << "" << 2;
  }
  void applyGasFlows() {
    QFETCH(QString, carrier);
    QFETCH(QString, rule);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(int, frames);
    auto page = MakePage();
    // A value that no row types, so a refused flow can be told from a stored one.
    method_->SamplingParams.GasAmt = 1;
    page->InstrumentSettingsTab().GasEdit->setText(carrier);
    page->InstrumentSettingsTab().PBGasEdit->setText(QStringLiteral("600"));
    if (!rule.isEmpty()) QVERIFY(sim_->Sim().Control(rule));
    sim_->ClearFrames();
    FrameClock clock(sim_->Sim(), 1);
    QCOMPARE(page->InstrumentSettingsTab().ApplyGasFlows(), ok);
    const QStringList expected = message.isEmpty() ? QStringList{} : QStringList{message};
    QCOMPARE(presenter_->Texts(), expected);
    const auto data = Data(1);
    QCOMPARE(data.size(), frames);
    if (ok) {
      QCOMPARE(int(method_->SamplingParams.GasAmt), carrier.toInt());
      // Each flow takes two bytes, high byte first: 1000 gives 3, 232 and the fixed 600 gives 2,
      // 88.
      QCOMPARE(data[0].mid(0, 4), Ints({carrier.toInt() >> 8, carrier.toInt() & 0xFF, 600 >> 8, 600 & 0xFF}));
    } else {
      QCOMPARE(int(method_->SamplingParams.GasAmt), 1);
    }
    if (frames == 2) {
      // A 2 s wait, then 500 ms.
      const QList<int64_t> ticks = clock.Ticks();
      QCOMPARE(ticks.size(), 2);
      QVERIFY2(ticks[1] - ticks[0] >= 2000, qPrintable(QString::number(ticks[1] - ticks[0])));
    }
  }

  // ---- Furnace and high voltage ----

  void applyFurnaceAndHighVoltage_data() {
    QTest::addColumn<QString>("brightness");
    QTest::addColumn<QString>("temperature");
    QTest::addColumn<QString>("voltage");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<int>>("data");  // the frame's first four data bytes
    // Brightness and temperature take one byte each, the voltage two with the high byte first: 280
    // = 1 × 256 + 24.
    QTest::newRow("typical") << "248" << "200" << "280" << true << "" << Ints({248, 200, 1, 24});
    QTest::newRow("temperature 205 (not a multiple of 10)") << "248" << "205" << "280" << false << kAtomRange
                                                            << Ints({});
    // A multiple of 10, so this is refused by the lower limit alone.
    QTest::newRow("temperature 40") << "248" << "40" << "280" << false << kAtomRange << Ints({});
    QTest::newRow("temperature 220") << "248" << "220" << "280" << true << "" << Ints({248, 220, 1, 24});
    QTest::newRow("temperature 230 is refused, not stored") << "248" << "230" << "280" << false << kAtomRange
                                                            << Ints({});
    // 65756 is 65536 + 220, which would wrap to the highest temperature allowed.
    QTest::newRow("temperature 65756 does not pass as 220") << "248" << "65756" << "280" << false << kAtomRange
                                                            << Ints({});
    QTest::newRow("voltage 199") << "248" << "200" << "199" << false << kVoltageRange << Ints({});
    QTest::newRow("voltage 401") << "248" << "200" << "401" << false << kVoltageRange << Ints({});
    QTest::newRow("voltage 200") << "248" << "200" << "200" << true << "" << Ints({248, 200, 0, 200});
    QTest::newRow("voltage 400") << "248" << "200" << "400" << true << "" << Ints({248, 200, 1, 144});
    QTest::newRow("voltage 65836 does not pass as 300") << "248" << "200" << "65836" << false << kVoltageRange
                                                        << Ints({});
    // The check follows the message: 50 to 250.
    QTest::newRow("brightness 0 refused") << "0" << "200" << "280" << false << kLightRange << Ints({});
    QTest::newRow("brightness 49 refused") << "49" << "200" << "280" << false << kLightRange << Ints({});
    QTest::newRow("brightness 50") << "50" << "200" << "280" << true << "" << Ints({50, 200, 1, 24});
    QTest::newRow("brightness 251") << "251" << "200" << "280" << false << kLightRange << Ints({});
    QTest::newRow("brightness 65546 does not pass as 10") << "65546" << "200" << "280" << false << kLightRange
                                                          << Ints({});
    // The letter o makes the text no number. The three fields share one message for this.
    QTest::newRow("no number")
        << "248" << "2o0" << "280" << false
        << QStringLiteral("Ignition furnace filament brightness, atomizer temperature or negative high voltage "
                          "input error, please input again!")
        << Ints({});
  }
  void applyFurnaceAndHighVoltage() {
    QFETCH(QString, brightness);
    QFETCH(QString, temperature);
    QFETCH(QString, voltage);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(QList<int>, data);
    auto page = MakePage();
    // A valid temperature that no row types, so the checks can tell an untouched value from a new
    // one.
    method_->SamplingParams.Temperature = 180;
    page->InstrumentSettingsTab().BrightnessEdit->setText(brightness);
    page->InstrumentSettingsTab().TemperatureEdit->setText(temperature);
    // The trailing space must not count as an input error, and after a success the edit shows the
    // voltage without it.
    page->InstrumentSettingsTab().HVEdit->setText(voltage + QStringLiteral(" "));
    sim_->ClearFrames();
    QCOMPARE(page->InstrumentSettingsTab().ApplyFurnaceAndHighVoltage(), ok);
    const QStringList expected = message.isEmpty() ? QStringList{} : QStringList{message};
    QCOMPARE(presenter_->Texts(), expected);
    const auto frames = Data(3);
    if (ok) {
      QCOMPARE(frames.size(), 1);
      QCOMPARE(frames[0], data + Ints({0, 0, 0, 0xFF}));
      QCOMPARE(int(method_->SamplingParams.Temperature), temperature.toInt());
      QCOMPARE(method_->LampParams.HV, voltage.toInt());
      QCOMPARE(page->InstrumentSettingsTab().HVEdit->text(), voltage);  // ShowHighVoltage
    } else {
      QVERIFY(frames.isEmpty());
      // After a refusal of another field the typed temperature may already be stored, so both
      // values are accepted. The next check still rules out a stored value above 220.
      QVERIFY(method_->SamplingParams.Temperature == 180 || method_->SamplingParams.Temperature == temperature.toInt());
      QVERIFY(method_->SamplingParams.Temperature <= 220);
    }
  }

  void furnaceRetryAndFailure() {
    auto page = MakePage();
    // No count follows, so no try is answered. The edits keep what the fresh page put there, which
    // passes the range checks and reaches the sending.
    QVERIFY(sim_->Sim().Control(QStringLiteral("silent 3")));
    QVERIFY(!page->InstrumentSettingsTab().ApplyFurnaceAndHighVoltage());
    QCOMPARE(presenter_->Texts(),
             QStringList{QStringLiteral("Ignition furnace filament brightness, atomizer temperature or negative "
                                        "high voltage command sending failed!")});
    // One retry, then a single message for both tries.
    QCOMPARE(Data(3).size(), 2);
  }

 private:
};

QTEST_MAIN(tst_InstrumentParams)
#include "tst_InstrumentParams.moc"
#include "support/LinkTestAccess.h"
