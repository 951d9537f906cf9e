// The fingerprint control on a reader libfprint drives: its virtual image
// reader, fed with presses of generated fingers through its socket.
// Enrolment stores the print owner-only beside the users file, a press of
// the same finger matches it and another finger's does not, a print of
// another reader is refused, and an unplugged reader is reported.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <sys/stat.h>

#include "launcher/FingerprintEngine.h"
#include "launcher/StoredPrints.h"
#include "launcher/control/TemplateCodec.h"
#include "support/ImageReaderState.h"
#include "support/ReaderFixture.h"
#include "support/VirtualReader.h"

using namespace fingerprint_test;

namespace {
// Waits under the sanitizers on a loaded machine: they end when the
// condition holds.
constexpr int kWaitMs = 60000;

Press Probe(int n) {
  Press p;
  p.rotationDegrees = 4.0 * (n % 3) - 4;
  p.shiftX = 3.0 * n;
  p.seed = uint32_t(500 + n);
  return p;
}
}  // namespace

class TestLibfprintReader : public QObject {
  Q_OBJECT

  ReaderFixture fixture_;
  ImageReaderState state_;
  QByteArray enrolled_;  // finger 1's reference

  std::string SocketPath() const { return fixture_.Path(QStringLiteral("virtual-image.sock")).toStdString(); }

  // A new engine on the reader, once the engine before it closed the
  // reader: the waits for a finger from then on are the new engine's.
  std::unique_ptr<FingerprintEngine> Engine() {
    if (!state_.WaitClosed(kWaitMs)) return nullptr;
    state_.Forget();
    auto engine = FingerprintEngine::Create();
    if (engine->InitEngine() != 0) return nullptr;
    return engine;
  }

  // Begins an enrolment once the engine's identification waits for a
  // finger, so the next wait is the enrolment's.
  bool BeginEnroll(FingerprintEngine& engine) {
    if (!state_.NextWaitForFinger(kWaitMs)) return false;
    engine.BeginEnroll();
    return true;
  }

  // Presses `image` once the reader waits for a finger, then waits until
  // `spy` (or `ended`, when given) records something: every press the
  // reader takes is reported, read or not.  A press the reader takes in an
  // operation that is ending (an enrolment refused for another finger
  // starts anew) is not reported: when the reader waits again without a
  // report, the press is given again.
  bool Press(VirtualReader& reader, const fingerprint::GreyImage& image, QSignalSpy& spy,
             QSignalSpy* ended = nullptr) {
    const int before = int(spy.count());
    const auto reported = [&] { return spy.count() > before || (ended && !ended->isEmpty()); };
    QDeadlineTimer limit(kWaitMs);
    while (!limit.hasExpired()) {
      if (!state_.NextWaitForFinger(int(limit.remainingTime()))) return false;
      const int wait = state_.Waits();
      reader.Push(image);
      if (!QTest::qWaitFor([&] { return reported() || state_.WaitsAgainSince(wait); }, int(limit.remainingTime())))
        return false;
      // A report comes before the reader's next wait: it is queued by now.
      QCoreApplication::processEvents();
      if (reported()) return true;
    }
    return false;
  }

  // The stored print files of the users folder.
  static QStringList StoredPrintFiles() {
    return QDir(QFileInfo(StoredPrints::FilePath(StoredPrints::NewReference())).path())
        .entryList({QStringLiteral("fprint-*.print")}, QDir::Files);
  }

  // Whether a press of finger `n` matches `reference` on `engine`, whose
  // users hold that print alone.
  bool Matches(FingerprintEngine& engine, VirtualReader& reader, int n, const QByteArray& reference) {
    engine.SetGallery({reference});
    QSignalSpy captured(&engine, &FingerprintEngine::OnCapture);
    if (!Press(reader, RenderPress(fixture_.FingerOf(n), Probe(n)), captured)) return false;
    return engine.VerFinger(engine.DecodeTemplate1(reference), engine.GetTemplate());
  }

 private slots:
  void initTestCase() {
    QVERIFY(state_.Following());
    QVERIFY(fixture_.SetUp());
    ReaderFixture::UseEngine(QStringLiteral("libfprint"));
    qputenv("FP_VIRTUAL_IMAGE", QByteArray::fromStdString(SocketPath()));
  }

