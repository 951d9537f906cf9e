// The main window's instrument commands against the simulator: the optical
// path with its two tries, recalculation, the beam mode, the pump and the
// flow-path runs (the switch commands: tst_SwitchCommands).
#include <QAction>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "../support/ScriptedPresenter.h"
#include "core/ParamRecords.h"
#include "core/SampleRecords.h"
#include "shell/InstrumentCommands.h"
#include "shell/InstrumentCommandsFixture.h"
#include "widgets/TManualWarnForm.h"
#include "shell/InstrumentControlsFixture.h"
#include "support/FrameBytes.h"

// Runs the main window's commands against a simulated instrument and compares the frames it
// received, the boxes shown and the state of the controls. Each test works on a fresh fixture
// holding the link, method, measurement and session, adds its own Controls, and passes a
// CommandsHost where log lines or calls back to the window matter. Replies are withheld with
// "silent" controls, which have to be set before the command runs. Frame counts are mostly awaited
// with QTRY_COMPARE, because the simulator may record a frame after the command has returned.
class TestInstrumentCommands : public QObject {
  Q_OBJECT
 private slots:
  // QTest calls this before each test function and each data row, so withheld replies, received
  // frames and measurement flags do not carry over. If the start fails here, QTest does not run
  // the test body.
  void init() {
    f_ = std::make_unique<CommandsFixture>();
    QVERIFY(f_->Start());
  }
  void cleanup() { f_.reset(); }

  // In these rows `frames` is `silent` + 1: no reply withheld gives 1 frame, one gives 2, two give
  // 3. An empty `failure` marks a row that must succeed without a box.
  void opticalPath_data() {
    QTest::addColumn<bool>("reference");
    QTest::addColumn<int>("silent");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("failure");
    QTest::newRow("reference") << true << 0 << 1 << QString();
    QTest::newRow("reference second try") << true << 1 << 2 << QString();
    // Two waits without a reply: the frame, its re-send, and the re-send
    // after the last wait.
    QTest::newRow("reference fails") << true << 2 << 3
                                     << QStringLiteral("Conversion of the reference light path failure!");
    QTest::newRow("sample") << false << 0 << 1 << QString();
    QTest::newRow("sample fails") << false << 2 << 3 << QStringLiteral("Converted optical path fail!");
  }
  void opticalPath() {
    QFETCH(bool, reference);
    QFETCH(int, silent);
    QFETCH(int, frames);
    QFETCH(QString, failure);
    // 178 is 0xB2, the third byte of the frames expected below; the number after the colon is how
    // many replies are withheld, so with 1 the second try is answered.
    if (silent) QVERIFY(f_->link.Sim().Control(QStringLiteral("silent 178:%1").arg(silent)));
    Controls controls;
    ScriptedPresenter presenter;
    InstrumentCommands commands(f_->link.Get(), f_->method, f_->measurement, f_->session, controls.c);
    // Cleared first, so that a restart pending afterwards can only come from the command.
    f_->measurement.Live().CancelShapingRestart();
    reference ? commands.N14Click() : commands.N15Click();
    QTRY_COMPARE(f_->link.Sim().Received().size(), frames);
    // The two frames differ only in the fifth byte, 01 for the reference path and 00 for the
    // sample path. A re-send must repeat the frame unchanged, so every received frame is compared
    // with the same text.
    const QString frame = reference ? QStringLiteral("01 FF B2 00 01 00 00 00 00 00 08")
                                    : QStringLiteral("01 FF B2 00 00 00 00 00 00 00 08");
    for (const QString& f : WithoutChecksums(f_->link.Sim().Received())) QCOMPARE(f, frame);
    // A confirmed change leaves a shaping restart pending; a failed one must not, and shows
    // exactly one box instead.
    if (failure.isEmpty()) {
      QCOMPARE(f_->measurement.Live().ShapingRestartPending(), true);
      QVERIFY(presenter.Messages().isEmpty());
    } else {
      QCOMPARE(f_->measurement.Live().ShapingRestartPending(), false);
      QCOMPARE(presenter.Texts(), QStringList{failure});
    }
  }

