// The sample entry dialogs alone, over the method and measurement values a test sets:
// Append, Set Tube, the sample blanks, the dilution ratio and the blank
// deduction.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <optional>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "stationwidgets/SampleEntryMemory.h"
#include "stationwidgets/TDeductBlankForm.h"
#include "stationwidgets/TDilutionRatioForm.h"
#include "stationwidgets/TSampleBlankForm.h"
#include "stationwidgets/TSampleInfoForm.h"
#include "stationwidgets/TSetCupForm.h"
#include "support/FreshState.h"
#include "support/ScriptedPresenter.h"
#include "widgets/ModalDialogs.h"

namespace {

// The tests compare these texts with the dialogs' messages as whole strings, so a change of
// wording in a dialog must be repeated here.
const QString kBadValue = "Please input the correct value!";
const QString kBadName = "Please input correct name!";
const QString kBadPosition = "Please input correct vial position!";
const QString kRackError = "Setting Error, correct automatically, re-apply!";

// Starting at "from" lets a test skip the records it added itself and see just the new ones. A
// start at or past the end gives an empty list.
QStringList Names(const TSampleList& list, int from = 0) {
  QStringList names;
  for (int i = from; i < list.Count(); ++i) names << list.GetItems(i)->GetName();
  return names;
}

// Walks the list as Names does, so entry i of both results belongs to the same record.
QList<int> Cups(const TSampleList& list, int from = 0) {
  QList<int> cups;
  for (int i = from; i < list.Count(); ++i) cups << list.GetItems(i)->Cup;
  return cups;
}

// Builds a record from the sequence number, rack, measured flag and name that the replace and keep
// rules are tested with. The other fields keep the defaults of SAMPLE_PARAMS.
SAMPLE_PARAMS Placed(int seq, int rack, bool measured, const QString& name = {}) {
  SAMPLE_PARAMS s;
  s.SeqNo = seq;
  s.Area = static_cast<uint16_t>(rack);
  s.Measured = measured ? 1 : 0;
  s.SetName(name);
  return s;
}

// Clears a spin box's text, as a user deleting its digits.
void ClearSpin(QSpinBox* box) {
  // The editor is a child widget of the spin box. Clearing it empties the text, but value() can
  // still return the last number, so this state differs from a box set to 0. A failed QVERIFY
  // leaves just this helper, not the test that called it.
  auto* edit = box->findChild<QLineEdit*>();
  QVERIFY(edit);
  edit->clear();
}

}  // namespace

// Checks the dialogs without showing them. A test fills the method, the measurement and the entry
// memory, builds a dialog over them, writes to its widgets, calls the button handler directly,
// then reads back the lists, the memory and the dialog result. Dialogs that run modally go through
// a replaceable runner that plays the user, and a ScriptedPresenter collects the messages. The
// entry memory is what carries answers from one dialog to the next, so it has to be set before a
// dialog is built.
class tst_SampleEntryDialogs : public QObject, public PerCaseState {
  Q_OBJECT
  SampleEntryMemory entry_;  // the setup page's, as the dialogs find it

 private slots:
  // Qt Test runs this before each test function and data row, on one and the same object. The
  // memory is therefore reset by hand, or an answer from one row would reach the next. NewState
  // has to come first, because method_ is used right after it.
  void init() {
    NewState();
    entry_ = {};
    method_->ChannelParams.ChannelConfig = 6;
  }
  // Runs after a failed test too. The runner is dropped here because some tests install lambdas
  // that refer to their own local variables, which are gone by now.
  void cleanup() {
    SetModalRunner({});
    FreeState();
  }

  // ---- Append ----

