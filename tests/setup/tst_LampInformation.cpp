// Lamp information on the setup page against the simulator: the frames of
// the write group, its range checks and failures, the reading of a
// channel's items with their progress texts, and the "Lamp Info." dialog.
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLatin1Char>
#include <QLatin1String>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "foundation/Clock.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/LampInfo.h"
#include "core/IMainWindowPanels.h"
#include "setup/TSetupForm.h"
#include "setup/TSetupInfoTab.h"
#include "support/FreshState.h"
#include "support/ScriptedPresenter.h"
#include "support/SimInstrument.h"
#include "widgets/ModalDialogs.h"
#include "widgets/TManualWarnForm.h"
#include "stationwidgets/TZNLampInfoForm.h"

namespace {

constexpr double kLampScale = 0.2;  // 5 s reply waits last 1 s: room for a loaded machine

using Bytes = QList<int>;

// In the order in which the items are read, 0, 5, 8, 9, 10, 12, 14, so the index is the position
// of the item and not its number: entry 2 belongs to item 8.
const QStringList kReadFailures = {
    QStringLiteral("The lamp SN searching failed!"),
    QStringLiteral("The producing date searching failed!"),
    QStringLiteral("The recommended main cathode current searching failed!"),
    QStringLiteral("The recommended auxiliary cathode current searching failed!"),
    QStringLiteral("The recommended negative high voltage searching failed!"),
    QStringLiteral("The lamp life searching failed!"),
    QStringLiteral("The lamp using time searching failed!"),
};

// What the dialog showed when it ran.
struct ShownDialog {
  // Tells a dialog that did not run from one that ran with empty values, which the strings alone
  // could not.
  bool shown = false;
  QString id, name, date, used, hv, main, aux, life;
  bool infoButtonsEnabled = true;
};

}  // namespace

// Cases set the controls of the information tab and click its write button, or start a read from
// the instrument settings tab. Writes appear as frames of command 8 and reads as command 34; in
// both, data byte 0 is the channel counted from 1 and byte 1 the item. A read started by an info
// button ends in a dialog, whose texts the modal runner copies into dialog_. The state objects
// come from PerCaseState, and the page built on them is a member, so cleanup has to destroy it
// before it frees them.
class tst_LampInformation : public QObject, public PerCaseState {
  Q_OBJECT

  // Fresh per case.
  IMainWindowPanels panels_;  // the main window's panels: nothing to show
  std::unique_ptr<SimInstrument> sim_;
  std::unique_ptr<ScriptedPresenter> presenter_;
  std::unique_ptr<TSetupForm> page_;
  ShownDialog dialog_;

  // Data bytes of the frames with command `command`.
  QList<Bytes> Data(int command) {
    // Skips the first three bytes of the frame and takes the eight data bytes after them.
    QList<Bytes> out;
    for (const QList<int>& f : sim_->Frames(command)) out << f.mid(3, 8);
    return out;
  }
  // The items (data byte 1) of the frames with command `command`.
  QList<int> Items(int command) {
    // Shows order, gaps and repeats of the items at a glance, for cases where the values do not
    // matter.
    QList<int> out;
    for (const Bytes& d : Data(command)) out << d[1];
    return out;
  }

  // Sets the channel, the date and the three parts of the lamp number. The other controls keep
  // what the fresh page shows, which is where the 40, 40, 280, 5000 and 0 in the expected frames
  // come from. The index counts from 0, the channel byte in the frame from 1.
  void SetWriteControls(int channelIndex, QDate date, const char* id1, const char* id2, const char* id3) {
    page_->InformationTab().cbLampCh->setCurrentIndex(channelIndex);
    page_->InformationTab().tmDate->setDate(date);
    page_->InformationTab().txtLampID1->setText(QString::fromLatin1(id1));
    page_->InformationTab().txtLampID2->setText(QString::fromLatin1(id2));
    page_->InformationTab().txtLampID3->setText(QString::fromLatin1(id3));
  }

