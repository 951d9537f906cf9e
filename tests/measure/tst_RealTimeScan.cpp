// Real time of the sample page against the instrument simulator (live
// stream on, time scaled): the double-beam scan with its monitor thread to
// the last row, Stop during the monitor and during the preparation, a light
// path that cannot be switched, and the single-beam scan whose rows come
// from every point the acquisition made, shown or not.  Also a race check under ThreadSanitizer.
#include <QStringLiteral>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <optional>

#include "core/IMainWindowPanels.h"
#include "measure/FakeSamplePageHost.h"
#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "core/LiveRing.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/Clock.h"
#include "measure/LightMonitorThread.h"
#include "measure/TPlotFrameForm.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "support/FreshState.h"
#include "support/ReplyFloor.h"
#include "support/ScriptedPresenter.h"
#include "support/SimInstrument.h"

namespace {

// The simulator runs at kSimScale (a live point a millisecond); the program
// runs four times slower, so a phase of the monitor (15 s) lasts 3 s and
// takes some 3000 points, of which it evaluates the newest 650.  A crowded
// machine holds the simulator up now and then, and its stream stands still
// meanwhile (sim/README.md): at one scale for both, a phase (750 points)
// lost its margin to a tenth of a second of such hold-ups, and a shorter
// window shifted the levels and the moment of stability.  Against a real
// instrument a phase is 15 s of real time, with 2 s to spare.
constexpr double kSimScale = 0.05;
constexpr double kProgramScale = 0.2;
const char kFinished[] = "The scanning process is finished!";

// Runs `action` once, from the event loop the scan keeps running, as soon
// as `condition` holds.
class WhenThen : public QObject {
 public:
  WhenThen(std::function<bool()> condition, std::function<void()> action)
      : condition_(std::move(condition)), action_(std::move(action)) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (done_ || !condition_()) return;
      done_ = true;
      timer_.stop();
      action_();
    });
    timer_.start(2);
  }
  bool Done() const { return done_; }

 private:
  std::function<bool()> condition_;
  std::function<void()> action_;
  QTimer timer_;
  bool done_ = false;
};

}  // namespace

class tst_RealTimeScan : public QObject, public PerCaseState {
  Q_OBJECT

  std::unique_ptr<SimInstrument> sim_;
  IMainWindowPanels panels_;
  FakeSamplePageHost host_;
  std::unique_ptr<ScriptedPresenter> presenter_;
  std::unique_ptr<TSampleForm> page_;
  QList<int> adjusted_;
  QStringList menus_;
  // The light-path switch is answered after 1 s of the simulator's time;
  // each wait for it (3 s, two tries) lasts its whole length in real time,
  // so a crowded machine that holds the simulator up for a second does not
  // turn a late reply into a failed switch.
  std::optional<ReplyFloor> patient_;

  int Rows() const { return page_->SampleFrame()->RepeatList->topLevelItemCount(); }
  int Points(int ch) const { return page_->Plot(ch)->GetSeries(0)->Count(); }

 private slots:
  void initTestCase() {
    sim_ = std::make_unique<SimInstrument>(kSimScale, QStringList{});
    QVERIFY(sim_->StartForCases());
  }
  void cleanupTestCase() { sim_.reset(); }

  void init() {
    NewState();
    sim_->UseState(*state_);
    QVERIFY(sim_->Renew());
    Clock::SetTimeScale(kProgramScale);
    patient_.emplace(10000);
    sim_->Control("clear");
    presenter_ = std::make_unique<ScriptedPresenter>();
    SetPresenter(presenter_.get());
    page_ = std::make_unique<TSampleForm>(sim_->Get(), *method_, *measurement_, *session_, panels_, host_);
    adjusted_.clear();
    menus_.clear();
    host_.checkReferenceBeam = [this](int channel) { adjusted_ << channel; };
    host_.enableMainMenus = [this](bool on) { menus_ << (on ? "on" : "off"); };
    // The link's answer to "connected?", as the program installs it.
    measurement_->LinkUpQuery = [this] { return sim_->Get().Connected(); };
    method_->FilterParams.FilterType = 2;
    method_->MeasureParams.ReadType = 1;
    method_->ChannelParams.ChannelConfig = 5;  // B + C
    measurement_->LampChannelMask = 6;
    method_->ScanTime = 60;
    method_->ScanInterval = 30;
    measurement_->DoubleBeamMode = 1;
  }
  void cleanup() {
    page_.reset();
    SetPresenter(nullptr);
    presenter_.reset();
    host_ = FakeSamplePageHost();
    sim_->Release();
    patient_.reset();
    FreeState();
  }

