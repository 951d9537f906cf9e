// The measurement procedure against the instrument simulator, stopped
// before each of its steps in turn: nothing goes out after the stop
// command, no box is shown, and the next start begins with the measurement
// wash.
#include <QStringList>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>

#include "foundation/Clock.h"

#include "measure/ProcedureFixture.h"

class tst_MeasureProcedureStops : public QObject {
  Q_OBJECT
 private slots:
  void stopBeforeEachStep();
  void stopDuringTheFirstStandardsAdjustment_data();
  void stopDuringTheFirstStandardsAdjustment();
  void stopBeforeTheIntakeEndsTheReferenceCapture();
};

void tst_MeasureProcedureStops::stopBeforeEachStep() {
  // The names of the stop checks one reading with the auto sampler passes.
  QStringList steps;
  {
    ProcedureFixture f;
    QVERIFY(f.Start());
    f.OneStandard();
    f.page->Procedure().OnStopCheck = [&](const char* step) { steps << QString::fromLatin1(step); };
    f.page->Procedure().MeasureSample(ListStandard);
  }
  QVERIFY(steps.size() >= 15);
  for (const QString& step : steps) {
    ProcedureFixture f;
    QVERIFY(f.Start());
    f.OneStandard();
    f.sim.ClearFrames();
    int stopFrames = -1;
    f.page->Procedure().OnStopCheck = [&](const char* now) {
      if (stopFrames < 0 && QString::fromLatin1(now) == step) {
        f.page->StopMeasurement();
        stopFrames = 0;
      }
    };
    f.page->Procedure().MeasureSample(ListStandard);
    QVERIFY2(stopFrames == 0, qPrintable(step));
    // Nothing was sent after the stop command. The terminal hands the
    // written frames to the simulator on its own time: on a busy machine the
    // stop frame can come after the simulator's answer to the look.
    QList<QList<int>> frames;
    int stopAt = -1;
    SimInstrument::WaitFor([&] {
      frames = f.FramesOf();
      for (int i = 0; i < frames.size(); ++i)
        if (frames[i][2] == 0) stopAt = i;
      return stopAt >= 0;
    }, 10000);
    QVERIFY2(stopAt >= 0, qPrintable(step));
    QList<int> after;
    for (int i = stopAt + 1; i < frames.size(); ++i) after << frames[i][2];
    QVERIFY2(after.isEmpty(), qPrintable(step + QStringLiteral(": ") + QString::number(after.value(0))));
    QVERIFY2(f.presenter.Texts().isEmpty(), qPrintable(step));

    // The next Start begins with the measurement wash of 30 s.
    if (step == steps.first() || step == QStringLiteral("push") || step == steps.last()) {
      f.sim.ClearFrames();
      f.page->Procedure().OnStopCheck = {};
      f.page->Procedure().MeasureSample(ListStandard);
      const QList<QList<int>> next = f.FramesOf({120, 49, 99, 116, 119});
      QVERIFY(!next.isEmpty());
      QCOMPARE(next.first()[2], 120);
      QCOMPARE(next.first()[10], 30);
    }
  }
}

// A double-beam reading captures the reference light from the switch to it
// until the reference is taken; a Stop in between ends that capture too
// (it went on gathering every live point until the next reading).
void tst_MeasureProcedureStops::stopBeforeTheIntakeEndsTheReferenceCapture() {
  for (const char* step : {"bottle pressure", "liquid levels"}) {
    ProcedureFixture f;
    QVERIFY(f.Start());
    f.measurement.DoubleBeamMode = 1;
    f.measurement.LampStates[1] = LampStopped;
    f.OneStandard(1, 2, {1, 0.2f, 0.5f});
    bool stopped = false;
    f.page->Procedure().OnStopCheck = [&](const char* now) {
      if (!stopped && QByteArray(now) == step) {
        QVERIFY(f.measurement.Live().Capturing(CaptureList::Reading));
        f.page->StopMeasurement();
        stopped = true;
      }
    };
    f.page->Procedure().MeasureSample(ListStandard);
    QVERIFY2(stopped, step);
    QVERIFY2(!f.measurement.Live().Capturing(CaptureList::Reading), step);
  }
}

