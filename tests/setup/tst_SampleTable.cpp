// The sample table of the setup page: cell texts and colours, the sample
// racks and the used vials, the popup commands (names, positions, kinds,
// dilution, blank deduction, units, insert, delete), keys and
// double-clicks, and the run's position when samples are deleted.  The
// dialogs are answered through the modal runner.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringLiteral>
#include <QTableView>
#include <QTest>

#include <functional>
#include <optional>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/ISetupPageHost.h"
#include "foundation/MessageTable.h"
#include "core/RunState.h"
#include "stationwidgets/TDeductBlankForm.h"
#include "stationwidgets/TDilutionRatioForm.h"
#include "stationwidgets/TSampleBlankForm.h"
#include "stationwidgets/TSampleInfoForm.h"
#include "stationwidgets/TScanForm.h"
#include "stationwidgets/TSetCupForm.h"
#include "platform/LabDatabaseClient.h"
#include "setup/SampleTableModel.h"
#include "setup/SetupTexts.h"
#include "core/IMainWindowPanels.h"
#include "setup/TSetupForm.h"
#include "setup/TSpinEdit.h"
#include "link/Instrument.h"
#include "support/FreshState.h"
#include "support/ComboChoice.h"
#include "support/ScriptedPresenter.h"
#include "widgets/ModalDialogs.h"

namespace {

using Answer = std::function<int(QDialog&)>;

// Answers the modal dialogs in order; a dialog without an answer is
// cancelled.  Records the object names of the dialogs run.
struct DialogScript {
  // Used up from the front, one answer per dialog, so the order in which a test adds them must be
  // the order in which the page opens its dialogs.
  QList<Answer> answers;
  QStringList run;
  DialogScript() {
    // The runner captures this object, so a script must stay in place and alive while dialogs can
    // open. A second script takes the runner over from the first.
    SetModalRunner([this](QDialog& d) {
      // The name is noted before the answer is chosen, so a dialog that gets cancelled for want of
      // an answer still shows up in the list.
      run << d.objectName();
      if (answers.isEmpty()) return int(QDialog::Rejected);
      // The answer leaves the list before it is called; a dialog opened from within an answer
      // would therefore get the next one.
      return answers.takeFirst()(d);
    });
  }
  // Takes away whichever runner is installed, not just its own. Two scripts must not overlap, or
  // the end of one leaves the other without effect; the tests put them in separate blocks for
  // this.
  ~DialogScript() { SetModalRunner({}); }
  // Answers can also be added to a script that is already in use, as the tests do between two
  // commands.
  DialogScript& Then(Answer a) {
    answers << std::move(a);
    return *this;
  }
};

// Has the signature of an Answer but leaves the dialog's fields untouched, so it can be passed as
// one or called from inside another.
int Cancel(QDialog&) { return QDialog::Rejected; }

// Set Tube on positions: a start (or fixed) position.
Answer Position(bool start, int value) {
  // Captures by value because the answer runs long after this function has returned. The cast to a
  // reference throws if the page opens some other dialog, so a wrong dialog cannot pass unnoticed.
  return [=](QDialog& d) {
    auto& form = dynamic_cast<TSetCupForm&>(d);
    (start ? form.StartPosRadioButton : form.FixedPosRadioButton)->setChecked(true);
    (start ? form.StartPosEdit : form.FixedPosEdit)->setValue(value);
    // The handler is called directly, and the dialog's result code afterwards is handed to the
    // page as if the dialog had been run and closed.
    form.Button1Click();
    return form.result();
  };
}

// Set Tube on names: "start" / "fixed" with a number, or "none".
Answer Names(const QString& name, const QString& numbering, int number) {
  // Only "none" and "fixed" are told apart. Any other text selects the start number, and with
  // "none" the number still goes into the start field while the tick in chkAutoNO switches
  // numbering off.
  return [=](QDialog& d) {
    auto& form = dynamic_cast<TSetCupForm&>(d);
    form.NameEdit->setText(name);
    form.chkAutoNO->setChecked(numbering == "none");
    (numbering == "fixed" ? form.FixedPosRadioButton : form.StartPosRadioButton)->setChecked(true);
    (numbering == "fixed" ? form.FixedPosEdit : form.StartPosEdit)->setValue(number);
    form.Button1Click();
    return form.result();
  };
}

// The sample-entry dialog: `count` samples named `name` from 1 by OK.
Answer Append(int count, const QString& name = QStringLiteral("Cu")) {
  // The form puts the running number behind the name, so Append(2, "New") gives New1 and New2.
  // Rack, tray and the other fields stay as the page preset them.
  return [=](QDialog& d) {
    auto& form = dynamic_cast<TSampleInfoForm&>(d);
    form.SampleNumberEdit->setValue(count);
    form.NameEdit->setText(name);
    form.Button1Click();
    return form.result();
  };
}

// Adds one sample to the measurement's list without telling the page or its model. The pointer
// returned is the list's own row, found by the index Add gives, so tests can change the sample
// through it; it must not be used once that row is deleted.
SAMPLE_PARAMS* AddSample(Measurement& measurement, const QString& no, const QString& name, int rack = 1, int tray = 3,
                         int cup = 1, bool measured = false, int kind = 0) {
  SAMPLE_PARAMS s;
  s.SetNo(no);
  s.SetName(name);
  s.Area = static_cast<uint16_t>(rack);
  s.Disk = static_cast<uint16_t>(tray);
  s.Cup = static_cast<uint16_t>(cup);
  s.Measured = measured ? 1 : 0;
  s.Type = static_cast<uint16_t>(kind);
  return measurement.UnkList.GetItems(measurement.UnkList.Add(s));
}

// Numbers count from 0, names and vials from 1: a count of 3 gives "0" to "2", Cu1 to Cu3, at
// vials 1 to 3. The count is not held against the size of the tray.
void AddSamples(Measurement& measurement, int count, int rack = 1, int tray = 3) {
  for (int i = 0; i < count; ++i)
    AddSample(measurement, QString::number(i), QStringLiteral("Cu%1").arg(i + 1), rack, tray, i + 1);
}

// Row 0 is the header, so the sample at list index i is table row i + 1. The tests below shift
// between the two all the time.
QStringList Row(const SampleTableModel& model, int row) {
  QStringList texts;
  for (int c = 0; c < model.columnCount(); ++c) texts << model.CellText(row, c);
  return texts;
}

QStringList Names(const Measurement& measurement) {
  QStringList names;
  for (int i = 0; i < measurement.UnkList.Count(); ++i) names << measurement.UnkList.GetItems(i)->GetName();
  return names;
}

QList<int> Cups(const Measurement& measurement) {
  QList<int> cups;
  for (int i = 0; i < measurement.UnkList.Count(); ++i) cups << measurement.UnkList.GetItems(i)->Cup;
  return cups;
}

// Rows and columns are table ones, header included. Samples were added behind the model's back, so
// it is repainted before any index is taken from it. The current cell is set first, because
// setting it changes the selection too; the block then replaces that selection and the top left
// cell stays current.
void Select(TSetupForm& page, int top, int left, int bottom, int right) {
  page.SamplesTab().SampleModel->Repaint();
  QItemSelectionModel* selection = page.SamplesTab().SampleGrid->selectionModel();
  page.SamplesTab().SampleGrid->setCurrentIndex(page.SamplesTab().SampleModel->index(top, left));
  selection->select(QItemSelection(page.SamplesTab().SampleModel->index(top, left), page.SamplesTab().SampleModel->index(bottom, right)),
                    QItemSelectionModel::ClearAndSelect);
}

// Opens the popup on the selection and gives the visible items.
QStringList Popup(TSetupForm& page) {
  // Runs the handler that prepares the menu without showing the menu, so nothing blocks. An
  // action's visibility is its own flag and can be read all the same. Entries of submenus are not
  // listed, just the menu's own.
  page.SamplesTab().ChangeUnkPopupMenuPopup();
  QStringList names;
  for (QAction* a : page.SamplesTab().ChangeUnkPopupMenu->actions())
    if (a->isVisible()) names << a->objectName();
  return names;
}

}  // namespace

