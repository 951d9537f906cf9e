/*
 * Lets the user tick sample blanks and hands their numbers back as a list, without changing the
 * measurement. The constructor builds all boxes disabled; SelectBlanks enables those with a blank
 * behind them, runs the dialog and reads the ticks once it has closed.
 */
#include "stationwidgets/TDeductBlankForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Measurement.h"
#include "core/Method.h"
#include "widgets/ModalDialogs.h"

TDeductBlankForm::TDeductBlankForm(Measurement& measurement, QWidget* owner)
    : QDialog(owner), measurement_(measurement) {
  setObjectName(QStringLiteral("DeductBlankForm"));
  setWindowTitle(QStringLiteral("Settings"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Blank deduction settings"), this);
  auto* boxes = new QVBoxLayout(group);
  for (int i = 0; i < kBoxes; ++i) {
    chk[i] = new QCheckBox(QStringLiteral("Sample Blank%1").arg(i + 1), group);
    chk[i]->setObjectName(QStringLiteral("chk%1").arg(i + 1));
    chk[i]->setEnabled(false);
    boxes->addWidget(chk[i]);
  }
  layout->addWidget(group);
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  layout->addWidget(Button1, 0, Qt::AlignRight);
  connect(Button1, &QPushButton::clicked, this, &TDeductBlankForm::Button1Click);
}

QList<int> TDeductBlankForm::SelectBlanks() {
  const int blanks = measurement_.UnkBlankList.Count();
  // With two blanks in the list only the first two boxes open up, so the user cannot tick a number
  // that has no blank.
  for (int i = 0; i < std::min(blanks, kBoxes); ++i) chk[i]->setEnabled(true);
  ShowModal(*this);
  QList<int> ticked;
  // Box index 0 stands for blank 1: ticks in the first and third box give 1 and 3.
  for (int i = 0; i < kBoxes; ++i)
    if (chk[i]->isChecked()) ticked << i + 1;
  return ticked;
}

void TDeductBlankForm::Button1Click() { accept(); }
