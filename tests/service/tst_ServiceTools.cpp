// The filament brightness dialog against the simulator (command 23, the
// furnace command 3 when 23 cannot be sent, the range and conversion
// messages) and the channel-interference tool window (mask, mode, what
// closing keeps).
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringLiteral>
#include <QTest>
#include <memory>

#include "core/Session.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "link/TVtComm32.h"
#include "service/TChangeBriForm.h"
#include "service/TTestForm.h"
#include "support/FreshState.h"
#include "support/LinkTestAccess.h"
#include "support/ModalPresenter.h"
#include "support/ScriptedPresenter.h"
#include "support/SimInstrument.h"

namespace {
// The rows compare this with the message box text character by character, so a change of wording
// in the dialog must be made here too.
constexpr char kRange[] = "Furnace filament brightness range 50 ~ 250 degree, please input again!";
}  // namespace

// One simulator serves all cases. For each case init points it at fresh state and renews its
// Instrument, and cleanup lets go of the Instrument before that state is freed.
class tst_ServiceTools : public QObject, public PerCaseState {
  Q_OBJECT

  std::unique_ptr<SimInstrument> sim_;
  // Fresh per case, made before and freed after the case's Instrument.

 private slots:
  void initTestCase() {
    sim_ = std::make_unique<SimInstrument>(0.05);
    QVERIFY(sim_->StartForCases());
  }
  void cleanupTestCase() { sim_.reset(); }
  void init() {
    NewState();
    // Comes before Renew, so that the new Instrument works on the state of this case and not on
    // the freed state of the last one.
    sim_->UseState(*state_);
    QVERIFY(sim_->Renew());  // a fresh Instrument per case
    QVERIFY(sim_->Control("clear"));
    // Cases compare the complete list of frames, so whatever was recorded before the case starts
    // must go.
    sim_->ClearFrames();
    // An empty function takes away the send filter of an earlier case, which would otherwise go on
    // holding back command 23.
    LinkTestAccess::BeforeSend(sim_->Link(), {});
  }
  void cleanup() {
    // The Instrument refers to the state, so it is released first.
    sim_->Release();
    FreeState();
  }