// Each test builds its TSetupForm as a local, so the page is gone before cleanup() drops the
// instrument and the state that the page was given by reference. Samples are mostly put straight
// into the measurement's list and the commands are then run through the page's actions, keys and
// handlers.
class tst_SampleTable : public QObject, public PerCaseState {
  Q_OBJECT

  ScriptedPresenter* presenter_ = nullptr;
  // Counts the measurement's ResultsChanged signals since init(). The tests ask only whether it is
  // above zero, not how often the signal came.
  int resultsChanged_ = 0;
  // Fresh per case.
  IMainWindowPanels panels_;  // the main window's panels: nothing to show
  // Optional because it needs the method, measurement and session, which NewState() has to provide
  // first.
  std::optional<Instrument> instrument_;  // a fresh one per case, never connected

 private slots:
  // The order matters: state first, then the instrument built on it, then the settings. The
  // channel settings are in place before a test builds its page.
  void init() {
    NewState();
    instrument_.emplace(*method_, *measurement_, *session_);
    // A new presenter for each case means that its list of texts starts empty, so tests can
    // compare the whole list.
    presenter_ = new ScriptedPresenter;
    method_->ChannelParams.ChannelConfig = 6;
    measurement_->LampChannelMask = 7;
    method_->DRDisplayFormat = 0;
    measurement_->CurrentStdIndex = 0;
    resultsChanged_ = 0;
    // The connection names no receiver, so it lasts until the measurement itself is destroyed. The
    // counter is a member of the test object and outlives it.
    QObject::connect(&*measurement_, &Measurement::ResultsChanged, [this] { ++resultsChanged_; });
  }
  // Qt Test runs this after a failed case as well, where a failed check has left the test function
  // early. Nothing here may rely on the test having reached its end.
  void cleanup() {
    SetModalRunner({});
    delete presenter_;
    presenter_ = nullptr;
    measurement_->LampChannelMask = 0;
    method_->DRDisplayFormat = 0;
    measurement_->CurrentStdIndex = 0;
    // Before FreeState(), since the instrument was built on the objects that it frees.
    instrument_.reset();
    FreeState();
  }

  // ---- Cells -------------------------------------------------------------------------

