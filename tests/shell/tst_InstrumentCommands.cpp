// The main window's instrument commands against the simulator: each switch
// command's success and failure (caption, image, pressed state, menu items,
// operation-log text, failure text), the lamp change both ways, the optical
// path with its two tries, recalculation, the beam mode, the pump and the
// flow-path runs.
#include <QAction>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <memory>

#include "../support/ScriptedPresenter.h"
#include "core/Globals.h"
#include "foundation/MessageTable.h"
#include "link/LinkFixture.h"
#include "link/TSAComm32.h"
#include "shell/InstrumentCommands.h"
#include "widgets/TManualWarnForm.h"
#include "shell/InstrumentControlsFixture.h"
#include "support/FrameBytes.h"
#include "support/ProgramValuesGuard.h"

namespace {

class CommandsHost : public IInstrumentHost {
 public:
  QStringList logs;
  QStringList calls;
  int channelMode = -255;
  void OperationLog(const QString& text) override { logs << text; }
  void NewMeasurement() override { calls << QStringLiteral("new measurement"); }
  void SetElementBarsInUse() override { calls << QStringLiteral("element bars"); }
  void RepaintResultGrid() override { calls << QStringLiteral("repaint grid"); }
  void ResetSamplerNeedle() override { calls << QStringLiteral("needle"); }
  void RefreshLiquidLevels() override { calls << QStringLiteral("levels"); }
  int DetectChannelMode() override {
    calls << QStringLiteral("detect");
    return channelMode;
  }
};


}  // namespace

