// The measurement procedure against the instrument simulator, stopped
// before each of its steps in turn: nothing goes out after the stop
// command, no box is shown, and the next start begins with the measurement
// wash.
#include <QStringList>
#include <QStringLiteral>
#include <QTest>

#include "measure/ProcedureFixture.h"

class tst_MeasureProcedureStops : public QObject {
  Q_OBJECT
 private slots:
  void stopBeforeEachStep();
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
    // Nothing was sent after the stop command.
    const QList<QList<int>> frames = f.FramesOf();
    int stopAt = -1;
    for (int i = 0; i < frames.size(); ++i)
      if (frames[i][2] == 0) stopAt = i;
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

QTEST_MAIN(tst_MeasureProcedureStops)
#include "tst_MeasureProcedureStops.moc"
