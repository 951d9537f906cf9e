// The self-diagnosis wizard's first pages against the instrument simulator:
// basic information, a silent instrument, the suggestion text and the page
// flow (the status panes: tst_SelfCheckPanes).
#include <QFile>
#include <QLatin1Char>
#include <QLatin1String>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>

#include "../support/ScriptedPresenter.h"
#include "SelfFormFixture.h"
#include "core/AbortKey.h"

namespace {

// The tests drive the wizard against a simulated instrument and compare its labels, buttons and
// record, and in places the frames sent. Each test builds its own SelfFormFixture, so no state
// passes from one to the next. Control lines set the instrument's answers before the form is
// created, because the first page reads the instrument as soon as it is shown. Where a test has to
// act in the middle of a wait, a QTimer callback does the clicking while the form processes
// events. The scale below goes to every fixture in these tests.
constexpr double kPagesScale = 0.02;
// The trailing blank belongs to the expected label: the rows put a prefix in front of this text
// and the result is compared exactly.
const QString kName = QStringLiteral("Atomic Fluorescence Spectrophotometer ");

// Frames as their command and data bytes, for a failure message.
QString FramesText(const QList<QList<int>>& frames) {
  // Numbers within a frame are joined by blanks and frames by a bar, so {{39, 0}, {38, 1}} becomes
  // "39 0 | 38 1". An empty list gives an empty string.
  QStringList texts;
  for (const QList<int>& frame : frames) {
    QStringList bytes;
    for (int b : frame) bytes << QString::number(b);
    texts << bytes.join(u' ');
  }
  return texts.join(QStringLiteral(" | "));
}

}  // namespace

class tst_SelfCheckPages : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs each private slot as a test, except those ending in _data, which supply the rows
  // for the slot of the same name. Renaming one of a pair without the other leaves QFETCH with no
  // data to fetch.
  void basicInformation_data();
  void basicInformation();
  void noSerialReply();
  void suggestionText_data();
  void suggestionText();
  void pageFlow();
  void quitWhileChecking();
  void nextWhileReadingBasicInformation();
};

// Three model numbers have names. 1700 and 1710 lie just outside the lowest and highest of them,
// so a range test in place of exact matches would be noticed at either end.
void tst_SelfCheckPages::basicInformation_data() {
  QTest::addColumn<int>("model");
  QTest::addColumn<QString>("text");
  QTest::newRow("1701") << 1701 << QStringLiteral("KV71 ") + kName;
  QTest::newRow("1704") << 1704 << QStringLiteral("KV51 ") + kName;
  QTest::newRow("1709") << 1709 << QStringLiteral("KV33 ") + kName;
  QTest::newRow("1700") << 1700 << QStringLiteral("Unknown");
  QTest::newRow("1710") << 1710 << QStringLiteral("Unknown");
}

// Opening the wizard is enough to fill page 0, so the labels can be compared without pressing a
// button.
void tst_SelfCheckPages::basicInformation() {
  QFETCH(int, model);
  QFETCH(QString, text);
  SelfFormFixture f(kPagesScale);
  // The number is kept in a named QByteArray because constData() points into it: the array has to
  // live until Start() has taken the control lines.
  const QByteArray modelLine = "model " + QByteArray::number(model);
  QVERIFY(f.Start({modelLine.constData(), "serial-prefix 30", "production-month 0"}));
  TSelfForm& form = f.Open();
  QCOMPARE(Widgets(form).lbInstName->text(), text);
  QCOMPARE(form.Record().ModelText, text);
  // The month was set to 0 above, yet the label has to read 01, so the shown month is one more
  // than the number set in the simulator.
  QCOMPARE(Widgets(form).lbProdData->text(), QStringLiteral("2021 year 01 month"));
  QCOMPARE(Widgets(form).lbProducer->text(), QStringLiteral("Veltrane instruments Ltd."));
  // The leading 30 is the serial-prefix control and the model number sits in the middle, so model
  // 1701 gives "30A1701-07-0009".
  QCOMPARE(Widgets(form).lbMainSn->text(), QStringLiteral("30A%1-07-0009").arg(model));
  QCOMPARE(Widgets(form).lbMainVer->text(), QStringLiteral("KV10 V2.30"));
  QVERIFY(form.Record().LinkOk[0]);
  // One request has to be enough. A second frame 39 would mean that opening the page reads the
  // serial number twice.
  QCOMPARE(f.sim.Frames(39).size(), 1);
  QCOMPARE(SimInstrument::Data(f.sim.Frames(39).first()).mid(0, 8), (QList<int>{0, 0, 0, 0, 0, 0, 0, 5}));
}

