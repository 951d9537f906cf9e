// The main window's switch commands against the simulator: each one's
// success and failure (caption, image, pressed state, menu items,
// operation-log text, failure text), a click while another command waits
// for its reply, the ignite guards, the fire-off item and the lamp change
// both ways.
#include <QAction>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>
#include <memory>

#include "../support/ScriptedPresenter.h"
#include "core/ParamRecords.h"
#include "core/SampleRecords.h"
#include "foundation/MessageTable.h"
#include "shell/InstrumentCommandsFixture.h"
#include "shell/InstrumentControlsFixture.h"
#include "support/FrameBytes.h"
#include "support/LinkTestAccess.h"

// Every test builds its own Controls, ScriptedPresenter and CommandsHost, so button states,
// messages and logs start afresh. The link, method, measurement and session come from the shared
// f_.
class TestSwitchCommands : public QObject {
  Q_OBJECT
 private slots:
  // Runs before every test function and every data row, so a "silent" order given to the simulator
  // or a right taken away in one row cannot reach the next.
  void init() {
    f_ = std::make_unique<CommandsFixture>();
    QVERIFY(f_->Start());
  }
  // The InstrumentCommands object of a test is a local built on this fixture, so it is already
  // gone when the fixture is destroyed here.
  void cleanup() { f_.reset(); }

