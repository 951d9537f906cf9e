// The auto-sampler adjustment tool against the simulator: the frames of its
// buttons byte for byte, the saved correction, a failed save, the jog guard
// and the disabled buttons while a command waits, and what survives closing
// the dialog.
#include <QLatin1Char>
#include <QLatin1String>
#include <QPushButton>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>
#include <memory>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "service/TSampleDebug.h"
#include "support/FreshState.h"
#include "support/ReplyFloor.h"
#include "support/LinkTestAccess.h"
#include "support/ModalPresenter.h"
#include "support/SimInstrument.h"

namespace {

QList<int> Hex(const char* text) { return SimInstrument::BytesOf(QString::fromLatin1(text)); }

}  // namespace

class tst_SampleDebug : public QObject, public PerCaseState {
  Q_OBJECT

  std::unique_ptr<SimInstrument> sim_;

  // The simulator's state line.
  QString State() {
    sim_->Sim().ClearLines();
    if (!sim_->Control("state")) return QString();
    for (const QString& line : sim_->Sim().Lines())
      if (line.startsWith(QLatin1String("STATE "))) return line + QLatin1Char(' ');
    return QString();
  }

 private slots:
  void initTestCase() {
    sim_ = std::make_unique<SimInstrument>(0.05);
    QVERIFY(sim_->StartForCases());
  }
  void cleanupTestCase() { sim_.reset(); }
  void init() {
    NewState();
    sim_->UseState(*state_);
    QVERIFY(sim_->Renew());  // a fresh Instrument per case
    QVERIFY(sim_->Control("clear"));
    sim_->ClearFrames();
  }
  void cleanup() {
    sim_->Release();
    FreeState();
  }

