// A whole automatic run in process against the instrument simulator: carrier
// blanks until stable, a zero and three standards, the curve, a stable
// carrier blank, a sample blank and three unknowns, taken from the
// simulator's solutions file.  The run ends by itself; the unknowns come out
// at the simulator's concentrations.
#include <QStringLiteral>
#include <QTest>
#include <cmath>

#include "core/Calibration.h"
#include "measure/ProcedureFixture.h"

class tst_WholeRun : public QObject {
  Q_OBJECT
 private slots:
  void automaticRun() {
    // Time scaled no further than a loaded two-core machine still keeps the
    // peaks inside their reading windows.
    ProcedureFixture f(0.06);
    QVERIFY(f.Start());
    f.method.MeasureParams.IsAutoRepeat = 1;
    f.page->AutoSelectTickMs = 10;
    // Peaks well above the range where small signals are scaled down, with
    // some noise on the live signal.  The noise is kept small beside the
    // bound below: at 0.5 the smallest unknown's result (a 32-unit area less
    // a sample blank, each with an area noise of about 0.5) spread by about
    // 1 % from run to run, so a run whose points met the noise differently
    // (any loaded machine) fell outside 2 % about one time in ten.  At 0.1
    // the spread is a fifth of that.
    QVERIFY(f.sim.Control("gain 40,400,80"));
    QVERIFY(f.sim.Control("noise 0.1"));
    // Standards of rack 1, tray type 1 (sim/examples/solutions.txt).
    const float standards[4][3] = {{0, 0, 0}, {1, 0.2f, 0.5f}, {2, 0.4f, 1}, {4, 0.8f, 2}};
    const int positions[4] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i)
      f.AddRow(f.measurement.StdList, -1, {1, 1, positions[i]}, {standards[i][0], standards[i][1], standards[i][2]});
    f.AddRow(f.measurement.UnkBlankList, -1, {1, 1, 1});
    const float truth[3][3] = {{3.1f, 0.55f, 1.7f}, {5.4f, 0.9f, 2.6f}, {0.8f, 0.1f, 0.4f}};
    for (int i = 0; i < 3; ++i) f.AddRow(f.measurement.UnkList, -1, {2, 1, i + 1});

    f.page->StartMeasure();

    // The run ended by itself with every row measured.
    QCOMPARE(f.measurement.Measuring.load(), uint8_t(0));
    QVERIFY(f.runLog.contains(QStringLiteral("Start Measure finished!")));
    QVERIFY(f.presenter.Texts().isEmpty());
    QVERIFY(f.measurement.StdBlankList.Count() >= 4);
    for (const TSampleList* list :
         {&f.measurement.StdBlankList, &f.measurement.StdList, &f.measurement.UnkBlankList, &f.measurement.UnkList})
      for (int i = 0; i < list->Count(); ++i) QVERIFY(list->GetItems(i)->Measured);
    for (int c = 0; c < 3; ++c)
      QVERIFY2(f.method.CurveCorrelation[c] > 0.999, qPrintable(QString::number(f.method.CurveCorrelation[c])));
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < 3; ++c) {
        const double conc = f.measurement.UnkList.GetItems(i)->Conc[c];
        QVERIFY2(std::abs(conc - truth[i][c]) <= 0.02 * truth[i][c],
                 qPrintable(QStringLiteral("sample %1 channel %2: %3 for %4").arg(i).arg(c).arg(conc).arg(truth[i][c])));
      }
  }
};

QTEST_MAIN(tst_WholeRun)
#include "tst_WholeRun.moc"
