// Apply of the setup page inside the main window against the simulator: the
// button asks its question, and after Yes the simulator receives the
// method's settings; after No it receives nothing.  An Apply pressed while
// "OpenMethod" still waits on the instrument leaves the same method as one
// pressed after it.
#include <QAction>
#include <QPushButton>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "core/ParamRecords.h"
#include "core/SampleRecords.h"
#include "link/TVtComm32.h"
#include "setup/TSetupForm.h"
#include "shell/MainFormFixture.h"
#include "support/AnalystMethod.h"
#include "support/IntList.h"
#include "support/ScriptedPresenter.h"
#include "support/SimInstrument.h"
#include "support/LinkTestAccess.h"

class tst_SetupApply : public QObject {
  Q_OBJECT

 private slots:
  void applyButtonSendsTheSettings() {
    ScriptedPresenter presenter;
    MainFormFixture window;
    Parts(window.Window()).TestTimer->stop();
    SimInstrument sim(0.05, {QStringLiteral("--no-stream")}, SimInstrument::Connected, &window.GetInstrument());
    QVERIFY(sim.Start());
    QVERIFY(Parts(window.Window()).SetupForm);

    presenter.QueueAnswer(IDNO);
    QTest::mouseClick(Parts(window.Window()).SetupForm->MeasureButton, Qt::LeftButton);
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("Apply the new settings?")});
    for (int command : {2, 3, 99, 106}) QVERIFY(sim.Frames(command).isEmpty());

    presenter.Clear();
    QTest::mouseClick(Parts(window.Window()).SetupForm->MeasureButton, Qt::LeftButton);  // Yes
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("Apply the new settings?")});
    for (int command : {2, 3, 99, 106}) QCOMPARE(sim.Frames(command).size(), 1);
    QVERIFY(Parts(window.Window()).SetupForm->MeasureButton->isEnabled());
    // The valve times follow the method's volumes.
    QCOMPARE(window.GetMethod().SampleValveTime,
             1.25 * window.GetMethod().SamplingParams.SampleAmt + window.GetMethod().DelayB);
  }

  // The analyst opens a method whose channel B is mercury (lamps 60/30 mA)
  // and presses Apply: once the open has ended, or while it still waits
  // after the lamp currents it sends for the new measurement (the window
  // stays responsive there).  Either way the method keeps no auxiliary
  // current for the mercury lamp, and the lamp gets none.
  void applyDuringMethodOpen_data() {
    QTest::addColumn<bool>("duringOpen");
    QTest::newRow("Apply after the open") << false;
    QTest::newRow("Apply while the open waits") << true;
  }
  void applyDuringMethodOpen() {
    QFETCH(bool, duringOpen);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mercury.met"));
    QVERIFY(WriteMethodFile(path, AnalystMethod()));

    ScriptedPresenter presenter;  // Apply's question: Yes
    MainFormFixture window;
    TMainForm& main = window.Window();
    Parts(main).TestTimer->stop();
    SimInstrument sim(0.05, {QStringLiteral("--no-stream")}, SimInstrument::Connected, &window.GetInstrument());
    QVERIFY(sim.Start());
    // The connection found the simulator's lamps: As, Hg, Sb.
    LinkTestAccess::WritableStatus(window.GetInstrument()).DetectedChannelMode = 6;
    const uint16_t elements[3] = {2, 8, 6};
    for (int c = 0; c < 3; ++c) window.GetMethod().ChannelParams.Element[c] = elements[c];
    QPushButton* apply = Parts(main).SetupForm->MeasureButton;

    // As an analyst (or the test script) would: the click comes at the first
    // moment inside the open when the window awaits no reply.
    bool opening = false;
    bool clickedBeforeLoad = false;
    QTimer analyst;
    analyst.setInterval(0);
    QObject::connect(&analyst, &QTimer::timeout, [&] {
      if (!opening || window.GetInstrument().Link().ExchangeOpenOnThisThread()) return;
      analyst.stop();
      clickedBeforeLoad = window.GetMethod().LampParams.MainCurrent[1] != 60;
      apply->click();
    });
    if (duringOpen) analyst.start();

    presenter.QueueOpenFile(path);
    opening = true;
    main.MenuItem("OpenMethodItem")->trigger();
    opening = false;
    if (duringOpen)
      QVERIFY2(clickedBeforeLoad, "Apply did not come before the method was loaded");
    else
      apply->click();

    const LAMP_PARAMS& lamps = window.GetMethod().LampParams;
    const auto list = [](const int32_t(&v)[3]) { return QList<int>{v[0], v[1], v[2]}; };
    QCOMPARE(list(lamps.MainCurrent), Ints({60, 60, 60}));
    QCOMPARE(list(lamps.AuxCurrent), Ints({30, 0, 30}));
    const QList<QList<int>> sent = sim.Frames(2);
    QVERIFY(!sent.isEmpty());
    for (const QList<int>& frame : sent) QCOMPARE(SimInstrument::Data(frame).at(3), 0);  // B aux
  }
};

QTEST_MAIN(tst_SetupApply)
#include "tst_SetupApply.moc"