  void doubleBeamScanWritesItsRows() {
    page_->RealTimeScan();
    // Configuration B + C: only their reference beams were adjusted.
    QCOMPARE(adjusted_, (QList<int>{2, 3}));
    // 60 s at 30 s: rows at 0, 30 and 60 s from stability, one level point
    // per row on B and C, none on A (not in the configuration's mask).
    QCOMPARE(Rows(), 3);
    QTreeWidgetItem* first = page_->SampleFrame()->RepeatList->topLevelItem(0);
    QCOMPARE(first->text(0), QStringLiteral("1"));
    QCOMPARE(first->text(1), QStringLiteral("13.00"));
    QCOMPARE(Points(0), 0);
    QCOMPARE(Points(1), 3);
    QCOMPARE(page_->Plot(1)->GetSeries(0)->GetXV(2), 3000.0);
    QCOMPARE(presenter_->Texts(), QStringList{kFinished});
    QVERIFY(!page_->Monitor().Started());
    QVERIFY(!measurement_->Live().RealTimeScan());
    QVERIFY(!measurement_->Live().Capturing(CaptureList::ReferenceLight) &&
            !measurement_->Live().Capturing(CaptureList::SampleLight));
    QCOMPARE(menus_, (QStringList{"off", "on"}));
    // The light path was left on the sample light.
    QCOMPARE(sim_->Frames(178).last()[4], 0);
  }

  void stopEndsTheMonitor() {
    // Stop in the middle of a phase wait: the monitor ends without waiting
    // the phase out and without a message; the finished box follows.
    int64_t stoppedAt = 0, endedAt = 0;
    WhenThen stop([this] { return page_->Monitor().Started() && page_->MonitorPhaseCount.load() >= 2; },
                  [&] {
                    page_->StopMeasurement();
                    stoppedAt = Clock::TickCount();
                  });
    WhenThen ended([&] { return stoppedAt > 0 && page_->Monitor().Ended(); },
                   [&] { endedAt = Clock::TickCount(); });
    page_->RealTimeScan();
    QVERIFY(stop.Done());
    // The scan returns only once the monitor has ended: when the poll did not
    // catch the end in between, the return is the (later) time of the end.
    if (!ended.Done()) endedAt = Clock::TickCount();
    // Ended long before the 15-s phase could have run out (the delay itself
    // is measured by bench_light_monitor_stop).
    QVERIFY2(endedAt - stoppedAt < 15000, qPrintable(QString::number(endedAt - stoppedAt)));
    QVERIFY(page_->Monitor().Ended());
    QVERIFY(!page_->Monitor().Started());
    QCOMPARE(presenter_->Texts(), QStringList{kFinished});
    QVERIFY(!measurement_->Live().Capturing(CaptureList::ReferenceLight) &&
            !measurement_->Live().Capturing(CaptureList::SampleLight));
    QCOMPARE(Rows(), 0);
  }

  void stopDuringPreparationStartsNoMonitor() {
    WhenThen stop([this] { return measurement_->Measuring.load() != 0; }, [this] { page_->StopMeasurement(); });
    page_->RealTimeScan();
    QVERIFY(stop.Done());
    QVERIFY(!page_->Monitor().Started());
    QVERIFY(presenter_->Texts().isEmpty());
    QCOMPARE(menus_, (QStringList{"off", "on"}));
  }

