// The Instrument's signals against the simulator: the shown values when a
// status reply, a read-back or the connect's flow-path probe moved them, the
// lamp information per channel, none for the live points, and the link
// coming up and going down; a receiver on the window thread gets them there,
// after the Status holds the frame's values.
#include <QCoreApplication>
#include <QObject>
#include <QStringLiteral>
#include <QTest>
#include <QThread>

#include "LinkFixture.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "link/Instrument.h"
#include "link/InstrumentConnect.h"
#include "link/ReplyParser.h"
#include "link/TVtComm32.h"

namespace {

constexpr double kSignalScale = 0.1;

// What a receiver on the window thread was told.
struct Heard : QObject {
  explicit Heard(Instrument& instrument) {
    connect(&instrument, &Instrument::ShownStatusChanged, this, [this, &instrument] {
      Note();
      ++shown;
      shownTemperature << LinkTestAccess::AtomizerTemperature(instrument.Status());
      highVoltage << LinkTestAccess::HighVoltageReadback(instrument.Status());
      flowPath << instrument.Status().InstrumentStatus.FlowPathPresent.load();
    });
    connect(&instrument, &Instrument::LampInfoChanged, this, [this](int channel) {
      Note();
      lampChannels << channel;
    });
    connect(&instrument, &Instrument::ConnectionChanged, this, [this](bool up) {
      Note();
      connection << up;
    });
  }
  void Note() {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) offWindowThread = true;
  }

  int shown = 0;
  // As each ShownStatusChanged found them.
  QList<uint16_t> shownTemperature;
  QList<uint16_t> highVoltage;
  QList<int> flowPath;
  QList<int> lampChannels;
  QList<bool> connection;
  bool offWindowThread = false;
};

// Sends and waits for the reply; true when it came with status 0.  Every
// reply comes: the wait (3 s of real time at the test's scale, where 3 s of
// program time lasted only the suite's reply floor of 1 s) only has to
// outlast a crowded machine that holds the simulator up.
template <typename Send>
bool AskFor(TVtComm32& link, Send send) {
  return link.Exchange(send, {.seconds = 30}).Done();
}

// Signals of one thread come in order: once the lamp-information reply asked
// last is heard, so is every frame before it.
bool Drain(TVtComm32& link, Heard& heard) {
  const qsizetype heardBefore = heard.lampChannels.size();
  return AskFor(link, [](LinkCommands& c) { return c.ReadLampInfo(2, LampItemElement); }) &&
         SimInstrument::WaitFor([&] { return heard.lampChannels.size() == heardBefore + 1; });
}

}  // namespace

class TestInstrumentSignals : public QObject {
  Q_OBJECT

 private slots:
  void signalsOfTheFrames() {
    LinkFixture sim(kSignalScale);
    QVERIFY(sim.Start());
    QVERIFY(sim.Control("lamp 2:9"));
    Heard heard(sim.Get());
    TVtComm32& link = sim.Link();

    // The first status reply tells the rows what they show.
    QVERIFY(AskFor(link, [](LinkCommands& c) { return c.ReadHeaterState(2); }));
    QVERIFY(SimInstrument::WaitFor([&] { return heard.shown == 1; }));
    // A reply without data, the same status reply again, an accessory
    // reply: nothing shown moved.
    QVERIFY(AskFor(link, [](LinkCommands& c) { return c.IgniteOff(); }));
    QVERIFY(AskFor(link, [](LinkCommands& c) { return c.ReadHeaterState(2); }));
    QVERIFY(AskFor(link, [](LinkCommands& c) { return c.Accessory().CheckLink(); }));
    QVERIFY(Drain(link, heard));
    QCOMPARE(heard.shown, 1);
    QCOMPARE(heard.lampChannels, QList<int>{1});  // its channel, and only that
    // The read-backs, found in the Status by then.
    QVERIFY(sim.Control("readback"));
    QVERIFY(SimInstrument::WaitFor([&] { return heard.highVoltage.last() != 0; }));
    QCOMPARE(heard.highVoltage.last(), LinkTestAccess::HighVoltageReadback(sim.Status()).load());
    QVERIFY(!heard.offWindowThread);
  }