  void beamMode() {
    Controls controls;
    CommandsHost host;
    InstrumentCommands commands(f_->link.Get(), f_->method, f_->measurement, f_->session, controls.c, &host);
    // The mode is already 1 and the first click ends at 1 again, because the click goes by the
    // button's caption and not by this value. The second click finds "Double beam" there and
    // changes to single.
    f_->measurement.DoubleBeamMode = 1;
    // The form's caption "Double" is not "Double beam": double beam first.
    commands.BeamBtnClick();
    QCOMPARE(controls.c.BeamBtn->text(), QStringLiteral("Double beam"));
    QCOMPARE(ButtonImage(controls.c.BeamBtn), int(ImgDoubleBeam));
    QVERIFY(controls.c.BeamBtn->isChecked());
    QCOMPARE(f_->measurement.DoubleBeamMode.load(), uint8_t(1));
    commands.BeamBtnClick();
    // The space at the end belongs to the caption; the comparison is exact.
    QCOMPARE(controls.c.BeamBtn->text(), QStringLiteral("Single beam "));
    QCOMPARE(ButtonImage(controls.c.BeamBtn), int(ImgSingleBeam));
    QVERIFY(!controls.c.BeamBtn->isChecked());
    QCOMPARE(f_->measurement.DoubleBeamMode.load(), uint8_t(0));
    QCOMPARE(host.logs, QStringList({QStringLiteral("Converted to double beam"),
                                     QStringLiteral("Converted to single beam")}));
    f_->measurement.DoubleBeamMode = 1;
  }

  void recalculationAveragesOnlyTakenReadings() {
    // No standards: no refit.
    TSampleList& samples = f_->measurement.UnkList;
    f_->method.MeasureParams.UnkRepeat = 3;
    // Measured with two of three readings taken.
    SAMPLE_PARAMS partly;
    partly.Measured = 1;
    // Two DataList entries against a UnkRepeat of 3 stand for two readings taken out of three.
    partly.DataList = std::make_shared<SampleDataList>();
    partly.DataList->Add(TDoubleChannelDataList());
    partly.DataList->Add(TDoubleChannelDataList());
    for (int ch = 0; ch < 3; ++ch) {
      partly.Reading[ch][0] = 10.0f * (ch + 1);
      partly.Reading[ch][1] = 20.0f * (ch + 1);
    }
    samples.Add(partly);
    // Not measured: keeps what it has.
    SAMPLE_PARAMS waiting;
    waiting.Measured = 0;
    waiting.IF[0] = 7.0f;
    samples.Add(waiting);

    Controls controls;
    CommandsHost host;
    InstrumentCommands commands(f_->link.Get(), f_->method, f_->measurement, f_->session, controls.c, &host);
    // While Measuring is 1 the command must do nothing: the average stays 0 and no log line is
    // written.
    f_->measurement.Measuring = 1;
    commands.ReCalBtnClick();
    QCOMPARE(samples.GetItems(0)->IF[0], 0.0f);
    QVERIFY(host.logs.isEmpty());

    f_->measurement.Measuring = 0;
    commands.ReCalBtnClick();
    // The divisor is the 2 readings taken, not the 3 of UnkRepeat: (10 + 20) / 2 = 15, (20 + 40) /
    // 2 = 30 and (30 + 60) / 2 = 45. Dividing by 3 would give 10, 20 and 30.
    QCOMPARE(samples.GetItems(0)->IF[0], 15.0f);
    QCOMPARE(samples.GetItems(0)->IF[1], 30.0f);
    QCOMPARE(samples.GetItems(0)->IF[2], 45.0f);
    QCOMPARE(samples.GetItems(1)->IF[0], 7.0f);
    QCOMPARE(host.calls, QStringList{QStringLiteral("repaint grid")});
    QCOMPARE(host.logs, QStringList{QStringLiteral("Recount")});
  }