// One missing reply blanks the four labels that depend on it, while the version, read by a
// separate exchange, still appears. The failure has to outlast the later status checks: the first
// link pane shows "x" and the suggestion text reports it.
void tst_SelfCheckPages::noSerialReply() {
  SelfFormFixture f(kPagesScale);
  QVERIFY(f.Start({"silent 39:1"}));
  TSelfForm& form = f.Open();
  for (QLabel* pane : {Widgets(form).lbInstName, Widgets(form).lbMainSn, Widgets(form).lbProdData, Widgets(form).lbProducer})
    QCOMPARE(pane->text(), QStringLiteral("?"));
  QCOMPARE(Widgets(form).lbMainVer->text(), QStringLiteral("KV10 V2.30"));  // the version still answers
  QVERIFY(f.RunStatusChecks());
  QCOMPARE(Widgets(form).lbConect[0]->text(), QStringLiteral("x"));
  QVERIFY(form.SuggestionText().contains(QStringLiteral("--> Communication between circuit board  Abnormal\r\n")));
}


// The two rows are opposite extremes: nothing wrong, and every part of the suggestion text in its
// failing form. The texts are compared character by character, including double blanks, blanks
// before line ends and the wording as it stands.
void tst_SelfCheckPages::suggestionText_data() {
  QTest::addColumn<QStringList>("controls");
  QTest::addColumn<QString>("expected");
  QTest::addColumn<QString>("panes");  // the six link panes
  QTest::addColumn<QString>("units");  // sampler and accessory panes
  QTest::newRow("all well") << QStringList{}
                            << QStringLiteral(
                                   "Gas source: Normal\r\n"
                                   "\r\n"
                                   "+ Lamp:  Channel A:As Channel B:Hg Channel C:Sb \r\n"
                                   "\r\n"
                                   "+ Communication status:\r\n"
                                   "--> Communication between circuit board  Normal\r\n"
                                   "--> Accessories communication  Normal\r\n"
                                   "\r\n"
                                   "If the problem still remains unsolved, please performs whole checks and "
                                   "send the report to engineer!\r\n")
                            << "------" << "Already power on |Already power on ";
  // Nothing here silences command 39, whose missing reply marks the first link pane in
  // noSerialReply, so that pane stays "-" while the other five show "x". One failed pane is enough
  // to turn the circuit board line to Abnormal.
  QTest::newRow("everything failing")
      << QStringList{"carrier-flow 0", "carrier-rise 0", "lamp 1:0", "lamp 2:0", "lamp 3:0", "silent 148",
                     "silent 177", "sampler-present 0", "accessory-present 0"}
      << QStringLiteral(
             "Gas source: Abnormal\r\n"
             "-->Suggestion\r\n"
             "-->1. Check if the gas cylinder is open? \r\n"
             "-->2. Check if the gas pressure is normal? \r\n"
             "-->3. Check if there is any leak? \r\n"
             "\r\n"
             "+ Lamp:  Abnormal\r\n"
             "-->Suggestion\r\n"
             "-->1. Check if the lamp is installed?\r\n"
             "-->2. Check if the lamp is properly installed?\r\n"
             "\r\n"
             "+ Communication status:\r\n"
             "--> Communication between circuit board  Abnormal\r\n"
             "--> Accessories communication  Abnormal\r\n"
             "-->Suggestion (Auto sampler)\r\n"
             "-->1. Check if the power supply of Auto sampler is on?\r\n"
             "-->2. Check if the communication cable is loose?\r\n"
             "-->Suggestion (Speciation accessories)\r\n"
             "-->1. Check if the power supply of accessory is on?\r\n"
             "-->2. Check if the communication cable is loose?\r\n"
             "\r\n"
             "If the problem still remains unsolved, please performs whole checks and "
             "send the report to engineer!\r\n")
      << "-xxxxx" << "not connection |not connection ";
}

