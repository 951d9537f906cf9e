// Closing the workstation: the questions, the stop of a running measurement,
// the rewrite of unsaved named results, the power-off cleaning command by
// command against the simulator, failing steps, and close requests that
// arrive while a close runs.
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLatin1String>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "../support/FreshState.h"
#include "../support/ScriptedPresenter.h"
#include "foundation/Clock.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/TextCodec.h"
#include "link/LinkFixture.h"
#include "link/Instrument.h"
#include "support/FrameBytes.h"
#include "shell/CloseSequence.h"
#include "widgets/TManualWarnForm.h"

namespace {

constexpr char kEnd[] = "*************************End***************************";

class RecordingHost : public ICloseHost {
 public:
  bool saved = true;
  QString fileName;
  int writes = 0;
  bool dropResults = true;  // the answer of the unsaved-results question
  int dropQuestions = 0;
  int keepAliveStops = 0;
  int timerStops = 0;
  // Command byte of the last frame written when the needle was reset.
  QList<int> needleAfter;
  TVtComm32* link = nullptr;  // the line of the sequence's instrument
  QStringList noticeTexts;
  std::function<void()> onNeedle;
  std::function<void()> onQuiet;
  CloseSequence* sequence = nullptr;

  void StopKeepAlive() override { ++keepAliveStops; }
  void QuietKeepAlive() override {
    if (onQuiet) onQuiet();
  }
  void DisableTestTimer() override { ++timerStops; }
  bool SampleResultsSaved() override { return saved; }
  QString SampleDataFileName() override { return fileName; }
  bool WriteSampleDataFile() override {
    ++writes;
    return true;
  }
  bool ConfirmDropResults() override {
    ++dropQuestions;
    return dropResults;
  }
  int copiesForgotten = 0;
  void ForgetEmergencyCopy() override { ++copiesForgotten; }
  void ResetSamplerNeedle(const ExchangeStop*) override {
    needleAfter << (link ? link->TxFrame()[2] : -1);
    if (sequence && sequence->Notice()) noticeTexts << sequence->Notice()->Text();
    if (onNeedle) onNeedle();
  }
};

// The frames of the power-off cleaning after the stop command, without
// their checksums: command, data bytes and time byte.
const QStringList kCleaningFrames = {
    "01 FF 11 00 00 00 00 00 00 00 FF",  // ignition off
    "01 FF 12 00 00 00 00 00 00 00 FF",  // heater off
    "01 FF 12 00 00 00 00 00 00 00 FF",  // heater off again
    "01 FF 78 00 00 00 00 00 00 00 1E",  // measurement wash, 30 s
    "01 FF 01 00 00 00 00 00 00 00 FF",  // gases 0, 0
    "01 FF 82 00 00 00 00 00 00 00 FF",  // first flow-test wash, 255 s
    "01 FF 01 01 2C 02 58 00 00 00 FF",  // gases 300, 600
    "01 FF 83 00 00 00 00 00 00 00 78",  // second flow-test wash, 120 s
    "01 FF 79 00 00 00 00 00 00 00 50",  // power-off wash, 80 s
    "01 FF 7F 09 00 00 00 00 00 00 FF",  // valve 9 off
    "01 FF 01 02 58 02 58 00 00 00 FF",  // gases 600, 600
    "01 FF 01 00 00 00 00 00 00 00 FF",  // gases 0, 0
};
const QString kStopFrame = QStringLiteral("01 FF 00 00 01 01 01 00 00 00 FF");

}  // namespace

class TestCloseSequence : public QObject, public PerCaseState {
  Q_OBJECT
  // Fresh per case.
 private slots:
  void initTestCase() {
    QVERIFY(folder_.isValid());
    QDir::setCurrent(folder_.path());
  }
  void init() {
    NewState();
    QFile::remove(QStringLiteral("QELTO-LOG-1.log"));
  }
  void cleanup() {
    FreeState();
  }

