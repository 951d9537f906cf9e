/*
 * Asks for a sample name with its numbering, or for a vial position, and stores the answer in the
 * shared entry_. ShowForMode first lets Prepare set captions, visibility and SetCupMode, then
 * shows the dialog modally; the show event runs FormShow, which sets up the fields according to
 * SetCupMode. Clicks on the radio buttons and the check box only change which fields are enabled
 * or focused. Button1Click reads the fields, and a field it rejects gives a message and leaves the
 * dialog open; otherwise it sets Confirmed and accepts.
 */
#include "stationwidgets/TSetCupForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "core/Measurement.h"
#include "core/Method.h"
#include "stationwidgets/SampleEntryMemory.h"
#include "foundation/MessageTable.h"
#include "widgets/ModalDialogs.h"

namespace {

constexpr int kNameLength = 20;
// Equals the distance between the two radio rows (y 50 and 80), so after the shift they stand at y
// 20 and 50, in the space the hidden name row leaves.
constexpr int kMoveUp = 30;

// An empty spin box (its text cleared by the user) has no number.
bool Empty(const QSpinBox* edit) { return edit->cleanText().trimmed().isEmpty(); }

void MoveUp(QWidget* w) { w->move(w->x(), w->y() - kMoveUp); }

}  // namespace

