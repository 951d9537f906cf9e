// Apply of the setup page inside the main window against the simulator: the
// button asks its question, and after Yes the simulator receives the
// method's settings; after No it receives nothing.
#include <QPushButton>
#include <QStringLiteral>
#include <QTest>
#include <memory>

#include "core/ParamRecords.h"
#include "core/SampleRecords.h"
#include "setup/TSetupForm.h"
#include "shell/MainFormFixture.h"
#include "support/ScriptedPresenter.h"
#include "support/SimInstrument.h"

class tst_SetupApply : public QObject {
  Q_OBJECT

 private slots:
  void applyButtonSendsTheSettings() {
    ScriptedPresenter presenter;
    MainFormFixture window;
    window.Window().TestTimer->stop();
    SimInstrument sim(0.05, {QStringLiteral("--no-stream")}, SimInstrument::Connected, &window.GetInstrument());
    QVERIFY(sim.Start());
    QVERIFY(window.Window().SetupForm);

    presenter.QueueAnswer(IDNO);
    QTest::mouseClick(window.Window().SetupForm->MeasureButton, Qt::LeftButton);
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("Apply the new settings?")});
    for (int command : {2, 3, 99, 106}) QVERIFY(sim.Frames(command).isEmpty());

    presenter.Clear();
    QTest::mouseClick(window.Window().SetupForm->MeasureButton, Qt::LeftButton);  // Yes
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("Apply the new settings?")});
    for (int command : {2, 3, 99, 106}) QCOMPARE(sim.Frames(command).size(), 1);
    QVERIFY(window.Window().SetupForm->MeasureButton->isEnabled());
    // The valve times follow the method's volumes.
    QCOMPARE(window.GetMethod().SampleValveTime,
             1.25 * window.GetMethod().SamplingParams.SampleAmt + window.GetMethod().DelayB);
  }
};

QTEST_MAIN(tst_SetupApply)
#include "tst_SetupApply.moc"
