// The main window's service dialogs: View Log writes "View log" into the
// program's log database and the viewer lists it with the user's name; Add
// Log, the sampler tool and the brightness dialog open from their items;
// the interference window's mask and mode around a close, which sends the
// setup page's lamp currents again.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLatin1Char>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringLiteral>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

#include "core/ParamRecords.h"
#include "core/SampleRecords.h"
#include "service/TAddLogForm.h"
#include "service/TChangeBriForm.h"
#include "service/TLogForm.h"
#include "service/TSampleDebug.h"
#include "service/TTestForm.h"
#include "setup/TSetupForm.h"
#include "setup/TSpinEdit.h"
#include "shell/MainFormFixture.h"
#include "shell/MainWindowCommands.h"
#include "shell/OperationLogSink.h"
#include "support/ScriptedPresenter.h"
#include "support/SimInstrument.h"
#include "widgets/ModalDialogs.h"

// Opens the service dialogs through the main window's own actions and plays the user in them. A
// case installs a modal runner before it triggers an action; the runner is handed the dialog,
// works its controls and returns the result the caller sees. What follows is checked in the
// operation log, in the method and setup page, or in the frames a simulated instrument received.
// The runner and the log sink are global, so they are taken out after every case.
class tst_ServiceDialogs : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    // The runners capture locals of their case by reference, so one left installed would reach
    // dead variables at the next dialog.
    SetModalRunner({});
    RemoveOperationLogSink();
  }

  void viewLogListsTheActionsWithTheUser() {
    MainFormFixture fixture;
    TMainForm& window = fixture.Window();
    Parts(window).TestTimer->stop();
    // The sink has to be in place before an action is triggered, as it carries the entries into
    // the log database of this session.
    InstallOperationLogSink(fixture.GetSession());
    auto* commands = window.findChild<MainWindowCommands*>();
    QVERIFY(commands);

    QStringList seen;
    QString panel;
    // One runner serves both actions and tells the dialogs apart by their type; a dialog it does
    // not know is rejected.
    SetModalRunner([&](QDialog& dialog) {
      if (auto* add = qobject_cast<TAddLogForm*>(&dialog)) {
        add->ValueList->setEditText(QStringLiteral("Lamp A replaced"));
        add->OKBtn->click();
        return add->result();
      }
      if (auto* log = qobject_cast<TLogForm*>(&dialog)) {
        // The first two columns are left out of the comparison; the rest is joined, as in
        // "analyst|View log".
        for (int r = 0; r < log->RowCount(); ++r) seen << log->RowTexts(r).mid(2).join(QLatin1Char('|'));
        panel = log->PanelText();
      }
      return int(QDialog::Rejected);
    });
    QAction* addLog = commands->Item("AddlogItem");
    QAction* viewLog = commands->Item("ViewlogItem");
    QVERIFY(addLog->isEnabled() && viewLog->isEnabled());
    addLog->trigger();
    viewLog->trigger();
    // "View log" stands in the very list it opened, so the entry is written before the viewer
    // reads the log.
    QCOMPARE(seen, (QStringList{QStringLiteral("analyst|Lamp A replaced"), QStringLiteral("analyst|View log")}));
    QCOMPARE(panel, QStringLiteral("today    "));
    QVERIFY(QFile::exists(QDir(fixture.Folder()).filePath(QStringLiteral("qelto.mdb"))));
  }

  // An entry the operation log does not take (the file held by another
  // program, a full disk) is told in a box naming the log, and the dialog
  // stays open; the held file answers within the short busy time-out.
  void failedAddLogSaysSo_data() {
    QTest::addColumn<bool>("held");
    QTest::newRow("held by another program") << true;
    QTest::newRow("full disk") << false;
  }
  void failedAddLogSaysSo() {
    QFETCH(bool, held);
    ScriptedPresenter presenter;
    MainFormFixture fixture;
    TMainForm& window = fixture.Window();
    Parts(window).TestTimer->stop();
    InstallOperationLogSink(fixture.GetSession());
    auto* commands = window.findChild<MainWindowCommands*>();
    const QString logFile = QDir(fixture.Folder()).filePath(QStringLiteral("qelto.mdb"));

    // Another program holds the log in a write of its own.
    const QString holder = QStringLiteral("holder");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
      db.setDatabaseName(logFile);
      QVERIFY(db.open());
      QSqlQuery query(db);
      QVERIFY(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS other (x)")));
      // The connection stays open under its name after this block, and the exclusive transaction
      // with it, so the lock lasts until the ROLLBACK below.
      if (held) QVERIFY(query.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    }
    // Without the file, the log has to be created anew, which the size limit set below prevents.
    if (!held) QVERIFY(QFile::remove(logFile));

    // A value no dialog result has here, so a runner that never ran cannot pass for a rejected
    // dialog.
    int okResult = -1;
    bool closedByCancel = false;
    QStringList shownAtOk;
    SetModalRunner([&](QDialog& dialog) {
      auto* add = qobject_cast<TAddLogForm*>(&dialog);
      if (!add) return int(QDialog::Rejected);
      // The runner stands in for the modal loop, so it shows the dialog itself; the key press and
      // the isVisible check need it on screen.
      add->show();
      add->ValueList->setEditText(QStringLiteral("Lamp A replaced"));
      add->OKBtn->setFocus();
      QTest::keyClick(add->OKBtn, Qt::Key_Space);
      // Result, messages and visibility are taken between OK and Cancel, since Cancel would give
      // the same Rejected result and hide the dialog.
      okResult = add->result();
      shownAtOk = presenter.Texts();
      closedByCancel = add->isVisible();
      add->CancelBtn->click();
      return add->result();
    });
    {
      rlimit saved{};
      QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
      // Writing past the file size limit raises SIGXFSZ, which ends the process by default.
      // Ignored, it lets the write fail with an error, much as on a full disk.
      const auto previous = std::signal(SIGXFSZ, SIG_IGN);
      rlimit full = saved;
      // Only the soft limit is lowered, so the process may raise it again afterwards; at 0 no file
      // can grow.
      if (!held) full.rlim_cur = 0;
      QCOMPARE(setrlimit(RLIMIT_FSIZE, &full), 0);
      commands->Item("AddlogItem")->trigger();
      // The limit goes back before the signal's handling does, so no write can meet the limit with
      // the default action in force.
      setrlimit(RLIMIT_FSIZE, &saved);
      std::signal(SIGXFSZ, previous);
    }
    {
      // This handle has to be gone before removeDatabase, which expects no open use of the
      // connection; the block ends its life in time.
      QSqlDatabase db = QSqlDatabase::database(holder);
      if (held) QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
      db.close();
    }
    QSqlDatabase::removeDatabase(holder);

    QCOMPARE(okResult, int(QDialog::Rejected));  // not closed as done
    QVERIFY(closedByCancel);
    QCOMPARE(shownAtOk.size(), 1);
    // The message has to carry the full path of the log, not just say that something failed.
    QVERIFY2(shownAtOk.first().contains(QLatin1String("not stored")) && shownAtOk.first().contains(logFile),
             qPrintable(shownAtOk.first()));
  }

  void samplerAndBrightnessDialogsReachTheInstrument() {
    ScriptedPresenter presenter;
    MainFormFixture fixture(true);
    TMainForm& window = fixture.Window();
    Parts(window).TestTimer->stop();
    SimInstrument sim(0.05, {QStringLiteral("--no-stream")}, SimInstrument::Connected, &fixture.GetInstrument());
    QVERIFY(sim.Start());
    auto* commands = window.findChild<MainWindowCommands*>();

    // Only the setup page's field is set, so the 120 offered later shows that the dialog starts
    // from that field.
    Parts(window).SetupForm->InstrumentSettingsTab().BrightnessEdit->setText(QStringLiteral("120"));
    QString offered;
    int samplerDialogs = 0;
    SetModalRunner([&](QDialog& dialog) {
      if (auto* bri = qobject_cast<TChangeBriForm*>(&dialog)) {
        offered = bri->BrightnessEdit->text();
        bri->BrightnessEdit->setText(QStringLiteral("200"));
        // Accepting the dialog has three effects checked below: 200 in the method, 200 on the
        // setup page and exactly one frame 23 sent.
        bri->Button1->click();
        return bri->result();
      }
      if (auto* debug = qobject_cast<TSampleDebug*>(&dialog)) {
        ++samplerDialogs;
        // The button acts while the dialog is open, so one frame 69 is sent although the dialog
        // then ends as rejected.
        debug->btnRight->click();
      }
      return int(QDialog::Rejected);
    });
    QVERIFY(window.MenuItem("ChangeBriItem")->isEnabled());
    window.MenuItem("ChangeBriItem")->trigger();
    QCOMPARE(offered, QStringLiteral("120"));
    QCOMPARE(fixture.GetMethod().FilamentBrightness, uint16_t(200));
    QCOMPARE(Parts(window).SetupForm->InstrumentSettingsTab().BrightnessEdit->text(), QStringLiteral("200"));
    QCOMPARE(sim.Frames(23).size(), 1);

    QAction* samplerItem = commands->Item("ASCDebug");
    QVERIFY(samplerItem->isEnabled());
    samplerItem->trigger();
    QCOMPARE(samplerDialogs, 1);
    QCOMPARE(sim.Frames(69).size(), 1);
    QVERIFY(presenter.Texts().isEmpty());
  }

  // The brightness command's reply lost: the box says so, and the setup
  // page and the method keep the brightness in force.
  void unconfirmedBrightnessLeavesTheSetupPage() {
    ScriptedPresenter presenter;
    MainFormFixture fixture(true);
    TMainForm& window = fixture.Window();
    Parts(window).TestTimer->stop();
    SimInstrument sim(0.05, {QStringLiteral("--no-stream")}, SimInstrument::Connected, &fixture.GetInstrument());
    QVERIFY(sim.Start());
    // Method and setup page both start at 120, so a change to either one would show at the end.
    fixture.GetMethod().FilamentBrightness = 120;
    Parts(window).SetupForm->InstrumentSettingsTab().ShowBrightness(120);
    // The simulator still receives the command, as the frame count below shows, but its answer
    // stays away.
    QVERIFY(sim.Control("silent 23:1"));
    SetModalRunner([&](QDialog& dialog) {
      if (auto* bri = qobject_cast<TChangeBriForm*>(&dialog)) {
        bri->BrightnessEdit->setText(QStringLiteral("200"));
        bri->Button1->click();
        return bri->result();
      }
      return int(QDialog::Rejected);
    });
    window.MenuItem("ChangeBriItem")->trigger();
    // One frame only: the command is not sent again when the answer is missing.
    QCOMPARE(sim.Frames(23).size(), 1);
    QCOMPARE(presenter.Texts().size(), 1);
    QVERIFY(presenter.Texts()[0].contains(QLatin1String("not confirmed by the instrument")));
    QCOMPARE(fixture.GetMethod().FilamentBrightness, uint16_t(120));
    QCOMPARE(Parts(window).SetupForm->InstrumentSettingsTab().BrightnessEdit->text(), QStringLiteral("120"));
  }

  void interferenceModeAroundAClose() {
    ScriptedPresenter presenter;
    MainFormFixture fixture;
    TMainForm& window = fixture.Window();
    Parts(window).TestTimer->stop();
    SimInstrument sim(0.05, {QStringLiteral("--no-stream")}, SimInstrument::Connected, &fixture.GetInstrument());
    QVERIFY(sim.Start());
    auto* commands = window.findChild<MainWindowCommands*>();
    QAction* item = commands->Item("menuTestMode");
    QVERIFY(!item->isVisible());

    // F5 on the shown main window opens it, the item being hidden.
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F5);
    QVERIFY(Parts(fixture.Window()).TestForm && Parts(fixture.Window()).TestForm->isVisible());
    QCOMPARE(fixture.GetMeasurement().InterferenceTestMode.load(), uint8_t(1));
    Parts(fixture.Window()).TestForm->chkA->click();
    Parts(fixture.Window()).TestForm->chkC->click();
    // A and C together give 5, binary 101, with the middle bit for B left clear.
    QCOMPARE(fixture.GetMeasurement().InterferenceLightOffMask.load(), 5);
    // Forgets the frames so far, so that those counted below come from the close alone.
    sim.ClearFrames();
    Parts(fixture.Window()).TestForm->close();
    QCOMPARE(fixture.GetMeasurement().InterferenceTestMode.load(), uint8_t(0));
    // Closing ends the mode but keeps the mask, from which the next opening restores its check
    // marks.
    QCOMPARE(fixture.GetMeasurement().InterferenceLightOffMask.load(), 5);
    const QList<QList<int>> currents = sim.Frames(2);
    QCOMPARE(currents.size(), 1);
    const LAMP_PARAMS& lamp = fixture.GetMethod().LampParams;
    // The frame's data starts with main and auxiliary current in turn for lamps 0, 1 and 2, six
    // values in all.
    QCOMPARE(SimInstrument::Data(currents[0]).mid(0, 6),
             (QList<int>{lamp.MainCurrent[0], lamp.AuxCurrent[0], lamp.MainCurrent[1], lamp.AuxCurrent[1],
                         lamp.MainCurrent[2], lamp.AuxCurrent[2]}));

    // The key press has to reach the main window, which must be active again after the other
    // window was closed.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F5);
    // The kept mask 5 comes back as A and C checked and B unchecked.
    QVERIFY(Parts(fixture.Window()).TestForm->chkA->isChecked() &&
            !Parts(fixture.Window()).TestForm->chkB->isChecked() &&
            Parts(fixture.Window()).TestForm->chkC->isChecked());
    QCOMPARE(fixture.GetMeasurement().InterferenceTestMode.load(), uint8_t(1));
    Parts(fixture.Window()).TestForm->close();
  }
};

QTEST_MAIN(tst_ServiceDialogs)
#include "tst_ServiceDialogs.moc"
