// Connecting to the simulator: contact, the flow-path and gas probes, the
// channels that carry a lamp, the offline state after a failed connect, and
// the needle, liquid-level, bottle-pressure and reference-light routines.
#include <QCoreApplication>
#include <QLatin1String>
#include <QScopeGuard>
#include <QStringLiteral>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "../support/ReplyFloor.h"
#include "ConnectFixture.h"
#include "foundation/MessageTable.h"
#include "link/GasFlowApply.h"
#include "link/InstrumentConnect.h"

namespace {
// The fixture is built with this scale, and referenceLight puts it back after raising it to 0.2.
// Both places have to use the same value, or the tests after referenceLight would run on a
// different clock scale.
constexpr double kScale = 0.05;
// Taken from the table by index, so that noContact follows a reworded entry instead of failing on
// it.
const QString kNoContactText = QString::fromUtf8(MessageTable[12]);
}  // namespace

// Runs the connect and the routines around it against a simulator, with one fixture shared by all
// tests. A test typically scripts the simulator through Control, calls the routine, and then
// compares the recorded frames, picked by command number, with the method, the status and the
// messages shown. Rules for the simulator have to be in place before the call they are meant for.
// What a test changes outside the simulator, such as the clock scale, the contact time or the
// connect host, it puts back itself, mostly with a scope guard, because a failed check leaves the
// function at once.
class TestConnect : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    fixture_ = std::make_unique<ConnectFixture>(kScale);
    QVERIFY(fixture_->Start());
  }
  void cleanupTestCase() { fixture_.reset(); }
  // Qt Test calls this before each test function and again before each data row, so a row does not
  // build on the rules of the row before it.
  void init() { QVERIFY(fixture_->Reset()); }

  // The undisturbed connect: all three lamps, the flow path and the gas system answer. Each probe
  // must therefore go out exactly once, and any re-send would show up as an additional frame.
  void connectProbesTheInstrument() {
    // Read-backs of this connection: the simulator sends them before it
    // answers the link check, so they are in before the connect reads them.
    QVERIFY(fixture_->Sim().Control("readback-before 38"));
    // The guard also runs when a check below fails and returns early, so the rule cannot reach
    // into the next test.
    auto readbacksOff = qScopeGuard([this] { fixture_->Sim().Control("readback-before -1"); });
    QVERIFY(ConnectInstrument(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement(), true));

    QVERIFY(LinkTestAccess::Connected(fixture_->Link()));
    QCOMPARE(int(fixture_->Status().InstrumentStatus.FlowPathPresent), 1);
    QCOMPARE(int(fixture_->Status().InstrumentStatus.GasPresent), 1);
    const SYSTEM_PARAMS& system = fixture_->GetMethod().SystemParams;
    // The flag has to agree with the status, and the next check pins it to 1, so that two zeros
    // would not pass as agreement.
    QCOMPARE(int(system.InjectorSensorFlag), int(fixture_->Status().InstrumentStatus.InjectorSensorsPresent));
    QCOMPARE(int(fixture_->GetMethod().SystemParams.InjectorSensorFlag), 1);
    // Read-backs in 0.1 units, truncated: the simulator's lamps burn at
    // 60 / 30 mA, its high voltage is 280 V.
    QCOMPARE(fixture_->GetMethod().LampParams.HV, 280);
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(fixture_->GetMethod().LampParams.MainCurrent[i], 60);
      QCOMPARE(fixture_->GetMethod().LampParams.AuxCurrent[i], 30);
    }
    // 6 is the code for lamps in all three channels; channelDetection_data has the codes for the
    // other combinations it covers.
    QCOMPARE(int(fixture_->GetMethod().ChannelParams.ChannelConfig), 6);
    QCOMPARE(int(fixture_->Status().DetectedChannelMode), 6);
    QCOMPARE(fixture_->Host().newMeasurements, 1);
    QVERIFY(fixture_->Presenter().Messages().isEmpty());

    QVERIFY(!fixture_->Frames(38).isEmpty());
    const auto gas = fixture_->Frames(1);
    QCOMPARE(gas.size(), 1);
    // The four bytes from index 3 are the carrier and the shield flow, high byte first, as
    // gasFlowTexts reads them. The probe therefore asks for a flow of 0 on both lines.
    QCOMPARE(gas[0].mid(3, 4), (QList<int>{0, 0, 0, 0}));
    QCOMPARE(fixture_->Frames(148).size(), 1);
    // Channels count from 1 to 3 in the frames and in the simulator's rules, but from 0 to 2 in
    // the method's arrays.
    for (int n = 1; n <= 3; ++n) {
      const auto lamp = fixture_->Frames(34, n);
      QCOMPARE(lamp.size(), 1);
      QCOMPARE(lamp[0][4], 4);
    }
  }

  // Read-backs that did not arrive after the port opened are no reading:
  // stale values (zeros before any frame, or an earlier connection's) used to
  // replace the method's 55 mA / 300 V by 0 / 0. Only the kinds that came in
  // are taken.
  void connectKeepsMethodValuesWithoutReadbacks_data() {
    QTest::addColumn<QString>("send");  // frames the instrument sends during the connect
    QTest::addColumn<int>("hv");
    QTest::addColumn<int>("mainA");
    QTest::addColumn<int>("mainC");
    QTest::newRow("none") << "" << 300 << 55 << 55;
    // The value 0A F0 is 2800 in units of 0.1, so HV becomes 280. The lamp currents got no frame
    // and stay at 55.
    QTest::newRow("only the high voltage")
        << "frame AA 30 0A F0 00 00 00 00 00 00" << 280 << 55 << 55;
    // 01 90 is 400 in units of 0.1, so the main current of channel C becomes 40, while channel A
    // and the high voltage keep the method's values.
    QTest::newRow("only channel C") << "frame AA 20 01 90 00 C8 00 00 00 00" << 300 << 55 << 40;
  }
  // Lets a single frame, or none, arrive in the middle of the connect and checks that only the
  // values it carries are replaced. The timer can fire during the connect only because the connect
  // keeps this thread's event loop running while it waits.
  void connectKeepsMethodValuesWithoutReadbacks() {
    QFETCH(QString, send);
    QFETCH(int, hv);
    QFETCH(int, mainA);
    QFETCH(int, mainC);
    // Zeros in the status against 300 and 55 in the method: a connect that copied the read-backs
    // without asking whether they arrived would show up as 0.
    LinkTestAccess::HighVoltageReadback(fixture_->Status()) = 0;
    for (int i = 0; i < 6; ++i) LinkTestAccess::LampCurrentReadback(fixture_->Status(), i) = 0;
    fixture_->GetMethod().LampParams.HV = 300;
    LAMP_PARAMS& lamps = fixture_->GetMethod().LampParams;
    for (int i = 0; i < 3; ++i) lamps.MainCurrent[i] = lamps.AuxCurrent[i] = 55;
    // The frame goes out once the flow-path probe was sent, while the gas
    // probe's reply is held back: after the port opened, before the values
    // are taken.
    if (!send.isEmpty()) QVERIFY(fixture_->Sim().Control(QStringLiteral("delay 1:1500")));
    // Starts out true in the row without a frame, so the timer does nothing there and the check
    // after the connect still holds.
    bool sent = send.isEmpty();
    QTimer timer;
    timer.setInterval(2);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (!sent && fixture_->Sim().CountReceived(148) > 0) {
        // Set before the frame goes out, so that a further timeout, 2 ms later, cannot send it a
        // second time.
        sent = true;
        fixture_->Sim().Control(send);
      }
    });
    timer.start();
    QVERIFY(ConnectInstrument(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement(), true));
    timer.stop();
    // Tells a frame that never went out during the connect apart from one that went out but was
    // not taken over.
    QVERIFY(sent);
    QCOMPARE(fixture_->GetMethod().LampParams.HV, hv);
    QCOMPARE(fixture_->GetMethod().LampParams.MainCurrent[0], mainA);
    QCOMPARE(fixture_->GetMethod().LampParams.AuxCurrent[0], mainA);
    QCOMPARE(fixture_->GetMethod().LampParams.MainCurrent[2], mainC);
  }

  void silentPartStillConnects_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("flowPath");
    QTest::addColumn<int>("gas");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("framesOfCommand");
    QTest::addColumn<QString>("message");
    // Two tries: the frame and two re-sends; the gas probe runs twice.
    QTest::newRow("flow path silent")
        << "silent 148" << 0 << 1 << 148 << 3 << "Flow path system connection failed!";
    // Two runs of the probe with three frames each make the 6 frames.
    QTest::newRow("gas system silent")
        << "silent 1" << 1 << 0 << 1 << 6 << "Gas connection failed!";
    // The rule swallows the first three frames, which is the whole first run. The fourth frame
    // opens the second run and is answered, so the gas system counts as present and no message
    // appears.
    QTest::newRow("gas silent once only") << "silent 1:3" << 1 << 1 << 1 << 4 << "";
  }
  // A silent flow path or gas system does not fail the connect: it still returns true, only the
  // flag of that part drops to 0, and one message is shown.
  void silentPartStillConnects() {
    QFETCH(QString, rule);
    QFETCH(int, flowPath);
    QFETCH(int, gas);
    QFETCH(int, command);
    QFETCH(int, framesOfCommand);
    QFETCH(QString, message);
    QVERIFY(fixture_->Sim().Control(rule));
    QVERIFY(ConnectInstrument(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement(), true));
    QCOMPARE(int(fixture_->Status().InstrumentStatus.FlowPathPresent), flowPath);
    QCOMPARE(int(fixture_->Status().InstrumentStatus.GasPresent), gas);
    QCOMPARE(fixture_->Frames(command).size(), framesOfCommand);
    const auto shown = fixture_->Presenter().Messages();
    if (message.isEmpty()) {
      QVERIFY(shown.isEmpty());
    } else {
      // One message per silent part, however many frames and runs the probe needed.
      QCOMPARE(shown.size(), 1);
      QCOMPARE(shown[0].text, message);
      QCOMPARE(shown[0].caption, QStringLiteral("Error"));
    }
    // Channel detection still gives its full result after a probe has failed.
    QCOMPARE(int(fixture_->GetMethod().ChannelParams.ChannelConfig), 6);
  }

  // mode is what DetectChannelMode returns, config is what the connect stores in the method and
  // the status. The two agree from 0 upwards; the negative results are all stored as 255.
  void channelDetection_data() {
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("config");
    QTest::addColumn<bool>("channelCAsked");
    QTest::newRow("only B") << QStringList{"lamp 1:0", "lamp 3:0"} << 1 << 1 << true;
    QTest::newRow("A and C") << QStringList{"lamp 2:0"} << 4 << 4 << true;
    QTest::newRow("all three") << QStringList{} << 6 << 6 << true;
    QTest::newRow("only A") << QStringList{"lamp 2:0", "lamp 3:0"} << 0 << 0 << true;
    QTest::newRow("only C") << QStringList{"lamp 1:0", "lamp 2:0"} << 2 << 2 << true;
    // Here all three channels answer that they have no lamp, so the detection runs to the end and
    // C is asked. The two rows below break off at a channel that gives no usable answer.
    QTest::newRow("none") << QStringList{"lamp 1:0", "lamp 2:0", "lamp 3:0"} << -255 << 255 << true;
    // A timeout gives -2 and an unexpected status gives -1. Either one ends the detection at that
    // channel, so C is not asked any more.
    QTest::newRow("B times out twice") << QStringList{"silent 34.2"} << -2 << 255 << false;
    QTest::newRow("A answers another status") << QStringList{"status 34.1:5"} << -1 << 255 << false;
  }
  // Runs the detection twice under the same rules: first inside the connect, to see what gets
  // stored, then directly, to see the return value and the frames.
  void channelDetection() {
    QFETCH(QStringList, controls);
    QFETCH(int, mode);
    QFETCH(int, config);
    QFETCH(bool, channelCAsked);
    for (const QString& c : controls) QVERIFY(fixture_->Sim().Control(c));
    QVERIFY(ConnectInstrument(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement(), true));
    QCOMPARE(int(fixture_->GetMethod().ChannelParams.ChannelConfig), config);
    QCOMPARE(int(fixture_->Status().DetectedChannelMode), config);

    // The connect has already asked the channels. Without this, its frames would be counted too,
    // and the row with the silent B would find 6 frames instead of 3.
    fixture_->ClearFrames();
    QCOMPARE(DetectChannelMode(fixture_->Get(), fixture_->GetMethod()), mode);
    QCOMPARE(!fixture_->Frames(34, 3).isEmpty(), channelCAsked);
    if (mode == -2) QCOMPARE(fixture_->Frames(34, 2).size(), 3);  // two tries
  }

  void noContact() {
    // As the connect dialog does first: the watchdog then leaves the silent
    // line alone.
    LinkTestAccess::SetConnected(fixture_->Link(), false);
    // Left on by the earlier connection: the silent contact attempts must
    // not look like a lost link (message 57) as well.
    LinkTestAccess::LinkMonitoring(fixture_->Thread()) = true;
    QVERIFY(fixture_->Sim().Control("silent *"));
    // A streamed frame is enough for contact, as anyFrameCountsAsContact shows, so silencing the
    // replies alone would not make this connect fail.
    QVERIFY(fixture_->Sim().Control("stream off"));
    // Values that differ from the offline state, so that the change to 0 and 11 checked below can
    // be seen.
    fixture_->GetMethod().ChannelParams.ChannelConfig = 6;
    fixture_->GetMethod().ChannelParams.Element[0] = 2;
    // Shortened for this test only; the guard below sets 60000 again, even after a failed check.
    fixture_->Link().SetContactTime(5000);
    const auto contactTime = qScopeGuard([this] { fixture_->Link().SetContactTime(60000); });
    // Several silent attempts fit into the contact time.
    const ReplyFloor noFloor(0);
    const int64_t start = Clock::TickCount();
    QVERIFY(!ConnectInstrument(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement(), true));
    // The contact time, then a second before the message.
    QVERIFY(Clock::TickCount() - start >= 6000);
    QCOMPARE(fixture_->Presenter().Texts(), QStringList{kNoContactText});
    QVERIFY(!LinkTestAccess::Connected(fixture_->Link()));
    QVERIFY(fixture_->Link().Active());  // the port stays open
    // Only a lower bound, because the number of attempts that fit into the contact time depends on
    // how fast the test machine runs.
    QVERIFY(fixture_->Frames(38).size() >= 2);
    QCOMPARE(int(fixture_->GetMethod().SystemParams.InjectorSensorFlag), 1);
    QCOMPARE(int(fixture_->GetMethod().ChannelParams.ChannelConfig), 0);
    QCOMPARE(int(fixture_->GetMethod().ChannelParams.Element[0]), 11);
    QCOMPARE(fixture_->Host().newMeasurements, 1);
  }

  // The counterpart of noContact: the link check gets no answer in either test, but here the
  // stream goes on, and that makes the connect succeed without a message.
  void anyFrameCountsAsContact() {
    // The link check stays silent, but the instrument streams.
    QVERIFY(fixture_->Sim().Control("silent 38"));
    QVERIFY(ConnectInstrument(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement(), true));
    QVERIFY(fixture_->Presenter().Texts().isEmpty());
  }

  void portCannotBeOpened_data() {
    QTest::addColumn<bool>("showPortMessage");
    QTest::newRow("with message") << true;
    QTest::newRow("without message") << false;
  }
  // Maps COM9 to a path that does not exist, so opening the port fails. The flag only decides
  // whether a message appears; the offline state and the new measurement follow in both rows.
  void portCannotBeOpened() {
    QFETCH(bool, showPortMessage);
    // A copy of the current mapping with one entry added, so the other port names keep their
    // paths.
    auto mapping = SerialPortNames::Mapping();
    mapping.insert(QStringLiteral("COM9"), QStringLiteral("/nonexistent/ttyQ9"));
    SerialPortNames::SetMapping(mapping);
    fixture_->GetMethod().SystemParams.Port = QStringLiteral("COM9");
    fixture_->GetMethod().ChannelParams.ChannelConfig = 6;

    QVERIFY(!ConnectInstrument(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement(), showPortMessage));
    QVERIFY(!LinkTestAccess::Connected(fixture_->Link()));
    // The port never opened, so the link is not active, unlike in noContact, where the port opens
    // and stays open.
    QVERIFY(!fixture_->Link().Active());
    const QStringList expected =
        showPortMessage ? QStringList{MessageText(11, QStringLiteral("COM9"))} : QStringList{};
    QCOMPARE(fixture_->Presenter().Texts(), expected);
    // The expected text comes from MessageText itself, so this check is what shows that the port
    // name really got into it.
    if (showPortMessage) QVERIFY(expected[0].contains(QLatin1String("COM9")));
    QCOMPARE(int(fixture_->GetMethod().ChannelParams.ChannelConfig), 0);
    QCOMPARE(int(fixture_->GetMethod().ChannelParams.Element[0]), 11);
    QCOMPARE(int(fixture_->GetMethod().SystemParams.InjectorSensorFlag), 1);
    QCOMPARE(fixture_->Host().newMeasurements, 1);
  }

  // The connect dialog's reconnect on a port that is gone: over measured
  // rows (a carrier blank is enough) nothing of the measurement goes, its
  // channels and elements included; without any it is the offline state
  // and a new measurement.
  void failedReconnect_data() {
    QTest::addColumn<bool>("measured");
    QTest::newRow("measured rows") << true;
    QTest::newRow("nothing measured") << false;
  }
  void failedReconnect() {
    QFETCH(bool, measured);
    auto mapping = SerialPortNames::Mapping();
    mapping.insert(QStringLiteral("COM9"), QStringLiteral("/nonexistent/ttyQ9"));
    SerialPortNames::SetMapping(mapping);
    Method& method = fixture_->GetMethod();
    Measurement& measurement = fixture_->GetMeasurement();
    method.SystemParams.Port = QStringLiteral("COM9");
    method.ChannelParams.ChannelConfig = 6;
    // Different from one another and from the 11 of the offline state, so that both a reset and a
    // mix-up of channels would be noticed.
    const uint16_t elements[3] = {2, 3, 4};
    for (int c = 0; c < 3; ++c) method.ChannelParams.Element[c] = elements[c];
    SAMPLE_PARAMS blank;
    // The blank is added in both rows and only its Measured mark differs: a row that is merely
    // present in the list does not protect the measurement.
    blank.Measured = measured ? 1 : 0;
    measurement.StdBlankList.Add(blank);
    // Later tests use the same measurement, and a measured row left in its list would change what
    // their failed connects do.
    const auto clear = qScopeGuard([&measurement] { measurement.ClearSampleLists(); });

    QVERIFY(!ReconnectInstrument(fixture_->Get(), method, measurement, true));
    QCOMPARE(fixture_->Presenter().Texts(), QStringList{MessageText(11, QStringLiteral("COM9"))});
    QCOMPARE(int(method.SystemParams.InjectorSensorFlag), 1);
    if (measured) {
      QCOMPARE(int(method.ChannelParams.ChannelConfig), 6);
      for (int c = 0; c < 3; ++c) QCOMPARE(method.ChannelParams.Element[c], elements[c]);
      // No new measurement is started, since that would put the measured rows at risk.
      QCOMPARE(fixture_->Host().newMeasurements, 0);
      QCOMPARE(measurement.StdBlankList.Count(), 1);
    } else {
      QCOMPARE(int(method.ChannelParams.ChannelConfig), 0);
      for (int c = 0; c < 3; ++c) QCOMPARE(int(method.ChannelParams.Element[c]), 11);
      QCOMPARE(fixture_->Host().newMeasurements, 1);
    }
  }

  void resetSamplerNeedle_data() {
    QTest::addColumn<bool>("autoSampler");
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<int>("resets");
    QTest::addColumn<int>("inits");
    QTest::addColumn<bool>("message");
    QTest::newRow("no auto sampler: nothing sent") << false << QStringList{} << 0 << 0 << false;
    QTest::newRow("needle at rest") << true << QStringList{} << 1 << 0 << false;
    QTest::newRow("needle out of place: initialised")
        << true << QStringList{"needle 1"} << 1 << 1 << false;
    QTest::newRow("needle out of place, init fails")
        << true << QStringList{"needle 1", "silent 65"} << 1 << 1 << true;
    // The rule swallows only the first init, so the second one succeeds and no message is shown.
    // After a 255 a failed init is tried once more, while the row above, with the needle out of
    // place, stops after one.
    QTest::newRow("255, first init fails, second succeeds")
        << true << QStringList{"status 83:255", "silent 65:1"} << 1 << 2 << false;
    QTest::newRow("255, both inits fail")
        << true << QStringList{"status 83:255", "silent 65"} << 1 << 2 << true;
    QTest::newRow("255, first init succeeds")
        << true << QStringList{"status 83:255"} << 1 << 1 << false;
    QTest::newRow("other status: no message")
        << true << QStringList{"status 83:5"} << 1 << 0 << false;
    QTest::newRow("reset unanswered: no message")
        << true << QStringList{"silent 83"} << 1 << 0 << false;
  }
  // Counts the reset frames (83) and the init frames (65) for each answer to the reset. A message
  // appears only in the rows where the last init failed, not when the reset itself goes
  // unanswered.
  void resetSamplerNeedle() {
    QFETCH(bool, autoSampler);
    QFETCH(QStringList, rules);
    QFETCH(int, resets);
    QFETCH(int, inits);
    QFETCH(bool, message);
    QVERIFY(ConnectInstrument(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement(), true));
    // Drops the frames and messages of the connect, so that the counts below belong to
    // ResetSamplerNeedle alone.
    fixture_->ClearFrames();
    fixture_->Presenter().Clear();
    for (const QString& r : rules) QVERIFY(fixture_->Sim().Control(r));
    fixture_->GetMethod().MeasureParams.IsASC = autoSampler ? 1 : 0;

    ResetSamplerNeedle(fixture_->Get(), fixture_->GetMethod());

    QCOMPARE(fixture_->Frames(83).size(), resets);
    const auto initFrames = fixture_->Frames(65);
    QCOMPARE(initFrames.size(), inits);
    for (const auto& f : initFrames) QCOMPARE(f[10], 15);
    const QStringList expected =
        message ? QStringList{QStringLiteral("Needle reset command sending failed!")}
                : QStringList{};
    QCOMPARE(fixture_->Presenter().Texts(), expected);
  }

  void liquidLevels_data() {
    QTest::addColumn<int>("flowPath");
    QTest::addColumn<int>("injector");
    QTest::newRow("both") << 1 << 1;
    QTest::newRow("flow path only") << 1 << 0;
    QTest::newRow("injector only") << 0 << 1;
    QTest::newRow("neither") << 0 << 0;
  }
  // Sets the two presence flags by hand after the connect and expects one query for each part
  // marked as present. The flags are 0 or 1, so they serve as the expected frame counts as well.
  void liquidLevels() {
    QFETCH(int, flowPath);
    QFETCH(int, injector);
    QVERIFY(ConnectInstrument(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement(), true));
    fixture_->ClearFrames();
    fixture_->Status().InstrumentStatus.FlowPathPresent = static_cast<uint8_t>(flowPath);
    fixture_->Status().InstrumentStatus.InjectorSensorsPresent = static_cast<uint8_t>(injector);
    RefreshLiquidLevels(fixture_->Get());
    QCOMPARE(fixture_->Frames(151).size(), flowPath);
    QCOMPARE(fixture_->Frames(82).size(), injector);
    // Back to 1 after the rows that clear it, because connectProbesTheInstrument compares the
    // method's InjectorSensorFlag with this status.
    fixture_->Status().InstrumentStatus.InjectorSensorsPresent = 1;
  }

  void bottlePressure_data() {
    QTest::addColumn<int>("generation");
    QTest::addColumn<int>("flowPath");
    QTest::addColumn<bool>("fromWorker");
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown") << 1 << 1 << false << true;
    QTest::newRow("from the keep-alive thread") << 2 << 1 << true << true;
    QTest::newRow("generation 3: not read") << 3 << 1 << false << false;
    QTest::newRow("no flow path: not read") << 1 << 0 << false << false;
  }
  // The pressure is read only with a flow path present and not for generation 3; otherwise no
  // frame goes out and the window's text stays empty.
  void bottlePressure() {
    QFETCH(int, generation);
    QFETCH(int, flowPath);
    QFETCH(bool, fromWorker);
    QFETCH(bool, shown);
    QVERIFY(ConnectInstrument(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement(), true));
    QVERIFY(fixture_->Sim().Control("pressure 12"));
    fixture_->ClearFrames();
    fixture_->Status().InstrumentGeneration = static_cast<uint8_t>(generation);
    fixture_->Status().InstrumentStatus.FlowPathPresent = static_cast<uint8_t>(flowPath);

    if (fromWorker) {
      std::atomic<bool> done{false};
      std::thread worker([this, &done] {
        ShowBottlePressure(fixture_->Get());
        done = true;
      });
      // Waits with the event loop running. Joining straight away would block this thread, and
      // anything the worker hands over to it could not be carried out.
      QTRY_VERIFY(done.load());
      worker.join();
      // The text may reach the window only after the worker has finished, so it gets a wait of its
      // own.
      QTRY_VERIFY(!fixture_->Host().pressure.isEmpty());
    } else {
      ShowBottlePressure(fixture_->Get());
    }
    QCOMPARE(fixture_->Frames(150).size(), shown ? 1 : 0);
    QCOMPARE(fixture_->Host().pressure,
             shown ? QStringLiteral("Bottle Pressure:%1 KPa")
                         .arg(fixture_->Status().InstrumentReadings.BottlePressure.load(), 0, 'f', 1)
                   : QString());
    // The comparison above takes its number from the status, so this one ties the text to the 12
    // given to the simulator.
    if (shown) QVERIFY(fixture_->Host().pressure.startsWith(QLatin1String("Bottle Pressure:12.0")));
    QVERIFY(!fixture_->Host().offGuiThread);
  }

  // The keep-alive reads the pressure every 15 s: the window gets a text
  // (and is woken) only when it changed.
  void bottlePressureHandedOnlyWhenChanged() {
    QVERIFY(ConnectInstrument(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement(), true));
    fixture_->Status().InstrumentGeneration = 1;
    fixture_->Status().InstrumentStatus.FlowPathPresent = 1;
    QVERIFY(fixture_->Sim().Control("pressure 12"));
    ShowBottlePressure(fixture_->Get());
    QVERIFY(fixture_->Host().pressure.startsWith(QLatin1String("Bottle Pressure:12.0")));
    // Emptying the window's copy makes a second hand-over visible: with the pressure unchanged it
    // has to stay empty.
    fixture_->Host().pressure.clear();
    ShowBottlePressure(fixture_->Get());
    QVERIFY(fixture_->Host().pressure.isEmpty());
    QVERIFY(fixture_->Sim().Control("pressure 13"));
    ShowBottlePressure(fixture_->Get());
    QVERIFY(fixture_->Host().pressure.startsWith(QLatin1String("Bottle Pressure:13.0")));
    // Another window has been shown nothing yet.
    RecordingConnectHost other;
    fixture_->Get().SetConnectHost(&other);
    ShowBottlePressure(fixture_->Get());
    // Put back before the next check, because a failed check would return and leave a pointer to
    // the local host behind.
    fixture_->Get().SetConnectHost(&fixture_->Host());
    QVERIFY(other.pressure.startsWith(QLatin1String("Bottle Pressure:13.0")));
    // Each of the four calls reads the pressure from the instrument; only handing over the text is
    // skipped when nothing changed.
    QCOMPARE(fixture_->Frames(150).size(), 4);
  }

  void referenceLight_data() {
    QTest::addColumn<float>("reading");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("moves");
    QTest::addColumn<int>("lastSteps");
    QTest::addColumn<int>("lastTime");
    QTest::addColumn<bool>("stream");
    // 450 lies in the window, so the opening move of 400 steps is the only one.
    QTest::newRow("already in the window") << 450.0f << 0 << 1 << 400 << 5 << true;
    // Each raising step keeps a reading; after 268 of them the motor goes
    // back to the first (brightest) one: 3 * 268 steps.
    QTest::newRow("dark: back to the brightest") << 100.0f << 0 << 1 + 268 + 1 << 3 * 268 << 20 << true;
    // The stream stopped: no point is made after the first move, so nothing
    // is judged and nothing more moves.
    QTest::newRow("stream stopped: no reading")
        << 100.0f << int(ReferenceLightNoReading) << 1 << 400 << 5 << false;
    // The reading never comes down: bounded at 600 steps, failure.
    QTest::newRow("stuck bright: bounded")
        << 900.0f << int(ReferenceLightStuckHigh) << 1 + ReferenceLightMaxReadings << 3 << 2 << true;
  }
  // The simulated reading does not react to the motor, so each row holds one brightness and checks
  // how the search ends: its result, the number of moves and the last move.
  void referenceLight() {
    QFETCH(float, reading);
    QFETCH(int, result);
    QFETCH(int, moves);
    QFETCH(int, lastSteps);
    QFETCH(int, lastTime);
    QFETCH(bool, stream);
    QVERIFY(ConnectInstrument(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement(), true));
    // Hundreds of moves are counted frame by frame: a reply wait that runs
    // out on a loaded machine would re-send one and add a frame.  The
    // simulator answers at once, so longer waits only guard against that.
    Clock::SetTimeScale(0.2);
    const auto restoreScale = qScopeGuard([] { Clock::SetTimeScale(kScale); });
    // Raw values are ten times the reading: 450 is sent as 4500. The second raw value belongs to
    // channel 2, which is LivePoint(1).
    const int raw = int(reading * 10);
    QVERIFY(fixture_->Sim().Control(QStringLiteral("raw=1000,%1,1000").arg(raw)));
    // The reading has to be in before the stream may stop. The row with the stopped stream thus
    // keeps an old value of 100 in place and shows that the routine does not judge by it.
    QTRY_COMPARE(fixture_->GetMeasurement().Live().LivePoint(1), reading);
    if (!stream) QVERIFY(fixture_->Sim().Control("stream off"));
    fixture_->ClearFrames();

    QCOMPARE(AutoAdjustReferenceLight(fixture_->Get(), fixture_->GetMeasurement(), 2), result);

    const auto frames = fixture_->Frames(177);
    QCOMPARE(frames.size(), moves);
    // The step count is sent high byte first: 400 goes out as 1 and 144, since 1 * 256 + 144 =
    // 400.
    QCOMPARE(frames[0].mid(3, 4), (QList<int>{2, 0, 400 >> 8, 400 & 0xFF}));
    const auto& last = frames.last();
    // For the dark row this is 3 * 256 + 36 = 804, the 3 * 268 steps back.
    QCOMPARE(last[5] * 256 + last[6], lastSteps);
    QCOMPARE(last[10], lastTime);
    // The two calls to the host come once each and in this order, in the failing rows as well, so
    // the window is not left in the first state.
    QCOMPARE(fixture_->Host().stopStates, (QList<bool>{false, true}));
  }

  // The status rule stays in force for both halves, so every move is refused and only the reading
  // changes. At 900 the light has to go down, at 100 up, and each direction has its own result.
  void referenceLightMoveFails() {
    QVERIFY(ConnectInstrument(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement(), true));
    QVERIFY(fixture_->Sim().Control("status 177:5"));
    QVERIFY(fixture_->Sim().Control("raw=9000,1000,1000"));
    QTRY_COMPARE(fixture_->GetMeasurement().Live().LivePoint(0), 900.0f);
    QCOMPARE(AutoAdjustReferenceLight(fixture_->Get(), fixture_->GetMeasurement(), 1), int(ReferenceLightDownFailed));
    QVERIFY(fixture_->Sim().Control("raw=1000,1000,1000"));
    QTRY_COMPARE(fixture_->GetMeasurement().Live().LivePoint(0), 100.0f);
    QCOMPARE(AutoAdjustReferenceLight(fixture_->Get(), fixture_->GetMeasurement(), 1), int(ReferenceLightUpFailed));
  }

  void gasFlowTexts_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("shield");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("message");
    QTest::newRow("sent") << "300"
                          << "600"
                          << "" << true << 1 << "";
    QTest::newRow("upper bound") << "1000"
                                 << "1000"
                                 << "" << true << 1 << "";
    // Numbers out of range are refused before anything is sent, hence 0 frames, and the message
    // tells which of the two flows was wrong.
    QTest::newRow("carrier too high")
        << "1001"
        << "600"
        << "" << false << 0 << "Argon flow range is 0~1000/min, please input again";
    QTest::newRow("shield too high")
        << "300"
        << "2000"
        << "" << false << 0 << "Shield gas flow range is 0-1000ml/min, please input again!";
    QTest::newRow("negative refused")
        << "-1"
        << "600"
        << "" << false << 0 << "Argon flow range is 0~1000/min, please input again";
    // 65836 - 65536 = 300, so a number cut to 16 bits before the range check would slip through as
    // a valid flow.
    QTest::newRow("65836 does not pass as 300")
        << "300"
        << "65836"
        << "" << false << 0 << "Shield gas flow range is 0-1000ml/min, please input again!";
    QTest::newRow("no number")
        << "3x0"
        << "600"
        << "" << false << 0
        << "Set the argon carrier gas, shield gas flow rate error, please input again";
    // An unanswered send is repeated once, so a single lost reply costs one more frame but no
    // message. The row below uses up both sends and fails.
    QTest::newRow("first send unanswered, second done") << "300"
                                                        << "600"
                                                        << "silent 1:1" << true << 2 << "";
    QTest::newRow("never answered")
        << "300"
        << "600"
        << "silent 1" << false << 2 << "Set carrier and shielding traffic command errors";
  }
  void gasFlowTexts() {
    QFETCH(QString, carrier);
    QFETCH(QString, shield);
    QFETCH(QString, rule);
    QFETCH(bool, ok);
    QFETCH(int, frames);
    QFETCH(QString, message);
    QVERIFY(ConnectInstrument(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement(), true));
    fixture_->ClearFrames();
    fixture_->Presenter().Clear();
    if (!rule.isEmpty()) QVERIFY(fixture_->Sim().Control(rule));
    // Numbers that no row enters, so that in the successful rows the checks below hold only if the
    // call stored the flows itself.
    fixture_->GetMethod().SamplingParams.GasAmt = 1;
    fixture_->GetMethod().SamplingParams.PBGasAmt = 2;

    QCOMPARE(ApplyGasFlowTexts(fixture_->Get(), fixture_->GetMethod(), carrier, shield), ok);
    const auto sent = fixture_->Frames(1);
    QCOMPARE(sent.size(), frames);
    if (ok) {
      QCOMPARE(int(fixture_->GetMethod().SamplingParams.GasAmt), carrier.toInt());
      QCOMPARE(int(fixture_->GetMethod().SamplingParams.PBGasAmt), shield.toInt());
      // High byte first: 300 is 1 * 256 + 44 and 600 is 2 * 256 + 88.
      QCOMPARE(sent[0][3] * 256 + sent[0][4], carrier.toInt());
      QCOMPARE(sent[0][5] * 256 + sent[0][6], shield.toInt());
    }
    const QStringList expected = message.isEmpty() ? QStringList{} : QStringList{message};
    QCOMPARE(fixture_->Presenter().Texts(), expected);
  }

  // The call runs in a worker, but the function that supplies the texts has to run on the GUI
  // thread, and the worker gets the pair back before it sends the flows.
  void gasFlowsFromWorkerReadTextsOnGuiThread() {
    QVERIFY(ConnectInstrument(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement(), true));
    fixture_->ClearFrames();
    std::atomic<bool> readOnGui{false};
    std::atomic<bool> result{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
      result = ApplyGasFlowsFromAnyThread(fixture_->Get(), fixture_->GetMethod(), [&] {
        // The application object belongs to the GUI thread, so comparing with its thread shows
        // where the texts are read.
        readOnGui = QThread::currentThread() == QCoreApplication::instance()->thread();
        return std::pair{QStringLiteral("250"), QStringLiteral("550")};
      });
      done = true;
    });
    // The event loop has to run here: a join at this point would block the very thread that must
    // supply the texts, and both threads would wait for each other.
    QTRY_VERIFY(done.load());
    worker.join();
    QVERIFY(readOnGui.load());
    QVERIFY(result.load());
    QCOMPARE(int(fixture_->GetMethod().SamplingParams.GasAmt), 250);
    QCOMPARE(int(fixture_->GetMethod().SamplingParams.PBGasAmt), 550);
    QCOMPARE(fixture_->Frames(1).size(), 1);
  }

 private:
  // Exists from initTestCase to cleanupTestCase; the tests share it and rely on the Reset in init.
  std::unique_ptr<ConnectFixture> fixture_;
};

// Supplies main with the application object whose event loop the timers and the QTRY waits need.
// The moc output is included after it because the Q_OBJECT class is declared in this source file
// rather than in a header.
QTEST_MAIN(TestConnect)
#include "tst_Connect.moc"
#include "support/LinkTestAccess.h"