  void cellTexts() {
    method_->ChannelParams.ChannelConfig = 5;   // B + C
    method_->DRDisplayFormat = 3;               // "0.00"
    method_->SystemParams.Color[1] = 0xFF0000;  // 0x00BBGGRR: blue
    SAMPLE_PARAMS* liquid = AddSample(*measurement_, "0", "Water", 2, 1, 7);
    // Display format 3 prints two decimals, hence "0.50/50.00" below. The second sample never sets
    // these two and shows the defaults, "1.00/1.00".
    liquid->Amount = 0.5f;
    liquid->Volume = 50.0f;
    // Unit is indexed by channel. With B and C in use, the two unit columns read Unit[1] and
    // Unit[2]; here 2 shows as "ug/mL" and 3 as "ng/mL".
    liquid->Unit[1] = 2;
    liquid->Unit[2] = 3;
    liquid->BlankFlag[0] = liquid->BlankFlag[2] = 1;
    SAMPLE_PARAMS* solid = AddSample(*measurement_, "x7", "Soil", 0, 0, 0, false, 1);
    solid->Unit[1] = 4;
    solid->Unit[2] = 9;  // no such unit
    // Three blanks must exist for the first sample's third flag to show; with two, the cell would
    // end after "1,".
    for (int i = 0; i < 3; ++i) measurement_->UnkBlankList.Add(SAMPLE_PARAMS());
    SampleTableModel model(*method_, *measurement_);
    // Columns 0 to 7 are the fixed ones; the two added here are the unit columns of the channels
    // in use.
    model.SetColumnCount(10);
    QCOMPARE(Row(model, 0), (QStringList{"No.", "Name", "Type", "W/V(V/V)", "Rack No.", "Rack Type", "Pos.",
                                         "Blank correction", "B unit", "C unit"}));
    // The stored number "0" is shown as "1": numeric numbers count from 0 inside and from 1 on the
    // screen. The "x7" of the next sample is no number and is shown as it is.
    QCOMPARE(Row(model, 1),
             (QStringList{"1", "Water", "Liquid", "0.50/50.00", "Rack 2", "32 tubes", "7", "1,3,", "ug/mL", "ng/mL"}));
    // Rack 0 and tray 0 mean no rack and give empty texts, while position 0 is printed. A unit
    // code outside the known ones gives an empty cell, not an error.
    QCOMPARE(Row(model, 2), (QStringList{"x7", "Soil", "Solid", "1.00/1.00", "", "", "0", "", "ng/g", ""}));
    QCOMPARE(model.data(model.index(1, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    // Column 8 is the first unit column, which is channel B in this setup, so its header takes
    // Color[1] and not Color[0].
    QCOMPARE(model.CellTextColor(0, 8), QColor(0, 0, 255));  // channel B's colour
    QVERIFY(!(model.flags(model.index(1, 1)) & Qt::ItemIsEditable));
  }

  // All the sample's flags are set but there are just two blanks, so the text must stop at "1,2,".
  void blankFlagsBeyondTheBlanksNeverShow() {
    SAMPLE_PARAMS* s = AddSample(*measurement_, "0", "S");
    for (uint8_t& flag : s->BlankFlag) flag = 1;
    measurement_->UnkBlankList.Add(SAMPLE_PARAMS());
    measurement_->UnkBlankList.Add(SAMPLE_PARAMS());
    SampleTableModel model(*method_, *measurement_);
    QCOMPARE(model.CellText(1, SampleTableModel::kBlankColumn), QStringLiteral("1,2,"));
  }

  void colours() {
    SampleTableModel model(*method_, *measurement_);
    QCOMPARE(model.rowCount(), 2);  // empty: header and one empty row
    AddSample(*measurement_, "0", "S1");
    model.Repaint();
    // With a single sample even the current row keeps the plain button colour in every cell. The
    // row colours asked for below appear once a second sample is there.
    model.SetCurrentRow(1);
    QCOMPARE(model.rowCount(), 2);
    for (int c = 0; c < model.columnCount(); ++c)
      for (int r = 0; r < 2; ++r) QCOMPARE(model.CellBackground(r, c), SampleTableModel::ButtonFace());
    AddSample(*measurement_, "1", "S2");
    model.Repaint();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.CellBackground(1, 1), QColor(252, 248, 199));
    QCOMPARE(model.CellBackground(2, 7), QColor(252, 248, 199));
    // The number cell marks the current row: white on blue for row 1, plain for row 2.
    QCOMPARE(model.CellBackground(1, 0), QColor(0, 0, 255));
    QCOMPARE(model.CellTextColor(1, 0), QColor(Qt::white));
    QCOMPARE(model.CellBackground(2, 0), SampleTableModel::ButtonFace());
    QCOMPARE(model.CellBackground(0, 3), SampleTableModel::ButtonFace());
    QVERIFY(model.data(model.index(0, 3), Qt::FontRole).value<QFont>().bold());
  }

  // ---- Racks -------------------------------------------------------------------------

  void standardsTrayWinsAndUsedVialsAreCounted() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    // Six standards, standard 0 without a vial, on rack 2 with 32 tubes.
    for (int i = 0; i < 6; ++i) {
      // Vials 0 to 5, so five of the six standards take up a place on the rack.
      CONC_PARAMS row;
      row.Area = 2;
      row.Disk = 1;
      row.Cup = static_cast<uint16_t>(i);
      measurement_->ConcList.Add(row);
    }
    Choose(page.StandardsTab().StdComboBox2, 1);
    // Two sample blanks on that tray at 6 and 7, one elsewhere.
    for (int cup : {6, 7, 7}) {
      // Vial 7 is entered twice on purpose: two blanks sharing a vial must count as one used
      // place.
      SAMPLE_PARAMS b;
      b.Area = 2;
      b.Disk = 1;
      b.Cup = static_cast<uint16_t>(cup);
      measurement_->UnkBlankList.Add(b);
    }
    // On rack 1, so it must not count for rack 2 even though the tray type is the same.
    SAMPLE_PARAMS other;
    other.Area = 1;
    other.Disk = 1;
    other.Cup = 9;
    measurement_->UnkBlankList.Add(other);
    int free = -1;
    DialogScript script;
    script.Then([&](QDialog& d) {
      // Read while the dialog is open, which shows that the page has worked out the free places
      // before it asks for samples.
      free = page.EntryMemory().FreeRackPositions;
      return Cancel(d);
    });
    // The user picks another tray for a rack that already carries the standards' tray. The box
    // must jump back to the standards' choice, and the sample dialog still opens.
    Choose(page.SamplesTab().ComboBox2, 2);  // "18 Tubes"
    QCOMPARE(page.SamplesTab().ComboBox2->currentText(), QStringLiteral("32 Tubes"));
    QCOMPARE(script.run, QStringList{"SampleInfoForm"});
    // Standards at vials 1 to 5 plus blanks at 6 and 7 make 7, which leaves 32 - 7 = 25 free.
    QCOMPARE(page.EntryMemory().UsedRackPositions, 7);
    QCOMPARE(free, 25);
    QCOMPARE(page.EntryMemory().CurrentRack, 2);
    QCOMPARE(page.EntryMemory().CurrentRackTray, 1);

    // With auto dilution only the stock vial counts; a rack without
    // standards counts nothing.
    method_->StockParams.IsAutoStd = 1;
    // One stock vial plus the blanks at 6 and 7 make 3.
    QCOMPARE(page.SamplesTab().CountUsedRackPositions(2, 1), 3);
    // The script has no answer left, so the dialog this opens is cancelled. The counts are set all
    // the same: nothing used on rack 3, all 10 places free.
    Choose(page.SamplesTab().ComboBox3, 3);
    QCOMPARE(page.EntryMemory().UsedRackPositions, 0);
    QCOMPARE(page.EntryMemory().FreeRackPositions, 10);
  }

  void rackTrayAddsSamplesAndNoneRemovesUnmeasured() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    // Rack 3 gets one measured and one unmeasured sample, and rack 1 an unmeasured one that no
    // change on rack 3 may touch.
    AddSample(*measurement_, "0", "Old1", 3, 3, 1, true);
    AddSample(*measurement_, "1", "Old2", 3, 3, 2, false);
    AddSample(*measurement_, "2", "Other", 1, 3, 1, false);
    {
      DialogScript script;
      script.Then(Append(2, "New"));
      Choose(page.SamplesTab().ComboBox3, 3);  // "10 Tubes"
    }
    // The rack's unmeasured sample was replaced, the measured one stays.
    QCOMPARE(Names(*measurement_), (QStringList{"Old1", "Other", "New1", "New2"}));
    // The header and four samples.
    QCOMPARE(page.SamplesTab().SampleModel->rowCount(), 5);
    QVERIFY(resultsChanged_ > 0);

    // NONE takes away the rack's unmeasured samples, New1 and New2, and clears its picture. Old1
    // stays because it is measured, Other because it is on another rack.
    Choose(page.SamplesTab().ComboBox3, 0);  // NONE
    QCOMPARE(Names(*measurement_), (QStringList{"Old1", "Other"}));
    QVERIFY(page.SamplesTab().ThirdAreaImage->pixmap().isNull());

    // "Loading Method" passes the marker: no dialog.
    DialogScript none;
    // Setting the index from code does not count as a user's choice, so the handler is called by
    // hand with the marker.
    page.SamplesTab().ComboBox1->setCurrentIndex(2);
    page.SamplesTab().ComboBox1Change(ProgrammaticChangeMarker());
    QVERIFY(none.run.isEmpty());
    // Rack 1 holds the standards' 32 tubes.
    QCOMPARE(page.EntryMemory().CurrentRackTray, 1);
    // The choice of index 2 made above has been overruled by the standards' tray.
    QCOMPARE(page.SamplesTab().ComboBox1->currentIndex(), 1);
  }