  void stopDuringTheOpticalInitialisation() {
    // The optical path's initialisation is never answered: the main
    // window's Stop, live during the double-beam preparation, ends the scan
    // within 3 s of program time, before any reference beam is adjusted.
    QVERIFY(sim_->Control("silent 179"));
    const qsizetype initialised = sim_->Frames(179).size();
    const qsizetype switched = sim_->Frames(178).size();
    bool stopLive = true;
    host_.enableStopButton = [&](bool on) { stopLive = on; };
    int64_t stoppedAt = -1;
    WhenThen stop([&] { return sim_->Frames(179).size() > initialised; },
                  [&] {
                    if (!stopLive) return;
                    page_->StopMeasurement();
                    stoppedAt = Clock::TickCount();
                  });
    page_->RealTimeScan();
    QVERIFY(stop.Done());
    QVERIFY2(stoppedAt >= 0, "the Stop was not live");
    QVERIFY2(Clock::TickCount() - stoppedAt < 3000, qPrintable(QString::number(Clock::TickCount() - stoppedAt)));
    QVERIFY(adjusted_.isEmpty());
    QCOMPARE(sim_->Frames(178).size(), switched);
    QVERIFY(!page_->Monitor().Started());
    QVERIFY(presenter_->Texts().isEmpty());
    QCOMPARE(menus_, (QStringList{"off", "on"}));
  }

  void silentLightPathEndsWithItsBox() {
    // Once the monitor runs, the instrument stops answering the light-path
    // switch: the first switch (to the reference light) fails.
    WhenThen silence([this] { return page_->Monitor().Started(); },
                     [this] { sim_->Control("silent 178"); });
    page_->RealTimeScan();
    QVERIFY(silence.Done());
    QCOMPARE(presenter_->Texts(),
             (QStringList{"Conversion of the reference light path failure!", kFinished}));
    QVERIFY(!page_->Monitor().Started());
    QVERIFY(!measurement_->Live().RealTimeScan());
    QVERIFY(!page_->MonitorRunning.load());
  }

  // The rows follow every point the acquisition made: a plot paused by
  // the analyst leaves no gap in them and shifts none.
  void singleBeamRowsComeFromEveryPoint_data() {
    QTest::addColumn<bool>("paused");
    QTest::newRow("plot shown") << false;
    QTest::newRow("plot paused") << true;
  }
  void singleBeamRowsComeFromEveryPoint() {
    QFETCH(bool, paused);
    measurement_->DoubleBeamMode = 0;
    method_->ChannelParams.ChannelConfig = 6;
    measurement_->LampChannelMask = 7;
    // The smoothing still holds the last point of the case before; a point
    // the link thread is working on while the scan restarts it would be
    // smoothed from there.  Start from the sample light's own level.
    measurement_->Live().RestartShaping();
    QVERIFY(SimInstrument::WaitFor([this] { return !measurement_->Live().ShapingRestartPending(); }));
    page_->RealTimeScan();
    // No adjustment, no busy window, no monitor, no box; the scan goes on
    // after the command returned, the menus are on again.
    QVERIFY(adjusted_.isEmpty());
    QVERIFY(!page_->ManualWarnForm);
    QVERIFY(!page_->Monitor().Started());
    QVERIFY(presenter_->Texts().isEmpty());
    QCOMPARE(menus_, (QStringList{"off", "on"}));
    QVERIFY(measurement_->Live().RealTimeScan());
    QVERIFY(page_->ShowLive());
    // The signal axes span 2 % around the mean of the 200 points (1.0).
    const double low = page_->Plot(0)->LeftAxis()->Minimum();
    const double high = page_->Plot(0)->LeftAxis()->Maximum();
    QVERIFY2(qAbs(low - 0.98) < 1e-3 && qAbs(high - 1.02) < 1e-3,
             qPrintable(QString("%1 .. %2").arg(low).arg(high)));
    QVERIFY(page_->Plot(0)->RightAxis()->Visible());
    int plotted = 0;
    if (paused) {
      QTest::mouseClick(page_->PlotFrame(0)->PauseBtn, Qt::LeftButton);
      QVERIFY(!page_->ShowLive());
      plotted = Points(0);
    }
    QVERIFY(SimInstrument::WaitFor([this] { return Rows() >= 2; }));
    page_->StopMeasurement();
    if (paused) QCOMPARE(Points(0), plotted);
    // A row every 30 s x 50 points, the first at the first point.
    const int points = page_->ScanPointCounter;
    QCOMPARE(Rows(), 1 + (points - 1) / 1500);
    QCOMPARE(page_->SampleFrame()->RepeatList->topLevelItem(0)->columnCount(), 4);
  }
};

QTEST_MAIN(tst_RealTimeScan)
#include "tst_RealTimeScan.moc"
