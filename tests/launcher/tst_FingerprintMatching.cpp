// The fingerprint matcher on generated fingers: genuine presses match their
// own finger's template and no other, turned and moved about.
#include <QStringLiteral>
#include <QTest>
#include <vector>

#include "launcher/control/FingerprintMatcher.h"
#include "launcher/control/TemplateCodec.h"
#include "support/FingerprintImages.h"

using namespace fingerprint;
using namespace fingerprint_test;

namespace {

// Small because the cost multiplies: 5 fingers, 8 probes and 5 templates make 200 comparisons, of
// which 40 must match and 160 must not.
constexpr int kMatchingFingers = 5;

}  // namespace

class TestFingerprintMatching : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    for (int f = 0; f < kMatchingFingers; ++f) fingers_.push_back(GrowFinger(uint32_t(f + 1)));
  }

  // Every genuine probe matches its finger's enrolled template and no other
  // finger's, up to +-30 degrees and a third of the image off centre.
  void genuineAndImpostor() {
    std::vector<std::vector<Minutia>> enrolled;
    for (const Finger& f : fingers_) {
      std::vector<std::vector<Minutia>> presses;
      for (int k = 0; k < 3; ++k) {
        const Extraction e = Extract(RenderPress(f, EnrolmentPress(k)));
        // Quality 0 is required before the minutiae are used, so a press that reads badly fails
        // here and not later as a matching error.
        QCOMPARE(e.quality, 0);
        presses.push_back(e.minutiae);
      }
      // Three presses become one template. Templates are pushed in the order of fingers_, and the
      // t == f check below relies on these equal indices.
      enrolled.push_back(Merge(presses));
      // Only the size of the packed text is checked here; Verify below gets the merged minutiae
      // themselves.
      QVERIFY(EncodeText(PackTemplate(enrolled.back())).size() <= kMaxTemplateText);
    }
    const struct {
      double rotation, dx, dy, crop;
    } probes[] = {{-30, 0, 0, 0},   {30, 0, 0, 0},   {0, 85, 0, 0},    {0, 0, -85, 0},
                  {-20, -85, 30, 0}, {25, 60, 60, 0}, {10, 0, 0, 0.3}, {0, 0, 0, 0}};
    for (int f = 0; f < kMatchingFingers; ++f)
      for (const auto& probe : probes) {
        Press p;
        p.rotationDegrees = probe.rotation;
        p.shiftX = probe.dx;
        p.shiftY = probe.dy;
        p.cropTop = probe.crop;
        p.noise = 18;
        // The seed varies with finger, rotation and dx: finger 1 turned by 30 degrees gets 1000 +
        // 31 + 30 = 1061. The smallest sum, 1000 - 20 - 85 = 895, is still positive, so the cast
        // does not wrap.
        p.seed = uint32_t(1000 + f * 31 + int(probe.rotation) + int(probe.dx));
        const Extraction e = Extract(RenderPress(fingers_[size_t(f)], p));
        QCOMPARE(e.quality, 0);
        for (int t = 0; t < kMatchingFingers; ++t) {
          const bool match = Verify(e.minutiae, enrolled[size_t(t)]);
          // One check covers both errors: a genuine press refused and another finger accepted.
          QVERIFY2(match == (t == f), qPrintable(QStringLiteral("finger %1 against %2, rotation %3, shift %4/%5")
                                                     .arg(f)
                                                     .arg(t)
                                                     .arg(probe.rotation)
                                                     .arg(probe.dx)
                                                     .arg(probe.dy)));
        }
      }
  }

 private:
  std::vector<Finger> fingers_;
};

QTEST_MAIN(TestFingerprintMatching)
#include "tst_FingerprintMatching.moc"
