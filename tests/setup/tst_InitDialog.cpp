// The instrument initialisation dialog against the simulator, run offscreen
// through the modal runner: the rows, the frames of each step in order, the
// outcome texts, a run without link, Skip with its question, Esc during a
// run; and the instrument page's two service buttons.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStringLiteral>
#include <QTest>
#include <optional>
#include <QTimer>

#include "foundation/Clock.h"
#include "foundation/Presenter.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "setup/TASCInitForm.h"
#include "setup/TMeterFrameForm_1.h"
#include "support/FreshState.h"
#include "support/ScriptedPresenter.h"
#include "support/SimInstrument.h"
#include "widgets/ModalDialogs.h"

namespace {

constexpr double kScale = 0.05;

// The row texts are worth reading as well as the outcomes, because the number of rows depends on
// the ticked boxes: a step can have no row at all.
QStringList Rows(const TASCInitForm& form) {
  QStringList rows;
  for (int i = 0; i < form.ListBox->count(); ++i) rows << form.ListBox->item(i)->text();
  return rows;
}

// Uses the same row numbers as Rows(), so entry i of both lists belongs to the same step.
QStringList Outcomes(const TASCInitForm& form) {
  QStringList texts;
  for (int i = 0; i < form.ListBox->count(); ++i) texts << form.RowStateText(i);
  return texts;
}

// Presses Start and runs the event loop until the dialog ends itself.
int PressStartAndWait(TASCInitForm& form) {
  // The spy is connected before the click so that the end of the dialog cannot be missed. After 60
  // s without it the result is -1, which is neither Accepted nor Rejected, so the caller's
  // comparison fails.
  QSignalSpy finished(&form, &QDialog::finished);
  form.btnStart->click();
  if (!finished.wait(60000)) return -1;
  return finished.first().first().toInt();
}

}  // namespace

// All cases share one simulator and one presenter. init clears both and renews the Instrument, a
// case drives a dialog or the instrument page, and then compares the frames the simulator
// received, the row outcomes and the messages shown.
class tst_InitDialog : public QObject, public PerCaseState {
  Q_OBJECT

  std::unique_ptr<SimInstrument> sim_;
  // Lives for the whole run, so init must clear the messages of the case before.
  std::unique_ptr<ScriptedPresenter> presenter_;
  // Fresh per case: the method, and the flag the dialogs of a case share.
  uint8_t initDialogActive_ = 0;

  // Command and data bytes of every frame received, in order.
  QList<QList<int>> Commands() {
    QList<QList<int>> out;
    sim_->Sim().Control(QStringLiteral("stats"));
    for (const QString& line : sim_->Sim().Received()) {
      const QList<int> b = SimInstrument::BytesOf(line);
      // Only lines of 12 bytes count as frames. Taking 9 bytes from index 2 leaves the command
      // code at index 0 and the eight data bytes at 1 to 8, which is why the cases read the data
      // with mid(1, 8).
      if (b.size() == 12) out << b.mid(2, 9);
    }
    return out;
  }
  QList<int> CommandCodes() {
    QList<int> codes;
    for (const QList<int>& c : Commands()) codes << c[0];
    return codes;
  }

 private slots:
  void initTestCase() {
    presenter_ = std::make_unique<ScriptedPresenter>();
    sim_ = std::make_unique<SimInstrument>(kScale);
    QVERIFY(sim_->StartForCases());
  }
  void cleanupTestCase() { sim_.reset(); }
  void init() {
    NewState();
    QVERIFY(sim_->Sim().Control(QStringLiteral("clear")));
    sim_->UseState(*state_);
    QVERIFY(sim_->Renew());
    // With a sampler reported, the sampler step runs and sends its command. The case for a missing
    // sampler sets this to 0 before it builds its dialog.
    sim_->Status().InstrumentStatus.InjectorSensorsPresent = 1;
    method_->MeasureParams.IsASC = 0;  // the needle reset sends nothing
    initDialogActive_ = 0;
    // Comes after Renew, so frames sent while the new Instrument was set up do not count for the
    // case.
    sim_->ClearFrames();
    presenter_->Clear();
  }
  void cleanup() {
    // Takes away the runner that modalRunnerRunsTheDialog installs, also when that case fails
    // halfway. The runner refers to a local of that case and must not outlive it.
    SetModalRunner({});
    sim_->Release();
    FreeState();
  }