void tst_SelfCheckPages::suggestionText() {
  QFETCH(QStringList, controls);
  QFETCH(QString, expected);
  QFETCH(QString, panes);
  QFETCH(QString, units);
  SelfFormFixture f(kPagesScale);
  QVERIFY(f.Start());
  for (const QString& line : controls) QVERIFY(f.sim.Control(line));
  // The controls are sent after Start(), when the program may already hold earlier readings.
  // Without this wait the checks could judge the values from before the change.
  QVERIFY(f.WaitReadbacks());
  TSelfForm& form = f.Open();
  QVERIFY(f.RunStatusChecks());
  QCOMPARE(form.SuggestionText(), expected);
  // QPlainTextEdit returns its lines separated by a plain newline, so the carriage returns are
  // dropped from the expected text, on a copy because replace() works in place. Trimming both
  // sides removes the difference at the last line end.
  QCOMPARE(Widgets(form).moSug->toPlainText().trimmed(),
           QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
  QString shown;
  for (QLabel* pane : Widgets(form).lbConect) shown += pane->text();
  QCOMPARE(shown, panes);
  QCOMPARE(Widgets(form).lbAutoSamplerState->text() + QLatin1Char('|') + Widgets(form).lbAutoSAState->text(), units);
  QCOMPARE(Widgets(form).lbInstNameState->text(), form.Record().ModelText);
  // Units that are not fitted are not asked.
  if (units.startsWith(QLatin1String("not"))) {
    // The first unit's text decides for both units, which works because each row has the two
    // fitted or the two absent. A row with just one of them would need separate counts.
    QCOMPARE(f.sim.Frames(83).size(), 0);
    QCOMPARE(f.sim.Frames(40, 29).size(), 0);
  } else {
    QCOMPARE(f.sim.Frames(83).size(), 1);
    QCOMPARE(f.sim.Frames(40, 29).size(), 1);
  }
}

// One form is walked through its five pages, and each step starts from the page the previous one
// left. Inserting or moving a click therefore changes what all later comparisons see.
void tst_SelfCheckPages::pageFlow() {
  SelfFormFixture f(kPagesScale);
  QVERIFY(f.Start());
  TSelfForm& form = f.Open();
  QCOMPARE(int(f.measurement.KeepAlivePaused.load()), 1);
  // The digits stand for Quit, Back, Next and Finish in that order, 1 for enabled, so "1010" means
  // that Quit and Next can be pressed.
  auto buttons = [&] {
    return QString::fromLatin1("%1%2%3%4")
        .arg(Widgets(form).btnQuit->isEnabled())
        .arg(Widgets(form).btnBack->isEnabled())
        .arg(Widgets(form).btnNext->isEnabled())
        .arg(Widgets(form).btnFinish->isEnabled());
  };
  QCOMPARE(buttons(), QStringLiteral("1010"));  // page 0: Quit, Next
  QVERIFY(f.RunStatusChecks());
  QCOMPARE(buttons(), QStringLiteral("1110"));  // page 1
  QCOMPARE(f.StatusLinkChecks(), 1);
  Widgets(form).btnBack->click();
  // Page changes can start work that finishes later. Waiting until the form is idle ensures that a
  // repeated run of the checks would already show in the count below.
  QVERIFY(f.WaitIdle());
  Widgets(form).btnNext->click();
  QVERIFY(f.WaitIdle());
  QCOMPARE(f.StatusLinkChecks(), 1);  // the checks ran once
  Widgets(form).btnNext->click();
  QCOMPARE(Widgets(form).PageCtrl->currentIndex(), 2);
  QCOMPARE(buttons(), QStringLiteral("0110"));  // no Quit from page 2 on
  for (int i = 0; i < Widgets(form).ChoseCheckingItems->count(); ++i)
    QCOMPARE(Widgets(form).ChoseCheckingItems->item(i)->checkState(), Qt::Checked);
  // One item is unticked so that leaving the page and coming back has something to restore.
  Widgets(form).ChoseCheckingItems->item(4)->setCheckState(Qt::Unchecked);
  Widgets(form).btnBack->click();
  Widgets(form).btnNext->click();
  QCOMPARE(Widgets(form).ChoseCheckingItems->item(4)->checkState(), Qt::Checked);  // re-ticked
  // Nothing ticked: the tests page runs no test.
  f.Tick({});
  // The count is taken after the ticks are cleared and just before Next, so each additional frame
  // belongs to the tests page. On failure the message lists just those additional frames.
  const int framesBefore = f.PageFrames().size();
  Widgets(form).btnNext->click();
  QVERIFY(f.WaitIdle());
  // An empty selection still counts as a finished run, otherwise the flag would stay unset and the
  // page could start the tests again.
  QVERIFY(form.Record().TestsDone);
  const QList<QList<int>> framesAfter = f.PageFrames();
  QVERIFY2(framesAfter.size() == framesBefore, qPrintable(FramesText(framesAfter.mid(framesBefore))));
  QCOMPARE(buttons(), QStringLiteral("0110"));
  // Esc neither closes nor resumes the keep-alive polls.
  QTest::keyClick(&form, Qt::Key_Escape);
  // A QDialog by default rejects on Esc and hides itself, so a visible form shows that the wizard
  // handles the key on its own.
  QVERIFY(form.isVisible());
  QCOMPARE(int(f.measurement.KeepAlivePaused.load()), 1);
  Widgets(form).btnNext->click();
  QCOMPARE(Widgets(form).PageCtrl->currentIndex(), 4);
  QCOMPARE(buttons(), QStringLiteral("0101"));  // last page: Back and Finish
  // Next is disabled on the last page and click() does nothing on a disabled button, so the index
  // has to stay at 4.
  Widgets(form).btnNext->click();
  QCOMPARE(Widgets(form).PageCtrl->currentIndex(), 4);
  Widgets(form).btnBack->click();
  QCOMPARE(Widgets(form).PageCtrl->currentIndex(), 3);
  QVERIFY(!Widgets(form).tmrChecking->isActive());  // the tests do not run again
  // Finish is enabled on the last page and not on page 3, so the test has to go forward again
  // before saving.
  Widgets(form).btnNext->click();
  // Finish saves the report and closes.
  ScriptedPresenter presenter;
  QTemporaryDir dir;
  // The answer is queued before the click, because Finish asks for the file name while click() is
  // still running. The name has no suffix, and the file is then looked for as "diag.txt", so the
  // suffix has to be added on saving.
  presenter.QueueSaveFile(dir.filePath(QStringLiteral("diag")));
  Widgets(form).btnFinish->click();
  QVERIFY(QFile::exists(dir.filePath(QStringLiteral("diag.txt"))));
  QVERIFY(!form.isVisible());
  QCOMPARE(form.result(), int(QDialog::Accepted));
  QCOMPARE(int(f.measurement.KeepAlivePaused.load()), 0);

  // Quit on page 0.
  TSelfForm& second = f.Open();
  // Finishing the first wizard set the flag back to 0, so this 1 comes from the second one pausing
  // the polls anew.
  QCOMPARE(int(f.measurement.KeepAlivePaused.load()), 1);
  Widgets(second).btnQuit->click();
  QVERIFY(!second.isVisible());
  QCOMPARE(second.result(), int(QDialog::Rejected));
  QCOMPARE(int(f.measurement.KeepAlivePaused.load()), 0);
}

// A flow of 0 that does not rise keeps the gas source check waiting behind its progress bar, which
// gives the timer time to press Quit in the middle of it.
void tst_SelfCheckPages::quitWhileChecking() {
  SelfFormFixture f(kPagesScale);
  QVERIFY(f.Start({"carrier-flow 0", "carrier-rise 0"}));
  TSelfForm& form = f.Open();
  bool clicked = false;
  bool visibleAfterClick = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (clicked || !Widgets(form).ProgressInfo1->isVisible()) return;
    // The flag is set before the click, so a timeout delivered while click() is still running
    // cannot press Quit again.
    clicked = true;
    Widgets(form).btnQuit->click();
    // Visibility is recorded here because the form is already hidden by the time the test function
    // continues.
    visibleAfterClick = form.isVisible();
  });
  watch.start(1);
  Widgets(form).btnNext->click();
  QVERIFY(SimInstrument::WaitFor([&] { return !form.isVisible(); }));
  watch.stop();
  QVERIFY(clicked);
  QVERIFY(visibleAfterClick);  // the close waited for the checks
  // Quitting does not cut the checks short: they run to their end and mark the record before the
  // form closes as rejected.
  QVERIFY(form.Record().StatusDone);
  QVERIFY(!form.Busy());
  QCOMPARE(int(f.measurement.KeepAlivePaused.load()), 0);
  QCOMPARE(form.result(), int(QDialog::Rejected));
}

