// The Instrument's signals against the simulator: one per frame that changed
// the Status (status replies, accessory replies, read-backs), the lamp
// information apart, none for the live points, and the link coming up and
// going down; a receiver on the window thread gets them there, after the
// Status holds the frame's values.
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
#include "link/ReplyParser.h"
#include "link/TVtComm32.h"
#include "support/FreshState.h"

namespace {

constexpr double kSignalScale = 0.1;

// What a receiver on the window thread was told.
struct Heard : QObject {
  explicit Heard(Instrument& instrument) {
    connect(&instrument, &Instrument::StatusChanged, this, [this, &instrument] {
      Note();
      ++status;
      highVoltage << instrument.Status().HighVoltageReadback.load();
    });
    connect(&instrument, &Instrument::ShownStatusChanged, this, [this, &instrument] {
      Note();
      ++shown;
      shownTemperature << instrument.Status().AtomizerTemperature.load();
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

  int status = 0;
  int shown = 0;
  QList<uint16_t> shownTemperature;  // as each ShownStatusChanged found it
  QList<int> lampChannels;
  QList<bool> connection;
  QList<uint16_t> highVoltage;  // the read-back as each StatusChanged found it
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

}  // namespace

class TestInstrumentSignals : public QObject {
  Q_OBJECT

 private slots:
  void oneSignalPerChangingFrame() {
    FreshState state;
    auto& [method, measurement, session] = state;
    LinkFixture sim(kSignalScale);
    sim.UseState(method, measurement, session);
    QVERIFY(sim.Start());
    QVERIFY(sim.Control("lamp 2:9"));
    Heard heard(sim.Get());
    TVtComm32& link = sim.Link();

    // A main-unit reply with data.
    QVERIFY(AskFor(link, [](LinkCommands& c) { return c.ReadHeaterState(2); }));
    QVERIFY(SimInstrument::WaitFor([&] { return heard.status == 1; }));
    // A reply without data changes nothing.
    QVERIFY(AskFor(link, [](LinkCommands& c) { return c.IgniteOff(); }));
    // A lamp-information reply tells its channel, and only that.
    QVERIFY(AskFor(link, [](LinkCommands& c) { return c.ReadLampInfo(2, LampItemElement); }));
    QVERIFY(SimInstrument::WaitFor([&] { return heard.lampChannels == QList<int>{1}; }));
    // An accessory reply.
    QVERIFY(AskFor(link, [](LinkCommands& c) { return c.Accessory().CheckLink(); }));
    QVERIFY(SimInstrument::WaitFor([&] { return heard.status == 2; }));
    // The three read-back frames, each found in the Status by then.
    QVERIFY(sim.Control("readback"));
    QVERIFY(SimInstrument::WaitFor([&] { return heard.status == 5; }));
    QVERIFY(heard.highVoltage.last() != 0);
    QCOMPARE(heard.highVoltage.last(), sim.Status().HighVoltageReadback.load());

    // Nothing more came meanwhile: one signal per frame.
    QVERIFY(AskFor(link, [](LinkCommands& c) { return c.ReadHeaterState(2); }));
    QVERIFY(SimInstrument::WaitFor([&] { return heard.status == 6; }));
    QCOMPARE(heard.lampChannels, QList<int>{1});
    QVERIFY(!heard.offWindowThread);
  }

  // What the status rows show is told when it moved, not per frame: the
  // read-backs of an idle instrument repeat themselves every second.
  void shownValuesOnlyWhenTheyMove() {
    FreshState state;
    auto& [method, measurement, session] = state;
    LinkFixture sim(kSignalScale);
    sim.UseState(method, measurement, session);
    QVERIFY(sim.Start());
    Heard heard(sim.Get());
    QVERIFY(sim.Control("atomizer-temp 120"));
    QVERIFY(sim.Control("readback"));
    QVERIFY(SimInstrument::WaitFor([&] { return !heard.shownTemperature.isEmpty() && heard.shownTemperature.last() == 120; }));
    const int shown = heard.shown;
    // Two rounds of the same read-backs: a signal per frame, none for the rows.
    const int frames = heard.status;
    QVERIFY(sim.Control("readback"));
    QVERIFY(sim.Control("readback"));
    QVERIFY(SimInstrument::WaitFor([&] { return heard.status >= frames + 6; }));
    QCOMPARE(heard.shown, shown);
    // A new temperature is told once more.
    QVERIFY(sim.Control("atomizer-temp 130"));
    QVERIFY(sim.Control("readback"));
    QVERIFY(SimInstrument::WaitFor([&] { return heard.shownTemperature.last() == 130; }));
    QCOMPARE(heard.shown, shown + 1);
    QVERIFY(!heard.offWindowThread);
  }

  void livePointsTellNothing() {
    FreshState state;
    auto& [method, measurement, session] = state;
    LinkFixture sim(kSignalScale, {QStringLiteral("--stream-ms=20")});
    sim.UseState(method, measurement, session);
    QVERIFY(sim.Start());
    Heard heard(sim.Get());
    QVERIFY(SimInstrument::WaitFor([&] { return sim.Thread().FramesReceived() >= 30; }));
    QCoreApplication::processEvents();
    QCOMPARE(heard.status, 0);
    QCOMPARE(heard.shown, 0);
    QVERIFY(heard.lampChannels.isEmpty());
  }

  void connectionComesAndGoes() {
    FreshState state;
    auto& [method, measurement, session] = state;
    SimInstrument sim(kSignalScale, {QStringLiteral("--no-stream")}, SimInstrument::Unconnected);
    sim.UseState(method, measurement, session);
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