  // The connect's probe of the flow path gates the liquid-level row: the
  // rows hear of it at once, and only when it moved.
  void flowPathProbeIsTold() {
    LinkFixture sim(kSignalScale);
    QVERIFY(sim.Start());
    Heard heard(sim.Get());
    QVERIFY(AskFor(sim.Link(), [](LinkCommands& c) { return c.ReadHeaterState(2); }));
    QVERIFY(SimInstrument::WaitFor([&] { return heard.shown == 1; }));
    QCOMPARE(heard.flowPath, QList<int>{0});
    QVERIFY(ProbeFlowPath(sim.Get()));
    QCOMPARE(heard.flowPath, (QList<int>{0, 1}));
    QVERIFY(ProbeFlowPath(sim.Get()));
    QCoreApplication::processEvents();
    QCOMPARE(heard.shown, 2);
  }

  // What the status rows show is told when it moved, not per frame: the
  // read-backs of an idle instrument repeat themselves every second.
  void shownValuesOnlyWhenTheyMove() {
    LinkFixture sim(kSignalScale);
    QVERIFY(sim.Start());
    QVERIFY(sim.Control("lamp 2:9"));
    Heard heard(sim.Get());
    QVERIFY(sim.Control("atomizer-temp 120"));
    QVERIFY(sim.Control("readback"));
    QVERIFY(SimInstrument::WaitFor([&] { return !heard.shownTemperature.isEmpty() && heard.shownTemperature.last() == 120; }));
    const int shown = heard.shown;
    // Two rounds of the same read-backs: nothing for the rows.
    const uint32_t frames = sim.Status().ReadbackFramesReceived[2].load();
    QVERIFY(sim.Control("readback"));
    QVERIFY(sim.Control("readback"));
    QVERIFY(SimInstrument::WaitFor([&] { return sim.Status().ReadbackFramesReceived[2].load() >= frames + 2; }));
    QVERIFY(Drain(sim.Link(), heard));
    QCOMPARE(heard.shown, shown);
    // A new temperature is told once more.
    QVERIFY(sim.Control("atomizer-temp 130"));
    QVERIFY(sim.Control("readback"));
    QVERIFY(SimInstrument::WaitFor([&] { return heard.shownTemperature.last() == 130; }));
    QCOMPARE(heard.shown, shown + 1);
    QVERIFY(!heard.offWindowThread);
  }

  void livePointsTellNothing() {
    LinkFixture sim(kSignalScale, {QStringLiteral("--stream-ms=20")});
    QVERIFY(sim.Start());
    Heard heard(sim.Get());
    QVERIFY(SimInstrument::WaitFor([&] { return sim.Thread().FramesReceived() >= 30; }));
    QCoreApplication::processEvents();
    QCOMPARE(heard.shown, 0);
    QVERIFY(heard.lampChannels.isEmpty());
  }

  void connectionComesAndGoes() {
    SimInstrument sim(kSignalScale, {QStringLiteral("--no-stream")}, SimInstrument::Unconnected);
    QVERIFY(sim.Start());
    Heard heard(sim.Get());
    TVtComm32& link = sim.Link();
    QVERIFY(link.Open());
    link.SetWaitComm();
    LinkTestAccess::SetConnected(link, true);
    QVERIFY(SimInstrument::WaitFor([&] { return heard.connection == QList<bool>{true}; }));
    LinkTestAccess::SetConnected(link, false);  // as the watchdog marks a lost link
    QVERIFY(SimInstrument::WaitFor([&] { return heard.connection == QList<bool>{true, false}; }));
    LinkTestAccess::SetConnected(link, true);
    QVERIFY(SimInstrument::WaitFor([&] { return heard.connection.size() == 3; }));
    sim.Get().Close();
    QVERIFY(SimInstrument::WaitFor([&] { return heard.connection == (QList<bool>{true, false, true, false}); }));
    // Told once: the receive thread finds the closed link down as well.
    QVERIFY(SimInstrument::WaitFor([&] { return sim.Thread().Rounds() > 0; }));
    const uint64_t rounds = sim.Thread().Rounds();
    QVERIFY(SimInstrument::WaitFor([&] { return sim.Thread().Rounds() > rounds + 1; }));
    QCoreApplication::processEvents();
    QCOMPARE(heard.connection.size(), 4);
    QVERIFY(!heard.offWindowThread);
  }
};

QTEST_GUILESS_MAIN(TestInstrumentSignals)
#include "tst_InstrumentSignals.moc"
#include "support/LinkTestAccess.h"
