/*
 * Builds the dialog's widgets by hand at fixed coordinates, fills them from the method and the
 * shared entry_ values, and turns the input into sample records when OK is pressed. The
 * constructor sets ranges and defaults before it connects the signals, so no handler runs during
 * set-up. FormShow then takes over the naming choice kept in entry_ from the last accepted dialog.
 * Button1Click works in three stages: check the fields, remove replaceable samples, add the new
 * ones. It writes back to entry_ only after the checks have passed, so a refused input leaves the
 * shared values as they were.
 */
#include "stationwidgets/TSampleInfoForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <vector>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/FormatFloat.h"
#include "stationwidgets/SampleEntryMemory.h"
#include "core/WindowRoutines.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"

namespace {

constexpr int kWidth = 420;
constexpr double kRatioMaximum = 10000;
// Index 0 is for liquids, 1 for solids. Each text has to match an entry of LiquidUnits or
// SolidUnits exactly, because FillUnits finds it by its text.
const QString kDefaultUnit[2] = {QStringLiteral("ug/L"), QStringLiteral("ug/kg")};

// Hands the widget back with its own type, so that it can be created, named and stored in one
// expression.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QLabel* Label(const QString& text, QWidget* parent, int x, int y, int w = 160) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(x, y, w, 21);
  return label;
}

// Kind 1 gives the solid units, anything else the liquid ones. Clearing the box drops the user's
// earlier choice, and the kind's default unit is selected instead.
void FillUnits(QComboBox* box, int kind) {
  box->clear();
  if (kind == 1)
    for (const char* unit : SolidUnits) box->addItem(QString::fromLatin1(unit));
  else
    for (const char* unit : LiquidUnits) box->addItem(QString::fromLatin1(unit));
  box->setCurrentIndex(box->findText(kDefaultUnit[kind == 1 ? 1 : 0]));
}

// An edit's number; an empty edit gives `empty`.  False for any other text
// that is no number.
bool NumberOrDefault(const QString& text, double empty, double* value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    *value = empty;
    return true;
  }
  // Parsed in the C locale, like the validators of the ratio edits, so the decimal separator is a
  // point whatever the system's language.
  bool ok = false;
  *value = QLocale::c().toDouble(t, &ok);
  return ok;
}

// Never negative: an empty box or one without a selection (index -1) gives 0, so the result can be
// cast to an unsigned field.
int IndexOf(const QComboBox* box) { return box->currentText().isEmpty() ? 0 : std::max(0, box->currentIndex()); }

}  // namespace

