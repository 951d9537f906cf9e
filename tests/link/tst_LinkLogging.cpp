// The link's log: run with QT_LOGGING_RULES="qelto.link.debug=true" (set by
// the test's CMake entry), a connect whose flow-path probe gets one damaged
// reply logs the checksum error and the re-send with its command code.
#include <QLatin1Char>
#include <QLatin1String>
#include <QMessageLogContext>
#include <QMutex>
#include <QMutexLocker>
#include <QStringLiteral>
#include <QTest>

#include "ConnectFixture.h"
#include "foundation/LogCategories.h"
#include "link/InstrumentConnect.h"

namespace {

// Guards g_lines, because Qt calls a message handler on whichever thread logs.
QMutex g_mutex;
QStringList g_lines;

// Stores the category in front of the text, with a space between, so that a test can tell the
// link's lines from others. A missing category becomes an empty one.
void Capture(QtMsgType, const QMessageLogContext& context, const QString& text) {
  QMutexLocker lock(&g_mutex);
  g_lines << QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') + text;
}

// Returns a copy made under the lock, so that the caller can search it while other threads log.
QStringList Lines() {
  QMutexLocker lock(&g_mutex);
  return g_lines;
}

}  // namespace

class TestLinkLogging : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // With the category off, its debug messages would never reach the handler and the test could
    // not find them. The next check makes sure the rule did not switch on the measuring category
    // too.
    QVERIFY2(lcLink().isDebugEnabled(), "run with QT_LOGGING_RULES=qelto.link.debug=true");
    QVERIFY(!lcMeasure().isDebugEnabled());
    fixture_ = std::make_unique<ConnectFixture>(0.05);
    QVERIFY(fixture_->Start());
    QVERIFY(fixture_->Reset());
  }
  void cleanupTestCase() { fixture_.reset(); }

  void corruptReplyDuringConnect() {
    // Only the first reply to 148 is damaged, so the connect succeeds on the second try and two
    // frames of 148 are counted.
    QVERIFY(fixture_->Sim().Control(QStringLiteral("corrupt 148:1")));
    qInstallMessageHandler(Capture);
    const bool connected = ConnectInstrument(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement(), true);
    // Taken out before the first check, since a failing QVERIFY leaves the function and the
    // handler would stay installed.
    qInstallMessageHandler(nullptr);
    QVERIFY(connected);
    QCOMPARE(fixture_->Frames(148).size(), 2);
    const QStringList lines = Lines();
    // Both conditions must hold for the same line. The space after the category keeps out
    // categories whose names merely begin with it.
    const auto has = [&lines](const QString& part) {
      for (const QString& line : lines)
        if (line.startsWith(QLatin1String("qelto.link ")) && line.contains(part)) return true;
      return false;
    };
    QVERIFY2(has(QStringLiteral("connecting to the instrument on COM3")), qPrintable(lines.join('\n')));
    QVERIFY2(has(QStringLiteral("checksum error")), qPrintable(lines.join('\n')));
    // A reply with a wrong checksum is dropped, so the re-send gives its reason as no reply.
    QVERIFY2(has(QStringLiteral("re-send of command 148 (no reply")), qPrintable(lines.join('\n')));
  }

 private:
  std::unique_ptr<ConnectFixture> fixture_;
};

QTEST_MAIN(TestLinkLogging)
#include "tst_LinkLogging.moc"
