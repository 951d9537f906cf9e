// The window refreshers read the method's elements (ChannelParams.Element)
// while the lamp detection's replies come in on the receive thread.  The
// receive thread only reports the elements; the GUI thread takes them over,
// so in the ThreadSanitizer build (label tsan) this test finds no race.
#include <QTest>
#include <QTimer>

#include "core/ParamRecords.h"
#include "core/SampleRecords.h"
#include "link/InstrumentConnect.h"
#include "link/LinkFixture.h"
#include "shell/MainFormFixture.h"
#include "shell/SharedWindowRoutines.h"
#include "support/ScriptedPresenter.h"

class TestLampDetectionRace : public QObject {
  Q_OBJECT
 private slots:
  void refreshersDuringLampDetection() {
    ScriptedPresenter presenter;
    MainFormFixture window;
    Parts(window.Window()).TestTimer->stop();
    LinkFixture link(0.05, {QStringLiteral("--no-stream")}, &window.GetInstrument());
    QVERIFY(link.Start());
    for (const char* line : {"lamp 1:3", "lamp 2:9", "lamp 3:7"})
      QVERIFY(link.Sim().Control(QString::fromLatin1(line)));
    window.GetMethod().ChannelParams.ChannelConfig = 6;
    int refreshes = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      window.Window().RefreshStatusPanels();
      window.Window().RefreshLampCurrents();
      RefreshAxisTitles(window.GetMethod(), &Parts(window.Window()).Pages);
      RefreshSetupElements(window.GetMethod(), &Parts(window.Window()).Pages);
      RefreshStdTitles(&Parts(window.Window()).Pages);
      RefreshStdElements(&Parts(window.Window()).Pages);
      ++refreshes;
    });
    timer.start(1);
    for (int round = 0; round < 5; ++round) {
      for (auto& element : window.GetMethod().ChannelParams.Element) element = 11;
      QCOMPARE(DetectChannelMode(link.Get(), window.GetMethod()), 6);
      QCOMPARE(int(window.GetMethod().ChannelParams.Element[0]), 2);
      QCOMPARE(int(window.GetMethod().ChannelParams.Element[1]), 8);
      QCOMPARE(int(window.GetMethod().ChannelParams.Element[2]), 6);
    }
    timer.stop();
    QVERIFY(refreshes > 0);
  }
};

QTEST_MAIN(TestLampDetectionRace)
#include "tst_LampDetectionRace.moc"