TSampleInfoForm::TSampleInfoForm(Method& method, Measurement& measurement, SampleEntryMemory& entry, QWidget* owner)
    : QDialog(owner), method_(method), measurement_(measurement), entry_(entry) {
  setObjectName(QStringLiteral("SampleInfoForm"));
  setWindowTitle(QStringLiteral("Append"));
  setFixedSize(kWidth, kCollapsedHeight);

  NumberGroupBox = Named(new QGroupBox(QStringLiteral("Sample number settings"), this), "NumberGroupBox");
  NumberGroupBox->setGeometry(8, 8, 300, 80);
  Label(QStringLiteral("Sample number:"), NumberGroupBox, 12, 30, 110);
  SampleNumberEdit = Named(new QSpinBox(NumberGroupBox), "SampleNumberEdit");
  SampleNumberEdit->setGeometry(130, 30, 100, 21);
  Button1 = Named(new QPushButton(QStringLiteral("OK"), this), "Button1");
  Button1->setGeometry(320, 16, 85, 25);
  Button1->setDefault(true);
  DetailedButton = Named(new QPushButton(QStringLiteral("More"), this), "DetailedButton");
  DetailedButton->setGeometry(320, 56, 85, 25);
  chkAutoNO = Named(new QCheckBox(QStringLiteral("Disable automatic number"), this), "chkAutoNO");
  chkAutoNO->setGeometry(16, 96, 200, 21);

  AttributeGroupBox = Named(new QGroupBox(QStringLiteral("Sample attribute settings"), this), "AttributeGroupBox");
  AttributeGroupBox->setGeometry(8, 124, 400, 248);
  QWidget* g = AttributeGroupBox;
  Label(QStringLiteral("Sample name"), g, 12, 22);
  NameEdit = Named(new QLineEdit(g), "NameEdit");
  NameEdit->setGeometry(200, 22, 180, 21);
  Label(QStringLiteral("Start Id"), g, 12, 48);
  StartIdEdit = Named(new QLineEdit(g), "StartIdEdit");
  StartIdEdit->setGeometry(200, 48, 180, 21);
  Label(QStringLiteral("Sample type"), g, 12, 74);
  ModalityComboBox = Named(new QComboBox(g), "ModalityComboBox");
  ModalityComboBox->setGeometry(200, 74, 180, 21);
  Label(QStringLiteral("Ratio of sample dilution (W/V V/V)"), g, 12, 100, 186);
  NumeratorEdit = Named(new QLineEdit(g), "NumeratorEdit");
  NumeratorEdit->setGeometry(200, 100, 80, 21);
  Label(QStringLiteral("/"), g, 286, 100, 10);
  DenominatorEdit = Named(new QLineEdit(g), "DenominatorEdit");
  DenominatorEdit->setGeometry(300, 100, 80, 21);
  const QString unitCaptions[3] = {QStringLiteral("Conc. unit channel A "), QStringLiteral("Conc. unit channel B"),
                                   QStringLiteral("Conc. unit channel C")};
  const char* unitNames[3] = {"FirstUnitComboBox", "SecondUnitComboBox", "ThirdUnitComboBox"};
  // Pointers to the members themselves, so that one loop can create and store all three boxes. The
  // rows are 26 pixels apart: 126, 152 and 178.
  QComboBox** units[3] = {&FirstUnitComboBox, &SecondUnitComboBox, &ThirdUnitComboBox};
  for (int c = 0; c < 3; ++c) {
    UnitLabels[c] = Label(unitCaptions[c], g, 12, 126 + 26 * c);
    *units[c] = Named(new QComboBox(g), unitNames[c]);
    (*units[c])->setGeometry(200, 126 + 26 * c, 180, 21);
  }
  StartPosRadioButton = Named(new QRadioButton(QStringLiteral("Start Pos"), g), "StartPosRadioButton");
  StartPosRadioButton->setGeometry(12, 210, 90, 21);
  StartPosRadioButton->setChecked(true);
  StartPosEdit = Named(new QSpinBox(g), "StartPosEdit");
  StartPosEdit->setGeometry(104, 210, 80, 21);
  FixedPosRadioButton = Named(new QRadioButton(QStringLiteral("Fixed Pos"), g), "FixedPosRadioButton");
  FixedPosRadioButton->setGeometry(200, 210, 90, 21);
  FixedPosEdit = Named(new QSpinBox(g), "FixedPosEdit");
  FixedPosEdit->setGeometry(292, 210, 80, 21);
  // Matches the checked Start Pos button. The radio handlers listen to clicked, which setChecked
  // does not emit, so the first state is set by hand.
  FixedPosEdit->setEnabled(false);

  // Preparing.
  AttributeGroupBox->hide();
  SampleNumberEdit->setMinimum(1);
  // The range comes before the value, since a spin box clips a value to its current range. With no
  // free position the maximum is still 1, and the value 0 set next becomes 1.
  SampleNumberEdit->setMaximum(std::max(1, entry_.FreeRackPositions));
  SampleNumberEdit->setValue(entry_.FreeRackPositions);
  StartPosEdit->setRange(0, std::max(0, entry_.FreeRackPositions + entry_.UsedRackPositions));
  FixedPosEdit->setRange(0, std::max(0, entry_.FreeRackPositions + entry_.UsedRackPositions));
  // Proposes the first position after the used ones: with 10 used and 50 free the range is 0 to 60
  // and the start 11. On a full rack the value is clipped to the last position.
  StartPosEdit->setValue(entry_.UsedRackPositions + 1);
  NameEdit->setText(QStringLiteral("Sample"));
  StartIdEdit->setText(QStringLiteral("1"));
  // A display format outside the table falls back to the first entry instead of indexing past its
  // end.
  const int format = (method_.DRDisplayFormat >= 0 && method_.DRDisplayFormat < int(DecimalFormats.size()))
                         ? method_.DRDisplayFormat
                         : 0;
  for (QLineEdit* edit : {NumeratorEdit, DenominatorEdit}) {
    auto* validator = new QDoubleValidator(0, kRatioMaximum, 10, edit);
    // Standard notation keeps exponents such as 1e3 from being typed.
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    edit->setValidator(validator);
    edit->setText(FormatFloat(DecimalFormats[format], 1.0));
  }
  // The order matters: the index is stored as the sample's Type, and ModalityComboBoxChange takes
  // index 1 as solid.
  ModalityComboBox->addItem(QStringLiteral("Liquid"));
  ModalityComboBox->addItem(QStringLiteral("Solid"));
  ModalityComboBox->setCurrentIndex(0);
  // The change handler is not connected yet, so the unit boxes get their first, liquid, list here.
  for (int c = 0; c < 3; ++c) FillUnits(UnitComboBox(c), 0);
  const std::vector<int> shown = ChannelsOfConfig(method_.ChannelParams.ChannelConfig);
  for (int c = 0; c < 3; ++c) {
    const bool used = std::find(shown.begin(), shown.end(), c) != shown.end();
    // Channels the method does not use are only hidden. Their boxes stay filled, and Button1Click
    // still stores their unit index.
    UnitLabels[c]->setVisible(used);
    UnitComboBox(c)->setVisible(used);
  }
  target_ = &measurement_.UnkList;

  connect(Button1, &QPushButton::clicked, this, &TSampleInfoForm::Button1Click);
  connect(DetailedButton, &QPushButton::clicked, this, &TSampleInfoForm::DetailedButtonClick);
  connect(StartPosRadioButton, &QRadioButton::clicked, this, &TSampleInfoForm::StartPosRadioButtonClick);
  connect(FixedPosRadioButton, &QRadioButton::clicked, this, &TSampleInfoForm::FixedPosRadioButtonClick);
  connect(ModalityComboBox, &QComboBox::currentIndexChanged, this, [this] { ModalityComboBoxChange(); });
  connect(chkAutoNO, &QCheckBox::clicked, this, &TSampleInfoForm::chkAutoNOClick);
}