 private slots:
  void initTestCase() {
    presenter_ = std::make_unique<ScriptedPresenter>();
    sim_ = std::make_unique<SimInstrument>(kLampScale);
    QVERIFY(sim_->StartForCases());
    // Stays in place for the whole run and looks at page_ when a dialog opens, so it works with
    // the page of the current case. The texts are copied because the form does not outlive its
    // showing for long.
    SetModalRunner([this](QDialog& d) {
      auto* form = qobject_cast<TZNLampInfoForm*>(&d);
      // Any other dialog is turned down at once, so it cannot hold up the run or count as shown.
      if (!form) return int(QDialog::Rejected);
      dialog_.shown = true;
      dialog_.id = form->ZNLampId->text();
      dialog_.name = form->ZNLampName->text();
      dialog_.date = form->ZNLampProductionDate->text();
      dialog_.used = form->ZNLampHowLongUsed->text();
      dialog_.hv = form->ZNLampHV->text();
      dialog_.main = form->ZNLampCurrent->text();
      dialog_.aux = form->ZNLampALC->text();
      dialog_.life = form->ZNLampLifeSpan->text();
      dialog_.infoButtonsEnabled = page_ && page_->InstrumentSettingsTab().ALampBtn->isEnabled();
      return int(QDialog::Accepted);
    });
  }
  void cleanupTestCase() {
    // The runner refers to this object and its page, so it goes first.
    SetModalRunner({});
    page_.reset();
    sim_.reset();
  }
  void init() {
    // Also called in the middle of cases that need a second clean start, so it has to set up
    // everything a case relies on: new state, no rules, a new page, and empty records.
    NewState();
    QVERIFY(sim_->Control("clear"));
    sim_->UseState(*state_);
    QVERIFY(sim_->Renew());
    // A known starting value, so that a 1 seen during a read comes from the read.
    measurement_->KeepAlivePaused = 0;
    page_ = std::make_unique<TSetupForm>(sim_->Get(), *method_, *measurement_, *session_, panels_);
    sim_->ClearFrames();
    presenter_->Clear();
    dialog_ = ShownDialog();
  }
  void cleanup() {
    // The page works on the state and the simulator, so it goes before the one is freed and the
    // other released.
    page_.reset();
    sim_->Release();
    FreeState();
  }

  // The write group sends the items in the order 4, 0, 5, 8, 9, 10, 12, 14
  // with their values laid out in the frame.
  void writeFrames() {
    SetWriteControls(1, QDate(2024, 3, 5), "13", "0", "513");
    // Sent as item 4 with one added: index 8 becomes 9.
    page_->InformationTab().cbLampName->setCurrentIndex(8);
    page_->InformationTab().btnLampWrite->click();
    // The last part of the number, 513, is split into 2, 1 (2 × 256 + 1), the year counts from
    // 2000, the voltage 280 becomes 1, 24 and the design life 5000 becomes 19, 136.
    QCOMPARE(Data(8), (QList<Bytes>{
                          {2, 4, 9, 0, 0, 0, 0, 0},
                          {2, 0, 13, 0, 2, 1, 0, 0},
                          {2, 5, 24, 3, 5, 0, 0, 0},
                          {2, 8, 40, 0, 0, 0, 0, 0},
                          {2, 9, 40, 0, 0, 0, 0, 0},
                          {2, 10, 1, 24, 0, 0, 0, 0},
                          {2, 12, 19, 136, 0, 0, 0, 0},
                          {2, 14, 0, 0, 0, 0, 0, 0},
                      }));
    QVERIFY(presenter_->Texts().isEmpty());
    QVERIFY(page_->InformationTab().LampWriteGroupBox->isEnabled());

    // Gives the second half a new page and an empty frame record, so its frames are counted from
    // zero.
    init();
    // Values at the upper ends of the number's parts and at the first year that can be sent: 9999
    // becomes 39, 15 and the year 2000 becomes 0.
    SetWriteControls(2, QDate(2000, 1, 1), "99", "255", "9999");
    page_->InformationTab().btnLampWrite->click();
    const QList<Bytes> data = Data(8);
    QCOMPARE(data.size(), 8);
    QCOMPARE(data[1], (Bytes{3, 0, 99, 255, 39, 15, 0, 0}));
    QCOMPARE(data[2], (Bytes{3, 5, 0, 1, 1, 0, 0, 0}));
  }

