/*
 * Builds a small dialog in which the operator types one text, and hands that text to the operation
 * log on OK. The dialog is accepted only once the log has taken the entry; Cancel rejects it
 * without writing anything.
 */
#include "service/TAddLogForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "core/WindowRoutines.h"
#include "foundation/MessageTable.h"

TAddLogForm::TAddLogForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("AddLogForm"));
  setWindowTitle(QStringLiteral("Add Record Log"));
  setFixedSize(306, 102);
  auto* layout = new QGridLayout(this);
  Label = new QLabel(QStringLiteral("Record Log:"), this);
  ValueList = new QComboBox(this);
  ValueList->setObjectName(QStringLiteral("ValueList"));
  // The box is given no items here, so it has to be editable for a text to be entered.
  ValueList->setEditable(true);
  ValueList->setEditText(QStringLiteral("ValueList"));
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  // Pressing Enter in the dialog therefore triggers OK.
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  layout->addWidget(Label, 0, 0);
  layout->addWidget(ValueList, 0, 1, 1, 2);
  layout->addWidget(OKBtn, 1, 1);
  layout->addWidget(CancelBtn, 1, 2);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TAddLogForm::OKBtnClick() {
  // The entry is the dialog's whole job: one that was not stored is told,
  // and the dialog stays open to try again or cancel.
  const QString failure = AddOperationLog(ValueList->currentText());
  // AddOperationLog reports success by an empty string; any other text is the reason shown to the
  // operator.
  if (!failure.isEmpty()) {
    ShowError(QStringLiteral("The log entry was not stored: %1").arg(failure));
    return;
  }
  accept();
}