class TestInstrumentCommands : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    values_.emplace();
    link_ = std::make_unique<LinkFixture>(0.04);
    QVERIFY(link_->Start());  // a fresh Instrument: Comm and SAComm are its links
    CurrentUserInfo = USER_PARAMS();
    for (int i = 0; i < 9; ++i) CurrentUserInfo.SetRight(i, true);
  }
  void cleanup() {
    link_.reset();
    values_.reset();
    InstrumentCommands::SetEscapeHeldForTesting(false);
  }

  void switchCommands_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("image");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("failure");
    const QString wrong = MessageText(1);
    struct Row { const char* name; int which; bool on; const char* frame; const char* caption; int image;
                 const char* log; QString failure; };
    const Row rows[] = {
        {"ignite", 0, true, "01 FF 11 01 00 00 00 00 00 00 FF", "Fire Off", ImgFireOn, "Fire",
         QStringLiteral("Send the ignition command failed!")},
        {"fire off", 0, false, "01 FF 11 00 00 00 00 00 00 00 FF", "Ignite", ImgFireOff, "Fire off",
         QStringLiteral("Send the fire off command failed!")},
        {"heater on", 1, true, "01 FF 12 01 00 00 00 00 00 00 FF", "Heater Off", ImgHeatOn,
         "The temperature control on", wrong},
        {"heater off", 1, false, "01 FF 12 00 00 00 00 00 00 00 FF", "Heater On", ImgHeatOff,
         "Temperature control off", wrong},
        {"cooling on", 2, true, "01 FF 72 01 00 00 00 00 00 00 FF", "Stop cooling", ImgCoolingOn, "Cooling on",
         QStringLiteral("Peltier start command failed")},
        {"cooling off", 2, false, "01 FF 72 00 00 00 00 00 00 00 FF", "Start cooling", ImgCoolingOff,
         "Cooling off", QStringLiteral("Peltier stop command failed")},
        {"stirring on", 3, true, "01 FF 71 01 00 00 00 00 00 00 FF", "Stop Stirring", ImgStirOn, "",
         QStringLiteral("magnetic stirring start command failed")},
        {"stirring off", 3, false, "01 FF 71 00 00 00 00 00 00 00 FF", "Start Stirring", ImgStirOff, "",
         QStringLiteral("magnetic stirring stop command failed")},
        {"uv lamp on", 4, true, "28 FF 28 08 01 00 00 00 00 00 00", "UV Lamp Off", ImgUVOn, "Turn on the lamp",
         QStringLiteral("Turn on the UV lamp fail!")},
        {"uv lamp off", 4, false, "28 FF 28 08 00 00 00 00 00 00 00", "UV Lamp On", ImgUVOff,
         "Turn Off the lamp", QStringLiteral("Power off the UV lamp fail!")},
    };
    for (const Row& r : rows) {
      for (bool fail : {false, true}) {
        QTest::addRow("%s %s", r.name, fail ? "fails" : "succeeds")
            << r.which << r.on << fail << QString::fromLatin1(r.frame) << QString::fromUtf8(r.caption) << r.image
            << QString::fromUtf8(r.log) << r.failure;
      }
    }
  }
  void switchCommands() {
    QFETCH(int, which);
    QFETCH(bool, on);
    QFETCH(bool, fail);
    QFETCH(QString, frame);
    QFETCH(QString, caption);
    QFETCH(int, image);
    QFETCH(QString, log);
    QFETCH(QString, failure);
    Controls controls;
    QAction* buttons[] = {controls.c.FireBtn, controls.c.HeatBtn, controls.c.CoolingToolButton,
                          controls.c.StirToolButton, controls.c.LightenBtn};
    const char* onCaptions[] = {"Fire Off", "Heater Off", "Stop cooling", "Stop Stirring", "UV Lamp Off"};
    const int onImages[] = {ImgFireOn, ImgHeatOn, ImgCoolingOn, ImgStirOn, ImgUVOn};
    QAction* button = buttons[which];
    if (!on) {  // start from the on state
      button->setText(QString::fromUtf8(onCaptions[which]));
      SetButtonImage(button, onImages[which]);
      button->setCheckable(true);
      button->setChecked(true);
      controls.c.FireItem->setEnabled(false);
      controls.c.OffFireItem->setEnabled(true);
    }
    const QString captionBefore = button->text();
    const int imageBefore = ButtonImage(button);
    const bool downBefore = button->isChecked();
    const bool fireItemBefore = controls.c.FireItem->isEnabled();
    if (fail) {
      const QString key = which == 4 ? QStringLiteral("40/8") : QString::number(frame.mid(6, 2).toInt(nullptr, 16));
      QVERIFY(link_->Sim().Control(QStringLiteral("silent ") + key));
    }
    ScriptedPresenter presenter;
    CommandsHost host;
    InstrumentCommands commands(controls.c, &host);
    void (InstrumentCommands::*handlers[])() = {&InstrumentCommands::FireItemClick, &InstrumentCommands::HeatBtnClick,
                                                &InstrumentCommands::CoolingToolButtonClick,
                                                &InstrumentCommands::StirToolButtonClick,
                                                &InstrumentCommands::LightenBtnClick};
    (commands.*handlers[which])();

    QTRY_COMPARE(link_->Sim().Received().size(), 1);
    QCOMPARE(WithoutChecksums(link_->Sim().Received()), QStringList{frame});
    if (fail) {
      QCOMPARE(presenter.Texts(), QStringList{failure});
      QCOMPARE(presenter.Messages()[0].caption, QStringLiteral("Error"));
      QCOMPARE(button->text(), captionBefore);
      QCOMPARE(ButtonImage(button), imageBefore);
      QCOMPARE(button->isChecked(), downBefore);
      QCOMPARE(controls.c.FireItem->isEnabled(), fireItemBefore);
      QVERIFY(host.logs.isEmpty());
    } else {
      QVERIFY(presenter.Messages().isEmpty());
      QCOMPARE(button->text(), caption);
      QCOMPARE(ButtonImage(button), image);
      QCOMPARE(button->isChecked(), on);
      QCOMPARE(host.logs, log.isEmpty() ? QStringList() : QStringList{log});
      if (which == 0) {
        QCOMPARE(controls.c.FireItem->isEnabled(), !on);
        QCOMPARE(controls.c.OffFireItem->isEnabled(), on);
      }
    }
  }

  // Ignite with its reply lost, and Heater clicked while Ignite waits: the
  // heater's exchange is refused (its own failure text, its button as it
  // was, nothing written) and Ignite still fails on its own lost reply.
  void heaterClickedDuringALostIgniteReply() {
    QVERIFY(link_->Sim().Control(QStringLiteral("silent 17")));
    Controls controls;
    ScriptedPresenter presenter;
    CommandsHost host;
    InstrumentCommands commands(controls.c, &host);
    bool heaterClicked = false;
    // Clicked once Ignite's reply wait is open (its events run meanwhile).
    QTimer click;
    QObject::connect(&click, &QTimer::timeout, [&] {
      if (heaterClicked || !link_->Link().Busy()) return;
      heaterClicked = true;
      commands.HeatBtnClick();
    });
    click.start(1);
    commands.FireItemClick();
    click.stop();
    QVERIFY(heaterClicked);
    QCOMPARE(presenter.Texts(), QStringList({MessageText(1), QStringLiteral("Send the ignition command failed!")}));
    QCOMPARE(controls.c.FireBtn->text(), QStringLiteral("Ignite"));
    QCOMPARE(ButtonImage(controls.c.FireBtn), int(ImgFireOff));
    QVERIFY(controls.c.FireItem->isEnabled());
    QVERIFY(!controls.c.OffFireItem->isEnabled());
    QCOMPARE(controls.c.HeatBtn->text(), QStringLiteral("Heater On"));
    QCOMPARE(ButtonImage(controls.c.HeatBtn), int(ImgHeatOff));
    QVERIFY(host.logs.isEmpty());
    QCOMPARE(WithoutChecksums(Logged()), QStringList{"01 FF 11 01 00 00 00 00 00 00 FF"});
    // Clicked again once Ignite is over, the heater works.
    commands.HeatBtnClick();
    QCOMPARE(ButtonImage(controls.c.HeatBtn), int(ImgHeatOn));
    QCOMPARE(host.logs, QStringList{QStringLiteral("The temperature control on")});
  }

  void igniteGuards() {
    Controls controls;
    ScriptedPresenter presenter;
    CommandsHost host;
    InstrumentCommands commands(controls.c, &host);
    // While measuring: nothing at all, not even the rights check.
    CurrentUserInfo.SetRight(4, false);
    Measuring = 1;
    commands.FireItemClick();
    commands.HeatBtnClick();
    commands.TurnLampBtnClick();
    commands.OffFireItemClick();
    // Cooling, stirring and the wash would switch what the reading uses.
    commands.CoolingToolButtonClick();
    commands.StirToolButtonClick();
    commands.WashBtnClick();
    QVERIFY(presenter.Messages().isEmpty());
    // Without right 4: message 40 and nothing else.
    Measuring = 0;
    commands.FireItemClick();
    QCOMPARE(presenter.Texts(), QStringList{MessageText(40)});
    QVERIFY(Logged().isEmpty());
    QCOMPARE(controls.c.FireBtn->text(), QStringLiteral("Ignite"));
  }

  void fireOffItem() {
    Controls controls;
    controls.c.FireBtn->setText(QStringLiteral("Fire Off"));
    SetButtonImage(controls.c.FireBtn, ImgFireOn);
    controls.c.FireBtn->setCheckable(true);
    controls.c.FireBtn->setChecked(true);
    controls.c.FireItem->setEnabled(false);
    controls.c.OffFireItem->setEnabled(true);
    ScriptedPresenter presenter;
    CommandsHost host;
    InstrumentCommands commands(controls.c, &host);
    QVERIFY(link_->Sim().Control(QStringLiteral("silent 17:1")));
    commands.OffFireItemClick();
    QCOMPARE(presenter.Texts(), QStringList{MessageText(1)});
    QVERIFY(!controls.c.FireItem->isEnabled());
    QVERIFY(controls.c.OffFireItem->isEnabled());
    QCOMPARE(controls.c.FireBtn->text(), QStringLiteral("Fire Off"));

    commands.OffFireItemClick();
    QCOMPARE(presenter.Messages().size(), 1);
    QCOMPARE(controls.c.FireBtn->text(), QStringLiteral("Ignite"));
    QCOMPARE(ButtonImage(controls.c.FireBtn), int(ImgFireOff));
    QVERIFY(controls.c.FireBtn->isChecked());  // the pressed state is left as it was
    QVERIFY(controls.c.FireItem->isEnabled());
    QVERIFY(!controls.c.OffFireItem->isEnabled());
    QVERIFY(host.logs.isEmpty());
  }

  void lampChangeBothWays() {
    Controls controls;
    QAction* lamp = controls.c.TurnLampBtn;
    ScriptedPresenter presenter;
    CommandsHost host;
    InstrumentCommands commands(controls.c, &host);
    ChannelParams.Element[0] = 2;
    ChannelParams.Element[1] = 3;
    ChannelParams.Element[2] = 4;
    ChannelParams.ChannelConfig = 6;

    // Cancel at message 37: nothing is sent and the button stays enabled.
    presenter.QueueAnswer(IDCANCEL);
    commands.TurnLampBtnClick();
    QCOMPARE(presenter.Texts(), QStringList{MessageText(37)});
    QVERIFY(lamp->isEnabled());
    QCOMPARE(ButtonImage(lamp), int(ImgLampsLit));

    // OK: the lamps go off and the button enters the lamp-change mode.
    presenter.QueueAnswer(IDOK);
    commands.TurnLampBtnClick();
    QTRY_COMPARE(link_->Sim().Received().size(), 1);
    QCOMPARE(WithoutChecksums(link_->Sim().Received()), QStringList{"01 FF 13 00 00 00 00 00 00 00 FF"});
    QCOMPARE(ButtonImage(lamp), int(ImgLampChange));
    QCOMPARE(lamp->text(), QStringLiteral("Lamp On"));
    QVERIFY(lamp->isChecked());
    QVERIFY(lamp->isEnabled());
    QCOMPARE(host.logs, QStringList{QStringLiteral("Ready for lamp changing")});

    // No at the completion question: nothing is sent.
    presenter.Clear();
    presenter.QueueAnswer(IDNO);
    commands.TurnLampBtnClick();
    QCOMPARE(presenter.Texts(),
             QStringList{QStringLiteral("The lamp replacement is completed,enter the initial interface or not?")});
    QCOMPARE(presenter.Messages()[0].caption, QStringLiteral("Information"));
    QCOMPARE(Logged().size(), 1);

    // A failed lamps-on leaves the lamp-change mode.
    QVERIFY(link_->Sim().Control(QStringLiteral("silent 19:1")));
    presenter.QueueAnswer(IDYES);
    commands.TurnLampBtnClick();
    QCOMPARE(presenter.Texts().last(), QStringLiteral("Lamp changing complete command sending failed!"));
    QCOMPARE(ButtonImage(lamp), int(ImgLampChange));
    QVERIFY(lamp->isEnabled());

    // Yes: lamps on, elements cleared, channel mode detected (failing: 255),
    // element bars in use, a new measurement.
    presenter.QueueAnswer(IDYES);
    commands.TurnLampBtnClick();
    QTRY_COMPARE(link_->Sim().Received().size(), 3);
    QCOMPARE(WithoutChecksums(link_->Sim().Received()).last(), QStringLiteral("01 FF 13 01 00 00 00 00 00 00 FF"));
    for (int ch = 0; ch < 3; ++ch) QCOMPARE(int(ChannelParams.Element[ch]), 11);
    QCOMPARE(int(ChannelParams.ChannelConfig), 255);
    QCOMPARE(DetectedChannelMode.load(), 255);
    QCOMPARE(host.calls, QStringList({QStringLiteral("detect"), QStringLiteral("element bars"),
                                      QStringLiteral("new measurement")}));
    QCOMPARE(host.logs.last(), QStringLiteral("Change lamp"));
    QCOMPARE(ButtonImage(lamp), int(ImgLampsLit));
    QCOMPARE(lamp->text(), QStringLiteral("Lamp Off"));
    QVERIFY(!lamp->isChecked());
    QVERIFY(lamp->isEnabled());
  }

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
    if (silent) QVERIFY(link_->Sim().Control(QStringLiteral("silent 178:%1").arg(silent)));
    Controls controls;
    ScriptedPresenter presenter;
    InstrumentCommands commands(controls.c);
    ShapingRestart = 0;
    reference ? commands.N14Click() : commands.N15Click();
    QTRY_COMPARE(link_->Sim().Received().size(), frames);
    const QString frame = reference ? QStringLiteral("01 FF B2 00 01 00 00 00 00 00 08")
                                    : QStringLiteral("01 FF B2 00 00 00 00 00 00 00 08");
    for (const QString& f : WithoutChecksums(link_->Sim().Received())) QCOMPARE(f, frame);
    if (failure.isEmpty()) {
      QCOMPARE(ShapingRestart.load(), uint8_t(1));
      QVERIFY(presenter.Messages().isEmpty());
    } else {
      QCOMPARE(ShapingRestart.load(), uint8_t(0));
      QCOMPARE(presenter.Texts(), QStringList{failure});
    }
  }

  void beamMode() {
    Controls controls;
    CommandsHost host;
    InstrumentCommands commands(controls.c, &host);
    DoubleBeamMode = 1;
    // The form's caption "Double" is not "Double beam": double beam first.
    commands.BeamBtnClick();
    QCOMPARE(controls.c.BeamBtn->text(), QStringLiteral("Double beam"));
    QCOMPARE(ButtonImage(controls.c.BeamBtn), int(ImgDoubleBeam));
    QVERIFY(controls.c.BeamBtn->isChecked());
    QCOMPARE(DoubleBeamMode.load(), uint8_t(1));
    commands.BeamBtnClick();
    QCOMPARE(controls.c.BeamBtn->text(), QStringLiteral("Single beam "));
    QCOMPARE(ButtonImage(controls.c.BeamBtn), int(ImgSingleBeam));
    QVERIFY(!controls.c.BeamBtn->isChecked());
    QCOMPARE(DoubleBeamMode.load(), uint8_t(0));
    QCOMPARE(host.logs, QStringList({QStringLiteral("Converted to double beam"),
                                     QStringLiteral("Converted to single beam")}));
    DoubleBeamMode = 1;
  }

  void recalculationAveragesOnlyTakenReadings() {
    TSampleList samples;
    TSampleList* savedUnk = UnkList;
    TSampleList* savedStd = StdList;
    UnkList = &samples;
    StdList = nullptr;
    MeasureParams.UnkRepeat = 3;
    // Measured with two of three readings taken.
    SAMPLE_PARAMS partly;
    partly.Measured = 1;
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
    InstrumentCommands commands(controls.c, &host);
    Measuring = 1;
    commands.ReCalBtnClick();
    QCOMPARE(samples.GetItems(0)->IF[0], 0.0f);
    QVERIFY(host.logs.isEmpty());

    Measuring = 0;
    commands.ReCalBtnClick();
    QCOMPARE(samples.GetItems(0)->IF[0], 15.0f);
    QCOMPARE(samples.GetItems(0)->IF[1], 30.0f);
    QCOMPARE(samples.GetItems(0)->IF[2], 45.0f);
    QCOMPARE(samples.GetItems(1)->IF[0], 7.0f);
    QCOMPARE(host.calls, QStringList{QStringLiteral("repaint grid")});
    QCOMPARE(host.logs, QStringList{QStringLiteral("Recount")});
    UnkList = savedUnk;
    StdList = savedStd;
  }

  void pumpRunAndStop() {
    Controls controls;
    ScriptedPresenter presenter;
    InstrumentCommands commands(controls.c);
    PumpParams.PumpCount = 1;
    PumpParams.Flow = 1.0f;
    commands.PumpRunItemClick();
    QTRY_COMPARE(link_->Sim().Received().size(), 2);
    QCOMPARE(WithoutChecksums(link_->Sim().Received()),
             QStringList({"28 FF 5A 15 03 E8 27 10 00 00 00", "28 FF 5A 1E 00 00 00 00 00 00 00"}));
    QCOMPARE(PumpStopped.load(), uint8_t(0));
    QCOMPARE(controls.c.PumpRunItem->text(), QStringLiteral("Pump running"));
    QVERIFY(!controls.c.PumpRunItem->isEnabled());
    commands.PumpStopItemClick();
    QCOMPARE(PumpStopped.load(), uint8_t(1));
    QCOMPARE(controls.c.PumpRunItem->text(), QStringLiteral("Pump Run(&R)"));
    QVERIFY(controls.c.PumpRunItem->isEnabled());
    // A failed start: the item enabled again with its caption.
    QVERIFY(link_->Sim().Control(QStringLiteral("silent 50/49")));
    PumpParams.PumpCount = 2;
    commands.PumpRunItemClick();
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("Pump start-up failed, please try again.")});
    QVERIFY(controls.c.PumpRunItem->isEnabled());
    QCOMPARE(controls.c.PumpRunItem->text(), QStringLiteral("Pump Run(&R)"));
  }

  void pumpEmptying_data() {
    QTest::addColumn<int>("flushMinutes");
    QTest::addColumn<bool>("escape");
    QTest::newRow("no time") << 0 << false;
    QTest::newRow("escape held") << 60 << true;
  }
  void pumpEmptying() {
    QFETCH(int, flushMinutes);
    QFETCH(bool, escape);
    PumpParams.FlushTime = flushMinutes;
    Controls controls;
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDOK);
    InstrumentCommands commands(controls.c);
    InstrumentCommands::SetEscapeHeldForTesting(escape);
    commands.PumpEmptyItemClick();
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("The release valve is open?")});
    QTRY_COMPARE(link_->Sim().Received().size(), 3);
    QCOMPARE(WithoutChecksums(link_->Sim().Received()).last(), QStringLiteral("28 FF 5A 0B 00 00 00 00 00 00 00"));
    QCOMPARE(PumpStopped.load(), uint8_t(1));
    QVERIFY(commands.BusyWindow.isNull());
  }

  void washWithFailedSend() {
    link_->Link().Connected = false;
    Controls controls;
    InstrumentCommands commands(controls.c);
    QStringList texts;
    QList<int> progress;
    QTimer probe;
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
    QVERIFY(std::all_of(progress.begin(), progress.end(), [](int p) { return p == -1; }));
    QVERIFY(controls.owner.findChildren<TManualWarnForm*>().isEmpty());
  }

  void cleanBeforeExitWithUnconfirmedValve() {
    QVERIFY(link_->Sim().Control(QStringLiteral("silent 40/3:1")));
    Controls controls;
    InstrumentCommands commands(controls.c);
    QStringList texts;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      for (auto* w : controls.owner.findChildren<TManualWarnForm*>()) texts << w->Text();
    });
    probe.start(2);
    commands.PowerOffCleanItemClick();
    probe.stop();
    QTRY_COMPARE(link_->Sim().Received().size(), 6);
    QCOMPARE(WithoutChecksums(link_->Sim().Received()),
             QStringList({"28 FF 28 03 01 01 00 00 00 00 00", "28 FF 28 03 07 01 00 00 00 00 00",
                          "28 FF 28 03 08 01 00 00 00 00 00", "28 FF 28 03 01 00 00 00 00 00 00",
                          "28 FF 28 03 07 00 00 00 00 00 00", "28 FF 28 03 08 00 00 00 00 00 00"}));
    QVERIFY(texts.contains(QStringLiteral("清洗失败")));
  }

  void tubeWashPausesKeepAlive() {
    QVERIFY(link_->Sim().Control(QStringLiteral("silent 115")));
    Controls controls;
    ScriptedPresenter presenter;
    CommandsHost host;
    InstrumentCommands commands(controls.c, &host);
    commands.OpenCleanItemClick();
    QCOMPARE(host.calls, QStringList({QStringLiteral("needle"), QStringLiteral("levels")}));
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("washing with power on command sending error!")});
    QCOMPARE(KeepAlivePaused.load(), uint8_t(0));
    QTRY_COMPARE(link_->Sim().Received().size(), 1);
    QCOMPARE(WithoutChecksums(link_->Sim().Received()), QStringList{"01 FF 73 00 00 00 00 00 00 00 46"});
  }

  void replaceLiquid() {
    Controls controls;
    ScriptedPresenter presenter;
    InstrumentCommands commands(controls.c);
    commands.ReplaceLiqItemClick();
    QCOMPARE(presenter.Texts(),
             QStringList{QStringLiteral(" Gas system disconnected, click \"OK\" to resume after replacing sample.")});
    QTRY_COMPARE(link_->Sim().Received().size(), 2);
    QCOMPARE(WithoutChecksums(link_->Sim().Received()),
             QStringList({"01 FF 7F 01 00 00 00 00 00 00 FF", "01 FF 7F 01 01 00 00 00 00 00 FF"}));
  }

  void enableInstrumentButtons() {
    Controls controls;
    InstrumentCommands commands(controls.c);
    commands.EnableInstrumentButtons(false);
    for (QAction* a : {controls.c.TurnLampBtn, controls.c.CommBtn, controls.c.FireBtn, controls.c.HeatBtn,
                       controls.c.CoolingToolButton, controls.c.StirToolButton, controls.c.WashBtn,
                       controls.c.LightenBtn})
      QVERIFY(!a->isEnabled());
    QVERIFY(controls.c.BeamBtn->isEnabled());
    commands.EnableInstrumentButtons(true);
    QVERIFY(controls.c.FireBtn->isEnabled());
  }

 private:
  std::optional<ProgramValuesGuard> values_;
  // Every frame the simulator received: a command's routine is over when
  // its click returns, and the simulator's answer to a control line means
  // every frame written before it is logged.
  QStringList Logged() {
    if (!link_->Sim().Control(QStringLiteral("stats"))) return {QStringLiteral("no answer from the simulator")};
    return link_->Sim().Received();
  }
  std::unique_ptr<LinkFixture> link_;
};

QTEST_MAIN(TestInstrumentCommands)
#include "tst_InstrumentCommands.moc"
