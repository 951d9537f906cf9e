// The automatic adjustment of the reference light on the setup page,
// against the simulator with its live stream on: the simulator's reference
// profile makes channel A's reading follow the motor.
#include <QGroupBox>
#include <QPushButton>
#include <QStringLiteral>
#include <QTest>
#include <optional>

#include "foundation/Clock.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/IMainWindowPanels.h"
#include "setup/TSetupForm.h"
#include "support/FreshState.h"
#include "support/ScriptedPresenter.h"
#include "support/SimInstrument.h"

namespace {

// The 200 ms pauses must outlast the receive thread's latency by far: a
// reading taken before the moved motor shows would shift the peak.
constexpr double kAdjustScale = 0.25;

const QString kTuningFailed = QStringLiteral("The reference light intensity control motor tuning failure!");

QList<int> Data(const QList<int>& frame) { return frame.mid(3, 8); }

}  // namespace

class tst_ReferenceLightAdjust : public QObject, public PerCaseState {
  Q_OBJECT

  // Fresh per case.
  IMainWindowPanels panels_;  // the main window's panels: nothing to show
  std::unique_ptr<SimInstrument> sim_;
  std::unique_ptr<ScriptedPresenter> presenter_;
  std::unique_ptr<TSetupForm> page_;

  // Reference light on, and channel A's live reading near `level`.
  bool ReferenceLightShows(double level) {
    if (!sim_->Link().Exchange([](LinkCommands& c) { return c.SelectReferenceLight(); }, {.seconds = 10}).Done())
      return false;
    return SimInstrument::WaitFor([this, level] { return qAbs(measurement_->Live().LivePoint(0) - level) < 0.5; });
  }

  QList<QList<int>> Moves() { return sim_->Frames(177); }

 private slots:
  void initTestCase() {
    presenter_ = std::make_unique<ScriptedPresenter>();
    sim_ = std::make_unique<SimInstrument>(kAdjustScale, QStringList{});
    QVERIFY(sim_->StartForCases());
  }
  void cleanupTestCase() {
    page_.reset();
    sim_.reset();
  }
  void init() {
    NewState();
    method_->FilterParams.FilterType = 2;
    QVERIFY(sim_->Control("clear"));
    QVERIFY(sim_->Control("ref-profile off"));
    QVERIFY(sim_->Control("stream on"));
    QVERIFY(sim_->Control("reference 420,450,480"));
    sim_->UseState(*state_);
    QVERIFY(sim_->Renew());
    page_ = std::make_unique<TSetupForm>(sim_->Get(), *method_, *measurement_, *session_, panels_);
    presenter_->Clear();
  }
  void cleanup() {
    page_.reset();
    sim_->Release();
    FreeState();
  }

  // A reading of 250 that never reaches 300: 71 moves of 10 steps up, then
  // one move back to the brightest reading (the peak at step 300 is reading
  // 29, so 42 moves' worth back).
  void darkNeverReachesTheWindow() {
    QVERIFY(sim_->Control("ref-profile 1:250,290,300,200"));
    QVERIFY(ReferenceLightShows(250));
    sim_->ClearFrames();
    page_->MeasureSettingsTab().Button5->click();
    const QList<QList<int>> moves = Moves();
    QCOMPARE(moves.size(), 72);
    for (int i = 0; i < 71; ++i) QCOMPARE(Data(moves[i]), QList<int>({1, 1, 0, 10, 0, 0, 0, 5}));
    const int back = (71 - 29) * 10;
    QCOMPARE(Data(moves[71]), QList<int>({1, 0, back >> 8, back & 0xFF, 0, 0, 0, 10}));
    QCOMPARE(sim_->Frames(178).size(), 1);
    QVERIFY(presenter_->Texts().isEmpty());
    QVERIFY(page_->MeasureSettingsTab().RzGroupBox10->isEnabled());
  }