  // Before any print is stored a press is still read (and matches nothing);
  // the reader stays.
  void noPrintsYet() {
    auto engine = Engine();
    QVERIFY(engine);
    VirtualReader reader(SocketPath());
    QSignalSpy lost(engine.get(), &FingerprintEngine::OnReaderLost);
    QSignalSpy captured(engine.get(), &FingerprintEngine::OnCapture);
    QVERIFY(Press(reader, RenderPress(fixture_.FingerOf(1), Probe(1)), captured));
    QVERIFY(engine->GetTemplate().isEmpty());
    QVERIFY(Press(reader, RenderPress(fixture_.FingerOf(1), Probe(2)), captured));
    QVERIFY(lost.isEmpty());
  }

  // Enrolment takes the reader's own number of presses, each reported;
  // the print lies owner-only in the users folder and the template names
  // it in a form the folder reader's codec reads as no template.
  void enrols() {
    auto engine = Engine();
    QVERIFY(engine);
    VirtualReader reader(SocketPath());
    QSignalSpy pressed(engine.get(), &FingerprintEngine::OnFeatureInfo);
    QSignalSpy enrolled(engine.get(), &FingerprintEngine::OnEnroll);
    QVERIFY(BeginEnroll(*engine));
    QVERIFY(engine->IsRegister());
    for (int k = 0; enrolled.isEmpty() && k < 20; ++k)
      QVERIFY(Press(reader, RenderPress(fixture_.FingerOf(1), ReaderFixture::Pose(k)), pressed, &enrolled));
    QVERIFY(!enrolled.isEmpty() || enrolled.wait(kWaitMs));
    QVERIFY(enrolled[0][0].toBool());
    QVERIFY(pressed.count() >= 2);  // several presses, each with its quality
    QVERIFY(!engine->IsRegister());
    enrolled_ = engine->EncodeTemplate1(engine->GetTemplate());
    QVERIFY(StoredPrints::IsReference(enrolled_));
    QVERIFY(fingerprint::DecodeText(enrolled_).isEmpty());
    struct stat st {};
    QVERIFY(::lstat(QFile::encodeName(StoredPrints::FilePath(enrolled_)).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QImage white(20, 20, QImage::Format_Grayscale8);
    white.fill(255);
    QImage drawn = white.copy();
    QPainter painter(&drawn);
    engine->PrintImageAt(painter, drawn.rect());
    painter.end();
    QVERIFY(drawn != white);  // the last press is drawn
  }

  // The same finger matches; another finger and a print of another reader
  // (the same print, made by a reader of another driver) do not.
  void verifies() {
    QVERIFY(!enrolled_.isEmpty());
    QByteArray print = StoredPrints::Read(enrolled_);
    QVERIFY(print.contains("virtual_image"));
    print.replace("virtual_image", "virtual_imagf");
    const QByteArray foreign = StoredPrints::NewReference();
    QVERIFY(StoredPrints::Write(foreign, print));

    auto engine = Engine();
    QVERIFY(engine);
    QCOMPARE(FingerprintEngine::Create()->InitEngine(), 2);  // one engine at a time holds the reader
    VirtualReader reader(SocketPath());
    QVERIFY(Matches(*engine, reader, 1, enrolled_));
    QVERIFY(!Matches(*engine, reader, 2, enrolled_));
    QVERIFY(engine->DecodeTemplate1(foreign).isEmpty());
    QVERIFY(!Matches(*engine, reader, 1, foreign));
    StoredPrints::Remove(foreign);
    QVERIFY(!QFileInfo::exists(StoredPrints::FilePath(foreign)));
  }

  // An engine ended in the middle of an enrolment (the dialog closed)
  // cancels it and closes the reader: the next engine gets the reader at
  // once, and no print is stored.
  void endedMidEnrolment() {
    const QStringList before = StoredPrintFiles();
    {
      auto engine = Engine();
      QVERIFY(engine);
      VirtualReader reader(SocketPath());
      QSignalSpy pressed(engine.get(), &FingerprintEngine::OnFeatureInfo);
      QVERIFY(BeginEnroll(*engine));
      QVERIFY(Press(reader, RenderPress(fixture_.FingerOf(1), ReaderFixture::Pose(0)), pressed));
    }
    auto engine = Engine();
    QVERIFY(engine);
    VirtualReader reader(SocketPath());
    QVERIFY(Matches(*engine, reader, 1, enrolled_));
    QCOMPARE(StoredPrintFiles(), before);
  }

  // The engine follows the driver key's setting; without one, the reader
  // libfprint finds wins over the reader folder.
  void choosesEngine_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("libfprint");
    QTest::newRow("by what is present") << QStringLiteral("auto") << true;
    QTest::newRow("libfprint") << QStringLiteral("libfprint") << true;
    QTest::newRow("reader folder") << QStringLiteral("folder") << false;
  }
  void choosesEngine() {
    QFETCH(QString, setting);
    QFETCH(bool, libfprint);
    QVERIFY(!enrolled_.isEmpty());
    ReaderFixture::UseEngine(setting);
    auto restore = qScopeGuard([] { ReaderFixture::UseEngine(QStringLiteral("libfprint")); });
    auto engine = Engine();
    QVERIFY(engine);
    QCOMPARE(!engine->DecodeTemplate1(enrolled_).isEmpty(), libfprint);
  }

  // The presses of one enrolment come from one finger: after a first
  // press, presses of other fingers are refused (the retry text) and the
  // enrolment stores nothing; an enrolment of one finger then logs in with
  // that finger only.
  void enrolsOneFingerOnly() {
    const QStringList before = StoredPrintFiles();
    auto engine = Engine();
    QVERIFY(engine);
    VirtualReader reader(SocketPath());
    QSignalSpy pressed(engine.get(), &FingerprintEngine::OnFeatureInfo);
    QSignalSpy enrolled(engine.get(), &FingerprintEngine::OnEnroll);
    QVERIFY(BeginEnroll(*engine));
    const int mixed[] = {11, 12, 13, 12, 13};
    for (int k = 0; k < 5; ++k)
      QVERIFY(Press(reader, RenderPress(fixture_.FingerOf(mixed[k]), ReaderFixture::Pose(k)), pressed, &enrolled));
    QVERIFY(enrolled.isEmpty());
    QCOMPARE(pressed[0][0].toInt(), 0);
    for (int i = 1; i < pressed.count(); ++i) QCOMPARE(pressed[i][0].toInt(), 1);
    QVERIFY(engine->IsRegister());
    QCOMPARE(StoredPrintFiles(), before);

    engine->CancelEnroll();
    QVERIFY(BeginEnroll(*engine));
    pressed.clear();
    for (int k = 0; enrolled.isEmpty() && k < 20; ++k)
      QVERIFY(Press(reader, RenderPress(fixture_.FingerOf(12), ReaderFixture::Pose(k)), pressed, &enrolled));
    QVERIFY(!enrolled.isEmpty() || enrolled.wait(kWaitMs));
    QVERIFY(enrolled[0][0].toBool());
    for (const QList<QVariant>& press : pressed) QCOMPARE(press[0].toInt(), 0);
    const QByteArray twelve = engine->EncodeTemplate1(engine->GetTemplate());
    QVERIFY(StoredPrints::IsReference(twelve));
    QCOMPARE(StoredPrintFiles().size(), before.size() + 1);
    QVERIFY(Matches(*engine, reader, 12, twelve));
    QVERIFY(!Matches(*engine, reader, 13, twelve));
    QVERIFY(!Matches(*engine, reader, 11, twelve));
    StoredPrints::Remove(twelve);
  }

  // Only the prints the current users name are matched: a print left by a
  // replaced users file (found first among the files) does not take the
  // press from the print the finger was enrolled with again.
  void leftOverPrintsAreNotMatched() {
    QVERIFY(!enrolled_.isEmpty());
    const QByteArray leftOver = QByteArray(StoredPrints::kPrefix) + QByteArray(32, '0');
    QVERIFY(StoredPrints::Write(leftOver, StoredPrints::Read(enrolled_)));
    auto removeLeftOver = qScopeGuard([&] { StoredPrints::Remove(leftOver); });
    auto engine = Engine();
    QVERIFY(engine);
    VirtualReader reader(SocketPath());
    QVERIFY(Matches(*engine, reader, 1, enrolled_));
    QCOMPARE(engine->GetTemplate(), enrolled_);
  }

  // An unplugged reader is reported as not connected; a new engine finds
  // the reader again.
  void unplugged() {
    auto engine = Engine();
    QVERIFY(engine);
    {
      VirtualReader reader(SocketPath());
      QSignalSpy lost(engine.get(), &FingerprintEngine::OnReaderLost);
      QVERIFY(state_.NextWaitForFinger(kWaitMs));
      reader.Unplug();
      QTRY_VERIFY_WITH_TIMEOUT(!lost.isEmpty(), kWaitMs);
      QCOMPARE(lost.count(), 1);
      QCOMPARE(lost[0][0].toInt(), 1);
    }
    engine.reset();
    engine = Engine();
    QVERIFY(engine);
    VirtualReader reader(SocketPath());
    QVERIFY(Matches(*engine, reader, 1, enrolled_));
  }
};

QTEST_MAIN(TestLibfprintReader)
#include "tst_LibfprintReader.moc"