  void defaultsRunEveryStepInOrder() {
    TASCInitForm form(sim_->Get(), *method_, initDialogActive_);
    // The constructor raises the shared flag. A finished run lowers it again, and a skipped dialog
    // leaves it raised.
    QCOMPARE(initDialogActive_, uint8_t(1));
    // RunResult starts at 2 and becomes 1 after a run. Skip leaves it at 2.
    QCOMPARE(form.RunResult, 2);
    QCOMPARE(form.nbCtrl->currentIndex(), 0);
    QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(form.btnStart->isDefault());
    QVERIFY(form.ProgressBar->styleSheet().contains(QStringLiteral("rgb(251,175,93)")));
    QCOMPARE(form.StepState, (std::array<int32_t, 5>{-1, -1, -1, -1, -1}));
    int progressSeen = -1;
    QTimer probe;
    // Keeps the highest value seen, because the bar may have dropped back by the time the dialog
    // closes.
    connect(&probe, &QTimer::timeout, [&] { progressSeen = std::max(progressSeen, form.ProgressBar->value()); });
    probe.start(5);

    QCOMPARE(PressStartAndWait(form), int(QDialog::Accepted));
    QCOMPARE(form.RunResult, 1);
    QCOMPARE(initDialogActive_, uint8_t(0));
    // Four rows for five steps: the tube wash is not ticked by default and gets no row.
    QCOMPARE(Rows(form), (QStringList{"Auto Sampler Initialize", "Syringe Initialize",
                                      "Optical System Switch Initialize", "Gas purge"}));
    QCOMPARE(Outcomes(form), (QStringList{"OK", "OK", "OK", "OK"}));
    // The entries follow the boxes cb1 to cb5. The 2 at index 3 belongs to the tube wash, which
    // was not ticked, and the steps that ran have 1.
    QCOMPARE(form.StepState, (std::array<int32_t, 5>{1, 1, 1, 2, 1}));
    // The bar swept while the steps waited (the waits pump events).
    QVERIFY(progressSeen > 0);
    const auto frames = Commands();
    // The codes in step order: 65 for the sampler, 122 for the syringe, 179 for the optical path
    // and 123 for the gas purge. A ticked tube wash adds 115 before the purge.
    QCOMPARE(CommandCodes(), (QList<int>{65, 122, 179, 123}));
    QCOMPARE(frames[0].mid(1, 8), (QList<int>{0, 0, 0, 0, 0, 0, 0, 15}));
    QCOMPARE(frames[1].mid(1, 8), (QList<int>{0, 0, 0, 0, 0, 0, 0, 60}));
    QCOMPARE(frames[2].mid(1, 8), (QList<int>{0xFF, 0, 0, 0, 0, 0, 0, 30}));
    QCOMPARE(frames[3].mid(1, 8), (QList<int>{0, 0, 0, 0, 0, 0, 0, 120}));
  }

  void generationThreeHasNoTubeWash() {
    sim_->Status().InstrumentGeneration = 1;
    // Built only as a yardstick for the layout, with the generation that still has the tube wash.
    // The generation must be set before each constructor, since the boxes are laid out there.
    TASCInitForm plain(sim_->Get(), *method_, initDialogActive_);
    sim_->Status().InstrumentGeneration = 3;
    TASCInitForm form(sim_->Get(), *method_, initDialogActive_);
    QVERIFY(form.cb4->isHidden());
    QVERIFY(!form.cb4->isChecked());
    // The gas purge box moves up by 25 pixels to close the gap left by the hidden box.
    QCOMPARE(form.cb5->y(), plain.cb5->y() - 25);
    QCOMPARE(PressStartAndWait(form), int(QDialog::Accepted));
    QVERIFY(!Rows(form).contains(QStringLiteral("Tube wash")));
    const auto frames = Commands();
    QCOMPARE(frames.last()[0], 123);
    // Index 0 is the command code, so data byte 5, counted from 0, is at index 6. In the default
    // run the same byte is 0.
    QCOMPARE(frames.last()[6], 0x55);  // data byte 5
  }

