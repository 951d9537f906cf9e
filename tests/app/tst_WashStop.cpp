// The 255-s first washing of the flow circuit (debug mode's service tab), in
// the staged program against the simulator, stopped by "Liquid circuit stop"
// and by a close of the main window.  The simulator never answers the wash,
// so only a stop that reaches it ends the wash's wait before its 255 s: the
// flow circuit's stop goes out after the wash, no wash failure is shown and
// the program ends through its close questions.  The stop comes once the
// simulator has received the wash (the test makes "wash-sent" for the
// script), never after a pause: on a loaded machine the gas command before
// the wash may still await its reply then, and the stop would end the wash
// before it was sent.
#include <QDir>
#include <QFile>
#include <QStringLiteral>
#include <QTest>

#include "support/ScriptedProgram.h"
#include "support/SimProcess.h"

namespace {

constexpr int kWashCommand = 130;
constexpr int kStopCommandCode = 0;
constexpr double kWashScale = 0.1;

const QByteArray kWashStartup = QByteArray(scripted::kStartup) +
    "trigger SetupBtn\nset SetupForm/PageControl Flow circuit setting\nclick SetupForm/Button2\nwait-file wash-sent\n";

}  // namespace

class tst_WashStop : public QObject {
  Q_OBJECT

  scripted::RunsFolder base_;

 private slots:
  void initTestCase() { QVERIFY2(base_.Ready(), "build the Qelto target first"); }

  void washEndsOnItsStop_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::newRow("Liquid circuit stop")
        << QByteArray("click SetupForm/StopButton\nwait-enabled SetupForm/Button2\nquit\n");
    QTest::newRow("close") << QByteArray("quit\n");
  }
  void washEndsOnItsStop() {
    QFETCH(QByteArray, script);
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), kWashScale, {QStringLiteral("--silent=130")});
    QVERIFY(sim.Start());
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
    const QString folder = scripted::MakeFolder(base_.path(), name, sim.PtyPath(), kWashStartup + script);
    QVERIFY(QDir(folder).mkpath(QStringLiteral("Data")));
    // Exit: OK; wash before exit: No.  A wash that ran out its 255 s would
    // show its failure first and take the Exit's answer.
    scripted::WhenReceived sent(sim, folder + QStringLiteral("/wash-sent"), {kWashCommand});
    const scripted::Run run = scripted::RunProgram(sim, folder, kWashScale, QStringLiteral("1,7"),
                                                   {QStringLiteral("-d")}, {}, 120000, sent.Watch());
    const QString shown = run.log.join(u'\n');
    QVERIFY2(run.exitCode == 0, qPrintable(shown));
    QVERIFY2(run.log.filter(QStringLiteral("script-error")).isEmpty(), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("fail"), Qt::CaseInsensitive), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("Finshed.")), qPrintable(shown));

    // The wash, then the flow circuit's halt ("00 01 00 00"), then the
    // close's stop of everything ("00 01 01 01") last.
    const QStringList frames = run.Frames();
    const int wash = scripted::FirstFrame(frames, kWashCommand);
    const int halt = scripted::FirstFrame(frames, kStopCommandCode, 0, QStringLiteral("00 01 00 00"));
    QVERIFY2(wash >= 0 && halt > wash, qPrintable(frames.join(u'\n')));
    QCOMPARE(scripted::CommandOf(frames.last()), kStopCommandCode);
    QCOMPARE(scripted::DataOf(frames.last()), QStringLiteral("00 01 01 01"));
    QVERIFY(halt < frames.size() - 1);
  }
};

QTEST_MAIN(tst_WashStop)
#include "tst_WashStop.moc"
