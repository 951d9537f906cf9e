// The measurement procedure's intake steps whose reply never comes, against
// the instrument simulator: the message and run-log line of each, the valve
// to waste, and the procedure going on.
#include <QByteArray>
#include <QStringLiteral>
#include <QTest>

#include "foundation/MessageTable.h"

#include "measure/ProcedureFixture.h"

class tst_MeasureProcedureIntakeFaults : public QObject {
  Q_OBJECT
 private slots:
  void intakeFailures_data();
  void intakeFailures();
};

void tst_MeasureProcedureIntakeFaults::intakeFailures_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<int>("message");
  QTest::addColumn<int>("messageAfterStop");
  QTest::addColumn<QString>("log");
  QTest::addColumn<QString>("logByHand");
  QTest::newRow("first carrier") << 116 << 121 << 120 << QString::fromUtf8("双光束测量中 等待第一次进载液超时错误")
                                 << QString::fromUtf8("双光束手动测量中 第一次进载液超时错误");
  QTest::newRow("sample") << 117 << 125 << 124 << QString::fromUtf8("双光束测量中 进样品超时错误")
                          << QString::fromUtf8("双光束手动测量中 进样超时错误");
  QTest::newRow("second carrier") << 118 << 129 << 128 << QString::fromUtf8("双光束测量中 第二次进载液超时错误")
                                  << QString::fromUtf8("双光束手动测量中 第二次进载液超时错误");
}

void tst_MeasureProcedureIntakeFaults::intakeFailures() {
  QFETCH(int, command);
  QFETCH(int, message);
  QFETCH(int, messageAfterStop);
  QFETCH(QString, log);
  QFETCH(QString, logByHand);
  struct Case {
    bool byHand;
    bool stopPressedBefore;
  };
  for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}}) {
    ProcedureFixture f(ProcedureFixture::kLostReply);
    QVERIFY(f.Start());
    if (c.byHand) {
      f.method.MeasureParams.IsASC = 0;
      f.method.MeasureParams.ManualDelayTime = 1;
    }
    SAMPLE_PARAMS* row = f.OneStandard();
    QVERIFY(f.sim.Control(QStringLiteral("silent %1:1").arg(command)));
    f.sim.ClearFrames();
    if (c.stopPressedBefore) {
      // A Stop earlier in this row chooses the other text of the pair; the
      // procedure itself is not stopped by it here.
      f.page->Procedure().OnStopCheck = [&](const char* step) {
        if (QByteArray(step) == "bottle pressure") f.measurement.Run.StopPressed = 1;
      };
    }
    f.page->Procedure().MeasureSample(ListStandard);
    QVERIFY(f.presenter.Texts().contains(Msg(c.stopPressedBefore ? messageAfterStop : message)));
    QVERIFY2(f.runLog.contains(c.byHand ? logByHand : log), qPrintable(f.runLog.join('|')));
    // Valve 9 switched to waste right after the silent step.
    const QList<QList<int>> frames = f.FramesOf({command, 127, 119});
    QCOMPARE(ProcedureFixture::Commands(frames), (QList<int>{command, 127, 119}));
    QCOMPARE(ProcedureFixture::Data(frames[1]).mid(0, 2), (QList<int>{9, 1}));
    // The procedure went on: the push, the acquisition and the wash
    // happened.  A reading without its sample is not used.
    const bool withoutSample = command == 117;
    QCOMPARE(bool(row->Measured), !withoutSample);
    QCOMPARE(row->DataList ? row->DataList->Count() : 0, withoutSample ? 0 : 1);
    QCOMPARE(f.presenter.Texts().filter(QStringLiteral("this reading is not used")).size(), withoutSample ? 1 : 0);
    QVERIFY(!f.FramesOf({120}).isEmpty());
  }
}

QTEST_MAIN(tst_MeasureProcedureIntakeFaults)
#include "tst_MeasureProcedureIntakeFaults.moc"