  // ---- Positions -----------------------------------------------------------------------

  void changePosition_data() {
    QTest::addColumn<bool>("start");
    QTest::addColumn<int>("position");
    QTest::addColumn<QList<int>>("cups");
    QTest::addColumn<QStringList>("messages");
    // Five samples from 7 would need vials 7 to 11 on a tray of 10. The command is refused as a
    // whole: all five keep their old vials, not just the one that does not fit.
    QTest::newRow("start 7 passes the tray") << true << 7 << QList<int>{1, 2, 3, 4, 5}
                                             << QStringList{_ResetCupExcptionStr};
    // The limit case: 6 to 10 uses the last vial of the tray and is accepted.
    QTest::newRow("start 6") << true << 6 << QList<int>{6, 7, 8, 9, 10} << QStringList{};
    QTest::newRow("fixed 6") << false << 6 << QList<int>{6, 6, 6, 6, 6} << QStringList{};
  }
  void changePosition() {
    QFETCH(bool, start);
    QFETCH(int, position);
    QFETCH(QList<int>, cups);
    QFETCH(QStringList, messages);
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    AddSamples(*measurement_, 5);  // rack 1, 10 tubes, at 1..5
    // Column 6 is the position column, rows 1 to 5 are all five samples.
    Select(page, 1, 6, 5, 6);
    QCOMPARE(Popup(page), QStringList{"ChangePosItem"});
    DialogScript script;
    script.Then(Position(start, position));
    page.SamplesTab().ChangePosItem->trigger();
    QCOMPARE(Cups(*measurement_), cups);
    QCOMPARE(presenter_->Texts(), messages);
  }