  void appendNamesPositionsAndNumbers_data() {
    // "present" is how many samples are in the list beforehand; "names" and "cups" describe just
    // the three appended after them.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("startId");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<int>("present");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("cups");
    // The start position 4 comes from the three used positions set in the test, 3 + 1. Names and
    // positions then count up separately, from 5 and from 4.
    QTest::newRow("Cu from 5 at 4") << "Cu" << "5" << false << 0 << QStringList{"Cu5", "Cu6", "Cu7"}
                                    << QList<int>{4, 5, 6};
    // With both fields empty the base name is "Sample" and numbering goes on after the samples
    // present: 4 + 1 gives "Sample5".
    QTest::newRow("no name, no id, 4 present")
        << "" << "" << false << 4 << QStringList{"Sample5", "Sample6", "Sample7"} << QList<int>{4, 5, 6};
    // A start id without a name gives bare numbers, with no "Sample" in front.
    QTest::newRow("no name, id 1") << "" << "1" << false << 0 << QStringList{"1", "2", "3"}
                                   << QList<int>{4, 5, 6};
    // A fixed position puts all the samples on tube 7, while the names still count up.
    QTest::newRow("fixed 7") << "Cu" << "1" << true << 0 << QStringList{"Cu1", "Cu2", "Cu3"}
                             << QList<int>{7, 7, 7};
  }
  void appendNamesPositionsAndNumbers() {
    QFETCH(QString, name);
    QFETCH(QString, startId);
    QFETCH(bool, fixed);
    QFETCH(int, present);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, cups);
    // Measured samples of another rack stay.
    for (int i = 0; i < present; ++i) measurement_->UnkList.Add(Placed(i + 1, 2, true));
    // The dialog takes its defaults from these fields as it is built, so they are set first: 3
    // used positions give start position 4, and 10 free ones give a sample count of 10.
    entry_.CurrentRack = 1;
    entry_.CurrentRackTray = 2;
    entry_.FreeRackPositions = 10;
    entry_.UsedRackPositions = 3;
    TSampleInfoForm form(*method_, *measurement_, entry_);
    QCOMPARE(form.StartPosEdit->value(), 4);
    QCOMPARE(form.SampleNumberEdit->value(), 10);
    form.SampleNumberEdit->setValue(3);
    form.NameEdit->setText(name);
    form.StartIdEdit->setText(startId);
    if (fixed) {
      // click() emits clicked as a user's press does, which setChecked() would not.
      form.FixedPosRadioButton->click();
      form.FixedPosEdit->setValue(7);
    }
    form.Button1Click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(Names(measurement_->UnkList, present), names);
    QCOMPARE(Cups(measurement_->UnkList, present), cups);
    for (int i = present; i < measurement_->UnkList.Count(); ++i) {
      const SAMPLE_PARAMS* s = measurement_->UnkList.GetItems(i);
      // The number text is the record's zero-based place in the whole list. With 4 samples present
      // the new ones get "4", "5" and "6", although their names end in 5, 6 and 7.
      QCOMPARE(s->GetNo(), QString::number(i));
      QCOMPARE(s->Area, uint16_t(1));
      QCOMPARE(s->Disk, uint16_t(2));
      QCOMPARE(s->Unit[0], uint16_t(1));  // "ug/L"
      QCOMPARE(s->Amount, 1.0f);
      QCOMPARE(s->SeqNo, -1);
      QVERIFY(!s->Measured);
    }
    // After OK this field holds the count that was asked for, 3, and not the 7 that 10 - 3 would
    // leave.
    QCOMPARE(entry_.FreeRackPositions, 3);
  }

  // Follows one sample through the unit, type, ratio and blank fields, with two sample blanks
  // already in the measurement.
  void appendTypeUnitsAndRatio() {
    measurement_->UnkBlankList.Add(Placed(1, 1, false));
    measurement_->UnkBlankList.Add(Placed(2, 1, false));
    // One free position makes the dialog offer one sample, so the record read at index 0 below is
    // the one just appended.
    entry_.FreeRackPositions = 1;
    method_->ChannelParams.ChannelConfig = 0;  // channel A only
    TSampleInfoForm form(*method_, *measurement_, entry_);
    // isHidden() is used because the form is never shown: isVisible() would be false for every
    // child, whatever the dialog had set.
    QVERIFY(!form.UnitLabels[0]->isHidden());
    QVERIFY(form.UnitLabels[1]->isHidden() && form.ThirdUnitComboBox->isHidden());
    QVERIFY(form.AttributeGroupBox->isHidden());
    // The button is a toggle: the first click opens the details and the second closes them,
    // changing caption and height each time.
    form.DetailedButtonClick();
    QVERIFY(!form.AttributeGroupBox->isHidden());
    QCOMPARE(form.height(), TSampleInfoForm::kExpandedHeight);
    QCOMPARE(form.DetailedButton->text(), QString("Hide"));
    form.DetailedButtonClick();
    QCOMPARE(form.DetailedButton->text(), QString("More"));
    QCOMPARE(form.height(), TSampleInfoForm::kCollapsedHeight);

    QCOMPARE(form.FirstUnitComboBox->count(), 4);
    // Changing the type refills the unit list, from 4 entries to 5, and selects a unit of the new
    // type.
    form.ModalityComboBox->setCurrentIndex(1);  // "Solid"
    QCOMPARE(form.FirstUnitComboBox->count(), 5);
    QCOMPARE(form.FirstUnitComboBox->currentText(), QString("ug/kg"));
    // An emptied numerator is not refused; it is stored as an amount of 1, as checked below, next
    // to the typed volume of 25.
    form.NumeratorEdit->clear();
    form.DenominatorEdit->setText("25");
    form.Button1Click();
    const SAMPLE_PARAMS* s = measurement_->UnkList.GetItems(0);
    QCOMPARE(s->Type, uint16_t(1));
    // The stored value is a unit code: "ug/kg" is 2 here, where "ug/L" is 1 in the test above.
    QCOMPARE(s->Unit[0], uint16_t(2));
    QCOMPARE(s->Amount, 1.0f);
    QCOMPARE(s->Volume, 25.0f);
    // Every existing sample blank is deducted from the new sample.
    QCOMPARE(s->BlankFlag[0], uint8_t(1));
    QCOMPARE(s->BlankFlag[1], uint8_t(1));
    QCOMPARE(s->BlankFlag[2], uint8_t(0));
  }

  // OK replaces the rack's unmeasured samples but keeps the row the run
  // stands on, measured rows and other racks; an insertion keeps them all
  // and ends the insert mode.
  void appendReplacesOrInserts() {
    measurement_->UnkList.Add(Placed(1, 1, true, "measured"));
    measurement_->UnkList.Add(Placed(2, 1, false, "current"));
    measurement_->UnkList.Add(Placed(3, 1, false, "replaced"));
    measurement_->UnkList.Add(Placed(4, 2, false, "other rack"));
    // This matches the SeqNo of "current", whose zero-based index is 1. Read as such an index, 2
    // would point at "replaced" instead.
    measurement_->CurrentSampleNo = 2;
    entry_.CurrentRack = 1;
    entry_.FreeRackPositions = 1;
    {
      TSampleInfoForm form(*method_, *measurement_, entry_);
      form.NameEdit->setText("New");
      form.Button1Click();
    }
    // Just "replaced" is gone, the rows kept hold their order and the new one goes to the end.
    // Start Id was left as the dialog opened it, so numbering begins at 1 and not after the three
    // rows kept.
    QCOMPARE(Names(measurement_->UnkList), (QStringList{"measured", "current", "other rack", "New1"}));

    // The dialog is handed the address of this local list, so the list is declared before the form
    // and outlives it.
    TSampleList inserted;
    entry_.InsertSampleMode = 1;
    TSampleInfoForm form(*method_, *measurement_, entry_);
    form.SetSampleList(&inserted);
    form.NameEdit->setText("Ins");
    form.Button1Click();
    QCOMPARE(measurement_->UnkList.Count(), 4);
    QCOMPARE(Names(inserted), QStringList{"Ins1"});
    // The number follows the main list, which holds 4 samples, and not the empty list that
    // receives the new one.
    QCOMPARE(inserted.GetItems(0)->GetNo(), QString("4"));
    QCOMPARE(entry_.InsertSampleMode, uint8_t(0));
  }

  // A Start Id that is no number, or a name with a character the data file
  // cannot store, changes nothing (not even the rack's unmeasured samples);
  // a name is cut to its 50-byte field.
  void appendChecksFirstAndCutsNames() {
    // Has to exist before the first click, as it collects the messages. The texts add up over the
    // whole test, which is why the second check looks at the last one.
    ScriptedPresenter presenter;
    measurement_->UnkList.Add(Placed(1, 1, false, "kept"));
    // "kept" has SeqNo 1, so with 0 here it is not the row the run stands on. It survives the
    // refused entries because nothing was changed, and not because the current row is protected.
    measurement_->CurrentSampleNo = 0;
    entry_.FreeRackPositions = 2;
    {
      TSampleInfoForm form(*method_, *measurement_, entry_);
      form.StartIdEdit->setText("x1");
      form.Button1Click();
      QCOMPARE(presenter.Texts(), QStringList{kBadValue});
      QVERIFY(form.result() != QDialog::Accepted);
      QCOMPARE(Names(measurement_->UnkList), QStringList{"kept"});
    }
    {
      // A character code page 936 lacks would be stored as "?".
      TSampleInfoForm form(*method_, *measurement_, entry_);
      // Quotes, the apostrophe and the semicolon can be stored, so the message names the one
      // character that cannot.
      form.NameEdit->setText(QString::fromUtf8("QU'OTE\"Ü;"));
      form.StartIdEdit->setText("4");
      form.Button1Click();
      QCOMPARE(presenter.Texts().last(),
               QString::fromUtf8("The sample name \"QU'OTE\"Ü;\" holds a character the data file cannot store: Ü"));
      QVERIFY(form.result() != QDialog::Accepted);
      QCOMPARE(Names(measurement_->UnkList), QStringList{"kept"});
    }
    TSampleInfoForm form(*method_, *measurement_, entry_);
    form.SampleNumberEdit->setValue(1);
    // 60 letters and the id "12" make 62 bytes. The cut at 50 falls inside the letters, so the
    // number is lost from the stored name.
    form.NameEdit->setText(QString(60, u'N'));
    form.StartIdEdit->setText("12");
    form.Button1Click();
    // The new sample is at index 0, so this accepted entry did replace "kept".
    QCOMPARE(measurement_->UnkList.GetItems(0)->GetName(), QString(50, u'N'));
  }

  // "Disable automatic number": plain names, CupNameMode -1, and the next
  // dialog (Append or Set Tube) opens with the box ticked.
  void plainNamesReachTheNextDialog() {
    entry_.FreeRackPositions = 2;
    {
      TSampleInfoForm form(*method_, *measurement_, entry_);
      // With the box ticked the start id no longer matters and is disabled. Both samples then get
      // the same name, and the duplicate is accepted.
      form.chkAutoNO->click();
      QVERIFY(!form.StartIdEdit->isEnabled());
      form.NameEdit->setText("Cu");
      form.Button1Click();
    }
    QCOMPARE(Names(measurement_->UnkList), (QStringList{"Cu", "Cu"}));
    QCOMPARE(entry_.CupNameMode, -1);
    TSampleInfoForm next(*method_, *measurement_, entry_);
    // Called by hand because the form is never shown; the remembered tick is checked after it.
    next.FormShow();
    QVERIFY(next.chkAutoNO->isChecked());
    TSetCupForm cup(entry_);
    // Returns at once without running the dialog, so ShowForMode comes back and the widgets can be
    // inspected in the state it left them.
    SetModalRunner([](QDialog& d) { return d.result(); });
    cup.ShowForMode(TSetCupForm::NameMode);
    cup.FormShow();
    QVERIFY(cup.chkAutoNO->isChecked());
    QVERIFY(!cup.StartPosEdit->isEnabled());
  }

  // ---- Set Tube ----

  void setTubeModes() {
    SetModalRunner([](QDialog& d) { return d.result(); });
    TSetCupForm name(entry_);
    // Set before ShowForMode, which has put it into the name field by the time it returns.
    name.PresetName = "Cu";
    name.ShowForMode(TSetCupForm::NameMode);
    QCOMPARE(name.NameEdit->text(), QString("Cu"));
    QVERIFY(!name.NameEdit->isHidden() && !name.chkAutoNO->isHidden());
    QCOMPARE(name.StartPosRadioButton->text(), QString("Start ID"));
    QCOMPARE(name.FixedPosRadioButton->text(), QString("Fixed number"));
    QCOMPARE(name.SetCupMode, 1);

    TSetCupForm position(entry_);
    position.ShowForMode(TSetCupForm::PositionMode);
    QVERIFY(position.NameEdit->isHidden() && position.NameLabel->isHidden() && position.chkAutoNO->isHidden());
    QCOMPARE(position.StartPosRadioButton->text(), QString("Start position"));
    QCOMPARE(position.FixedPosRadioButton->text(), QString("Fixed position"));
    QCOMPARE(position.SetCupMode, 2);

    // Reports SetCupMode 2 just as position mode does, so that value alone does not tell the two
    // apart. The caption and the missing fixed choice do.
    TSetCupForm one(entry_);
    one.ShowForMode(TSetCupForm::OnePositionMode);
    QCOMPARE(one.windowTitle(), QString("Position"));
    QVERIFY(one.FixedPosRadioButton->isHidden() && one.FixedPosEdit->isHidden());
    QVERIFY(!one.StartPosEdit->isHidden());
    QCOMPARE(one.SetCupMode, 2);
  }

  void setTubeAnswers_data() {
    // The mode is the argument for ShowForMode: 1 asks for names, 2 for positions and 3 for one
    // position. An empty message means that the answer is accepted.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<bool>("emptyField");
    QTest::addColumn<QString>("message");
    QTest::newRow("name, start id") << 1 << "Cu" << false << false << "";
    QTest::newRow("name, fixed number") << 1 << "Cu" << true << false << "";
    QTest::newRow("empty name") << 1 << "" << false << false << kBadName;
    // In name mode an empty number field gives the name message; the position message belongs to
    // modes 2 and 3.
    QTest::newRow("fixed number empty") << 1 << "Cu" << true << true << kBadName;
    // Code page 936 has no "Ü": the name would be stored as "Cu?".
    QTest::newRow("name the data file cannot store")
        << 1 << QString::fromUtf8("CuÜ") << false << false
        << QString::fromUtf8("The sample name \"CuÜ\" holds a character the data file cannot store: Ü");
    QTest::newRow("start position") << 2 << "" << false << false << "";
    QTest::newRow("fixed position") << 2 << "" << true << false << "";
    QTest::newRow("start position empty") << 2 << "" << false << true << kBadPosition;
    QTest::newRow("one position empty") << 3 << "" << false << true << kBadPosition;
  }
  void setTubeAnswers() {
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(bool, fixed);
    QFETCH(bool, emptyField);
    QFETCH(QString, message);
    ScriptedPresenter presenter;
    // A value that no row enters, so finding it again after a refusal shows that the dialog wrote
    // nothing to these two fields.
    entry_.CupPosition = -5;
    entry_.CupNumber = -5;
    TSetCupForm form(entry_);
    int result = -1;
    // Plays the user while ShowForMode waits: it fills the fields, presses OK and returns the
    // result that ShowForMode hands on. It refers to local variables, which is fine because it
    // runs before ShowForMode returns.
    SetModalRunner([&](QDialog&) {
      form.NameEdit->setText(name);
      if (fixed) form.FixedPosRadioButton->click();
      else form.StartPosRadioButton->click();
      QSpinBox* field = fixed ? form.FixedPosEdit : form.StartPosEdit;
      // The 9 goes in first even when the field is then cleared. The box may still hold 9 behind
      // its empty text, so the dialog has to notice the missing text itself.
      field->setValue(9);
      if (emptyField) ClearSpin(field);
      form.Button1Click();
      return form.result();
    });
    result = form.ShowForMode(mode);
    QCOMPARE(presenter.Texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(form.Confirmed, message.isEmpty());
    QCOMPARE(result == QDialog::Accepted, message.isEmpty());
    if (!message.isEmpty()) {
      QCOMPARE(entry_.CupPosition, -5);
      QCOMPARE(entry_.CupNumber, -5);
      return;
    }
    if (mode == 1) {
      // For names 0 means counting from a start id and 1 a fixed number; the ticked "Disable
      // automatic number" box gives -1.
      QCOMPARE(entry_.CupNameMode, fixed ? 1 : 0);
      QCOMPARE(entry_.CupBaseName, name);
      QCOMPARE(entry_.CupNumber, 9);
    } else {
      // The sense is the reverse of CupNameMode: here 1 is the counting start position and 0 the
      // fixed one.
      QCOMPARE(entry_.CupStartMode, uint8_t(fixed ? 0 : 1));
      QCOMPARE(entry_.CupPosition, 9);
    }
  }

  // ---- Sample blanks ----

  // Unticking blank 2 of three unticks and disables 3-5; Apply deletes two
  // records and keeps blank 1 with its number text; every sample gets the
  // flag of the one blank left, whatever it had.
  void sampleBlanksPrefixAndApply() {
    for (int i = 0; i < 3; ++i) {
      SAMPLE_PARAMS b = Placed(i + 1, 1, false);
      b.SetNo(QString("Unk.B%1").arg(i + 1));
      measurement_->UnkBlankList.Add(b);
    }
    measurement_->UnkList.Add(Placed(10, 1, false));
    TSampleBlankForm form(*method_, *measurement_);
    // The ticks form an unbroken run from the first row. Three records tick rows 0 to 2, and just
    // the row after them, index 3, can be ticked next.
    QVERIFY(form.Ticked(0) && form.Ticked(1) && form.Ticked(2) && !form.Ticked(3));
    QVERIFY(form.CheckList_add->item(3)->flags() & Qt::ItemIsEnabled);
    QVERIFY(!(form.CheckList_add->item(4)->flags() & Qt::ItemIsEnabled));
    // Index 1 is blank 2. Clearing it would leave a gap before blank 3, so the later rows are
    // unticked and locked with it.
    form.SetTicked(1, false);
    for (int i = 2; i < 5; ++i) {
      QVERIFY(!form.Ticked(i));
      QVERIFY(!(form.CheckList_add->item(i)->flags() & Qt::ItemIsEnabled));
    }
    QVERIFY(!form.AreaComboBox[1]->isEnabled() && form.AreaComboBox[0]->isEnabled());
    form.ApplyBtnClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(measurement_->UnkBlankList.Count(), 1);
    QCOMPARE(measurement_->UnkBlankList.GetItems(0)->GetNo(), QString("Unk.B1"));
    QCOMPARE(measurement_->UnkList.GetItems(0)->BlankFlag[0], uint8_t(1));
  }

  // No sample blanks yet: rows start on the standards' rack and tray, blank
  // 1 after the last standard; row 1's position numbers rows 2-5, 0 clears
  // them.  Apply creates the ticked blanks with their places and flags them
  // on every sample.
  void sampleBlankDefaultsAndRowOne() {
    // The last standard stands at position 5 on rack 2, tray 2. That gives blank 1 position 5 + 1
    // = 6, and the other rows go on to 10.
    measurement_->ConcList.Add(CONC_PARAMS{2, 2, 4, {0, 0, 0}});
    measurement_->ConcList.Add(CONC_PARAMS{2, 2, 5, {1, 1, 1}});
    SAMPLE_PARAMS sample = Placed(5, 1, true);
    // Set beforehand for a blank that Apply will not create. The check after Apply finds it still
    // 1, so creating blanks adds flags without clearing others.
    sample.BlankFlag[4] = 1;
    measurement_->UnkList.Add(sample);
    TSampleBlankForm form(*method_, *measurement_);
    for (int k = 0; k < 5; ++k) {
      QCOMPARE(form.AreaComboBox[k]->currentText(), QString("Rack 2"));
      QCOMPARE(form.DiskComboBox[k]->currentText(), QString("18 Tubes"));
    }
    QCOMPARE(form.PosEdit[0]->value(), 6);
    QCOMPARE(form.PosEdit[4]->value(), 10);
    form.PosEdit[0]->setValue(6);
    QCOMPARE((QList<int>{form.PosEdit[1]->value(), form.PosEdit[2]->value(), form.PosEdit[3]->value(),
                         form.PosEdit[4]->value()}),
             (QList<int>{7, 8, 9, 10}));
    // A rack chosen in row 1 is copied to the rows below. It is set back to 2 afterwards, because
    // the blanks created later are expected on rack 2.
    form.AreaComboBox[0]->setCurrentIndex(3);
    QCOMPARE(form.AreaComboBox[4]->currentIndex(), 3);
    form.AreaComboBox[0]->setCurrentIndex(2);
    QVERIFY(!form.Ticked(0));
    QVERIFY(!(form.CheckList_add->item(1)->flags() & Qt::ItemIsEnabled));
    // Row 2 stays locked until row 1 is ticked, so the ticks have to be made in this order.
    form.SetTicked(0, true);
    QVERIFY(form.CheckList_add->item(1)->flags() & Qt::ItemIsEnabled);
    form.SetTicked(1, true);
    form.ApplyBtnClick();
    QCOMPARE(measurement_->UnkBlankList.Count(), 2);
    const SAMPLE_PARAMS* second = measurement_->UnkBlankList.GetItems(1);
    QCOMPARE(second->GetName(), QString("S.Blank2"));
    QCOMPARE(second->GetNo(), QString("Unk.B2"));
    QCOMPARE(second->Area, uint16_t(2));
    QCOMPARE(second->Disk, uint16_t(2));
    QCOMPARE(second->Cup, uint16_t(7));
    QCOMPARE(second->Unit[1], uint16_t(1));
    const SAMPLE_PARAMS* s = measurement_->UnkList.GetItems(0);
    QVERIFY(s->BlankFlag[0] == 1 && s->BlankFlag[1] == 1 && s->BlankFlag[2] == 0 && s->BlankFlag[4] == 1);

    TSampleBlankForm again(*method_, *measurement_);
    // Position 0 in row 1 means no place at all: rack and tray fall back to "--" in all five rows,
    // row 1 included.
    again.PosEdit[0]->setValue(0);
    for (int k = 0; k < 5; ++k) {
      QCOMPARE(again.AreaComboBox[k]->currentText(), QString("--"));
      QCOMPARE(again.DiskComboBox[k]->currentText(), QString("--"));
      if (k > 0) QCOMPARE(again.PosEdit[k]->value(), 0);
    }
  }

  // A blank on the standards' rack with another tray: the tray is
  // corrected, the message shown, nothing created; the second Apply works.
  // With the setup page's racks installed, they are the ones checked.
  void sampleBlankRackCheck() {
    ScriptedPresenter presenter;
    // Stands in for the setup page. The second entry gives rack 2 tray 2, and the last position 5
    // makes blank 1 start at 6. The measurement has no standards here, so that 6 can only come
    // from this callback.
    const auto standardRacks = [] {
      TSampleBlankForm::StandardRacks racks;
      racks.trays = {0, 2, 0};
      racks.lastPosition = 5;
      return racks;
    };
    TSampleBlankForm form(*method_, *measurement_, standardRacks);
    QCOMPARE(form.PosEdit[0]->value(), 6);
    form.SetTicked(0, true);
    form.SetTicked(1, true);
    // Puts blank 2 on rack 2 with tray 4, while the standards there use tray 2. Apply sets the
    // tray back to 2 and stops, so the user can look at it before applying again.
    form.AreaComboBox[1]->setCurrentIndex(2);
    form.DiskComboBox[1]->setCurrentIndex(4);
    form.ApplyBtnClick();
    QCOMPARE(presenter.Texts(), QStringList{kRackError});
    QCOMPARE(form.DiskComboBox[1]->currentIndex(), 2);
    QCOMPARE(measurement_->UnkBlankList.Count(), 0);
    QVERIFY(form.result() != QDialog::Accepted);
    form.ApplyBtnClick();
    // Still the one message from the first Apply, so the second raised none.
    QCOMPARE(presenter.Texts().size(), 1);
    QCOMPARE(measurement_->UnkBlankList.Count(), 2);
  }

  // ---- Dilution ratio and blank deduction ----

  void dilutionRatio_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<bool>("accepted");
    // Both parts have to be above zero: 0, a negative number and an empty field are each refused
    // with the same message.
    QTest::newRow("0.5/25") << "0.5" << "25" << true;
    QTest::newRow("0/25") << "0" << "25" << false;
    QTest::newRow("1/-2") << "1" << "-2" << false;
    QTest::newRow("empty") << "" << "25" << false;
  }
  void dilutionRatio() {
    QFETCH(QString, amount);
    QFETCH(QString, volume);
    QFETCH(bool, accepted);
    ScriptedPresenter presenter;
    TDilutionRatioForm form(*method_, entry_);
    form.Edit1->setText(amount);
    form.Edit2->setText(volume);
    form.Button1Click();
    QCOMPARE(form.result() == QDialog::Accepted, accepted);
    // After a refusal the memory still holds 1 and 1, the values it starts with after the reset in
    // init.
    QCOMPARE(entry_.DilutionAmount, accepted ? 0.5f : 1.0f);
    QCOMPARE(entry_.DilutionVolume, accepted ? 25.0f : 1.0f);
    QCOMPARE(presenter.Texts(), accepted ? QStringList{} : QStringList{kBadValue});
  }

  void dilutionPrecisionIsRemembered() {
    {
      TDilutionRatioForm form(*method_, entry_);
      form.FormShow();
      QCOMPARE(form.cbDecPrec->currentText(), QString("Auto"));
      form.Edit1->setText("0.5");
      // The new format is applied at once to both fields, so 0.5 becomes "0.50" and the untouched
      // 1 becomes "1.00".
      form.cbDecPrec->setCurrentIndex(3);  // "0.00"
      QCOMPARE(form.Edit1->text(), QString("0.50"));
      QCOMPARE(form.Edit2->text(), QString("1.00"));
    }
    // The precision reaches the method without OK being pressed. The typed 0.5 does not reach the
    // memory, so the next dialog opens with "1.00".
    QCOMPARE(method_->DRDisplayFormat, 3);
    TDilutionRatioForm next(*method_, entry_);
    next.FormShow();
    QCOMPARE(next.cbDecPrec->currentIndex(), 3);
    QCOMPARE(next.Edit1->text(), QString("1.00"));
  }

  void deductBlanks_data() {
    // "tick" and "selected" hold blank numbers counted from 1, while the check boxes are indexed
    // from 0.
    QTest::addColumn<int>("blanks");
    QTest::addColumn<QList<int>>("tick");
    QTest::addColumn<QList<int>>("selected");
    QTest::newRow("seven blanks, 2 and 4") << 7 << QList<int>{2, 4} << QList<int>{2, 4};
    QTest::newRow("none ticked") << 3 << QList<int>{} << QList<int>{};
    QTest::newRow("no blanks") << 0 << QList<int>{} << QList<int>{};
  }
  void deductBlanks() {
    QFETCH(int, blanks);
    QFETCH(QList<int>, tick);
    QFETCH(QList<int>, selected);
    for (int i = 0; i < blanks; ++i) measurement_->UnkBlankList.Add(Placed(i + 1, 1, false));
    TDeductBlankForm form(*measurement_);
    // Stays -1 if the dialog is never run, which tells that case from a dialog that ran with no
    // box enabled.
    int enabled = -1;
    SetModalRunner([&](QDialog&) {
      enabled = 0;
      for (QCheckBox* box : form.chk) enabled += box->isEnabled() ? 1 : 0;
      for (int n : tick) form.chk[n - 1]->click();
      form.Button1Click();
      return form.result();
    });
    // SelectBlanks runs the dialog, and with it the lambda that counts the boxes, so this
    // comparison has to come before the one on "enabled".
    QCOMPARE(form.SelectBlanks(), selected);
    // The dialog has five boxes: seven blanks enable all 5, three enable 3.
    QCOMPARE(enabled, std::min(blanks, 5));
  }
};

// Creates the application object that widgets need before any dialog is built, then runs the
// tests. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(tst_SampleEntryDialogs)
#include "tst_SampleEntryDialogs.moc"
