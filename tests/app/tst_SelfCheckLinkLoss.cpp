// The self-diagnosis of the real program losing its instrument, as a
// service engineer found it: every item ticked, the simulator killed a few
// seconds into the module tests, the reconnect question answered Cancel.
// The wizard runs to its end, and the saved report says the link was lost
// at its head and gives no "Normal" or "Abnormal" for any item of the
// module tests whose values were not read: each says "not tested (link
// lost)", and no value that looks measured is printed for it.
#include <QDir>
#include <QFile>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>

#include "../support/ScriptedProgram.h"
#include "../support/SelfCheckScript.h"
#include "../support/SimProcess.h"
#include "foundation/TextCodec.h"

namespace {

QByteArray SelfCheckLossScript() {
  return selfcheck::Script(
      "wait-until 600000 SelfForm/TestsHeading text = 功能模块诊断中断：与仪器的通信已断开\n"
      "click SelfForm/btnNext\n"
      "wait-window SelfForm/mmo\n"
      "answer-file Data/lost.txt\n"
      "click SelfForm/btnFinish\n"
      "wait-run-end\n"
      "quit\n");
}

}  // namespace

class tst_SelfCheckLinkLoss : public QObject {
  Q_OBJECT

  QTemporaryDir base_;

 private slots:
  void linkLostDuringThePowerTest() {
    QVERIFY(base_.isValid());
    const scripted::SharedClock clock(base_.filePath(QStringLiteral("clock")));
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), 1.0, selfcheck::SimArguments(clock));
    QVERIFY(sim.Start());
    const QString folder = scripted::MakeFolder(base_.path(), QStringLiteral("lost"), sim.PtyPath(), SelfCheckLossScript());
    QVERIFY(QDir(folder).mkpath(QStringLiteral("Data")));
    // Killed once the power test has read three samples; the question
    // whether to reconnect is answered Cancel.
    bool killed = false;
    const scripted::Run run = scripted::RunProgram(
        sim, folder, 1.0, QStringLiteral("2"), {}, selfcheck::Environment(clock), 800000, [&] {
          if (!killed && sim.CountReceived(36) >= 3) {
            sim.Kill();
            killed = true;
          }
        });
    QVERIFY(killed);
    QVERIFY2(run.exitCode == 0, qPrintable(run.log.join(u'\n')));
    QVERIFY2(run.log.filter(QStringLiteral("script-error")).isEmpty(), qPrintable(run.log.join(u'\n')));

    QFile file(folder + QStringLiteral("/Data/lost.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString report = TextCodec::FromLocal8(file.readAll());
    // The head says so.
    QVERIFY2(report.contains(QStringLiteral("Link lost: the instrument stopped answering during the module tests")),
             qPrintable(report));
    // The module tests: the samples read before the kill are kept, nothing
    // after it has a verdict or a value.
    const QString tests = report.mid(report.indexOf(QStringLiteral("3.\tDiagnosis information")));
    QVERIFY(tests.contains(QStringLiteral("      00 : 5.00 \t12.00")));
    QVERIFY(tests.contains(QStringLiteral("      29 : not tested (link lost)\r\n")));
    QVERIFY2(!tests.contains(QStringLiteral("Normal")), qPrintable(tests));
    for (const char* line : {"+Exchange lamp function:  not tested (link lost)\r\n",
                             "+Temperature Control at 100°C: not tested (link lost)\r\n",
                             "+Light path initialization: not tested (link lost)\r\n",
                             "+Negative high voltage:  not tested (link lost)\r\n",
                             "+Pressure value:  not tested (link lost)\r\n",
                             "+Test 1 : not tested (link lost)\r\n", "+Test 4 : not tested (link lost)\r\n"})
      QVERIFY2(tests.contains(QString::fromUtf8(line)), line);
    QVERIFY(!tests.contains(QStringLiteral("0.00 KPa")));
    QVERIFY(!tests.contains(QStringLiteral("000,")));
  }
};

QTEST_MAIN(tst_SelfCheckLinkLoss)
#include "tst_SelfCheckLinkLoss.moc"
