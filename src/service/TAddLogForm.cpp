#include "service/TAddLogForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "core/WindowRoutines.h"

TAddLogForm::TAddLogForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("AddLogForm"));
  setWindowTitle(QStringLiteral("Add Record Log"));
  setFixedSize(306, 102);
  auto* layout = new QGridLayout(this);
  Label = new QLabel(QStringLiteral("Record Log:"), this);
  ValueList = new QComboBox(this);
  ValueList->setObjectName(QStringLiteral("ValueList"));
  ValueList->setEditable(true);
  ValueList->setEditText(QStringLiteral("ValueList"));
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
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
  AddOperationLog(ValueList->currentText());
  accept();
}