  // The column "which" indexes four parallel arrays in switchCommands (buttons, on-captions,
  // on-images, handlers): 0 fire, 1 heater, 2 cooling, 3 stirring, 4 UV lamp. A new switch needs
  // an entry at the same place in all four.
  void switchCommands_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("image");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("failure");
    // Both heater rows expect this general message, while the other switches have a failure text
    // of their own for each direction.
    const QString wrong = MessageText(1);
    // caption and image are what the button shows after success; failing rows ignore them and
    // expect the earlier state. An empty log means that no log entry is expected at all.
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
      // Each row runs twice, with the simulator answering and with it silent, which gives tags
      // such as "ignite succeeds" and "ignite fails".
      for (bool fail : {false, true}) {
        QTest::addRow("%s %s", r.name, fail ? "fails" : "succeeds")
            << r.which << r.on << fail << QString::fromLatin1(r.frame) << QString::fromUtf8(r.caption) << r.image
            << QString::fromUtf8(r.log) << r.failure;
      }
    }
  }
  // Puts the button in the state opposite to the wanted one, clicks once through the handler
  // table, then checks the one frame sent and either the new state or the unchanged old one.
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
    // The "on" rows use Controls as built. The "off" rows copy every sign of a switched-on device:
    // caption, image, pressed state and the two fire menu items.
    if (!on) {  // start from the on state
      button->setText(QString::fromUtf8(onCaptions[which]));
      SetButtonImage(button, onImages[which]);
      // Only a checkable QAction can be checked, so this goes with the call below.
      button->setCheckable(true);
      button->setChecked(true);
      controls.c.FireItem->setEnabled(false);
      controls.c.OffFireItem->setEnabled(true);
    }
    // Taken after the on state is set up and before the click, so a failing row can show that the
    // command left the controls alone.
    const QString captionBefore = button->text();
    const int imageBefore = ButtonImage(button);
    const bool downBefore = button->isChecked();
    const bool fireItemBefore = controls.c.FireItem->isEnabled();
    if (fail) {
      // The simulator's key is the command byte in decimal. Characters 6 and 7 of "01 FF 11 01
      // ..." are "11", hex for 17, giving "silent 17". The UV lamp frame is keyed by two bytes, 28
      // and 08 hex, hence the fixed "40/8".
      const QString key = which == 4 ? QStringLiteral("40/8") : QString::number(frame.mid(6, 2).toInt(nullptr, 16));
      QVERIFY(f_->link.Sim().Control(QStringLiteral("silent ") + key));
    }
    // The presenter is not passed to the commands; it must exist before the click to collect the
    // messages they show.
    ScriptedPresenter presenter;
    CommandsHost host;
    InstrumentCommands commands(f_->link.Get(), f_->method, f_->measurement, f_->session, controls.c, &host);
    // One handler serves both directions of a switch: the "fire off" row also goes through
    // FireItemClick, and the state of the controls decides which frame is sent.
    void (InstrumentCommands::*handlers[])() = {&InstrumentCommands::FireItemClick, &InstrumentCommands::HeatBtnClick,
                                                &InstrumentCommands::CoolingToolButtonClick,
                                                &InstrumentCommands::StirToolButtonClick,
                                                &InstrumentCommands::LightenBtnClick};
    (commands.*handlers[which])();

    QTRY_COMPARE(f_->link.Sim().Received().size(), 1);
    // The whole list is compared, so a second frame fails the test: a command whose reply is lost
    // is not sent again.
    QCOMPARE(WithoutChecksums(f_->link.Sim().Received()), QStringList{frame});
    if (fail) {
      // Exactly one message is allowed, so a general error shown beside the command's own text
      // would fail here.
      QCOMPARE(presenter.Texts(), QStringList{failure});
      QCOMPARE(presenter.Messages()[0].caption, QStringLiteral("Error"));
      QCOMPARE(button->text(), captionBefore);
      QCOMPARE(ButtonImage(button), imageBefore);
      QCOMPARE(button->isChecked(), downBefore);
      QCOMPARE(controls.c.FireItem->isEnabled(), fireItemBefore);
      // The operation log records only switches that took effect; a failed one leaves no entry.
      QVERIFY(host.logs.isEmpty());
    } else {
      QVERIFY(presenter.Messages().isEmpty());
      QCOMPARE(button->text(), caption);
      QCOMPARE(ButtonImage(button), image);
      QCOMPARE(button->isChecked(), on);
      // The stirring rows have an empty log text and expect an empty list, not a list holding one
      // empty string.
      QCOMPARE(host.logs, log.isEmpty() ? QStringList() : QStringList{log});
      // Only the fire switch drives the two menu items, and they are always opposite: after
      // igniting, FireItem is disabled and OffFireItem enabled.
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
    // 17 is hex 11, the command byte of the ignite frame, so Ignite waits until its reply counts
    // as lost.
    QVERIFY(f_->link.Sim().Control(QStringLiteral("silent 17")));
    Controls controls;
    ScriptedPresenter presenter;
    CommandsHost host;
    InstrumentCommands commands(f_->link.Get(), f_->method, f_->measurement, f_->session, controls.c, &host);
    bool heaterClicked = false;
    // Clicked once Ignite's reply wait is open (its events run meanwhile).
    QTimer click;
    // The timer ticks every millisecond, but the click happens only once the link reports Busy.
    // The flag is set before HeatBtnClick so that a tick arriving during that call cannot click
    // again.
    QObject::connect(&click, &QTimer::timeout, [&] {
      if (heaterClicked || !f_->link.Link().Busy()) return;
      heaterClicked = true;
      commands.HeatBtnClick();
    });
    // Started before Ignite, because FireItemClick returns only when its wait is over; the heater
    // click runs nested inside that call.
    click.start(1);
    commands.FireItemClick();
    click.stop();
    QVERIFY(heaterClicked);
    // The order matters: the heater is refused at once, while Ignite is still waiting, so its
    // message comes first and Ignite's own failure second.
    QCOMPARE(presenter.Texts(), QStringList({MessageText(1), QStringLiteral("Send the ignition command failed!")}));
    QCOMPARE(controls.c.FireBtn->text(), QStringLiteral("Ignite"));
    QCOMPARE(ButtonImage(controls.c.FireBtn), int(ImgFireOff));
    QVERIFY(controls.c.FireItem->isEnabled());
    QVERIFY(!controls.c.OffFireItem->isEnabled());
    QCOMPARE(controls.c.HeatBtn->text(), QStringLiteral("Heater On"));
    QCOMPARE(ButtonImage(controls.c.HeatBtn), int(ImgHeatOff));
    QVERIFY(host.logs.isEmpty());
    // Only the ignite frame was written; the refused heater command never reached the line.
    QCOMPARE(WithoutChecksums(f_->Logged()), QStringList{"01 FF 11 01 00 00 00 00 00 00 FF"});
    // Clicked again once Ignite is over, the heater works.
    commands.HeatBtnClick();
    QCOMPARE(ButtonImage(controls.c.HeatBtn), int(ImgHeatOn));
    QCOMPARE(host.logs, QStringList{QStringLiteral("The temperature control on")});
  }

  void igniteGuards() {
    Controls controls;
    ScriptedPresenter presenter;
    CommandsHost host;
    InstrumentCommands commands(f_->link.Get(), f_->method, f_->measurement, f_->session, controls.c, &host);
    // While measuring: nothing at all, not even the rights check.
    f_->session.CurrentUserInfo.SetRight(4, false);
    // Right 4 has been taken away by now, so a rights check made while measuring would show
    // message 40 and break the expectation of no messages below.
    f_->measurement.Measuring = 1;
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
    f_->measurement.Measuring = 0;
    // With measuring over, the missing right is the only thing left to stop the ignition.
    commands.FireItemClick();
    QCOMPARE(presenter.Texts(), QStringList{MessageText(40)});
    // This covers both halves of the test, since the log would also hold any frame sent by the
    // seven clicks made while measuring.
    QVERIFY(f_->Logged().isEmpty());
    QCOMPARE(controls.c.FireBtn->text(), QStringLiteral("Ignite"));
  }

  // The menu item differs from the Fire button in three ways checked here: its failure text is
  // message 1, it writes no log entry, and it does not touch the button's pressed state.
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
    InstrumentCommands commands(f_->link.Get(), f_->method, f_->measurement, f_->session, controls.c, &host);
    // The ":1" limits the silence to one reply: the first click below fails and the second
    // succeeds with no further order to the simulator.
    QVERIFY(f_->link.Sim().Control(QStringLiteral("silent 17:1")));
    commands.OffFireItemClick();
    QCOMPARE(presenter.Texts(), QStringList{MessageText(1)});
    QVERIFY(!controls.c.FireItem->isEnabled());
    QVERIFY(controls.c.OffFireItem->isEnabled());
    QCOMPARE(controls.c.FireBtn->text(), QStringLiteral("Fire Off"));

    // Asked again once the lost reply can no longer come late.
    QTRY_COMPARE_WITH_TIMEOUT(LinkTestAccess::RepliesOwed(f_->link.Get().Link()), 0, 60000);
    commands.OffFireItemClick();
    // Still the one message of the failed attempt; the successful one shows nothing.
    QCOMPARE(presenter.Messages().size(), 1);
    QCOMPARE(controls.c.FireBtn->text(), QStringLiteral("Ignite"));
    QCOMPARE(ButtonImage(controls.c.FireBtn), int(ImgFireOff));
    QVERIFY(controls.c.FireBtn->isChecked());  // the pressed state is left as it was
    QVERIFY(controls.c.FireItem->isEnabled());
    QVERIFY(!controls.c.OffFireItem->isEnabled());
    QVERIFY(host.logs.isEmpty());
  }

  // Walks one TurnLampBtn through cancel, lamps off, "no", a failed lamps-on and a successful one.
  // Each step starts from the state the step before left, so their order cannot be changed.
  void lampChangeBothWays() {
    Controls controls;
    QAction* lamp = controls.c.TurnLampBtn;
    ScriptedPresenter presenter;
    CommandsHost host;
    InstrumentCommands commands(f_->link.Get(), f_->method, f_->measurement, f_->session, controls.c, &host);
    // Real elements and configuration 6 are set so that the change to 11 and 255 at the end can be
    // seen.
    f_->method.ChannelParams.Element[0] = 2;
    f_->method.ChannelParams.Element[1] = 3;
    f_->method.ChannelParams.Element[2] = 4;
    f_->method.ChannelParams.ChannelConfig = 6;

    // Cancel at message 37: nothing is sent and the button stays enabled.
    presenter.QueueAnswer(IDCANCEL);
    commands.TurnLampBtnClick();
    QCOMPARE(presenter.Texts(), QStringList{MessageText(37)});
    QVERIFY(lamp->isEnabled());
    QCOMPARE(ButtonImage(lamp), int(ImgLampsLit));

    // OK: the lamps go off and the button enters the lamp-change mode.
    presenter.QueueAnswer(IDOK);
    commands.TurnLampBtnClick();
    QTRY_COMPARE(f_->link.Sim().Received().size(), 1);
    // Command byte 13 hex is 19 decimal, the key used further down to silence the lamps-on reply;
    // the byte after it is 00 for off and 01 for on.
    QCOMPARE(WithoutChecksums(f_->link.Sim().Received()), QStringList{"01 FF 13 00 00 00 00 00 00 00 FF"});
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
    // Still only the lamps-off frame.
    QCOMPARE(f_->Logged().size(), 1);

    // A failed lamps-on leaves the lamp-change mode.
    QVERIFY(f_->link.Sim().Control(QStringLiteral("silent 19:1")));
    // Answers the completion question, which comes up again because the button is still in
    // lamp-change mode. The failure text follows it, hence last() below.
    presenter.QueueAnswer(IDYES);
    commands.TurnLampBtnClick();
    QCOMPARE(presenter.Texts().last(), QStringLiteral("Lamp changing complete command sending failed!"));
    QCOMPARE(ButtonImage(lamp), int(ImgLampChange));
    QVERIFY(lamp->isEnabled());

    // Yes: lamps on, elements cleared, channel mode detected (failing: 255),
    // element bars in use, a new measurement (once the lost reply can no
    // longer come late).
    QTRY_COMPARE_WITH_TIMEOUT(LinkTestAccess::RepliesOwed(f_->link.Get().Link()), 0, 60000);
    presenter.QueueAnswer(IDYES);
    commands.TurnLampBtnClick();
    // Three frames in all: lamps off, the lamps-on whose reply was lost, and this lamps-on. A
    // silenced command still counts as received.
    QTRY_COMPARE(f_->link.Sim().Received().size(), 3);
    QCOMPARE(WithoutChecksums(f_->link.Sim().Received()).last(), QStringLiteral("01 FF 13 01 00 00 00 00 00 00 FF"));
    for (int ch = 0; ch < 3; ++ch) QCOMPARE(int(f_->method.ChannelParams.Element[ch]), 11);
    QCOMPARE(int(f_->method.ChannelParams.ChannelConfig), 255);
    QCOMPARE(f_->link.Status().DetectedChannelMode.load(), 255);
    // The order is part of the rule: the channel mode is detected before the element bars and the
    // new measurement are asked for.
    QCOMPARE(host.calls, QStringList({QStringLiteral("detect"), QStringLiteral("element bars"),
                                      QStringLiteral("new measurement")}));
    QCOMPARE(host.logs.last(), QStringLiteral("Change lamp"));
    QCOMPARE(ButtonImage(lamp), int(ImgLampsLit));
    QCOMPARE(lamp->text(), QStringLiteral("Lamp Off"));
    QVERIFY(!lamp->isChecked());
    QVERIFY(lamp->isEnabled());
  }

 private:
  std::unique_ptr<CommandsFixture> f_;
};

// QTEST_MAIN supplies the application object and runs the private slots. The .moc include after it
// is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestSwitchCommands)
#include "tst_SwitchCommands.moc"
