/*
 * Shows and changes the dilution settings of one sample record. SetSample loads the record into
 * the controls and keeps the pointer; OkButtonClick checks the typed text and only then writes
 * through that pointer, announces the change and closes. The record must therefore stay alive as
 * long as the dialog can be confirmed. A failed check leaves the dialog open and the record
 * untouched.
 */
#include "measure/TSampleDiluteForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "foundation/MessageTable.h"
#include "core/SampleRecords.h"
#include "core/Measurement.h"
#include "widgets/ModalDialogs.h"

namespace {

constexpr int kMsgInvalidData = 0;
constexpr int kMsgDilutionRange = 220;
constexpr int kMultipleMin = 1;
constexpr int kMultipleMax = 20;

// Colours the field only; the callers set its enabled state themselves and must keep the two in
// step.
void SetEditColor(QLineEdit* edit, bool enabled) {
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, enabled ? QColor(Qt::white) : palette.color(QPalette::Button));
  edit->setPalette(palette);
}

}  // namespace

TSampleDiluteForm::TSampleDiluteForm(Measurement& measurement, QWidget* owner)
    : QDialog(owner), measurement_(measurement) {
  setObjectName(QStringLiteral("SampleDiluteForm"));
  setWindowTitle(QStringLiteral("Dilute option"));
  setFixedSize(377, 156);
  SetDiluteGroupBox = new QGroupBox(QStringLiteral("Dilute parameter"), this);
  SetDiluteGroupBox->setObjectName(QStringLiteral("SetDiluteGroupBox"));
  SetDiluteGroupBox->setGeometry(16, 16, 233, 113);
  DiluteMultipleLabel = new QLabel(QStringLiteral("Dilute multiple(Please input integer) :"), SetDiluteGroupBox);
  DiluteMultipleLabel->setObjectName(QStringLiteral("DiluteMultipleLabel"));
  DiluteMultipleLabel->setGeometry(16, 20, 210, 18);
  DiluteMultipleEdit = new QLineEdit(SetDiluteGroupBox);
  DiluteMultipleEdit->setObjectName(QStringLiteral("DiluteMultipleEdit"));
  // Positions are relative to the group box, so its own offset of 16 is taken off, which gives 24,
  // 28.
  DiluteMultipleEdit->setGeometry(40 - 16, 44 - 16, 121, 21);
  DiluteMultipleEdit->setToolTip(QStringLiteral("1~20"));
  DiluteMultipleEdit->setEnabled(false);
  SetEditColor(DiluteMultipleEdit, false);
  AutoDiluteCheckBox = new QCheckBox(QStringLiteral("Auto dilute"), SetDiluteGroupBox);
  AutoDiluteCheckBox->setObjectName(QStringLiteral("AutoDiluteCheckBox"));
  AutoDiluteCheckBox->setGeometry(24, 76, 160, 20);
  AutoDiluteCheckBox->setEnabled(false);
  ChangeButton = new QPushButton(QStringLiteral("Edit"), this);
  ChangeButton->setObjectName(QStringLiteral("ChangeButton"));
  ChangeButton->setGeometry(274, 24, 75, 25);
  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  OkButton->setGeometry(274, 104, 75, 25);
  OkButton->setDefault(true);
  // The label's text decides the width: the group box, the buttons beside
  // it and the dialog make room for it in the face in force.
  const int labelWidth = DiluteMultipleLabel->fontMetrics().horizontalAdvance(DiluteMultipleLabel->text()) + 4;
  // The 16 is the label's left offset, the 7 a gap to the box's right side. A label width of 234
  // gives 16 + 234 + 7 - 233 = 24 more pixels, and the dialog grows from 377 to 401; up to 210
  // nothing changes.
  const int extra = std::max(0, 16 + labelWidth + 7 - SetDiluteGroupBox->width());
  if (extra > 0) {
    DiluteMultipleLabel->resize(labelWidth, DiluteMultipleLabel->height());
    SetDiluteGroupBox->resize(SetDiluteGroupBox->width() + extra, SetDiluteGroupBox->height());
    for (QPushButton* button : {ChangeButton, OkButton}) button->move(button->x() + extra, button->y());
    setFixedSize(width() + extra, height());
  }
  connect(ChangeButton, &QPushButton::clicked, this, &TSampleDiluteForm::ChangeButtonClick);
  connect(OkButton, &QPushButton::clicked, this, &TSampleDiluteForm::OkButtonClick);
}

// Null forgets the previous sample but leaves the controls as they were; OK then stores nothing.
void TSampleDiluteForm::SetSample(SAMPLE_PARAMS* sample) {
  sample_ = sample;
  if (!sample) return;
  DiluteMultipleEdit->setText(QString::number(sample->DiluteMultiple));
  AutoDiluteCheckBox->setChecked(sample->AutoDilute != 0);
}

int TSampleDiluteForm::ShowForSample(SAMPLE_PARAMS* sample) {
  SetSample(sample);
  return ShowModal(*this);
}

void TSampleDiluteForm::ChangeButtonClick() {
  DiluteMultipleEdit->setEnabled(true);
  SetEditColor(DiluteMultipleEdit, true);
  AutoDiluteCheckBox->setEnabled(true);
}

// Works without Edit too: the loaded values are then checked and written back unchanged.
void TSampleDiluteForm::OkButtonClick() {
  bool ok = false;
  // The conversion fails for empty text, for "2.5" and for numbers too large for 64 bits; " 5 " is
  // read as 5.
  const qlonglong value = DiluteMultipleEdit->text().trimmed().toLongLong(&ok);
  if (!ok) {
    ShowMessageByCode(kMsgInvalidData);
    return;
  }
  // The typed number itself must lie in the range: 65537 is no 1.
  if (value < kMultipleMin || value > kMultipleMax) {
    ShowMessageByCode(kMsgDilutionRange);
    return;
  }
  if (sample_) {
    // The range check above makes this narrowing lossless.
    sample_->DiluteMultiple = static_cast<uint16_t>(value);
    sample_->AutoDilute = AutoDiluteCheckBox->isChecked() ? 1 : 0;
    // Emitted after both fields are written, so listeners such as the sample table read the
    // complete new setting.
    emit measurement_.ResultsChanged();
  }
  accept();
}