// Next pressed while page 0 still waits for the serial number: the status
// checks run once that read has returned, with every exchange answered,
// rather than inside its wait (where the link refuses them).
void tst_SelfCheckPages::nextWhileReadingBasicInformation() {
  SelfFormFixture f(kPagesScale);
  QVERIFY(f.Start({"silent 39:1"}));
  // The form is built and shown by hand because f.Open() returns after page 0 has finished
  // reading, which would be too late for this click.
  f.form = std::make_unique<TSelfForm>(f.sim.Get(), f.method, f.measurement);
  TSelfForm& form = *f.form;
  bool clicked = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // The click needs a busy form that is still on page 0, which is just the time of the basic
    // information read.
    if (clicked || !form.Busy() || Widgets(form).PageCtrl->currentIndex() != 0) return;
    clicked = true;
    Widgets(form).btnNext->click();
  });
  watch.start(1);
  form.show();
  // Waiting for an idle form alone could succeed before the click has happened, so the click, the
  // finished checks and the idle state are required together.
  QVERIFY(SimInstrument::WaitFor([&] { return clicked && form.Record().StatusDone && !form.Busy(); }, 120000));
  watch.stop();
  QCOMPARE(Widgets(form).PageCtrl->currentIndex(), 1);
  // A single frame 38 shows that the early click led to one run of the checks, neither dropped nor
  // repeated.
  QCOMPARE(f.sim.Frames(38).size(), 1);
  QCOMPARE(Widgets(form).lbConect[1]->text(), QStringLiteral("-"));  // flow path
  QCOMPARE(Widgets(form).lbConect[3]->text(), QStringLiteral("-"));  // motor drive
  QCOMPARE(Widgets(form).lbAutoSamplerState->text(), QStringLiteral("Already power on "));
}

// The forms are widgets and need an application object, which this macro creates before it runs
// the slots.
QTEST_MAIN(tst_SelfCheckPages)
#include "tst_SelfCheckPages.moc"
