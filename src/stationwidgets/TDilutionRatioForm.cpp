/*
 * Edits a dilution ratio as two numbers and the precision they are shown in. The two settings
 * travel differently: a new precision is written to the method as soon as it is picked, while the
 * ratio reaches the entry memory only when OK finds both numbers valid. Both edits start at 1, not
 * at the remembered ratio.
 */
#include "stationwidgets/TDilutionRatioForm.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/FormatFloat.h"
#include "stationwidgets/SampleEntryMemory.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"

namespace {

constexpr double kMaximum = 10000;
const char* const kPrecisionNames[] = {"Auto", "0", "0.0", "0.00", "0.000", "0.0000"};

QLineEdit* NumberEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  auto* validator = new QDoubleValidator(-kMaximum, kMaximum, 10, edit);
  validator->setNotation(QDoubleValidator::StandardNotation);
  validator->setLocale(QLocale::c());
  edit->setValidator(validator);
  edit->setText(FormatFloat("0.##", 1.0));
  return edit;
}

// A number of an edit; false when the text is empty or no number.
bool NumberOf(const QLineEdit* edit, double* value) {
  bool ok = false;
  *value = edit->text().trimmed().toDouble(&ok);
  return ok;
}

// A stored format outside the table falls back to entry 0, so the result can index DecimalFormats
// directly.
int FormatIndex(const Method& method) {
  return (method.DRDisplayFormat >= 0 && method.DRDisplayFormat < static_cast<int>(DecimalFormats.size()))
             ? method.DRDisplayFormat
             : 0;
}

}  // namespace

TDilutionRatioForm::TDilutionRatioForm(Method& method, SampleEntryMemory& entry, QWidget* owner)
    : QDialog(owner), method_(method), entry_(entry) {
  setObjectName(QStringLiteral("DilutionRatioForm"));
  setWindowTitle(QStringLiteral("Settings"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Dilution ratio ："), this), 0, 0);
  Edit1 = NumberEdit("Edit1", this);
  grid->addWidget(Edit1, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("/"), this), 0, 2);
  Edit2 = NumberEdit("Edit2", this);
  grid->addWidget(Edit2, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("Decimal precision ："), this), 1, 0);
  cbDecPrec = new QComboBox(this);
  cbDecPrec->setObjectName(QStringLiteral("cbDecPrec"));
  for (const char* name : kPrecisionNames) cbDecPrec->addItem(QString::fromLatin1(name));
  // Set before the signal is connected, so this start value does not overwrite the method's stored
  // precision.
  cbDecPrec->setCurrentIndex(0);
  grid->addWidget(cbDecPrec, 1, 1);
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  grid->addWidget(Button1, 2, 3);
  ApplyDisplayFormat();
  connect(cbDecPrec, &QComboBox::currentIndexChanged, this, [this] { cbDecPrecChange(); });
  connect(Button1, &QPushButton::clicked, this, &TDilutionRatioForm::Button1Click);
}

void TDilutionRatioForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

// If the index changes here, cbDecPrecChange runs, stores the same precision again and reformats
// both edits.
void TDilutionRatioForm::FormShow() { cbDecPrec->setCurrentIndex(FormatIndex(method_)); }

void TDilutionRatioForm::cbDecPrecChange() {
  if (cbDecPrec->currentIndex() < 0) return;
  method_.DRDisplayFormat = cbDecPrec->currentIndex();
  ApplyDisplayFormat();
}

// Rewrites the text itself, so OK later reads the numbers as they are displayed. An edit that
// holds no number keeps its text.
void TDilutionRatioForm::ApplyDisplayFormat() {
  const char* format = DecimalFormats[FormatIndex(method_)];
  for (QLineEdit* edit : {Edit1, Edit2}) {
    double value = 0;
    if (NumberOf(edit, &value)) edit->setText(FormatFloat(format, value));
  }
}

// Nothing is stored unless both texts parse and both values are above zero; 1 / 0 or an empty edit
// leaves the memory as it was.
void TDilutionRatioForm::Button1Click() {
  double a = 0;
  double b = 0;
  if (NumberOf(Edit1, &a) && NumberOf(Edit2, &b) && a > 0 && b > 0) {
    entry_.DilutionAmount = static_cast<float>(a);
    entry_.DilutionVolume = static_cast<float>(b);
    accept();
    return;
  }
  ShowError(QStringLiteral("Please input the correct value!"));
}