  // A failed item is reported and the later items are still written.
  void writeFailureGoesOn() {
    SetWriteControls(0, QDate(2024, 3, 5), "13", "0", "513");
    // The rule reads as command 8, channel 1, item 0, for one reply.
    QVERIFY(sim_->Control("silent 8.1.0:1"));
    page_->InformationTab().btnLampWrite->click();
    // Item 0 appears once, so an unanswered write is not repeated before the next item goes out.
    QCOMPARE(Items(8), QList<int>({4, 0, 5, 8, 9, 10, 12, 14}));
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("Element lamp number setting failed!")});
    QVERIFY(page_->InformationTab().LampWriteGroupBox->isEnabled());
  }

  // Values the item's bytes cannot carry are refused with the item's
  // message and the other items are written; a text that is no number
  // stops the writing there.
  void writeRangeChecks() {
    // A row spoils or stretches one control of an otherwise valid group, then names the items that
    // must still go out and the message, empty for none.
    struct Row {
      const char* name;
      std::function<void(TSetupForm&)> set;
      QList<int> items;
      QString message;
    };
    const QList<int> all = {4, 0, 5, 8, 9, 10, 12, 14};
    auto without = [&all](int item) {
      QList<int> l = all;
      l.removeOne(item);
      return l;
    };
    // The limits follow from the bytes an item has: one byte for a current, so 255 passes and 256
    // does not, and two for the design life, so 65535 passes and 65536 does not. The last row
    // differs in kind: item 8 cannot be converted, so just 4, 0 and 5, which come before it, are
    // sent.
    const Row rows[] = {
        {"main current 255", [](TSetupForm& p) { p.InformationTab().txtLampA->setText(QStringLiteral("255")); }, all, QString()},
        {"main current 256", [](TSetupForm& p) { p.InformationTab().txtLampA->setText(QStringLiteral("256")); }, without(8),
         QStringLiteral("Lamp current setting failed!")},
        {"aux current 999", [](TSetupForm& p) { p.InformationTab().txtLampLA->setText(QStringLiteral("999")); }, without(9),
         QStringLiteral("The auxiliary lamp current setting failed!")},
        {"design life 65535", [](TSetupForm& p) { p.InformationTab().txtLampT->setText(QStringLiteral("65535")); }, all, QString()},
        {"design life 65536", [](TSetupForm& p) { p.InformationTab().txtLampT->setText(QStringLiteral("65536")); }, without(12),
         QStringLiteral("Failed to set the total lamp life!")},
        {"used time 99999", [](TSetupForm& p) { p.InformationTab().txtLampUsed->setText(QStringLiteral("99999")); }, without(14),
         QStringLiteral("Failed to set the lamp wastage!")},
        {"high voltage -1", [](TSetupForm& p) { p.InformationTab().txtLampV->setText(QStringLiteral("-1")); }, without(10),
         QStringLiteral("Negative high voltage settings failed!")},
        {"lamp number part 256", [](TSetupForm& p) { p.InformationTab().txtLampID2->setText(QStringLiteral("256")); }, without(0),
         QStringLiteral("Element lamp number setting failed!")},
        {"year 1999", [](TSetupForm& p) { p.InformationTab().tmDate->setDate(QDate(1999, 12, 31)); }, without(5),
         QStringLiteral("Production date setting failed!")},
        {"main current not a number", [](TSetupForm& p) { p.InformationTab().txtLampA->setText(QStringLiteral("4x")); },
         {4, 0, 5}, QStringLiteral("'4x' is not a valid integer value")},
    };
    for (const Row& row : rows) {
      // The rows share one test function, so Qt Test does not call init between them. Without
      // this, frames and texts of one row would count for the next.
      init();
      SetWriteControls(0, QDate(2024, 3, 5), "13", "0", "513");
      row.set(*page_);
      page_->InformationTab().btnLampWrite->click();
      // QVERIFY2 with the row's name, since a plain comparison would not tell which row failed.
      QVERIFY2(Items(8) == row.items, row.name);
      QVERIFY2(presenter_->Texts() == (row.message.isEmpty() ? QStringList() : QStringList{row.message}),
               qPrintable(QString::fromLatin1(row.name) + QLatin1String(": ") + presenter_->Texts().join(QLatin1Char('|'))));
      QVERIFY2(page_->InformationTab().LampWriteGroupBox->isEnabled(), row.name);
    }
  }

  // Items 0, 5, 8, 9, 10, 12, 14 in order, each after its progress text,
  // with the keep-alive silent meanwhile.
  void readItemsWithProgress() {
    // Holds back the replies to command 34, so each progress text stays up long enough to be seen.
    QVERIFY(sim_->Control("delay 34:100"));
    QStringList texts;
    bool quiet = true;
    // Every text change of the busy window is taken as it happens (a poll
    // alone misses a text that shows while the event loop is held up).
    QPointer<TManualWarnForm> watched;
    // Reached from the timer and from the text signal, so the same text can arrive twice in a row;
    // only a change is added. One sight of the keep-alive not paused makes quiet false for good.
    const auto take = [&](TManualWarnForm* busy) {
      const QString text = busy->Text();
      if (!text.isEmpty() && (texts.isEmpty() || texts.last() != text)) texts << text;
      quiet = quiet && measurement_->KeepAlivePaused.load() == 1;
    };
    QTimer probe;
    // Fires while the read waits for replies in the event loop. The busy window is created inside
    // the read, so it has to be searched for among the top-level windows.
    connect(&probe, &QTimer::timeout, this, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* busy = qobject_cast<TManualWarnForm*>(w);
        if (!busy || !busy->isVisible()) continue;
        take(busy);
        // Connects once per window; otherwise each tick would add another connection.
        if (watched != busy) {
          watched = busy;
          if (auto* edit = busy->findChild<QPlainTextEdit*>())
            connect(edit, &QPlainTextEdit::textChanged, busy, [&take, busy] { take(busy); });
        }
      }
    });
    probe.start(1);
    // Takes the channel counted from 1, as the first data byte of the expected frames shows.
    page_->InstrumentSettingsTab().ReadLampInformation(2);
    probe.stop();
    QCOMPARE(texts, QStringList({QStringLiteral("Reading 0%"), QStringLiteral("Reading 10%"),
                                 QStringLiteral("Reading 30%"), QStringLiteral("Reading 50%"),
                                 QStringLiteral("Reading 60%"), QStringLiteral("Reading 70%"),
                                 QStringLiteral("Reading 90%")}));
    QVERIFY(quiet);
    // The pause has to end with the read, or the keep-alive would stay silent from then on.
    QCOMPARE(measurement_->KeepAlivePaused.load(), uint8_t(0));
    QList<Bytes> expected;
    for (int item : {0, 5, 8, 9, 10, 12, 14}) expected << Bytes{2, item, 0, 0, 0, 0, 0, 255};
    QCOMPARE(Data(34), expected);
    QVERIFY2(presenter_->Texts().isEmpty(), qPrintable(presenter_->Texts().join(QLatin1Char('|'))));
    for (QWidget* w : QApplication::topLevelWidgets())
      QVERIFY(!qobject_cast<TManualWarnForm*>(w) || !w->isVisible());
  }

  // Link down: one message, and no window of values that were not read.
  void infoWithoutTheInstrument() {
    LinkTestAccess::SetConnected(sim_->Link(), false);
    page_->InstrumentSettingsTab().ALampBtn->click();
    // Put back before the checks, so that a failed one does not leave the link down for cleanup.
    LinkTestAccess::SetConnected(sim_->Link(), true);
    // The read stops at item 0; going on would give up to seven messages.
    QCOMPARE(presenter_->Texts(), QStringList{kReadFailures[0]});
    QVERIFY(!dialog_.shown);
    QVERIFY(page_->InstrumentSettingsTab().ALampBtn->isEnabled() && page_->InstrumentSettingsTab().BLampBtn->isEnabled() && page_->InstrumentSettingsTab().CLampBtn->isEnabled());
  }

  // A failing item is shown and ends the read.
  void readFailureEndsTheRead() {
    // No item is named, so the rule applies to the first read on channel 3, which is item 0. It is
    // asked once and not repeated.
    QVERIFY(sim_->Control("silent 34.3:1"));
    QVERIFY(!page_->InstrumentSettingsTab().ReadLampInformation(3));
    QCOMPARE(Items(34), QList<int>({0}));
    QCOMPARE(presenter_->Texts(), QStringList{kReadFailures[0]});
  }

  // A lamp read whole, then read again with an item that fails: one box,
  // and no window showing what the first read left as this lamp's.
  void infoAfterAFailedReadShowsNoWindow() {
    method_->ChannelParams.Element[0] = 2;
    QPushButton* info = page_->InstrumentSettingsTab().ALampBtn;
    info->setFocus();
    // Presses the button by keyboard, which needs the focus set above.
    QTest::keyClick(info, Qt::Key_Space);
    QVERIFY(dialog_.shown);
    QVERIFY(!dialog_.id.isEmpty());
    // Forgets the first, complete read, so that shown can be true below only if a second window
    // opened.
    dialog_ = ShownDialog();
    sim_->ClearFrames();
    QVERIFY(sim_->Control("silent 34.1.8:1"));
    QTest::keyClick(info, Qt::Key_Space);
    // Items 0 and 5 are answered, item 8 is not, and 9 to 14 are no longer asked for.
    QCOMPARE(Items(34), QList<int>({0, 5, 8}));
    QCOMPARE(presenter_->Texts(), QStringList{kReadFailures[2]});
    QVERIFY(!dialog_.shown);
    QVERIFY(info->isEnabled());
  }

  // What the write group wrote comes back in the dialog.
  void writtenValuesComeBack() {
    SetWriteControls(0, QDate(2024, 3, 5), "13", "0", "513");
    page_->InformationTab().txtLampA->setText(QStringLiteral("55"));
    page_->InformationTab().txtLampLA->setText(QStringLiteral("35"));
    page_->InformationTab().txtLampV->setText(QStringLiteral("300"));
    page_->InformationTab().txtLampT->setText(QStringLiteral("4000"));
    page_->InformationTab().txtLampUsed->setText(QStringLiteral("2468"));
    page_->InformationTab().btnLampWrite->click();
    QVERIFY(presenter_->Texts().isEmpty());
    // The name in the dialog is looked up from this element and not from the name written to the
    // lamp.
    method_->ChannelParams.Element[0] = 2;
    page_->InstrumentSettingsTab().ALampBtn->click();
    QVERIFY(presenter_->Texts().isEmpty());
    QVERIFY(dialog_.shown);
    // The parts 13, 0 and 513 are padded with zeros to two, two and four digits.
    QCOMPARE(dialog_.id, QStringLiteral("13-00-0513"));
    QCOMPARE(dialog_.name, QStringLiteral("As"));
    QCOMPARE(dialog_.date, QStringLiteral("2024-03-05"));
    // The used time is kept in tenths: 2468 is shown as 246.8.
    QCOMPARE(dialog_.used, QStringLiteral("246.8"));
    QCOMPARE(dialog_.hv, QStringLiteral("300"));
    QCOMPARE(dialog_.main, QStringLiteral("55"));
    QCOMPARE(dialog_.aux, QStringLiteral("35"));
    QCOMPARE(dialog_.life, QStringLiteral("4000"));
  }

  // The element comes from the method's channel settings; "none" and an
  // index outside the channels leave the values empty.
  void dialogValues() {
    // Put straight into the status, so this case tests the dialog without a read.
    sim_->Status().LampInfo[1].UsedTime = 2468;
    sim_->Status().LampInfo[1].RecommendedHighVoltage = 280;
    method_->ChannelParams.Element[1] = 11;
    {
      TZNLampInfoForm form(sim_->Status(), *method_);
      // Takes the channel counted from 0, unlike ReadLampInformation.
      QVERIFY(form.ShowLampInfo(1));
      QCOMPARE(form.Channel(), int16_t(1));
    }
    QCOMPARE(dialog_.used, QStringLiteral("246.8"));
    QCOMPARE(dialog_.hv, QStringLiteral("280"));
    QCOMPARE(dialog_.name, QString());
    dialog_ = ShownDialog();
    {
      TZNLampInfoForm form(sim_->Status(), *method_);
      // One past the last channel: the window still opens and reports success, but with empty
      // values.
      QVERIFY(form.ShowLampInfo(3));
    }
    QVERIFY(dialog_.shown);
    QCOMPARE(dialog_.used, QString());
    QCOMPARE(dialog_.id, QString());
  }

  void charArrays() {
    // Fills the array with no terminating zero, so the length passed in is the only thing that
    // ends the text.
    const char full[4] = {'A', 'B', 'C', 'D'};
    QCOMPARE(GetCharArray(full, 4), QStringLiteral("ABCD"));  // never read past the array
    // The text ends at the first zero; the x and y behind it must not appear.
    const char shortText[6] = {'1', '3', 0, 'x', 'y', 0};
    QCOMPARE(GetCharArray(shortText, 6), QStringLiteral("13"));
    QCOMPARE(GetCharArray(nullptr, 6), QString());
    sim_->Status().LampInfo[0].SetProductionDate(QStringLiteral("2024-03-05"));
    QCOMPARE(GetLampDate(sim_->Status().LampInfo[0]), QStringLiteral("2024-03-05"));
  }
};

QTEST_MAIN(tst_LampInformation)
#include "tst_LampInformation.moc"
#include "support/LinkTestAccess.h"
