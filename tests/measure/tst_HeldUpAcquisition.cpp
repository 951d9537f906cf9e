// A reading whose GUI thread is held up across the end of the delay, as a
// busy machine holds it up: the receive thread goes on storing the live
// points meanwhile, and the reading still takes the points from the end of
// the delay on, with the shaping restarted there.  It comes out as the same
// reading taken without the hold-up.
#include <QObject>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <thread>

#include "measure/ProcedureFixture.h"

namespace {

// Holds the GUI thread up once, from the first event it runs after the push
// (the delay has begun) until the receive thread has stored `points` more
// live points: 8 s of them pass the end of the 4 s delay and the whole peak
// (5 s to 7 s after the push).
class GuiHoldUp : public QObject {
 public:
  GuiHoldUp(const Measurement& measurement, int points) : measurement_(measurement), points_(points) {
    connect(&timer_, &QTimer::timeout, this, [this] { Check(); });
    timer_.start(1);
  }
  bool Held() const { return held_; }

 private:
  void Check() {
    if (held_ || measurement_.Live().Mode() != LiveMode::Reading) return;
    held_ = true;
    const int from = measurement_.Live().NewestSlot();
    auto stored = [this, from] { return (measurement_.Live().NewestSlot() - from + LiveRingLength) % LiveRingLength; };
    while (stored() < points_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  const Measurement& measurement_;
  QTimer timer_;
  int points_;
  bool held_ = false;
};

}  // namespace

class tst_HeldUpAcquisition : public QObject {
  Q_OBJECT
 private slots:
  void heldUpGuiThreadReadsTheDelaysEnd() {
    float plain[3] = {}, heldUp[3] = {};
    int traces[2] = {};
    for (bool hold : {false, true}) {
      // Program and simulator on real time, as in a whole run.
      ProcedureFixture f(0.06);
      QVERIFY(f.Start());
      QVERIFY(f.sim.Control("noise 0"));
      // A reading long enough to hold the whole smoothing tail of the peak
      // even when a busy machine delivers the points of the delay's end
      // late (the reading then starts early by that much).
      f.method.MeasureParams.ReadTime = 25;
      // Sample volume 1 mL (a single reading sends no volumes of its own).
      QVERIFY(f.sim.Control("cmd 01 FF 63 00 03 E8 06 40 03 E8"));
      SAMPLE_PARAMS* row = f.OneStandard(1, 3, {2, 0.4f, 1});
      std::unique_ptr<GuiHoldUp> holdUp;
      if (hold) holdUp = std::make_unique<GuiHoldUp>(f.measurement, 400);
      f.page->Procedure().MeasureSample(ListStandard);
      QVERIFY(row->Measured);
      if (holdUp) QVERIFY(holdUp->Held());
      for (int c = 0; c < 3; ++c) (hold ? heldUp : plain)[c] = row->Reading[c][0];
      // The stored trace is whole too: every twentieth of the 1250 points
      // and the last.
      QCOMPARE(row->DataList->Count(), 1);
      traces[hold] = row->DataList->GetItems(0)->Count();
    }
    QCOMPARE(traces[0], 64);
    QCOMPARE(traces[1], 64);
    for (int c = 0; c < 3; ++c) {
      QVERIFY2(plain[c] > 0, qPrintable(QString::number(plain[c])));
      QVERIFY2(std::abs(heldUp[c] - plain[c]) <= 0.01 * plain[c],
               qPrintable(QStringLiteral("channel %1: %2 held up, %3 without").arg(c).arg(heldUp[c]).arg(plain[c])));
    }
  }
};

QTEST_MAIN(tst_HeldUpAcquisition)
#include "tst_HeldUpAcquisition.moc"