  void wholeCleaningInOrder() {
    LinkFixture link(0.04);
    QVERIFY(link.Start());
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDOK);
    presenter.QueueAnswer(IDYES);
    RecordingHost host;
    CloseSequence sequence(link.Get(), *measurement_, *session_, &host);
    host.link = &link.Get().Link();
    host.sequence = &sequence;
    // The keep-alive thread is quieted with the exit already requested (its
    // busy mark) and before the stop command goes out.
    QList<QPair<bool, qsizetype>> quieted;
    host.onQuiet = [&] { quieted << qMakePair(session_->ExitRequested.load(), link.Sim().Received().size()); };

    QVERIFY(sequence.CloseQuery());
    QVERIFY(session_->ExitRequested.load());
    QCOMPARE(quieted, (QList<QPair<bool, qsizetype>>{{true, 0}}));
    QCOMPARE(host.keepAliveStops, 1);
    QCOMPARE(host.timerStops, 1);
    QCOMPARE(presenter.Texts(), QStringList({QStringLiteral("Exit Corvane system or not?"),
                                             QStringLiteral("Wash before exit?\nWithout the washing (No) the gas, the high voltage and the lamps stay on.")}));
    QCOMPARE(presenter.Messages()[1].caption, QStringLiteral("Information"));
    QCOMPARE(presenter.Messages()[1].style & 0xFF, unsigned(MB_YESNO | MB_ICONQUESTION));