TSetCupForm::TSetCupForm(SampleEntryMemory& entry, QWidget* owner) : QDialog(owner), entry_(entry) {
  setObjectName(QStringLiteral("SetCupForm"));
  setWindowTitle(QStringLiteral("Set Tube"));
  setFixedSize(300, 150);
  NameLabel = new QLabel(QStringLiteral("Name："), this);
  NameLabel->setObjectName(QStringLiteral("NameLabel"));
  NameLabel->setGeometry(16, 16, 60, 21);
  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName(QStringLiteral("NameEdit"));
  // QLineEdit applies this limit to setText as well, so a PresetName longer than 20 characters is
  // cut when Prepare sets it.
  NameEdit->setMaxLength(kNameLength);
  NameEdit->setGeometry(80, 16, 200, 21);
  StartPosRadioButton = new QRadioButton(QStringLiteral("Start Pos"), this);
  StartPosRadioButton->setObjectName(QStringLiteral("StartPosRadioButton"));
  StartPosRadioButton->setGeometry(16, 50, 120, 21);
  StartPosRadioButton->setChecked(true);
  StartPosEdit = new QSpinBox(this);
  StartPosEdit->setObjectName(QStringLiteral("StartPosEdit"));
  StartPosEdit->setGeometry(140, 50, 80, 21);
  StartPosEdit->setRange(0, 9999);
  StartPosEdit->setValue(1);
  FixedPosRadioButton = new QRadioButton(QStringLiteral("Fixed Pos"), this);
  FixedPosRadioButton->setObjectName(QStringLiteral("FixedPosRadioButton"));
  FixedPosRadioButton->setGeometry(16, 80, 120, 21);
  FixedPosEdit = new QSpinBox(this);
  FixedPosEdit->setObjectName(QStringLiteral("FixedPosEdit"));
  FixedPosEdit->setGeometry(140, 80, 80, 21);
  FixedPosEdit->setRange(0, 9999);
  FixedPosEdit->setValue(1);
  // Matches the start button being checked above. The two radio buttons share this dialog as
  // parent, so checking one unchecks the other.
  FixedPosEdit->setEnabled(false);
  chkAutoNO = new QCheckBox(QStringLiteral("Disable automatic number"), this);
  chkAutoNO->setObjectName(QStringLiteral("chkAutoNO"));
  chkAutoNO->setGeometry(16, 112, 180, 21);
  Button1 = new QPushButton(QStringLiteral("Ok"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(210, 112, 75, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &TSetCupForm::Button1Click);
  // clicked comes from a click, not from setChecked; that is why FormShow calls the handler itself
  // after setting the box.
  connect(chkAutoNO, &QCheckBox::clicked, this, &TSetCupForm::chkAutoNOClick);
  // SetCupMode is still 0 while the connections are made, so the mode is looked at on each click:
  // position mode keeps both fields enabled, name mode only the chosen one.
  connect(StartPosRadioButton, &QRadioButton::clicked, this, [this] {
    if (SetCupMode == PositionMode) ChkClick();
    else StartPosRadioButtonClick();
  });
  connect(FixedPosRadioButton, &QRadioButton::clicked, this, [this] {
    if (SetCupMode == PositionMode) ChkClick();
    else FixedPosRadioButtonClick();
  });
}

void TSetCupForm::Prepare(int mode) {
  if (mode == NameMode) {
    NameEdit->setText(PresetName);
    for (QWidget* w : {static_cast<QWidget*>(NameLabel), static_cast<QWidget*>(NameEdit),
                       static_cast<QWidget*>(chkAutoNO)})
      w->setVisible(true);
    StartPosRadioButton->setText(QStringLiteral("Start ID"));
    FixedPosRadioButton->setText(QStringLiteral("Fixed number"));
    SetCupMode = NameMode;
    return;
  }
  for (QWidget* w : {static_cast<QWidget*>(NameLabel), static_cast<QWidget*>(NameEdit),
                     static_cast<QWidget*>(chkAutoNO)})
    w->setVisible(false);
  StartPosRadioButton->setText(QStringLiteral("Start position"));
  FixedPosRadioButton->setText(QStringLiteral("Fixed position"));
  // Mode 3 is mode 2 without the fixed choice: the start button is checked and the other hidden,
  // so OK takes the start branch. SetCupMode then becomes PositionMode, and the later steps need
  // no third case.
  if (mode == OnePositionMode) {
    setWindowTitle(QStringLiteral("Position"));
    StartPosRadioButton->setChecked(true);
    FixedPosRadioButton->setVisible(false);
    FixedPosEdit->setVisible(false);
  }
  SetCupMode = PositionMode;
}

int TSetCupForm::ShowForMode(int mode) {
  // Must come before the dialog is shown, because FormShow branches on SetCupMode.
  Prepare(mode);
  return ShowModal(*this);
}

void TSetCupForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TSetCupForm::FormShow() {
  if (SetCupMode == NameMode) {
    // The last numbering choice comes back only as far as -1 (no numbering) is concerned; a stored
    // 0 or 1 just leaves the box unchecked and does not touch the radio buttons.
    chkAutoNO->setChecked(entry_.CupNameMode == -1);
    chkAutoNOClick();
    NameEdit->setFocus();
    return;
  }
  if (SetCupMode == PositionMode) {
    // The move is relative and FormShow runs on each show event. Without the flag a second one
    // would shift the rows by another 30 pixels, the start row from y 20 to -10.
    if (!movedUp_) {
      for (QWidget* w : {static_cast<QWidget*>(StartPosRadioButton), static_cast<QWidget*>(StartPosEdit),
                         static_cast<QWidget*>(FixedPosRadioButton), static_cast<QWidget*>(FixedPosEdit)})
        MoveUp(w);
      movedUp_ = true;
    }
    ChkClick();
  }
}

void TSetCupForm::chkAutoNOClick() {
  const bool numbered = !chkAutoNO->isChecked();
  StartPosRadioButton->setEnabled(numbered);
  FixedPosRadioButton->setEnabled(numbered);
  // A number field needs both numbering switched on and its own radio button checked. With the box
  // unchecked and the fixed button chosen, the start field is disabled and the fixed one enabled.
  StartPosEdit->setEnabled(numbered && StartPosRadioButton->isChecked());
  FixedPosEdit->setEnabled(numbered && FixedPosRadioButton->isChecked());
  NameEdit->setFocus();
}

void TSetCupForm::StartPosRadioButtonClick() {
  StartPosEdit->setEnabled(true);
  FixedPosEdit->setEnabled(false);
}

void TSetCupForm::FixedPosRadioButtonClick() {
  StartPosEdit->setEnabled(false);
  FixedPosEdit->setEnabled(true);
}

void TSetCupForm::ChkClick() {
  // Position mode: both fields stay usable; the chosen one gets the focus.
  StartPosEdit->setEnabled(true);
  FixedPosEdit->setEnabled(true);
  if (StartPosRadioButton->isChecked()) StartPosEdit->setFocus();
  else FixedPosEdit->setFocus();
}

void TSetCupForm::Button1Click() {
  if (SetCupMode == NameMode) {
    // -1 means no numbering, 0 numbers from a start value, 1 uses a fixed number.
    entry_.CupNameMode = chkAutoNO->isChecked() ? -1 : (StartPosRadioButton->isChecked() ? 0 : 1);
    entry_.CupBaseName = NameEdit->text();
    const QString nameError = QStringLiteral("Please input correct name!");
    if (entry_.CupBaseName.isEmpty()) {
      ShowError(nameError);
      NameEdit->setFocus();
      return;
    }
    // An empty refusal means the name is accepted; otherwise the text is the message to show.
    const QString refusal = SampleNameRefusal(entry_.CupBaseName);
    if (!refusal.isEmpty()) {
      ShowError(refusal);
      NameEdit->setFocus();
      return;
    }
    if (entry_.CupNameMode != -1) {
      // Only the chosen field is checked, so an empty one beside the other button does not matter.
      // Without numbering this block is skipped and CupNumber keeps its earlier value.
      QSpinBox* field = StartPosRadioButton->isChecked() ? StartPosEdit : FixedPosEdit;
      // value() returns an int whatever the field displays, so a cleared field can only be
      // recognised by its text.
      if (Empty(field)) {
        ShowError(nameError);
        return;
      }
      entry_.CupNumber = field->value();
    }
  } else {
    // The coding is the reverse of CupNameMode: here 1 is the start position and 0 the fixed one.
    entry_.CupStartMode = StartPosRadioButton->isChecked() ? 1 : 0;
    QSpinBox* field = StartPosRadioButton->isChecked() ? StartPosEdit : FixedPosEdit;
    if (Empty(field)) {
      ShowError(QStringLiteral("Please input correct vial position!"));
      return;
    }
    entry_.CupPosition = field->value();
  }
  Confirmed = true;
  accept();
}