QTEST_MAIN(tst_MeasureProcedureStops)
#include "tst_MeasureProcedureStops.moc"

// The first standard of a double-beam run initialises the optical path
// (20 s) and adjusts the reference light of each channel in use, the later
// channels' lamps dark meanwhile.  The main window's Stop stays live there:
// pressed while the optical path's reply is withheld, or during channel A's
// adjustment, it ends the reading within 3 s of program time; after its stop
// of everything only the lamps' currents go out again, and only when the
// adjustment had darkened them.
void tst_MeasureProcedureStops::stopDuringTheFirstStandardsAdjustment_data() {
  QTest::addColumn<bool>("inAdjustment");
  QTest::newRow("optical initialisation") << false;
  QTest::newRow("reference adjustment") << true;
}

void tst_MeasureProcedureStops::stopDuringTheFirstStandardsAdjustment() {
  QFETCH(bool, inAdjustment);
  ProcedureFixture f;
  QVERIFY(f.Start());
  f.measurement.DoubleBeamMode = 1;
  f.measurement.LampStates[1] = LampStopped;  // channel B's lamp is off
  f.method.LampParams.MainCurrent[0] = 30;
  f.method.LampParams.AuxCurrent[0] = 31;
  f.method.LampParams.MainCurrent[2] = 50;
  f.method.LampParams.AuxCurrent[2] = 51;
  SAMPLE_PARAMS* row = f.OneStandard(1, 2, {1, 0.2f, 0.5f});
  if (!inAdjustment) QVERIFY(f.sim.Control("silent 179"));
  f.sim.ClearFrames();

  // The Stop button as the main window shows it; a press on it while it is
  // disabled does nothing.
  bool stopLive = true;
  f.host.enableStopButton = [&](bool on) { stopLive = on; };
  bool pressed = false;
  int64_t stoppedAt = -1;
  const auto press = [&] {
    if (pressed) return;
    pressed = true;
    if (!stopLive) return;
    f.page->StopMeasurement();
    stoppedAt = Clock::TickCount();
  };
  // Pressed once the optical path's command is the last one out: its reply
  // is awaited.
  QTimer poll;
  if (!inAdjustment) {
    QObject::connect(&poll, &QTimer::timeout, [&] {
      const QList<QList<int>> frames = f.FramesOf();
      if (!frames.isEmpty() && frames.last()[2] == 179) press();
    });
    poll.start(2);
  }
  f.host.checkReferenceBeam = [&](int channel) {
    f.referenceChecks << channel;
    if (inAdjustment && channel == 1) press();
  };
  f.page->Procedure().MeasureSample(ListStandard);
  poll.stop();
  QVERIFY2(stoppedAt >= 0, "the Stop was not live");
  QVERIFY2(Clock::TickCount() - stoppedAt < 3000, qPrintable(QString::number(Clock::TickCount() - stoppedAt)));
  QVERIFY(!row->Measured);
  QVERIFY2(f.presenter.Texts().isEmpty(), qPrintable(f.presenter.Texts().join(u'\n')));
  QCOMPARE(f.referenceChecks, inAdjustment ? QList<int>{1} : QList<int>{});

  const QList<QList<int>> frames = f.FramesOf();
  int stopAt = -1;
  for (int i = 0; i < frames.size() && stopAt < 0; ++i)
    if (frames[i][2] == 0) stopAt = i;
  QVERIFY(stopAt >= 0);
  const QList<QList<int>> after = frames.mid(stopAt + 1);
  if (!inAdjustment) {
    QVERIFY2(after.isEmpty(), qPrintable(QString::number(after.value(0).value(2))));
    return;
  }
  // A was lit alone for its adjustment: A and C get their currents back.
  QCOMPARE(ProcedureFixture::Commands(after), QList<int>{2});
  QCOMPARE(ProcedureFixture::Data(after[0]).mid(0, 6), (QList<int>{30, 31, 0, 0, 50, 51}));
}