  void pumpRunAndStop() {
    Controls controls;
    ScriptedPresenter presenter;
    InstrumentCommands commands(f_->link.Get(), f_->method, f_->measurement, f_->session, controls.c);
    f_->method.PumpParams.PumpCount = 1;
    f_->method.PumpParams.Flow = 1.0f;
    commands.PumpRunItemClick();
    QTRY_COMPARE(f_->link.Sim().Received().size(), 2);
    QCOMPARE(WithoutChecksums(f_->link.Sim().Received()),
             QStringList({"28 FF 5A 15 03 E8 27 10 00 00 00", "28 FF 5A 1E 00 00 00 00 00 00 00"}));
    // While the pump runs, its menu item is disabled and shows another caption, and PumpStopped is
    // 0. The stop command has to undo all three, or the pump could not be started again from the
    // menu.
    QCOMPARE(f_->measurement.PumpStopped.load(), uint8_t(0));
    QCOMPARE(controls.c.PumpRunItem->text(), QStringLiteral("Pump running"));
    QVERIFY(!controls.c.PumpRunItem->isEnabled());
    commands.PumpStopItemClick();
    QCOMPARE(f_->measurement.PumpStopped.load(), uint8_t(1));
    QCOMPARE(controls.c.PumpRunItem->text(), QStringLiteral("Pump Run(&R)"));
    QVERIFY(controls.c.PumpRunItem->isEnabled());
    // A failed start: the item enabled again with its caption.
    QVERIFY(f_->link.Sim().Control(QStringLiteral("silent 50/49")));
    f_->method.PumpParams.PumpCount = 2;
    commands.PumpRunItemClick();
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("Pump start-up failed, please try again.")});
    QVERIFY(controls.c.PumpRunItem->isEnabled());
    QCOMPARE(controls.c.PumpRunItem->text(), QStringLiteral("Pump Run(&R)"));
  }

  // Two ways for the emptying to end at once: a flush time of 0 leaves nothing to wait for, while
  // with 60 minutes it is the held Escape that keeps the test short.
  void pumpEmptying_data() {
    QTest::addColumn<int>("flushMinutes");
    QTest::addColumn<bool>("escape");
    QTest::newRow("no time") << 0 << false;
    QTest::newRow("escape held") << 60 << true;
  }
  void pumpEmptying() {
    QFETCH(int, flushMinutes);
    QFETCH(bool, escape);
    f_->method.PumpParams.FlushTime = flushMinutes;
    Controls controls;
    ScriptedPresenter presenter;
    // Queued before the command, which asks about the release valve while it runs.
    presenter.QueueAnswer(IDOK);
    InstrumentCommands commands(f_->link.Get(), f_->method, f_->measurement, f_->session, controls.c);
    // A press without a release, sent before the command starts: the emptying must honour a key
    // that is already down, not just one pressed during its wait.
    if (escape) QTest::keyPress(&controls.owner, Qt::Key_Escape);  // held down from here on
    commands.PumpEmptyItemClick();
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("The release valve is open?")});
    // Both rows must end alike: three frames with the same last one, PumpStopped set and the busy
    // window gone.
    QTRY_COMPARE(f_->link.Sim().Received().size(), 3);
    QCOMPARE(WithoutChecksums(f_->link.Sim().Received()).last(), QStringLiteral("28 FF 5A 0B 00 00 00 00 00 00 00"));
    QCOMPARE(f_->measurement.PumpStopped.load(), uint8_t(1));
    QVERIFY(commands.BusyWindow.isNull());
  }

  void washWithFailedSend() {
    // Marking the link as not connected makes the send fail, so the wash goes to its failure text.
    LinkTestAccess::SetConnected(f_->link.Link(), false);
    Controls controls;
    InstrumentCommands commands(f_->link.Get(), f_->method, f_->measurement, f_->session, controls.c);
    QStringList texts;
    QList<int> progress;
    QTimer probe;
    // The warning window exists only while the command runs, so a timer reads it from inside the
    // command's event processing. Once WashBtnClick returns there is nothing left to look at, as
    // the last check confirms.
    QObject::connect(&probe, &QTimer::timeout, [&] {
      for (auto* w : controls.owner.findChildren<TManualWarnForm*>()) {
        texts << w->Text();
        progress << w->Progress();
      }
    });
    probe.start(2);
    commands.WashBtnClick();
    probe.stop();
    QVERIFY(texts.contains(QStringLiteral("清洗失败")));
    // all_of also holds for an empty list, but texts and progress are filled together, so the text
    // check above proves that there was at least one sample.
    QVERIFY(std::all_of(progress.begin(), progress.end(), [](int p) { return p == -1; }));
    QVERIFY(controls.owner.findChildren<TManualWarnForm*>().isEmpty());
  }

  void cleanBeforeExitWithUnconfirmedValve() {
    // 40 and 3 are the 28 and 03 (hex) of the valve frames below, and ":1" withholds a single
    // reply.
    QVERIFY(f_->link.Sim().Control(QStringLiteral("silent 40/3:1")));
    Controls controls;
    InstrumentCommands commands(f_->link.Get(), f_->method, f_->measurement, f_->session, controls.c);
    QStringList texts;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      for (auto* w : controls.owner.findChildren<TManualWarnForm*>()) texts << w->Text();
    });
    probe.start(2);
    commands.PowerOffCleanItemClick();
    probe.stop();
    QTRY_COMPARE(f_->link.Sim().Received().size(), 6);
    // The fifth byte is the valve and the sixth is 01 to open, 00 to close. The unconfirmed
    // opening is neither repeated nor a reason to stop early: valves 1, 7 and 8 are each opened
    // once, then each closed once, so none is left open.
    QCOMPARE(WithoutChecksums(f_->link.Sim().Received()),
             QStringList({"28 FF 28 03 01 01 00 00 00 00 00", "28 FF 28 03 07 01 00 00 00 00 00",
                          "28 FF 28 03 08 01 00 00 00 00 00", "28 FF 28 03 01 00 00 00 00 00 00",
                          "28 FF 28 03 07 00 00 00 00 00 00", "28 FF 28 03 08 00 00 00 00 00 00"}));
    QVERIFY(texts.contains(QStringLiteral("清洗失败")));
  }

  // Measure > Clean before exit: Esc in its 180-s loop ends it at once,
  // the three valves are closed and a box says so.
  void cleanBeforeExitEndsOnEsc() {
    Controls controls;
    ScriptedPresenter presenter;
    InstrumentCommands commands(f_->link.Get(), f_->method, f_->measurement, f_->session, controls.c);
    bool pressed = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      auto* window = controls.owner.findChild<QWidget*>(QStringLiteral("LongOperationForm"));
      // Esc waits for the third frame, the last of the three openings, so that there are open
      // valves to close again. `pressed` keeps it to one key, as the timer goes on firing until
      // the command returns.
      if (pressed || !window || f_->link.Sim().Received().size() < 3) return;
      pressed = true;
      QTest::keyClick(window, Qt::Key_Escape);
    });
    probe.start(2);
    commands.PowerOffCleanItemClick();
    probe.stop();
    // Shows that the command ended with Esc sent to its window, not before the probe had found
    // one.
    QVERIFY(pressed);
    QCOMPARE(WithoutChecksums(f_->Logged()),
             QStringList({"28 FF 28 03 01 01 00 00 00 00 00", "28 FF 28 03 07 01 00 00 00 00 00",
                          "28 FF 28 03 08 01 00 00 00 00 00", "28 FF 28 03 01 00 00 00 00 00 00",
                          "28 FF 28 03 07 00 00 00 00 00 00", "28 FF 28 03 08 00 00 00 00 00 00"}));
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("The clean before exit stopped. The instrument was left "
                                                           "with: valve 1 closed; valve 7 closed; valve 8 closed.")});
  }

  void tubeWashPausesKeepAlive() {
    // 115 is 0x73, the third byte of the wash frame; withholding its reply leads the command into
    // its error box.
    QVERIFY(f_->link.Sim().Control(QStringLiteral("silent 115")));
    Controls controls;
    ScriptedPresenter presenter;
    CommandsHost host;
    InstrumentCommands commands(f_->link.Get(), f_->method, f_->measurement, f_->session, controls.c, &host);
    commands.OpenCleanItemClick();
    QCOMPARE(host.calls, QStringList({QStringLiteral("needle"), QStringLiteral("levels")}));
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("washing with power on command sending error!")});
    // The pause has to be lifted on the failure path too, otherwise the keep-alive would stay off
    // after a failed wash.
    QCOMPARE(f_->measurement.KeepAlivePaused.load(), uint8_t(0));
    QTRY_COMPARE(f_->link.Sim().Received().size(), 1);
    QCOMPARE(WithoutChecksums(f_->link.Sim().Received()), QStringList{"01 FF 73 00 00 00 00 00 00 00 46"});
  }

  void replaceLiquid() {
    Controls controls;
    ScriptedPresenter presenter;
    InstrumentCommands commands(f_->link.Get(), f_->method, f_->measurement, f_->session, controls.c);
    commands.ReplaceLiqItemClick();
    QCOMPARE(presenter.Texts(),
             QStringList{QStringLiteral(" Gas system disconnected, click \"OK\" to resume after replacing sample.")});
    QTRY_COMPARE(f_->link.Sim().Received().size(), 2);
    // The fifth byte is 00 in the frame that disconnects the gas and 01 in the one that resumes
    // it, with the box's OK between them.
    QCOMPARE(WithoutChecksums(f_->link.Sim().Received()),
             QStringList({"01 FF 7F 01 00 00 00 00 00 00 FF", "01 FF 7F 01 01 00 00 00 00 00 FF"}));
  }

  void enableInstrumentButtons() {
    Controls controls;
    InstrumentCommands commands(f_->link.Get(), f_->method, f_->measurement, f_->session, controls.c);
    commands.EnableInstrumentButtons(false);
    for (QAction* a : {controls.c.TurnLampBtn, controls.c.CommBtn, controls.c.FireBtn, controls.c.HeatBtn,
                       controls.c.CoolingToolButton, controls.c.StirToolButton, controls.c.WashBtn,
                       controls.c.LightenBtn})
      QVERIFY(!a->isEnabled());
    // BeamBtn is outside the group that is switched together, so disabling the instrument buttons
    // must leave it enabled.
    QVERIFY(controls.c.BeamBtn->isEnabled());
    commands.EnableInstrumentButtons(true);
    QVERIFY(controls.c.FireBtn->isEnabled());
  }

 private:
  // Made in init and reset in cleanup. A test's `commands` uses the objects in it, which is sound
  // because the locals of a test function end before cleanup runs.
  std::unique_ptr<CommandsFixture> f_;
};

QTEST_MAIN(TestInstrumentCommands)
#include "tst_InstrumentCommands.moc"
#include "support/LinkTestAccess.h"