  void buttonsSendTheirFrames_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero reset") << "btnASCReset" << "01 FF 46 01 01 01 00 00 00 00 14 5D" << "";
    QTest::newRow("washing slot") << "btnPost" << "01 FF 44 05 00 00 01 00 00 00 14 5E" << "";
    QTest::newRow("front") << "btnUp" << "01 FF 45 01 01 00 00 00 00 00 06 4D" << "";
    QTest::newRow("restore default") << "btnDefault" << "01 FF 33 03 01 00 00 00 00 00 FF 36"
                                     << "To reset the default value success";
    QTest::newRow("load") << "btnASCInit" << "01 FF 41 00 00 00 00 00 00 00 0F 50" << "";
  }
  void buttonsSendTheirFrames() {
    QFETCH(QString, button);
    QFETCH(QString, frame);
    QFETCH(QString, shown);
    ModalPresenter presenter;
    TSampleDebug dialog(sim_->Get(), *session_);
    dialog.findChild<QPushButton*>(button)->click();
    const QList<QList<int>> frames = sim_->AllFrames();
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0], SimInstrument::BytesOf(frame));
    QCOMPARE(presenter.Texts(), shown.isEmpty() ? QStringList() : QStringList{shown});
  }

  void saveSendsTheCollectedCorrection() {
    ModalPresenter presenter;
    TSampleDebug dialog(sim_->Get(), *session_);
    dialog.btnASCReset->click();  // the simulated arm back at zero
    for (int i = 0; i < 3; ++i) dialog.btnRight->click();
    dialog.btnUp->click();
    QCOMPARE(session_->JogOffsetX, 3);
    QCOMPARE(session_->JogOffsetY, -1);
    sim_->Control("stats");  // every line of the jogs is in
    QCOMPARE(sim_->Sim().Lines().filter(QStringLiteral("ARM arm=3,-1 ")).size(), 1);
    QVERIFY(State().contains(QLatin1String(" arm=3,-1 ")));
    sim_->ClearFrames();
    dialog.btnASCDebugApply->click();
    QCOMPARE(sim_->AllFrames(),
             (QList<QList<int>>{Hex("01 FF 33 00 00 01 00 00 00 18 FF 4B"), Hex("01 FF 33 00 00 01 01 01 00 08 FF 3D")}));
    QCOMPARE(session_->JogOffsetX, 0);
    QCOMPARE(session_->JogOffsetY, 0);
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("Set success!")});
    QVERIFY(State().contains(QLatin1String(" correction=3,-1 ")));

    // Offsets of 0: sign 1, magnitude 0 on both axes.
    sim_->ClearFrames();
    dialog.btnASCDebugApply->click();
    const QList<QList<int>> frames = sim_->AllFrames();
    QCOMPARE(frames.size(), 2);
    QCOMPARE(SimInstrument::Data(frames[0]), (QList<int>{0, 0, 1, 0, 1, 0, 0, 0xFF}));
    QCOMPARE(SimInstrument::Data(frames[1]), (QList<int>{0, 0, 1, 1, 1, 0, 0, 0xFF}));
  }

  void failedXFrameStopsTheSaveAndKeepsTheOffsets() {
    ModalPresenter presenter;
    TSampleDebug dialog(sim_->Get(), *session_);
    dialog.btnRight->click();
    dialog.btnRight->click();
    dialog.btnDown->click();
    QVERIFY(sim_->Control("silent 51:1"));
    sim_->ClearFrames();
    dialog.btnASCDebugApply->click();
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("Position setting of Auto sampler on X direction failed!")});
    QList<QList<int>> frames = sim_->AllFrames();
    QCOMPARE(frames.size(), 1);  // no Y frame
    QCOMPARE(SimInstrument::Data(frames[0]), (QList<int>{0, 0, 1, 0, 0, 0, 16, 0xFF}));
    QCOMPARE(session_->JogOffsetX, 2);
    QCOMPARE(session_->JogOffsetY, 1);

    // The next save sends the same X offset again, then Y: once the lost
    // reply can no longer come late (before, its reply is not told from the
    // first one's).
    QTRY_COMPARE_WITH_TIMEOUT(LinkTestAccess::RepliesOwed(sim_->Get().Link()), 0, 60000);
    sim_->ClearFrames();
    presenter.Clear();
    dialog.btnASCDebugApply->click();
    frames = sim_->AllFrames();
    QCOMPARE(frames.size(), 2);
    QCOMPARE(SimInstrument::Data(frames[0]), (QList<int>{0, 0, 1, 0, 0, 0, 16, 0xFF}));
    QCOMPARE(SimInstrument::Data(frames[1]), (QList<int>{0, 0, 1, 1, 0, 0, 8, 0xFF}));
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("Set success!")});
  }

  // A move whose reply is lost is told and changes no offset or caption.
  void unansweredMovesAreTold_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("shown");  // the start of the box's text
    QTest::newRow("jog") << "silent 69:1" << "btnLeft" << "The move was not confirmed by the instrument";
    QTest::newRow("jog refused") << "status 69:1" << "btnDown" << "The move was not confirmed by the instrument";
    QTest::newRow("dip") << "silent 68:1" << "btnMiddle" << "The needle move was not confirmed by the instrument";
    QTest::newRow("zero reset") << "silent 70:1" << "btnASCReset" << "Injector reset failed!";
    QTest::newRow("washing slot") << "silent 68:1" << "btnPost" << "Zero point positioning failure!";
  }
  void unansweredMovesAreTold() {
    QFETCH(QString, rule);
    QFETCH(QString, button);
    QFETCH(QString, shown);
    ModalPresenter presenter;
    TSampleDebug dialog(sim_->Get(), *session_);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.btnRight->click();
    QVERIFY(sim_->Control(rule));
    QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(presenter.Texts().size(), 1);
    QVERIFY2(presenter.Texts()[0].startsWith(shown), qPrintable(presenter.Texts()[0]));
    QCOMPARE(session_->JogOffsetX, 1);
    QCOMPARE(session_->JogOffsetY, 0);
    QCOMPARE(dialog.btnMiddle->text(), QStringLiteral("Dip"));
    QVERIFY(dialog.btnASCReset->isEnabled() && dialog.btnLeft->isEnabled());
  }

  // A zero reset slower than its wait, asked again and again: each reset's
  // late reply comes while the next one waits, and none is taken as the
  // next one's answer; every reset is told as failed.
  void lateResetRepliesConfirmNoLaterReset() {
    const ReplyFloor noFloor(0);
    ModalPresenter presenter;
    TSampleDebug dialog(sim_->Get(), *session_);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(sim_->Control("delay 70:18000"));  // the wait is 10 s
    for (int reset = 1; reset <= 3; ++reset) {
      QTest::mouseClick(dialog.btnASCReset, Qt::LeftButton);
      QCOMPARE(presenter.Texts().size(), reset);
      QCOMPARE(presenter.Texts().last(), QStringLiteral("Injector reset failed!"));
      QVERIFY(session_->JogPositionUnknown);
    }
  }

  // A jog whose reply was lost moved the arm all the same: the correction
  // no longer matches it, so Save stores nothing until the arm is back at a
  // known place.
  void saveAfterALostJogStoresNothing() {
    ModalPresenter presenter;
    TSampleDebug dialog(sim_->Get(), *session_);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.btnASCReset, Qt::LeftButton);
    QTest::mouseClick(dialog.btnRight, Qt::LeftButton);
    QVERIFY(sim_->Control("silent 69:1"));
    QTest::mouseClick(dialog.btnRight, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(LinkTestAccess::RepliesOwed(sim_->Get().Link()), 0, 60000);
    QTest::mouseClick(dialog.btnRight, Qt::LeftButton);
    QVERIFY(State().contains(QLatin1String(" arm=3,0 ")));
    QCOMPARE(session_->JogOffsetX, 2);
    QCOMPARE(presenter.Texts().size(), 1);
    presenter.Clear();
    sim_->ClearFrames();
    QTest::mouseClick(dialog.btnASCDebugApply, Qt::LeftButton);
    QVERIFY(sim_->Frames(51).isEmpty());
    QCOMPARE(presenter.Texts().size(), 1);
    QVERIFY2(presenter.Texts()[0].startsWith(QLatin1String("The correction was not saved")),
             qPrintable(presenter.Texts()[0]));
    QCOMPARE(session_->JogOffsetX, 2);
    // Closing and reopening keeps it so; a zero reset ends it.
    dialog.close();
    TSampleDebug again(sim_->Get(), *session_);
    presenter.Clear();
    again.btnASCDebugApply->click();
    QVERIFY(sim_->Frames(51).isEmpty());
    QCOMPARE(presenter.Texts().size(), 1);
    again.btnASCReset->click();
    again.btnRight->click();
    presenter.Clear();
    again.btnASCDebugApply->click();
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("Set success!")});
    QVERIFY(State().contains(QLatin1String(" correction=1,0 ")));
    QVERIFY(State().contains(QLatin1String(" arm=1,0 ")));
  }

  void aSecondCommandDuringAWaitSendsNothing() {
    ModalPresenter presenter;
    TSampleDebug dialog(sim_->Get(), *session_);
    dialog.show();
    QVERIFY(sim_->Control("delay 69:1000"));
    bool disabledMeanwhile = false;
    bool guardSeen = false;
    QTimer::singleShot(0, &dialog, [&] {
      guardSeen = dialog.JogPending();
      disabledMeanwhile = !dialog.btnRight->isEnabled() && !dialog.btnASCReset->isEnabled() &&
                          !dialog.btnASCDebugApply->isEnabled() && !dialog.btnDefault->isEnabled() &&
                          !dialog.btnMiddle->isEnabled() && !dialog.btnCancel->isEnabled();
      // A click on a disabled button does nothing; a jog that still gets
      // through is ignored by the guard; Esc and the close box leave the
      // dialog open while the command waits.
      dialog.btnRight->click();
      dialog.btnASCReset->click();
      dialog.btnRightClick();
      dialog.btnUpClick();
      QTest::keyClick(&dialog, Qt::Key_Escape);
      dialog.close();
    });
    dialog.btnRight->click();
    QVERIFY(guardSeen);
    QVERIFY(disabledMeanwhile);
    QCOMPARE(sim_->AllFrames().size(), 1);
    QCOMPARE(session_->JogOffsetX, 1);
    QCOMPARE(session_->JogOffsetY, 0);
    QVERIFY(presenter.Texts().isEmpty());
    QVERIFY(dialog.btnRight->isEnabled() && dialog.btnASCReset->isEnabled() && dialog.btnCancel->isEnabled());
    QVERIFY(dialog.isVisible());
  }

  void reopeningKeepsTheOffsetsAndShowsDip() {
    ModalPresenter presenter;
    {
      TSampleDebug dialog(sim_->Get(), *session_);
      dialog.btnRight->click();
      dialog.btnMiddle->click();
      QCOMPARE(dialog.btnMiddle->text(), QStringLiteral("Put Up"));
      dialog.btnMiddle->click();
      QCOMPARE(dialog.btnMiddle->text(), QStringLiteral("Dip"));
      dialog.btnMiddle->click();
      QCOMPARE(dialog.btnMiddle->text(), QStringLiteral("Put Up"));
    }
    const QList<QList<int>> needle = sim_->Frames(68);
    QCOMPARE(needle.size(), 3);
    QCOMPARE(SimInstrument::Data(needle[0]), (QList<int>{5, 1, 1, 2, 0, 0, 0, 20}));
    QCOMPARE(SimInstrument::Data(needle[1]), (QList<int>{5, 1, 1, 1, 0, 0, 0, 20}));
    TSampleDebug again(sim_->Get(), *session_);
    QCOMPARE(again.btnMiddle->text(), QStringLiteral("Dip"));
    QCOMPARE(session_->JogOffsetX, 1);
    // The zero reset and the washing-slot centring clear the offsets.
    again.btnPost->click();
    QCOMPARE(session_->JogOffsetX, 0);
    QVERIFY(State().contains(QLatin1String(" arm=0,0 ")));
  }

  void mnemonicsFormTheKeyCross() {
    TSampleDebug dialog(sim_->Get(), *session_);
    QCOMPARE(dialog.btnUp->shortcut(), QKeySequence(Qt::ALT | Qt::Key_W));
    QCOMPARE(dialog.btnLeft->shortcut(), QKeySequence(Qt::ALT | Qt::Key_A));
    QCOMPARE(dialog.btnDown->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
    QCOMPARE(dialog.btnRight->shortcut(), QKeySequence(Qt::ALT | Qt::Key_D));
  }
};

QTEST_MAIN(tst_SampleDebug)
#include "tst_SampleDebug.moc"