QComboBox* TSampleInfoForm::UnitComboBox(int channel) const {
  return channel == 0 ? FirstUnitComboBox : channel == 1 ? SecondUnitComboBox : ThirdUnitComboBox;
}

// A null list switches back to UnkList. The list is not owned and must live until OK has been
// handled.
void TSampleInfoForm::SetSampleList(TSampleList* list) {
  targetGiven_ = list != nullptr;
  target_ = list ? list : &measurement_.UnkList;
}

void TSampleInfoForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

// Only ticks the box, never unticks it. setChecked does not emit clicked, so the handler is called
// directly to bring StartIdEdit in line.
void TSampleInfoForm::FormShow() {
  if (entry_.CupNameMode == -1) chkAutoNO->setChecked(true);
  chkAutoNOClick();
}

void TSampleInfoForm::chkAutoNOClick() { StartIdEdit->setEnabled(!chkAutoNO->isChecked()); }

void TSampleInfoForm::DetailedButtonClick() {
  // isHidden tells whether the group itself was hidden, whether or not the dialog is on screen;
  // isVisible would also depend on the dialog.
  const bool expand = AttributeGroupBox->isHidden();
  AttributeGroupBox->setVisible(expand);
  setFixedSize(kWidth, expand ? kExpandedHeight : kCollapsedHeight);
  DetailedButton->setText(expand ? QStringLiteral("Hide") : QStringLiteral("More"));
}

void TSampleInfoForm::StartPosRadioButtonClick() {
  StartPosEdit->setEnabled(true);
  FixedPosEdit->setEnabled(false);
}

void TSampleInfoForm::FixedPosRadioButtonClick() {
  StartPosEdit->setEnabled(false);
  FixedPosEdit->setEnabled(true);
}

void TSampleInfoForm::ModalityComboBoxChange() {
  const int kind = ModalityComboBox->currentIndex() == 1 ? 1 : 0;
  for (int c = 0; c < 3; ++c) FillUnits(UnitComboBox(c), kind);
}

