// The fingerprint control: presses the matcher refuses, templates, the
// control's registration record and the engine on a reader folder (the
// matching itself: tst_FingerprintMatching).
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPainter>
#include <QRect>
#include <QSignalSpy>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <random>

#include "foundation/Registry.h"
#include "launcher/FingerprintEngine.h"
#include "launcher/control/FingerprintMatcher.h"
#include "launcher/control/TemplateCodec.h"
#include "support/FingerprintImages.h"

using namespace fingerprint;
using namespace fingerprint_test;

namespace {

// The reader folder is polled and each press matched under the sanitizers:
// on a loaded machine that takes more than QtTest's 5 s default, so the
// waits get a wide safety net (they end as soon as the condition holds).
constexpr int kReaderWaitMs = 60000;
constexpr int kFingers = 4;
const QString kControlLibrary = QStringLiteral(QELTO_STAGE_DIR "/libFpControl.so");

long CallEntry(const char* name) {
  QLibrary library(kControlLibrary);
  auto entry = reinterpret_cast<long (*)()>(library.resolve(name));
  return entry ? entry() : -100;
}
}  // namespace

class TestFingerprint : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toLocal8Bit());
    for (int f = 0; f < kFingers; ++f) fingers_.push_back(GrowFinger(uint32_t(f + 1)));
  }

  void rejectedPresses() {
    GreyImage blank;
    blank.width = blank.height = 256;
    blank.pixels.assign(256 * 256, 230);
    QCOMPARE(Extract(blank).quality, 1);
    GreyImage tiny = RenderPress(fingers_[0], Press{});
    tiny.width = tiny.height = 40;
    tiny.pixels.resize(40 * 40);
    QCOMPARE(Extract(tiny).quality, 1);
    Press cropped;
    cropped.cropTop = 0.9;
    QCOMPARE(Extract(RenderPress(fingers_[0], cropped)).quality, 1);
    // Noise holds no ridges, however many minutiae thinning finds in it.
    std::mt19937 rng(5);
    for (int kind = 0; kind < 2; ++kind) {
      GreyImage noise = blank;
      std::uniform_int_distribution<int> uniform(0, 255);
      std::normal_distribution<double> gauss(128, 40);
      for (uint8_t& v : noise.pixels) v = uint8_t(kind == 0 ? uniform(rng) : std::clamp(gauss(rng), 0.0, 255.0));
      const Extraction e = Extract(noise);
      QVERIFY2(e.quality == 1, qPrintable(QStringLiteral("kind %1: %2 minutiae").arg(kind).arg(e.minutiae.size())));
    }
  }

  void templateText() {
    const Extraction e = Extract(RenderPress(fingers_[1], Press{}));
    const QByteArray value = PackTemplate(e.minutiae);
    const QByteArray text = EncodeText(value);
    QCOMPARE(DecodeText(text), value);
    QCOMPARE(UnpackTemplate(value)->size(), e.minutiae.size());
    QVERIFY(DecodeText("not a template").isEmpty());
    QVERIFY(DecodeText(QByteArray("AQ==")).isEmpty());  // version 1, no count
    QVERIFY(!UnpackTemplate(QByteArray::fromHex("01ff")));  // count above the bytes
  }

  // The control's own record: registering is idempotent, unregistering
  // removes it, the engine is made through it.
  void registrationRecord() {
    Registry::RemoveKey(QString::fromLatin1(kFingerprintClassKey));
    Registry::RemoveKey(QString::fromLatin1(kFingerprintDriverKey));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, FingerprintEngine::Create());
    QCOMPARE(CallEntry("DllRegisterServer"), 0L);
    QVERIFY(IsFingerprintControlRegistered());
    // The readers libfprint drives come with the control: their driver key
    // is made, choosing the engine by what is present.
    QCOMPARE(Registry::Value(QString::fromLatin1(kFingerprintDriverKey), QStringLiteral("Engine")), QStringLiteral("auto"));
    QCOMPARE(Registry::Value(QString::fromLatin1(kFingerprintClassKey), QStringLiteral("Path")),
             QFileInfo(kControlLibrary).absoluteFilePath());
    QCOMPARE(CallEntry("DllRegisterServer"), 0L);
    QCOMPARE(CallEntry("DllUnregisterServer"), 0L);
    QVERIFY(!IsFingerprintControlRegistered());
    QCOMPARE(CallEntry("DllUnregisterServer"), 0L);
    QCOMPARE(CallEntry("DllRegisterServer"), 0L);
  }

  // A press dropped into the reader folder raises the events in order;
  // three accepted presses enrol; a second engine finds the reader busy.
  void engineOnReaderFolder() {
    QCOMPARE(CallEntry("DllRegisterServer"), 0L);
    const QString reader = dir_.filePath(QStringLiteral("reader"));
    Registry::SetValue(QString::fromLatin1(kFingerprintDriverKey), QStringLiteral("Folder"), reader);
    QVERIFY(IsFingerprintDriverInstalled());
    auto engine = FingerprintEngine::Create();
    QCOMPARE(engine->InitEngine(), 1);  // no folder yet
    QVERIFY(QDir().mkpath(reader));
    QCOMPARE(engine->InitEngine(), 0);
    auto second = FingerprintEngine::Create();
    QCOMPARE(second->InitEngine(), 2);

    QStringList order;
    connect(engine.get(), &FingerprintEngine::OnFingerTouching, this, [&] { order << "touch"; });
    connect(engine.get(), &FingerprintEngine::OnImageReceived, this, [&] { order << "image"; });
    connect(engine.get(), &FingerprintEngine::OnCapture, this, [&](bool ok) { order << (ok ? "capture" : "bad"); });
    connect(engine.get(), &FingerprintEngine::OnFeatureInfo, this,
            [&](int q) { order << QStringLiteral("feature %1").arg(q); });
    QSignalSpy enrolled(engine.get(), &FingerprintEngine::OnEnroll);

    engine->BeginEnroll();
    QVERIFY(engine->IsRegister());
    QCOMPARE(engine->EnrollIndex(), 3);
    GreyImage blank;
    blank.width = blank.height = 256;
    blank.pixels.assign(256 * 256, 230);
    QVERIFY(SavePgm(blank, QDir(reader).filePath("a0.pgm")));
    QTRY_COMPARE_WITH_TIMEOUT(order.size() >= 3, true, kReaderWaitMs);
    // A press of another finger between the enrolment presses is refused
    // like a poor one and does not count.
    order.clear();
    QVERIFY(SavePgm(RenderPress(fingers_[2], EnrolmentPress(0)), QDir(reader).filePath("e0.pgm")));
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 3, kReaderWaitMs);
    QCOMPARE(order.last(), QStringLiteral("feature 0"));
    QVERIFY(SavePgm(RenderPress(fingers_[3], EnrolmentPress(1)), QDir(reader).filePath("e0x.pgm")));
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 6, kReaderWaitMs);
    QCOMPARE(order.last(), QStringLiteral("feature 1"));
    QCOMPARE(engine->EnrollIndex(), 2);
    for (int k = 1; k < 3; ++k) QVERIFY(SavePgm(RenderPress(fingers_[2], EnrolmentPress(k)), QDir(reader).filePath(QStringLiteral("e%1.pgm").arg(k))));
    QTRY_COMPARE_WITH_TIMEOUT(enrolled.size(), 1, kReaderWaitMs);
    QCOMPARE(enrolled[0][0].toBool(), true);
    QVERIFY(!engine->IsRegister());
    const QByteArray registered = engine->GetTemplate();
    const QByteArray text = engine->EncodeTemplate1(registered);
    QVERIFY(!text.isEmpty() && text.size() <= 1539);

    order.clear();
    Press probe;
    probe.rotationDegrees = 15;
    probe.seed = 77;
    QVERIFY(SavePgm(RenderPress(fingers_[2], probe), QDir(reader).filePath("p1.pgm")));
    QTRY_COMPARE_WITH_TIMEOUT(order, (QStringList{"touch", "image", "capture"}), kReaderWaitMs);
    bool changed = true;
    QVERIFY(engine->VerFinger(engine->DecodeTemplate1(text), engine->GetTemplate(), false, &changed));
    QVERIFY(!changed);
    QVERIFY(SavePgm(RenderPress(fingers_[3], probe), QDir(reader).filePath("p2.pgm")));
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 6, kReaderWaitMs);
    QVERIFY(!engine->VerFinger(registered, engine->GetTemplate()));

    // Images larger than a reader makes are refused before they are
    // decoded (a wide PGM, a small file of a huge PNG); the next real press
    // is the next event.
    order.clear();
    QImage huge(3000, 3000, QImage::Format_Grayscale8);
    huge.fill(128);
    QVERIFY(huge.save(QDir(reader).filePath("huge.pgm"), "PGM"));
    QVERIFY(huge.save(QDir(reader).filePath("huge.png"), "PNG"));
    QVERIFY(QFileInfo(QDir(reader).filePath("huge.png")).size() < 2 * 1024 * 1024);
    QVERIFY(SavePgm(RenderPress(fingers_[2], probe), QDir(reader).filePath("p3.pgm")));
    QTRY_COMPARE_WITH_TIMEOUT(order, (QStringList{"touch", "image", "capture"}), kReaderWaitMs);

    QImage box(100, 100, QImage::Format_RGB32);
    box.fill(Qt::white);
    QPainter painter(&box);
    engine->PrintImageAt(painter, QRect(1, 1, 98, 98));
    painter.end();
    QVERIFY(box.pixelColor(50, 50) != QColor(Qt::white) || box.pixelColor(30, 30) != QColor(Qt::white));

    engine.reset();
    QCOMPARE(second->InitEngine(), 0);  // the reader is free again
  }

 private:
  QTemporaryDir dir_;
  std::vector<Finger> fingers_;
};

QTEST_MAIN(TestFingerprint)
#include "tst_Fingerprint.moc"