    const QStringList expected = QStringList{kStopFrame} + kCleaningFrames;
    QTRY_COMPARE(link.Sim().Received().size(), expected.size());
    QCOMPARE(WithoutChecksums(link.Sim().Received()), expected);
    // The three needle resets: after the second heater-off, after the gases
    // 300/600 and after the second flow-test wash.
    QCOMPARE(host.needleAfter, QList<int>({0x12, 0x01, 0x83}));
    QCOMPARE(host.noticeTexts, QStringList({QStringLiteral("Cleaning In the process of..."),
                                            QStringLiteral("2nd Washing process...."),
                                            QStringLiteral("Wash with power off...")}));
    QVERIFY(sequence.Notice() == nullptr);
    QVERIFY(!LogText().contains(QStringLiteral("关机清洗")));
    QVERIFY(LogText().contains(QLatin1String(kEnd)));
  }

  void failingStepsAreLoggedAndTheSequenceGoesOn() {
    LinkFixture link(0.04);
    QVERIFY(link.Start());
    QVERIFY(link.Sim().Control(QStringLiteral("silent 120")));
    QVERIFY(link.Sim().Control(QStringLiteral("status 127:18")));
    QVERIFY(link.Sim().Control(QStringLiteral("silent 17")));
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDOK);
    presenter.QueueAnswer(IDYES);
    RecordingHost host;
    CloseSequence sequence(link.Get(), *measurement_, *session_, &host);
    host.link = &link.Get().Link();
    QVERIFY(sequence.CloseQuery());

    QTRY_COMPARE(link.Sim().Received().size(), 1 + kCleaningFrames.size());
    QCOMPARE(WithoutChecksums(link.Sim().Received()), QStringList{kStopFrame} + kCleaningFrames);
    const QString log = LogText();
    QCOMPARE(log.count(QStringLiteral("关机清洗")), 2);
    QVERIFY(log.contains(QStringLiteral("关机清洗 Cleaning in the measurement process fail!")));
    QVERIFY(log.contains(QStringLiteral("关机清洗 9, valve setting command sending failed")));
  }

  void lostLinkLogsEveryLaterStep() {
    // Every reply wait of this run is meant to run out (the line is silent),
    // so no load can make one end differently: the waits, minutes long in
    // program time, run at a small time scale.
    LinkFixture link(0.002);
    QVERIFY(link.Start());
    QVERIFY(link.Sim().Control(QStringLiteral("silent *")));
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDOK);
    presenter.QueueAnswer(IDYES);
    RecordingHost host;
    CloseSequence sequence(link.Get(), *measurement_, *session_, &host);
    host.link = &link.Get().Link();
    QVERIFY(sequence.CloseQuery());
    const QString log = LogText();
    // Every step with a failure text: steps 4, 6, 8, 10, 11, 14, 18, 19, 20, 22.
    QCOMPARE(log.count(QStringLiteral("关机清洗")), 10);
    QCOMPARE(log.count(QStringLiteral("关机清洗 Failed to set the carrier gas！")), 2);
    QCOMPARE(log.count(QStringLiteral("关机清洗 Switch off the carrier gas fail!")), 2);
    QCOMPARE(host.needleAfter.size(), 3);
  }

  void cancelKeepsTheWindow() {
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDCANCEL);
    RecordingHost host;
    host.saved = false;
    host.fileName = QStringLiteral("/data/run.afd");
    measurement_->Measuring = 1;
    Instrument instrument(*method_, *measurement_, *session_);  // not connected
    CloseSequence sequence(instrument, *measurement_, *session_, &host);
    QVERIFY(!sequence.CloseQuery());
    QCOMPARE(measurement_->Measuring.load(), uint8_t(0));
    QVERIFY(!session_->ExitRequested.load());
    QCOMPARE(host.writes, 1);
    QCOMPARE(host.keepAliveStops, 0);
    QCOMPARE(presenter.Texts(), QStringList({QStringLiteral("Exit Corvane system or not?")}));
    QVERIFY(LogText().contains(QLatin1String(kEnd)));
  }

  void noWashSendsOnlyTheStop() {
    LinkFixture link(0.04);
    QVERIFY(link.Start());
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDOK);
    presenter.QueueAnswer(IDNO);
    RecordingHost host;
    CloseSequence sequence(link.Get(), *measurement_, *session_, &host);
    host.link = &link.Get().Link();
    QVERIFY(sequence.CloseQuery());
    QCOMPARE(host.timerStops, 0);
    QCOMPARE(WithoutChecksums(Logged(link)), QStringList{kStopFrame});
  }

  void offlineWashSendsNothing() {
    LinkFixture link(0.04);
    QVERIFY(link.Start());
    LinkTestAccess::SetConnected(link.Link(), false);
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDOK);
    presenter.QueueAnswer(IDYES);
    RecordingHost host;
    CloseSequence sequence(link.Get(), *measurement_, *session_, &host);
    host.link = &link.Get().Link();
    QVERIFY(sequence.CloseQuery());
    QCOMPARE(host.timerStops, 1);
    QVERIFY(Logged(link).isEmpty());
    QVERIFY(host.needleAfter.isEmpty());
  }

  void generationThreeAsksNoWashQuestion() {
    Instrument instrument(*method_, *measurement_, *session_);  // not connected
    LinkTestAccess::WritableStatus(instrument).InstrumentGeneration = 3;
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDOK);
    RecordingHost host;
    CloseSequence sequence(instrument, *measurement_, *session_, &host);
    QVERIFY(sequence.CloseQuery());
    QCOMPARE(presenter.Texts(), QStringList({QStringLiteral("Exit Corvane system or not?")}));
    QCOMPARE(host.keepAliveStops, 1);
  }

  void rewriteOfUnsavedResults_data() {
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("writes");
    QTest::newRow("unsaved named") << false << QStringLiteral("/data/run.afd") << 1;
    QTest::newRow("saved") << true << QStringLiteral("/data/run.afd") << 0;
    QTest::newRow("unnamed") << false << QString() << 0;
    QTest::newRow("emergency copy") << false << QStringLiteral("/opt/QeltoTmp.tmp") << 0;
  }
  void rewriteOfUnsavedResults() {
    QFETCH(bool, saved);
    QFETCH(QString, name);
    QFETCH(int, writes);
    for (int answer : {int(IDOK), int(IDCANCEL)}) {
      ScriptedPresenter presenter;
      presenter.QueueAnswer(answer);
      presenter.QueueAnswer(IDNO);
      RecordingHost host;
      host.saved = saved;
      host.fileName = name;
      Instrument instrument(*method_, *measurement_, *session_);  // not connected
      CloseSequence sequence(instrument, *measurement_, *session_, &host);
      QCOMPARE(sequence.CloseQuery(), answer == IDOK);
      QCOMPARE(host.writes, writes);
      // A confirmed exit of saved results leaves no emergency copy behind.
      QCOMPARE(host.copiesForgotten, saved && answer == IDOK ? 1 : 0);
    }
  }

  // The unsaved-results question comes after the exit question (only when
  // the exit was confirmed) and before anything of the exit is done; a
  // refusal (Cancel, or a save that failed) keeps the program running.
  void unsavedResultsAskedAfterTheExitQuestion_data() {
    QTest::addColumn<int>("exitAnswer");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("closes");
    QTest::newRow("exit, results may go") << int(IDOK) << true << 1 << true;
    QTest::newRow("exit, results kept") << int(IDOK) << false << 1 << false;
    QTest::newRow("no exit") << int(IDCANCEL) << true << 0 << false;
  }
  void unsavedResultsAskedAfterTheExitQuestion() {
    QFETCH(int, exitAnswer);
    QFETCH(bool, drop);
    QFETCH(int, questions);
    QFETCH(bool, closes);
    ScriptedPresenter presenter;
    presenter.QueueAnswer(exitAnswer);
    presenter.QueueAnswer(IDNO);  // no washing
    RecordingHost host;
    host.dropResults = drop;
    Instrument instrument(*method_, *measurement_, *session_);  // not connected
    CloseSequence sequence(instrument, *measurement_, *session_, &host);
    QCOMPARE(sequence.CloseQuery(), closes);
    QCOMPARE(host.dropQuestions, questions);
    QCOMPARE(host.keepAliveStops, closes ? 1 : 0);
    QCOMPARE(presenter.Texts().size(), closes ? 2 : 1);
    QCOMPARE(session_->ExitRequested.load(), closes);
    // A refused close leaves the sequence ready for the next attempt.
    if (!closes) {
      presenter.QueueAnswer(IDCANCEL);
      QVERIFY(!sequence.CloseQuery());
    }
  }

  void secondCloseDuringCleaningIsIgnored() {
    LinkFixture link(0.04);
    QVERIFY(link.Start());
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDOK);
    presenter.QueueAnswer(IDYES);
    RecordingHost host;
    CloseSequence sequence(link.Get(), *measurement_, *session_, &host);
    host.link = &link.Get().Link();
    QList<bool> nested;
    host.onNeedle = [&] {
      nested << sequence.CloseQuery();
      QVERIFY(sequence.InProgress());
    };
    QVERIFY(sequence.CloseQuery());
    QVERIFY(!sequence.InProgress());
    QCOMPARE(nested, QList<bool>({false, false, false}));
    // No further question, no second stop, no second cleaning.
    QCOMPARE(presenter.Messages().size(), 2);
    QCOMPARE(host.keepAliveStops, 1);
    QCOMPARE(Logged(link).size(), 1 + kCleaningFrames.size());
    QCOMPARE(LogText().count(QLatin1String(kEnd)), 1);
  }

 private:
  // Every frame the simulator received: the close is over when CloseQuery
  // returns, and the simulator's answer to a control line means every frame
  // written before it is logged.
  static QStringList Logged(LinkFixture& link) {
    if (!link.Sim().Control(QStringLiteral("stats"))) return {QStringLiteral("no answer from the simulator")};
    return link.Sim().Received();
  }
  QString LogText() const {
    QFile f(QStringLiteral("QELTO-LOG-1.log"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return TextCodec::FromLocal8(f.readAll());
  }
  QTemporaryDir folder_;
};

QTEST_MAIN(TestCloseSequence)
#include "tst_CloseSequence.moc"
#include "support/LinkTestAccess.h"