  void untickedSteps_data() {
    QTest::addColumn<int>("box");  // 1..5: the box unticked
    QTest::addColumn<bool>("sampler");
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<QList<int>>("commands");
    // An unticked step does not look the same everywhere: the syringe and the optical path show
    // "Error", the sampler shows "None", and the gas purge has no row. In each case its command is
    // missing from the list.
    QTest::newRow("syringe unticked: Error") << 2 << true << QStringList{"OK", "Error", "OK", "OK"}
                                             << QList<int>{65, 179, 123};
    QTest::newRow("sampler unticked: None") << 1 << true << QStringList{"None", "OK", "OK", "OK"}
                                            << QList<int>{122, 179, 123};
    QTest::newRow("no sampler reported: None") << 0 << false << QStringList{"None", "OK", "OK", "OK"}
                                               << QList<int>{122, 179, 123};
    QTest::newRow("optical path unticked: Error") << 3 << true << QStringList{"OK", "OK", "Error", "OK"}
                                                  << QList<int>{65, 122, 123};
    QTest::newRow("tube wash ticked") << 4 << true << QStringList{"OK", "OK", "OK", "OK", "OK"}
                                      << QList<int>{65, 122, 179, 115, 123};
    QTest::newRow("gas purge unticked: no row") << 5 << true << QStringList{"OK", "OK", "OK"}
                                                << QList<int>{65, 122, 179};
  }
  void untickedSteps() {
    QFETCH(int, box);
    QFETCH(bool, sampler);
    QFETCH(QStringList, outcomes);
    QFETCH(QList<int>, commands);
    sim_->Status().InstrumentStatus.InjectorSensorsPresent = sampler ? 1 : 0;
    TASCInitForm form(sim_->Get(), *method_, initDialogActive_);
    QCheckBox* boxes[5] = {form.cb1, form.cb2, form.cb3, form.cb4, form.cb5};
    // Flips the box instead of clearing it, because the tube wash starts unticked and its row
    // wants it ticked. Box 0 leaves all five as they are.
    if (box > 0) boxes[box - 1]->setChecked(!boxes[box - 1]->isChecked());
    QCOMPARE(PressStartAndWait(form), int(QDialog::Accepted));
    QCOMPARE(Outcomes(form), outcomes);
    QCOMPARE(CommandCodes(), commands);
  }

  void withoutLinkEveryRowFailsAndTheDialogCloses() {
    LinkTestAccess::SetConnected(sim_->Link(), false);
    TASCInitForm form(sim_->Get(), *method_, initDialogActive_);
    // Ticked so that all five steps have a row and each of them can show its failure.
    form.cb4->setChecked(true);
    const int64_t start = Clock::TickCount();
    QCOMPARE(PressStartAndWait(form), int(QDialog::Accepted));
    QCOMPARE(Outcomes(form), (QStringList{"Error", "Error", "Error", "Error", "Error"}));
    QVERIFY(CommandCodes().isEmpty());
    // No reply wait ran: only the 1-s pauses between the steps.
    QVERIFY2(Clock::TickCount() - start < 20000, qPrintable(QString::number(Clock::TickCount() - start)));
    QCOMPARE(initDialogActive_, uint8_t(0));
    LinkTestAccess::SetConnected(sim_->Link(), true);
  }

  void skipAsksFirst() {
    TASCInitForm form(sim_->Get(), *method_, initDialogActive_);
    QSignalSpy finished(&form, &QDialog::finished);
    // The answer is queued before the click, because the question is asked while the click is
    // handled.
    presenter_->QueueAnswer(IDNO);
    form.btnSkip->click();
    QCOMPARE(presenter_->Texts(),
             QStringList{QStringLiteral("The instrument must be initialized before use. Select yes to skip.")});
    // After No the dialog goes on as if nothing had happened: not finished and still on its first
    // page.
    QCOMPARE(finished.size(), 0);
    QCOMPARE(form.nbCtrl->currentIndex(), 0);
    presenter_->QueueAnswer(IDYES);
    form.btnSkip->click();
    // Read without waiting, since Yes ends the dialog within the click itself.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    QCOMPARE(form.RunResult, 2);
    QCOMPARE(initDialogActive_, uint8_t(1));  // a skipped dialog is not asked again
    QVERIFY(CommandCodes().isEmpty());
  }