  void doubleClickOnPositionTakesAnyVialOfTheTray() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    AddSamples(*measurement_, 5);
    AddSample(*measurement_, "5", "NoRack", 0, 0, 3);
    // The first and the fifth sample both go to vial 10 in turn: a vial that another sample
    // already uses is accepted here without a message.
    for (int row : {1, 5}) {
      page.SamplesTab().SampleGrid->setCurrentIndex(page.SamplesTab().SampleModel->index(row, 6));
      // Made anew in each pass, so no answer is left over from the pass before.
      DialogScript script;
      script.Then(Position(true, 10));
      page.SamplesTab().SampleGridDblClick();
      QCOMPARE(measurement_->UnkList.GetItems(row - 1)->Cup, uint16_t(10));
    }
    // A sample on no rack has no vial.
    page.SamplesTab().SampleGrid->setCurrentIndex(page.SamplesTab().SampleModel->index(6, 6));
    DialogScript script;
    script.Then(Position(true, 4));
    page.SamplesTab().SampleGridDblClick();
    // The sample came with vial 3 and the dialog said 4. Neither is kept: without a rack the
    // position becomes 0, and silently.
    QCOMPARE(measurement_->UnkList.GetItems(5)->Cup, uint16_t(0));
    QVERIFY(presenter_->Texts().isEmpty());
  }

  // ---- Names -----------------------------------------------------------------------------

  void rename_data() {
    QTest::addColumn<QString>("numbering");
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("start ID 1") << "start" << 1 << QStringList{"S1", "S2", "S3"};
    QTest::newRow("fixed number 5") << "fixed" << 5 << QStringList{"S5", "S5", "S5"};
    QTest::newRow("no number") << "none" << 0 << QStringList{"S", "S", "S"};
    // This text is caught in the test's answer and never reaches Names(); its number is not used.
    QTest::newRow("cancelled") << "cancel" << 0 << QStringList{"Cu1", "Cu2", "Cu3"};
  }
  void rename() {
    QFETCH(QString, numbering);
    QFETCH(int, number);
    QFETCH(QStringList, names);
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    AddSamples(*measurement_, 3);
    Select(page, 1, 1, 3, 1);
    QCOMPARE(Popup(page), (QStringList{"ChangeNameItem", "InsertItem", "DeleteItem", "ClearItem"}));
    DialogScript script;
    // Starts as something other than empty, so the check for an empty preset at the end fails if
    // the dialog never opened.
    QString preset = "-";
    int limit = 0;
    script.Then([&](QDialog& d) {
      preset = dynamic_cast<TSetCupForm&>(d).NameEdit->text();
      limit = dynamic_cast<TSetCupForm&>(d).FixedPosEdit->maximum();
      // Names() builds an answer that is called at once. This way the dialog's fields can be read
      // before the answer overwrites them.
      return numbering == "cancel" ? Cancel(d) : Names("S", numbering, number)(d);
    });
    page.SamplesTab().ChangeNameItem->trigger();
    QCOMPARE(Names(*measurement_), names);
    QCOMPARE(limit, 165);
    QCOMPARE(preset, QString());  // several rows: no name to start from
  }

  void enterRenamesAndMovesOn() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    AddSamples(*measurement_, 3);
    Select(page, 1, 1, 1, 1);
    DialogScript script;
    QString preset;
    script.Then([&](QDialog& d) {
      preset = dynamic_cast<TSetCupForm&>(d).NameEdit->text();
      return Names("A", "none", 0)(d);
    });
    QTest::keyClick(page.SamplesTab().SampleGrid, Qt::Key_Return);
    // With one row selected the dialog starts from that sample's present name, unlike the renaming
    // of several rows.
    QCOMPARE(preset, QStringLiteral("Cu1"));
    QCOMPARE(Names(*measurement_), (QStringList{"A", "Cu2", "Cu3"}));
    // Enter has moved the current cell from row 1 to row 2, ready for the next name.
    QCOMPARE(page.SamplesTab().SampleGrid->currentIndex().row(), 2);
    // A double-click names the next row the same way.
    script.Then(Names("B", "none", 0));
    // Acts on the current cell that Enter left behind; the test does not select row 2 itself.
    page.SamplesTab().SampleGridDblClick();
    QCOMPARE(Names(*measurement_), (QStringList{"A", "B", "Cu3"}));
    QCOMPARE(page.SamplesTab().SampleGrid->currentIndex().row(), 3);
  }

  // ---- Kinds, dilution, blanks, units -----------------------------------------------------

  void liquidTurnsNgPerGramIntoUgPerLitre() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    SAMPLE_PARAMS* s = AddSample(*measurement_, "0", "Soil", 1, 3, 1, false, 1);
    // Unit code 4 is ng/g, which makes no sense for a liquid. Unit[1] gets another code to show
    // that the change of kind replaces this one alone.
    s->Unit[0] = 4;
    s->Unit[1] = 2;
    Select(page, 1, 2, 1, 2);
    QCOMPARE(Popup(page), QStringList{"ModalityItem"});
    page.SamplesTab().LiquidItem->trigger();
    QCOMPARE(s->Type, uint16_t(0));
    // Column 8 shows Unit[0] here, since channel A is the first of the unit columns.
    QCOMPARE(page.SamplesTab().SampleModel->CellText(1, 8), QStringLiteral("ug/L"));
    QCOMPARE(s->Unit[1], uint16_t(2));
    page.SamplesTab().SolidItem->trigger();
    QCOMPARE(page.SamplesTab().SampleModel->CellText(1, 2), QStringLiteral("Solid"));
  }

  void dilutionCancelledChangesNothing() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    AddSamples(*measurement_, 2);
    // Values remembered from an earlier dialog. Cancelling must not write them to the samples,
    // which have to keep their default 1 and 1 and not become 3 and 30.
    page.EntryMemory().DilutionAmount = 3.0f;  // accepted earlier
    page.EntryMemory().DilutionVolume = 30.0f;
    Select(page, 1, 3, 2, 3);
    QCOMPARE(Popup(page), QStringList{"ChangeDilutionRatioItem"});
    {
      DialogScript script;
      // The script is empty, so this dialog is cancelled.
      page.SamplesTab().ChangeDilutionRatioItem->trigger();
      QCOMPARE(script.run, QStringList{"DilutionRatioForm"});
    }
    QCOMPARE(measurement_->UnkList.GetItems(0)->Amount, 1.0f);
    QCOMPARE(measurement_->UnkList.GetItems(1)->Volume, 1.0f);
    DialogScript script;
    script.Then([](QDialog& d) {
      auto& form = dynamic_cast<TDilutionRatioForm&>(d);
      form.Edit1->setText("0.5");
      form.Edit2->setText("25");
      form.Button1Click();
      return form.result();
    });
    page.SamplesTab().ChangeDilutionRatioItem->trigger();
    for (int i = 0; i < 2; ++i) {
      QCOMPARE(measurement_->UnkList.GetItems(i)->Amount, 0.5f);
      QCOMPARE(measurement_->UnkList.GetItems(i)->Volume, 25.0f);
    }
  }

  void blankDeductionFollowsTheTickedBoxes() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    AddSamples(*measurement_, 2);
    for (int i = 0; i < 3; ++i) measurement_->UnkBlankList.Add(SAMPLE_PARAMS());
    // Set for a fifth blank, though there are just three. Accepting the dialog must clear it,
    // since it writes all the flags and not only those of the ticked boxes.
    measurement_->UnkList.GetItems(0)->BlankFlag[4] = 1;
    Select(page, 1, 7, 2, 7);
    QCOMPARE(Popup(page), QStringList{"DeductBlankItem"});
    DialogScript script;
    bool boxesPerBlank = false;
    script.Then([&](QDialog& d) {
      auto& form = dynamic_cast<TDeductBlankForm&>(d);
      // With three blanks, boxes 0 to 2 can be ticked and box 3 cannot.
      boxesPerBlank = form.chk[2]->isEnabled() && !form.chk[3]->isEnabled();
      form.chk[0]->setChecked(true);
      form.chk[2]->setChecked(true);
      form.Button1Click();
      return form.result();
    });
    page.SamplesTab().DeductBlankItem->trigger();
    QVERIFY(boxesPerBlank);
    for (int i = 0; i < 2; ++i) {
      const SAMPLE_PARAMS* s = measurement_->UnkList.GetItems(i);
      // Both samples end up with the same flags, the first one without its old flag 4.
      QCOMPARE((QList<int>{s->BlankFlag[0], s->BlankFlag[1], s->BlankFlag[2], s->BlankFlag[3], s->BlankFlag[4]}),
               (QList<int>{1, 0, 1, 0, 0}));
    }
    QCOMPARE(page.SamplesTab().SampleModel->CellText(1, 7), QStringLiteral("1,3,"));
  }

  void unitColumnsFollowTheChannelsInUse() {
    method_->ChannelParams.ChannelConfig = 5;  // B + C
    // Bit i of the mask stands for channel i, so 6 is B and C, in line with the channel setting
    // above.
    measurement_->LampChannelMask = 6;
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    page.SetTableColumnCounts();
    AddSample(*measurement_, "0", "Solid", 1, 3, 1, false, 1);
    AddSample(*measurement_, "1", "Liquid", 1, 3, 2, false, 0);
    for (int i = 0; i < 2; ++i)
      for (uint16_t& unit : measurement_->UnkList.GetItems(i)->Unit) unit = 1;

    Select(page, 1, 8, 2, 8);
    QCOMPARE(Popup(page), QStringList{"UnitItem"});
    QVERIFY(page.SamplesTab().ngg1->isVisible());  // the current row is solid
    // The column widths are read only once the grid is really visible, so the page is shown, its
    // tab chosen and the wait done first.
    page.show();
    page.PageControl->setCurrentIndex(TSetupForm::UnkSampleTab);
    QTRY_VERIFY(page.SamplesTab().SampleGrid->isVisible());
    QCOMPARE(page.SamplesTab().SampleGrid->columnWidth(8), 75);
    QCOMPARE(page.SamplesTab().SampleGrid->columnWidth(9), 75);
    // Column 8 is channel B here, so code 3 goes to Unit[1] of both selected samples, and Unit[2]
    // keeps its 1.
    page.SamplesTab().ngmL1->trigger();
    QCOMPARE((QList<int>{measurement_->UnkList.GetItems(0)->Unit[1], measurement_->UnkList.GetItems(1)->Unit[1]}),
             (QList<int>{3, 3}));
    QCOMPARE(measurement_->UnkList.GetItems(0)->Unit[2], uint16_t(1));

    // The popup handler has to run again after every new selection, as it would for the user; the
    // menu commands work on what it found.
    Select(page, 1, 9, 2, 9);
    Popup(page);
    page.SamplesTab().mgL1->trigger();
    QCOMPARE((QList<int>{measurement_->UnkList.GetItems(0)->Unit[2], measurement_->UnkList.GetItems(1)->Unit[2]}),
             (QList<int>{0, 0}));
    QCOMPARE(measurement_->UnkList.GetItems(0)->Unit[1], uint16_t(3));

    // ng/g reaches the solid sample only.
    page.SamplesTab().ngg1->trigger();
    // The solid sample takes code 4; the liquid one keeps the 0 that it got from mg/L just before.
    QCOMPARE((QList<int>{measurement_->UnkList.GetItems(0)->Unit[2], measurement_->UnkList.GetItems(1)->Unit[2]}),
             (QList<int>{4, 0}));
    QCOMPARE(page.SamplesTab().SampleModel->CellText(2, 9), QStringLiteral("mg/L"));

    Select(page, 2, 8, 2, 8);
    Popup(page);
    QVERIFY(!page.SamplesTab().ngg1->isVisible());  // the current row is liquid

    // One channel: every unit column is that channel.
    measurement_->LampChannelMask = 4;
    // The mask is now 4, channel C alone. Column 8 therefore writes Unit[2], where it wrote
    // Unit[1] while B was in use.
    Select(page, 1, 8, 1, 8);
    Popup(page);
    page.SamplesTab().ugL1->trigger();
    QCOMPARE(measurement_->UnkList.GetItems(0)->Unit[2], uint16_t(1));
  }

  // ---- Popup ------------------------------------------------------------------------------

  void popupItemsByColumn() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    // An empty table still has row 1, so a cell can be selected there, but no command is offered
    // for it.
    Select(page, 1, 1, 1, 1);
    QCOMPARE(Popup(page), QStringList{});  // empty table
    AddSamples(*measurement_, 2);
    // The rack number column has no command of its own and gives an empty menu without a message.
    Select(page, 1, 4, 1, 4);
    QCOMPARE(Popup(page), QStringList{});
    // Two columns at once give the message. It is the only text in the list, so the two empty
    // menus before it were silent.
    Select(page, 1, 1, 2, 2);
    QCOMPARE(Popup(page), QStringList{});
    QCOMPARE(presenter_->Texts(), QStringList{_SelectSameColStr});
  }

  // ---- Insert and delete --------------------------------------------------------------------

  void insertAfterTheCurrentSample() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    AddSamples(*measurement_, 6);
    measurement_->UnkList.GetItems(4)->SetName("Fifth");
    // Row 4 is list index 3, Cu4. The new sample must land at index 4, where "Fifth" is now.
    Select(page, 4, 1, 4, 1);
    Popup(page);
    int free = -1;
    DialogScript script;
    int mode = 0;
    script.Then([&](QDialog& d) {
      free = page.EntryMemory().FreeRackPositions;
      mode = page.EntryMemory().InsertSampleMode;
      return Append(1, "Ins")(d);
    });
    page.SamplesTab().InsertItem->trigger();
    // Insert mode allows one sample at a time, although six samples on a tray of 10 would leave
    // more places.
    QCOMPARE(free, 1);
    QCOMPARE(mode, 1);
    QCOMPARE(measurement_->UnkList.Count(), 7);
    QCOMPARE(measurement_->UnkList.GetItems(4)->GetName(), QStringLiteral("Ins1"));
    // The new sample takes the number of the one it pushes down. That one keeps its own, so both
    // hold "4": inserting does not renumber the list.
    QCOMPARE(measurement_->UnkList.GetItems(4)->GetNo(), QStringLiteral("4"));
    QCOMPARE(measurement_->UnkList.GetItems(5)->GetName(), QStringLiteral("Fifth"));
    QCOMPARE(measurement_->UnkList.GetItems(5)->GetNo(), QStringLiteral("4"));
    QCOMPARE(measurement_->UnkList.GetItems(4)->Area, uint16_t(1));
    // The mode must be off again after the dialog. Were it left on, the next choice of a rack
    // would be treated as an insertion.
    QCOMPARE(int(page.EntryMemory().InsertSampleMode), 0);
    // Nothing else of the rack was replaced.
    QCOMPARE(measurement_->UnkList.GetItems(0)->GetName(), QStringLiteral("Cu1"));

    // A cancelled dialog inserts nothing and leaves no insert mode behind.
    script.Then(Cancel);
    page.SamplesTab().InsertItem->trigger();
    QCOMPARE(measurement_->UnkList.Count(), 7);
    QCOMPARE(int(page.EntryMemory().InsertSampleMode), 0);
  }

  void insertAndDeleteAllRefused() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    // Called directly, because the popup offers neither command on an empty table.
    page.SamplesTab().InsertItemClick();
    page.SamplesTab().ClearItemClick();
    // One measured sample, both the current and the last row: nothing may be inserted here, and
    // the script proves that no dialog was opened.
    AddSample(*measurement_, "0", "Done", 1, 3, 1, true);
    Select(page, 1, 1, 1, 1);
    DialogScript script;
    page.SamplesTab().InsertItemClick();
    QVERIFY(script.run.isEmpty());
    QCOMPARE(presenter_->Texts(), (QStringList{"Without any sample, cannot insert!", "Without any sample, cannot cleanup!",
                                              "Cannot insert sample before the measured sample!"}));
  }

  void deleteKeepsMeasuredSamples() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    AddSamples(*measurement_, 5);
    measurement_->UnkList.GetItems(2)->Measured = 1;
    // Rows 2 to 4 are Cu2, Cu3 and Cu4. Cu3 is measured and stays, in the middle of the deleted
    // block.
    Select(page, 2, 1, 4, 1);
    Popup(page);
    page.SamplesTab().DeleteItem->trigger();
    QCOMPARE(Names(*measurement_), (QStringList{"Cu1", "Cu3", "Cu5"}));
    // The Delete key takes the selection itself.
    Select(page, 3, 1, 3, 3);
    QTest::keyClick(page.SamplesTab().SampleGrid, Qt::Key_Delete);
    QCOMPARE(Names(*measurement_), (QStringList{"Cu1", "Cu3"}));
    // Delete all spares measured samples too: Cu1 goes, Cu3 stays.
    page.SamplesTab().ClearItem->trigger();
    QCOMPARE(Names(*measurement_), (QStringList{"Cu3"}));
    QCOMPARE(page.SamplesTab().SampleModel->rowCount(), 2);
  }

  void everyDeleteMovesTheRunOffTheDeletedRow_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("Delete key") << "key";
    QTest::newRow("Delate sample") << "menu";
    QTest::newRow("rack NONE") << "none";
    QTest::newRow("Delete all") << "all";
  }
  void everyDeleteMovesTheRunOffTheDeletedRow() {
    QFETCH(QString, path);
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    RunState& run = measurement_->Run;
    AddSamples(*measurement_, 4, 2, 3);
    // Sequence numbers 10 to 13. The sample at index 2 has 12, which is the run's current number
    // set below.
    for (int i = 0; i < 4; ++i) measurement_->UnkList.GetItems(i)->SeqNo = 10 + i;
    // The first sample is measured, so Delete all and NONE leave it in the list and remove the
    // other three.
    measurement_->UnkList.GetItems(0)->Measured = 1;
    SAMPLE_PARAMS* current = measurement_->UnkList.GetItems(2);
    measurement_->CurrentSampleNo = 12;
    measurement_->CurrentStdIndex = 3;
    // Both pointers lead to the row about to be deleted. They must be null afterwards, or the run
    // would go on with a row that no longer exists.
    run.CurrentSample = current;
    run.LastSample = current;
    Select(page, 3, 1, 3, 1);
    if (path == "key") {
      QTest::keyClick(page.SamplesTab().SampleGrid, Qt::Key_Delete);
    } else if (path == "menu") {
      Popup(page);
      page.SamplesTab().DeleteItem->trigger();
    } else if (path == "none") {
      page.SamplesTab().ComboBox2->setCurrentIndex(0);
      page.SamplesTab().ComboBox2Change(page.SamplesTab().ComboBox2);
    } else {
      page.SamplesTab().ClearItemClick();
    }
    // Compares addresses only; the deleted sample is not read.
    QCOMPARE(measurement_->UnkList.IndexOf(current), -1);
    QVERIFY(run.CurrentSample == nullptr);
    QVERIFY(run.LastSample == nullptr);
    // From 3 to 2 on every path. It steps back by one in all, not by one for each deleted row:
    // NONE and Delete all remove three rows.
    QCOMPARE(measurement_->CurrentStdIndex, 2);
    QVERIFY(resultsChanged_ > 0);
  }

  void deletingOtherRowsLeavesTheRunAlone() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    RunState& run = measurement_->Run;
    AddSamples(*measurement_, 3);
    // The numbers are 5 to 7 and the run is at 5, the first row. The third row, number 7, is
    // deleted, so neither the pointer nor the index may change.
    for (int i = 0; i < 3; ++i) measurement_->UnkList.GetItems(i)->SeqNo = 5 + i;
    measurement_->CurrentSampleNo = 5;
    measurement_->CurrentStdIndex = 1;
    run.CurrentSample = measurement_->UnkList.GetItems(0);
    Select(page, 3, 1, 3, 1);
    Popup(page);
    page.SamplesTab().DeleteItem->trigger();
    QCOMPARE(measurement_->UnkList.Count(), 2);
    QVERIFY(run.CurrentSample == measurement_->UnkList.GetItems(0));
    QCOMPARE(measurement_->CurrentStdIndex, 1);
  }

  // ---- Buttons ------------------------------------------------------------------------------

  void sampleBlankButtonRefreshesTheBlankColumn() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    AddSamples(*measurement_, 1);
    DialogScript script;
    script.Then([](QDialog& d) {
      auto& form = dynamic_cast<TSampleBlankForm&>(d);
      // Ticks the first two places, which makes two blanks out of an empty list. The sample's
      // blank column must show them without a further repaint by the test.
      form.SetTicked(0, true);
      form.SetTicked(1, true);
      form.ApplyBtnClick();
      return form.result();
    });
    page.SamplesTab().SetBlankButton->click();
    QCOMPARE(script.run, QStringList{"SampleBlankForm"});
    QCOMPARE(measurement_->UnkBlankList.Count(), 2);
    QCOMPARE(page.SamplesTab().SampleModel->CellText(1, SampleTableModel::kBlankColumn), QStringLiteral("1,2,"));
  }

  void barcodeButtonShowsTheScanWindowFromTheStart() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    LabDatabaseClient none("none");
    TScanForm scan(*measurement_, none);
    // Hands the page a window owned by the test. The lambda keeps a reference to it, so the button
    // may be clicked only while that local is alive.
    page.SamplesTab().ScanWindow = [&scan] { return &scan; };
    // Leftovers of an earlier scan, an index and half a code. The button must clear both before
    // the window is used again.
    scan.NextSampleIndex = 3;
    scan.ScanEdit->setText(QStringLiteral("HG"));
    page.SamplesTab().ScanButton->click();
    QVERIFY(scan.isVisible());
    QCOMPARE(scan.NextSampleIndex, 0);
    QVERIFY(scan.ScanEdit->text().isEmpty());
    scan.hide();
  }

  // ---- The measurement tab's hidden boxes ------------------------------------------------------

  void blankIntervalAndHighWashing() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_);
    RunState& run = measurement_->Run;
    // Left from earlier samples; ticking the box must start the count of samples since the last
    // blank from 0.
    run.SamplesSinceBlank = 4;
    page.MeasureSettingsTab().ReMeasureBlankCheckBox->setChecked(true);
    QCOMPARE(int(method_->MeasureParams.ReMeasureBlank), 1);
    QVERIFY(page.MeasureSettingsTab().SampleNumEdit->isEnabled());
    QCOMPARE(run.SamplesSinceBlank, 0);
    page.MeasureSettingsTab().ReMeasureBlankCheckBox->setChecked(false);
    QCOMPARE(int(method_->MeasureParams.ReMeasureBlank), 0);
    QVERIFY(!page.MeasureSettingsTab().SampleNumEdit->isEnabled());
    // The box writes straight to the method in both directions, with no separate step to accept
    // it.
    page.MeasureSettingsTab().HighWashCheckBox->setChecked(true);
    QCOMPARE(int(method_->SystemParams.HighConcCheck), 1);
    page.MeasureSettingsTab().HighWashCheckBox->setChecked(false);
    QCOMPARE(int(method_->SystemParams.HighConcCheck), 0);
  }
};

// The test class is declared in this source file, so the moc output has to be included after it;
// without that line the slots and signals code would not link.
QTEST_MAIN(tst_SampleTable)
#include "tst_SampleTable.moc"