void TSampleInfoForm::Button1Click() {
  if (!target_) return;
  // Every field first: a bad one changes nothing.
  const bool bothEmpty = NameEdit->text().isEmpty() && StartIdEdit->text().isEmpty();
  // With automatic numbering disabled all new samples share the same name, and the start id is
  // neither read nor checked.
  const bool plainName = chkAutoNO->isChecked();
  int startId = 0;
  if (!bothEmpty && !plainName) {
    bool ok = false;
    startId = StartIdEdit->text().trimmed().toInt(&ok);
    if (!ok) {
      ShowError(QStringLiteral("Please input the correct value!"));
      StartIdEdit->setFocus();
      return;
    }
  }
  // An empty refusal means the name is accepted. With both edits empty the names are generated
  // below, so there is nothing to check.
  const QString refusal = bothEmpty ? QString() : SampleNameRefusal(NameEdit->text());
  if (!refusal.isEmpty()) {
    ShowError(refusal);
    NameEdit->setFocus();
    return;
  }
  double amount = 1;
  double volume = 1;
  if (!NumberOrDefault(NumeratorEdit->text(), 1, &amount) ||
      !NumberOrDefault(DenominatorEdit->text(), 1, &volume)) {
    ShowError(QStringLiteral("Please input the correct value!"));
    return;
  }

  // The new samples replace the rack's unmeasured samples, except the row
  // the run stands on.
  if (entry_.InsertSampleMode != 1) {
    // Runs backwards because a deletion moves the later items down; the indexes still to be
    // visited stay valid.
    for (int i = measurement_.UnkList.Count() - 1; i >= 0; --i) {
      const SAMPLE_PARAMS* s = measurement_.UnkList.GetItems(i);
      if (s->Area == entry_.CurrentRack && !s->Measured && s->SeqNo != measurement_.CurrentSampleNo)
        measurement_.UnkList.Delete(i);
    }
  }
  // The insertion mode holds for one accepted dialog only; the next one replaces the unmeasured
  // samples again unless the mode is set anew.
  entry_.InsertSampleMode = 0;

  const int n = SampleNumberEdit->value();
  // From here on the shared value holds the number of samples appended, not the free positions it
  // held when the dialog was built.
  entry_.FreeRackPositions = n;
  // Limited to the number of flags a record has, so the loop below cannot write past BlankFlag.
  const int blanks = std::min(measurement_.UnkBlankList.Count(), SAMPLE_PARAMS::kBlankFlags);
  for (int i = 0; i < n; ++i) {
    SAMPLE_PARAMS s;
    // Counted after the deletions above. When UnkList is the target its count grows with each Add:
    // with 4 samples left, the first new one gets No 4 and, if unnamed, the name "Sample5".
    s.SetNo(QString::number(measurement_.UnkList.Count()));
    if (bothEmpty)
      s.SetName(QStringLiteral("Sample") + QString::number(measurement_.UnkList.Count() + 1));
    else if (plainName)
      s.SetName(NameEdit->text());
    else
      s.SetName(NameEdit->text() + QString::number(startId + i));
    s.Type = static_cast<uint16_t>(IndexOf(ModalityComboBox));
    s.Amount = static_cast<float>(amount);
    s.Volume = static_cast<float>(volume);
    for (int c = 0; c < 3; ++c) s.Unit[c] = static_cast<uint16_t>(IndexOf(UnitComboBox(c)));
    s.Area = static_cast<uint16_t>(entry_.CurrentRack);
    s.Disk = static_cast<uint16_t>(entry_.CurrentRackTray);
    // Each existing sample blank, up to that limit, is marked for deduction from the new sample.
    for (int b = 0; b < blanks; ++b) s.BlankFlag[b] = 1;
    // Start Pos counts upwards, so a start of 5 with three samples gives 5, 6 and 7; Fixed Pos
    // gives all of them the same vial.
    s.Cup = static_cast<uint16_t>(StartPosRadioButton->isChecked() ? StartPosEdit->value() + i
                                                                   : FixedPosEdit->value());
    // Created inside the loop so that each sample has a data list of its own; a shared one would
    // mix their results.
    s.DataList = std::make_shared<SampleDataList>();
    target_->Add(s);
  }
  // Remembered for the next dialog, where FormShow reads -1 as "automatic number disabled".
  entry_.CupNameMode = plainName ? -1 : 0;
  accept();
}