  // Enter starts the initialisation: on the dialog as it opens, and with
  // the focus moved to Skip (a focused push button would otherwise take
  // the key).
  void enterStarts_data() {
    QTest::addColumn<bool>("focusSkip");
    QTest::newRow("as opened") << false;
    QTest::newRow("Skip focused") << true;
  }
  void enterStarts() {
    QFETCH(bool, focusSkip);
    TASCInitForm form(sim_->Get(), *method_, initDialogActive_);
    QSignalSpy finished(&form, &QDialog::finished);
    form.show();
    // Without an active window the application has no focus widget, and the key would have no
    // target.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    if (focusSkip) form.btnSkip->setFocus();
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    // One comparison serves both rows: Skip must have the focus in the second row and must not
    // have it in the first.
    QCOMPARE(focused == form.btnSkip, focusSkip);
    // Sent to the focused widget, where a real key press would arrive, so a button that takes the
    // key for itself is noticed.
    QTest::keyClick(focused, Qt::Key_Return);
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    QCOMPARE(form.RunResult, 1);
    QVERIFY(presenter_->Texts().isEmpty());  // no skip question
    QCOMPARE(CommandCodes(), (QList<int>{65, 122, 179, 123}));
  }

  // Stop, Esc and the close box while the syringe's 60-s step waits for a
  // reply that never comes: the wait ends, the flow circuit is halted, no
  // later step is sent, a box says what was left and the dialog ends.
  void stopEndsTheSteps_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Stop") << QStringLiteral("stop");
    QTest::newRow("Esc") << QStringLiteral("esc");
    QTest::newRow("close box") << QStringLiteral("close");
  }
  void stopEndsTheSteps() {
    QFETCH(QString, how);
    // Without a reply the syringe step stays in its wait, which gives the probe time to stop it.
    QVERIFY(sim_->Sim().Control(QStringLiteral("silent 122")));
    TASCInitForm form(sim_->Get(), *method_, initDialogActive_);
    form.show();
    QSignalSpy finished(&form, &QDialog::finished);
    // The steps run inside the timer's handler, in the waits' event loops:
    // the stop is given from there, once the syringe's command went out.
    bool tried = false;
    QTimer probe;
    connect(&probe, &QTimer::timeout, [&] {
      // Acts once only, and not before the simulator has the syringe's command. An earlier stop
      // would test a run in which that command was never sent.
      if (tried || !form.Running() || sim_->Sim().CountReceived(122) == 0) return;
      // Set before the action, because the probe fires every 5 ms and can come round again while
      // the stop is still being handled.
      tried = true;
      auto* stop = form.findChild<QPushButton*>(QStringLiteral("btnStop"));
      if (how == QLatin1String("stop") && stop) stop->click();
      if (how == QLatin1String("esc")) QTest::keyClick(&form, Qt::Key_Escape);
      if (how == QLatin1String("close")) form.close();
    });
    probe.start(5);
    form.btnStart->click();
    QVERIFY(finished.wait(60000));
    QVERIFY(tried);
    // Command 0 follows straight after the syringe's 122. The optical path (179) and the gas purge
    // (123) must not appear.
    QCOMPARE(CommandCodes(), (QList<int>{65, 122, 0}));
    QCOMPARE(Commands().last().mid(1, 4), (QList<int>{0, 1, 0, 0}));  // the flow circuit's halt
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("The initialization stopped. The instrument was left "
                                                             "with: the flow circuit halted (pumps off, valves "
                                                             "closed).")});
    // The syringe counts as not run although its command went out, because no reply confirmed it.
    QCOMPARE(form.StepState[1], int32_t(TASCInitForm::StepNotRun));
  }

  void modalRunnerRunsTheDialog() {
    int runs = 0;
    SetModalRunner([&](QDialog& dialog) {
      ++runs;
      // The cast holds because the only dialog this case shows is a TASCInitForm. The value
      // returned here is what ShowModal must hand back.
      return PressStartAndWait(static_cast<TASCInitForm&>(dialog));
    });
    {
      TASCInitForm form(sim_->Get(), *method_, initDialogActive_);
      QCOMPARE(ShowModal(form), int(QDialog::Accepted));
    }
    QCOMPARE(runs, 1);
    QCOMPARE(initDialogActive_, uint8_t(0));
  }

  // ---- The instrument page ----

  void instrumentPageButtons_data() {
    QTest::addColumn<bool>("wash");
    // A rule for the simulator that makes the command fail. Empty means that it answers normally.
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<int>>("data");
    QTest::newRow("wash") << true << "" << "Washing with power on success" << QList<int>{0, 0, 0, 0, 0, 0, 0, 70};
    // The data are the same as in the row that succeeds: the command goes out either way, and only
    // the answer and so the message differ.
    QTest::newRow("wash fails") << true << "status 115:1" << "washing with power on command sending error!"
                                << QList<int>{0, 0, 0, 0, 0, 0, 0, 70};
    QTest::newRow("exhaust") << false << "" << "Flow path system exhaust success!"
                             << QList<int>{0, 0, 0, 0, 0, 0, 0, 120};
    QTest::newRow("exhaust fails") << false << "status 123:5" << "The flow path system exhaust command sending error!"
                                   << QList<int>{0, 0, 0, 0, 0, 0, 0, 120};
  }
  void instrumentPageButtons() {
    QFETCH(bool, wash);
    QFETCH(QString, rule);
    QFETCH(QString, message);
    QFETCH(QList<int>, data);
    if (!rule.isEmpty()) QVERIFY(sim_->Sim().Control(rule));
    TMeterFrameForm_1 page(sim_->Get(), *method_);
    QCOMPARE(page.PowerOnCleanBtn->text(), QStringLiteral("开机清洗"));
    (wash ? page.PowerOnCleanBtn : page.FlowExhaustBtn)->click();
    QCOMPARE(presenter_->Texts(), QStringList{message});
    const auto frames = Commands();
    // Exactly one frame, so a failed command must not be sent a second time.
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0][0], wash ? 115 : 123);
    QCOMPARE(frames[0].mid(1, 8), data);
  }

  // The power-on wash and the exhaust have a Stop: their wait ends, the flow
  // circuit is halted and a box says so instead of a failure.
  void instrumentPageStop_data() {
    QTest::addColumn<bool>("wash");
    QTest::addColumn<QString>("said");
    QTest::newRow("wash") << true << QStringLiteral("The power-on wash stopped.");
    QTest::newRow("exhaust") << false << QStringLiteral("The exhaust stopped.");
  }
  void instrumentPageStop() {
    QFETCH(bool, wash);
    QFETCH(QString, said);
    const int command = wash ? 115 : 123;
    // The silent command keeps the page waiting, so its Stop can be pressed.
    QVERIFY(sim_->Sim().Control(QStringLiteral("silent %1").arg(command)));
    TMeterFrameForm_1 page(sim_->Get(), *method_);
    bool pressed = false;
    QTimer probe;
    connect(&probe, &QTimer::timeout, [&] {
      if (pressed || sim_->Sim().CountReceived(command) == 0) return;
      // The Stop is not on the page but in a window of its own that is open during the wait, so it
      // is looked for by name among the visible top-level windows.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("LongOperationForm") && w->isVisible())
          if (auto* stop = w->findChild<QPushButton*>(QStringLiteral("StopButton"))) {
            // Set before the click, so that a timer tick during the click does not press Stop
            // again.
            pressed = true;
            stop->click();
          }
    });
    probe.start(5);
    (wash ? page.PowerOnCleanBtn : page.FlowExhaustBtn)->click();
    // Checked without waiting, because the click on the page returns only when the operation has
    // ended. The probe ran in the event loop inside that click.
    QVERIFY(pressed);
    QCOMPARE(CommandCodes(), (QList<int>{command, 0}));
    QCOMPARE(Commands().last().mid(1, 4), (QList<int>{0, 1, 0, 0}));
    // Just one box: the stop must not bring up the failure message as well.
    QCOMPARE(presenter_->Texts().size(), 1);
    // Only the start of the text is fixed here, and what follows it may vary.
    QVERIFY2(presenter_->Texts().first().startsWith(said), qPrintable(presenter_->Texts().first()));
  }
};

QTEST_MAIN(tst_InitDialog)
#include "tst_InitDialog.moc"
#include "support/LinkTestAccess.h"