  void brightnessEntries_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("sent");      // -1: nothing sent
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("closed");
    // The range of the setup page's field ("50~250").
    QTest::newRow("250") << "250" << 250 << "" << true;
    QTest::newRow("50") << "50" << 50 << "" << true;
    // 251 and 49 lie one step outside the limits, and 250 and 50 above are the limits themselves.
    // 255 still fits in one byte and must be refused all the same.
    QTest::newRow("251") << "251" << -1 << kRange << true;
    QTest::newRow("49") << "49" << -1 << kRange << true;
    QTest::newRow("255") << "255" << -1 << kRange << true;
    QTest::newRow("-1") << "-1" << -1 << kRange << true;
    QTest::newRow("65536, not 0") << "65536" << -1 << kRange << true;
    // Text that is not a number leaves the dialog open for another try, while a number out of
    // range closes it.
    QTest::newRow("not a number") << "1x" << -1 << "'1x' is not a valid integer value" << false;
  }
  void brightnessEntries() {
    QFETCH(QString, entry);
    QFETCH(int, sent);
    QFETCH(QString, shown);
    QFETCH(bool, closed);
    Method& method = *method_;
    // A start value that no row sends, so a kept brightness and a replaced one can be told apart.
    method.FilamentBrightness = 100;
    ScriptedPresenter presenter;
    TChangeBriForm form(sim_->Get(), method, nullptr, QStringLiteral("120"));
    QCOMPARE(form.BrightnessEdit->text(), QStringLiteral("120"));
    QCOMPARE(form.BrightnessEdit->maxLength(), 3);
    form.show();
    form.BrightnessEdit->setText(entry);
    form.Button1->click();
    // An empty text in the row means that no message box at all may appear.
    QCOMPARE(presenter.Texts(), shown.isEmpty() ? QStringList() : QStringList{shown});
    QCOMPARE(form.isVisible(), !closed);
    const QList<QList<int>> frames = sim_->AllFrames();
    if (sent < 0) {
      QVERIFY(frames.isEmpty());
      QCOMPARE(method.FilamentBrightness, uint16_t(100));
    } else {
      QCOMPARE(frames.size(), 1);
      QCOMPARE(frames[0][2], 23);
      // The brightness is the first data byte: the row "250" expects 250, 1, six zeros but for the
      // last byte 0xFF, in the eight bytes after the command code.
      QCOMPARE(SimInstrument::Data(frames[0]), (QList<int>{sent, 1, 0, 0, 0, 0, 0, 0xFF}));
      QCOMPARE(method.FilamentBrightness, uint16_t(sent));
      QCOMPARE(form.result(), int(QDialog::Accepted));
    }
  }

  void furnaceCommandWhenBrightnessCannotBeSent() {
    Method& method = *method_;
    method.SamplingParams.Temperature = 180;
    method.LampParams.HV = 300;
    ScriptedPresenter presenter;
    // The filter is asked with the command code before each send, and false holds the command
    // back. Refusing only 23 leaves the way open for command 3.
    LinkTestAccess::BeforeSend(sim_->Link(), [](int command) { return command != 23; });
    {
      TChangeBriForm form(sim_->Get(), method, nullptr, QStringLiteral("60"));
      form.Button1->click();
    }
    QVERIFY(presenter.Texts().isEmpty());
    QList<QList<int>> frames = sim_->AllFrames();
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0][2], 3);
    // 300 V high byte first.
    QCOMPARE(SimInstrument::Data(frames[0]).mid(0, 4), (QList<int>{60, 180, 1, 44}));

    QCOMPARE(method.FilamentBrightness, uint16_t(60));

    // Neither can be sent: the message, the old brightness kept, and the
    // dialog closes.
    LinkTestAccess::BeforeSend(sim_->Link(), [](int) { return false; });
    // Put back to 100 because the first half of this case left 60, and the check below must show
    // that the old value survives.
    method.FilamentBrightness = 100;
    TChangeBriForm form(sim_->Get(), method, nullptr, QStringLiteral("50"));
    form.show();
    form.Button1->click();
    // The presenter is the one from the first half, which left no message, so the list holds just
    // the one text.
    QCOMPARE(presenter.Texts(),
             QStringList{QStringLiteral("Ignition furnace filament brightness, atomizer temperature or negative high "
                                        "voltage command sending fail!")});
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(method.FilamentBrightness, uint16_t(100));
  }

  // A brightness the instrument did not confirm is told and not kept.
  void unconfirmedBrightnessKeepsTheOldOne_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("furnaceCommand");  // 23 cannot be sent: command 3 instead
    QTest::newRow("no reply") << "silent 23:1" << false;
    QTest::newRow("refused") << "status 23:1" << false;
    // Needs both means: the filter holds back 23 so that command 3 is sent, and the rule then
    // keeps the simulator silent on 3.
    QTest::newRow("furnace command, no reply") << "silent 3:1" << true;
  }
  void unconfirmedBrightnessKeepsTheOldOne() {
    QFETCH(QString, rule);
    QFETCH(bool, furnaceCommand);
    Method& method = *method_;
    method.FilamentBrightness = 100;
    QVERIFY(sim_->Control(rule));
    if (furnaceCommand) LinkTestAccess::BeforeSend(sim_->Link(), [](int command) { return command != 23; });
    ModalPresenter presenter;
    TChangeBriForm form(sim_->Get(), method, nullptr, QStringLiteral("120"));
    form.show();
    // The click below goes through real mouse events, so the window must be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.BrightnessEdit->setText(QStringLiteral("200"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(presenter.Texts(),
             QStringList{QStringLiteral("The furnace filament brightness 200 was not confirmed by the instrument; the "
                                        "brightness stays 100.")});
    QCOMPARE(method.FilamentBrightness, uint16_t(100));
    // The dialog closes here as it does after a success. The result is what tells the caller that
    // the brightness was not taken over.
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(!form.isVisible());
  }

  void interferenceWindowSetsMaskAndMode() {
    Measurement& measurement = *measurement_;
    TTestForm form(measurement);
    QCOMPARE(form.windowTitle(), QStringLiteral("Channel Interference Measuring Mode"));
    QVERIFY(form.windowFlags() & Qt::Tool);
    int closed = 0;
    form.OnClosed = [&] {
      // Checks the order: the mode must already be off when the callback runs. A failed check
      // returns from the callback before the count goes up, so the test of the count fails too.
      QCOMPARE(measurement.InterferenceTestMode.load(), uint8_t(0));
      ++closed;
    };
    form.ShowTopmost();
    QVERIFY(form.isVisible());
    QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(measurement.InterferenceTestMode.load(), uint8_t(1));
    form.chkA->click();
    form.chkC->click();
    // Each channel has one bit: A is 1, B is 2 and C is 4. A and C give 5, and with B it is 7.
    QCOMPARE(measurement.InterferenceLightOffMask.load(), 5);
    form.chkB->click();
    QCOMPARE(measurement.InterferenceLightOffMask.load(), 7);
    // A second click on each box clears its bit again, which brings the mask back to 0.
    for (QCheckBox* b : {form.chkA, form.chkB, form.chkC}) b->click();
    QCOMPARE(measurement.InterferenceLightOffMask.load(), 0);
    // Closing with A and C ticked gives the window something to keep.
    form.chkA->click();
    form.chkC->click();

    form.close();
    QCOMPARE(closed, 1);
    QVERIFY(!form.isVisible());
    QCOMPARE(measurement.InterferenceTestMode.load(), uint8_t(0));
    // Closing ends the mode but leaves the mask, so opening again finds the same boxes ticked and
    // the mask still at 5.
    QCOMPARE(measurement.InterferenceLightOffMask.load(), 5);
    form.ShowTopmost();
    QVERIFY(form.chkA->isChecked() && !form.chkB->isChecked() && form.chkC->isChecked());
    QCOMPARE(measurement.InterferenceTestMode.load(), uint8_t(1));
    QCOMPARE(measurement.InterferenceLightOffMask.load(), 5);
    form.close();
  }
};

QTEST_MAIN(tst_ServiceTools)
#include "tst_ServiceTools.moc"
