// The staged program draws the self-diagnosis charts through the chart
// library beside it, which it loads when the wizard is first opened (the
// whole wizard with the library runs in tst_ScriptedRun); a folder without
// that library gets an error box naming the reason each time, no wizard,
// and the program goes on.
#include <QFile>
#include <QStringLiteral>
#include <QTest>

#include "support/ScriptedProgram.h"
#include "support/SimProcess.h"

namespace {

constexpr double kWizardScale = 0.1;
// The start-up (its initialisation box answered), the wizard asked for
// twice from the menu, then the exit.
const char kSelfCheckTwice[] =
    "wait-window ASCInitForm\n"
    "click ASCInitForm/btnStart\n"
    "wait-startup\n"
    "trigger StartSelfCheckingS1\n"
    "trigger StartSelfCheckingS1\n"
    "quit\n";

}  // namespace

class tst_ChartLibrary : public QObject {
  Q_OBJECT

  scripted::RunsFolder base_;

 private slots:
  void initTestCase() { QVERIFY2(base_.Ready(QStringLiteral("libQeltoCharts.so")), "build the Qelto target first"); }

  void withoutTheLibraryTheWizardIsRefusedWithItsReason() {
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), kWizardScale);
    QVERIFY(sim.Start());
    const QString folder = scripted::MakeFolder(base_.path(), QStringLiteral("missing"), sim.PtyPath(), kSelfCheckTwice);
    QVERIFY(QFile::remove(folder + QStringLiteral("/libQeltoCharts.so")));
    // The wizard is offered in the Chinese (PRC) locale.
    const scripted::Run run =
        scripted::RunProgram(sim, folder, kWizardScale, {}, {},
                             {QStringLiteral("LANG=zh_CN.UTF-8"), QStringLiteral("LC_ALL=zh_CN.UTF-8")});
    const QString log = run.log.join(u'\n');
    QVERIFY2(run.exitCode == 0, qPrintable(log));
    QVERIFY2(run.log.filter(QStringLiteral("script-error")).isEmpty(), qPrintable(log));
    const QStringList errors =
        run.log.filter(QStringLiteral("The self-diagnosis cannot be opened: the chart library cannot be loaded: "));
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors[0].contains(QStringLiteral("libQeltoCharts.so")), qPrintable(errors[0]));
    QVERIFY2(errors[0].startsWith(QStringLiteral("message\t")), qPrintable(errors[0]));
  }
};

QTEST_MAIN(tst_ChartLibrary)
#include "tst_ChartLibrary.moc"