  // With the live stream stopped no reading is new: nothing is judged and
  // nothing moves, and the page says why.
  void streamStoppedMovesNothing() {
    QVERIFY(sim_->Control("ref-profile 1:250,290,300,200"));
    QVERIFY(ReferenceLightShows(250));
    QVERIFY(sim_->Control("stream off"));
    sim_->ClearFrames();
    page_->MeasureSettingsTab().Button5->click();
    QCOMPARE(Moves().size(), 0);
    QCOMPARE(presenter_->Texts(),
             QStringList{QStringLiteral("The reference light was not adjusted: no new reading came from the instrument.")});
    QVERIFY(page_->MeasureSettingsTab().RzGroupBox10->isEnabled());
  }

  // Reaching the window ends the moves up.
  void darkReachesTheWindow() {
    QVERIFY(sim_->Control("ref-profile 2:250,410,300,300"));
    QVERIFY(sim_->Link().Exchange([](LinkCommands& c) { return c.SelectReferenceLight(); }, {.seconds = 10}).Done());
    QVERIFY(SimInstrument::WaitFor([this] { return qAbs(measurement_->Live().LivePoint(1) - 250) < 0.5; }));
    sim_->ClearFrames();
    page_->MeasureSettingsTab().Button6->click();
    // 250 + 160 * p / 300 passes 300 between p = 90 and 100: ten moves.
    const QList<QList<int>> moves = Moves();
    QCOMPARE(moves.size(), 10);
    for (const QList<int>& m : moves) QCOMPARE(Data(m), QList<int>({2, 1, 0, 10, 0, 0, 0, 5}));
    QVERIFY(presenter_->Texts().isEmpty());
  }

  // Too bright: moves down until the reading is 600 or less.
  void brightComesDown() {
    QVERIFY(sim_->Control("ref-profile 3:500,710,0,100"));
    QVERIFY(sim_->Link().Exchange([](LinkCommands& c) { return c.SelectReferenceLight(); }, {.seconds = 10}).Done());
    QVERIFY(SimInstrument::WaitFor([this] { return qAbs(measurement_->Live().LivePoint(2) - 710) < 0.5; }));
    sim_->ClearFrames();
    page_->MeasureSettingsTab().Button8->click();
    // 500 + 210 * (1 - |p| / 100) drops below 600 between p = -50 and -60.
    const QList<QList<int>> moves = Moves();
    QCOMPARE(moves.size(), 6);
    for (const QList<int>& m : moves) QCOMPARE(Data(m), QList<int>({3, 0, 0, 10, 0, 0, 0, 5}));
    QVERIFY(presenter_->Texts().isEmpty());
  }

  // A reading that never comes down (the motor at its end stop): 100 moves,
  // then the tuning failure.
  void brightAtTheEndStop() {
    QVERIFY(sim_->Control("reference 700"));
    QVERIFY(ReferenceLightShows(700));
    sim_->ClearFrames();
    page_->MeasureSettingsTab().Button5->click();
    QCOMPARE(Moves().size(), 100);
    QCOMPARE(presenter_->Texts(), QStringList{kTuningFailed});
    QVERIFY(page_->MeasureSettingsTab().RzGroupBox10->isEnabled());
  }

  // Inside 300..600 nothing moves; a failed switch of the light path is
  // shown and the adjustment goes on.
  void insideTheWindow() {
    QVERIFY(ReferenceLightShows(420));
    sim_->ClearFrames();
    QVERIFY(sim_->Control("silent 178:1"));
    page_->MeasureSettingsTab().Button5->click();
    QCOMPARE(Moves().size(), 0);
    QCOMPARE(sim_->Frames(178).size(), 1);
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("Conversion of the reference light path failure!")});
  }

  // A move that fails twice ends the adjustment; a single failure is tried
  // again.
  void moveFailures() {
    QVERIFY(sim_->Control("ref-profile 1:250,290,300,200"));
    QVERIFY(ReferenceLightShows(250));
    sim_->ClearFrames();
    QVERIFY(sim_->Control("silent 177:2"));
    page_->MeasureSettingsTab().Button5->click();
    QCOMPARE(Moves().size(), 2);
    QCOMPARE(presenter_->Texts(), QStringList{kTuningFailed});
    QVERIFY(page_->MeasureSettingsTab().RzGroupBox10->isEnabled());
  }
};

QTEST_MAIN(tst_ReferenceLightAdjust)
#include "tst_ReferenceLightAdjust.moc"
