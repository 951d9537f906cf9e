// The speciation settings' pump tab: pump count, flush run, pressure limits
// with their unit, flow, and the gradient grid with its cell rule.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/Measurement.h"
#include "core/Method.h"
#include "foundation/MessageTable.h"
#include "speciation/SaLink.h"
#include "speciation/TSaParamForm.h"
#include "speciation/TSaStyleForm.h"

namespace {

constexpr int kGridColumns = 7;
// Column 0 holds the row number. TSaStyleForm::ShowCurve reads columns 1, 2, 3 and 6 by plain
// number, so moving a column here means changing it there too.
constexpr int kColumnTime = 1;
constexpr int kColumnA = 2;
constexpr int kColumnB = 3;
constexpr int kColumnFlow = 4;
constexpr int kColumnPressure = 5;
constexpr int kColumnStyle = 6;
constexpr int kPsiPerMpa = 145;

// Seven significant digits are about what a float holds, so a stored 0.1 reads "0.1" and not the
// longer digits its conversion to double would bring out.
QString GeneralNumber(float value) { return QString::number(double(value), 'g', 7); }

// The edit is made without a parent; the layout it is added to gives it one.
QLineEdit* PumpEdit(const QString& text, const char* name) {
  auto* edit = new QLineEdit(text);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

}  // namespace

// Line edits for the grid cells: every change of the text while typing runs
// the dialog's cell rule.
class TSaParamForm::GridDelegate : public QStyledItemDelegate {
 public:
  explicit GridDelegate(TSaParamForm* form) : QStyledItemDelegate(form), form_(form) {}

  // Gives each editable cell a plain line edit and remembers it with its cell, so that SetGridCell
  // can reach the open editor. Model rows count from 0 and the form's grid rows from 1, the header
  // being row 0: model row 0 is stored as row 1.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    const int column = index.column();
    const int row = index.row() + 1;
    // textEdited comes from the user's typing only, not from setText, so the text that the cell
    // rule writes back into the editor does not run the rule again.
    QObject::connect(editor, &QLineEdit::textEdited, form_,
                     [form = form_, column, row](const QString& text) { form->GradTableGridSetEditText(column, row, text); });
    editor_ = editor;
    editorColumn_ = column;
    editorRow_ = row;
    return editor;
  }

  QLineEdit* Editor() const { return editor_; }
  // Once the view has deleted the editor, the QPointer is null and the remembered column and row
  // no longer match anything.
  bool EditsCell(int column, int row) const { return editor_ && editorColumn_ == column && editorRow_ == row; }

 private:
  TSaParamForm* form_;
  // Mutable because createEditor is const in the base class.
  mutable QPointer<QLineEdit> editor_;
  mutable int editorColumn_ = -1;
  mutable int editorRow_ = -1;
};

// Builds the widgets with starting values and connects none of the form's handlers; LoadPumpTab
// does that after filling them. The tab is returned without a parent.
QWidget* TSaParamForm::BuildPumpTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Pump Number")));
  OnePumpBtn = new QRadioButton(QStringLiteral("1"));
  OnePumpBtn->setObjectName(QStringLiteral("OnePumpBtn"));
  TwoPumpBtn = new QRadioButton(QStringLiteral("2"));
  TwoPumpBtn->setObjectName(QStringLiteral("TwoPumpBtn"));
  // A button group is no widget and no layout adopts it, so the form is made its parent.
  pumpGroup_ = new QButtonGroup(this);
  pumpGroup_->addButton(OnePumpBtn);
  pumpGroup_->addButton(TwoPumpBtn);
  OnePumpBtn->setChecked(true);
  top->addWidget(OnePumpBtn);
  top->addWidget(TwoPumpBtn);

  auto* unitGroup = new QGroupBox(QStringLiteral("Pressure Unit"));
  auto* unitLayout = new QHBoxLayout(unitGroup);
  PsiBtn = new QRadioButton(QStringLiteral("psi"));
  PsiBtn->setObjectName(QStringLiteral("PsiBtn"));
  MpaBtn = new QRadioButton(QStringLiteral("mpa"));
  MpaBtn->setObjectName(QStringLiteral("MpaBtn"));
  unitGroup_ = new QButtonGroup(this);
  unitGroup_->addButton(PsiBtn);
  unitGroup_->addButton(MpaBtn);
  PsiBtn->setChecked(true);
  unitLayout->addWidget(PsiBtn);
  unitLayout->addWidget(MpaBtn);
  top->addWidget(unitGroup);
  top->addStretch();
  layout->addLayout(top);

  auto* middle = new QHBoxLayout;
  auto* flushBox = new QVBoxLayout;
  ChangeFlushPumpParamBox = new QCheckBox(QStringLiteral("Set Flush Pump Parameters"));
  ChangeFlushPumpParamBox->setObjectName(QStringLiteral("ChangeFlushPumpParamBox"));
  FlushGroup = new QGroupBox;
  auto* flush = new QGridLayout(FlushGroup);
  EmptyFlowEdit = PumpEdit(QStringLiteral("0"), "EmptyFlowEdit");
  EmptyTimeEdit = PumpEdit(QStringLiteral("0"), "EmptyTimeEdit");
  flush->addWidget(new QLabel(QStringLiteral("Flow rate(ml/min)")), 0, 0);
  flush->addWidget(EmptyFlowEdit, 0, 1);
  flush->addWidget(new QLabel(QStringLiteral("Run Time(min)")), 1, 0);
  flush->addWidget(EmptyTimeEdit, 1, 1);
  flushBox->addWidget(ChangeFlushPumpParamBox);
  flushBox->addWidget(FlushGroup);
  middle->addLayout(flushBox);

  auto* settingsGroup = new QGroupBox(QStringLiteral("Pump Settings"));
  auto* settings = new QGridLayout(settingsGroup);
  MaxPressureEdit = PumpEdit(QStringLiteral("3000"), "MaxPressureEdit");
  MinPressureEdit = PumpEdit(QStringLiteral("300"), "MinPressureEdit");
  FlowEdit = PumpEdit(QStringLiteral("0.01"), "FlowEdit");
  settings->addWidget(new QLabel(QStringLiteral("Pressure Upper Limit")), 0, 0);
  settings->addWidget(MaxPressureEdit, 0, 1);
  settings->addWidget(new QLabel(QStringLiteral("Pressure Lower Limit")), 1, 0);
  settings->addWidget(MinPressureEdit, 1, 1);
  settings->addWidget(new QLabel(QStringLiteral("Flow")), 2, 0);
  settings->addWidget(FlowEdit, 2, 1);
  middle->addWidget(settingsGroup);
  layout->addLayout(middle);

  UseGradTableBox = new QCheckBox(QStringLiteral("Enable Gradient table"));
  UseGradTableBox->setObjectName(QStringLiteral("UseGradTableBox"));
  layout->addWidget(UseGradTableBox);

  auto* gridRow = new QHBoxLayout;
  // Starts with no rows so that SetGridDataRows creates the cell items of each row.
  GradTableGrid = new QTableWidget(0, kGridColumns);
  GradTableGrid->setObjectName(QStringLiteral("GradTableGrid"));
  GradTableGrid->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Time(min)"), QStringLiteral("A%"),
                                            QStringLiteral("B%"), QStringLiteral("Flow(ml/min)"),
                                            QStringLiteral("Pressure Upper(psi)"), QStringLiteral("Curve Style")});
  GradTableGrid->verticalHeader()->setVisible(false);
  // The design widths, widened where the face in use needs more for the
  // header's caption.
  const int widths[kGridColumns] = {60, 60, 67, 67, 72, 76, 75};
  QHeaderView* header = GradTableGrid->horizontalHeader();
  for (int c = 0; c < kGridColumns; ++c)
    GradTableGrid->setColumnWidth(c, std::max(widths[c], header->sectionSizeHint(c)));
  // setItemDelegate does not take ownership; the form does, as parent. SetGridCell uses
  // gridDelegate_ unchecked, so it must be set before any cell is written.
  gridDelegate_ = new GridDelegate(this);
  GradTableGrid->setItemDelegate(gridDelegate_);
  SetGridDataRows(1);
  gridRow->addWidget(GradTableGrid);
  auto* gridButtons = new QVBoxLayout;
  AddBtn = new QPushButton(QStringLiteral("AddBtn"));
  AddBtn->setObjectName(QStringLiteral("AddBtn"));
  DelBtn = new QPushButton(QStringLiteral("DelBtn"));
  DelBtn->setObjectName(QStringLiteral("DelBtn"));
  StopBtn = new QPushButton(QStringLiteral("Stop Pump"));
  StopBtn->setObjectName(QStringLiteral("StopBtn"));
  btnStyle = new QPushButton(QStringLiteral("Grad. Line"));
  btnStyle->setObjectName(QStringLiteral("btnStyle"));
  for (QPushButton* b : {AddBtn, DelBtn, StopBtn, btnStyle}) {
    // Push buttons in a dialog are auto-default, so Enter pressed in an edit could otherwise click
    // one of these.
    b->setAutoDefault(false);
    gridButtons->addWidget(b);
  }
  gridButtons->addStretch();
  gridRow->addLayout(gridButtons);
  layout->addLayout(gridRow);
  return tab;
}

// Fills the widgets first and connects the handlers last, so filling converts and stores nothing.
// Call it once per form: a second call would connect each handler again, and one click would then
// add two rows.
void TSaParamForm::LoadPumpTab() {
  const PUMP_PARAMS& pump = method_.PumpParams;
  (pump.PumpCount == 1 ? OnePumpBtn : TwoPumpBtn)->setChecked(true);
  ChangeFlushPumpParamBox->setChecked(false);
  FlushGroup->setEnabled(false);
  EmptyFlowEdit->setText(GeneralNumber(pump.FlushFlow));
  EmptyTimeEdit->setText(QString::number(pump.FlushTime));
  // The stored limits are in the stored unit already: selecting its button
  // converts nothing.
  (pump.PressureUnit == QLatin1String("psi") ? PsiBtn : MpaBtn)->setChecked(true);
  MaxPressureEdit->setText(QString::number(pump.MaxPressure));
  MinPressureEdit->setText(QString::number(pump.MinPressure));
  FlowEdit->setText(QString::number(double(pump.Flow), 'f', 1));
  UseGradTableBox->setChecked(pump.UseGradTable != 0);
  EnablePumpControls(pump.PumpCount == 2, pump.UseGradTable != 0);
  // Otherwise the grid keeps the single blank row from BuildPumpTab.
  if (pump.PumpCount == 2 && pump.UseGradTable) LoadGradientTable(method_.GradientParams);

  // clicked is sent for the user's clicks and not for setChecked, so these handlers do not react
  // to changes made by code.
  connect(OnePumpBtn, &QRadioButton::clicked, this, [this] { OnePumpBtnClick(); });
  connect(TwoPumpBtn, &QRadioButton::clicked, this, [this] { TwoPumpBtnClick(); });
  connect(UseGradTableBox, &QCheckBox::clicked, this, [this] { UseGradTableBoxClick(); });
  connect(ChangeFlushPumpParamBox, &QCheckBox::clicked, this, [this] { ChangeFlushPumpParamBoxClick(); });
  // Only a real change of the unit converts: a click on the selected
  // button toggles nothing.
  connect(MpaBtn, &QRadioButton::toggled, this, [this](bool on) { PressureUnitChanged(on); });
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
  connect(StopBtn, &QPushButton::clicked, this, [this] { StopBtnClick(); });
  connect(btnStyle, &QPushButton::clicked, this, [this] { btnStyleClick(); });
}

// UseGradTable is left as it is, so TwoPumpBtnClick can enable the grid again by the same flag.
void TSaParamForm::OnePumpBtnClick() {
  method_.PumpParams.PumpCount = 1;
  EnablePumpControls(false, false);
}

void TSaParamForm::TwoPumpBtnClick() {
  method_.PumpParams.PumpCount = 2;
  EnablePumpControls(true, method_.PumpParams.UseGradTable != 0);
}

// The box is enabled only with two pumps, hence the fixed true. Ticking it refills the grid from
// the method, which replaces any cell text typed since and not stored there.
void TSaParamForm::UseGradTableBoxClick() {
  const bool on = UseGradTableBox->isChecked();
  method_.PumpParams.UseGradTable = on ? 1 : 0;
  EnablePumpControls(true, on);
  if (on) LoadGradientTable(method_.GradientParams);
}

void TSaParamForm::ChangeFlushPumpParamBoxClick() { FlushGroup->setEnabled(ChangeFlushPumpParamBox->isChecked()); }

// The gradient box needs two pumps; the grid and its buttons need the box ticked as well. StopBtn
// is not among them, so the pump can be stopped in either mode.
void TSaParamForm::EnablePumpControls(bool twoPumps, bool gradientOn) {
  UseGradTableBox->setEnabled(twoPumps);
  const bool grid = twoPumps && gradientOn;
  for (QWidget* w : {static_cast<QWidget*>(GradTableGrid), static_cast<QWidget*>(AddBtn),
                     static_cast<QWidget*>(DelBtn), static_cast<QWidget*>(btnStyle)})
    w->setEnabled(grid);
}

// Rows that stay keep their text, and only new rows get items: growing from 1 to 3 creates the
// items of rows 2 and 3. SetGridCell skips a cell without an item, so rows must be added through
// here.
void TSaParamForm::SetGridDataRows(int dataRows) {
  const int before = GradTableGrid->rowCount();
  GradTableGrid->setRowCount(dataRows);
  for (int r = before; r < dataRows; ++r) {
    for (int c = 0; c < kGridColumns; ++c) {
      auto* item = new QTableWidgetItem(c == 0 ? QString::number(r + 1) : QString());
      // The row number is not for editing.
      if (c == 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      GradTableGrid->setItem(r, c, item);
    }
  }
}

// Counts the header as row 0: three data rows give 4, and the data rows are 1 to 3.
int TSaParamForm::GridRowCount() const { return GradTableGrid->rowCount() + 1; }

// The header row and cells outside the grid give an empty string. Text still being typed in an
// open editor is not seen, because the item gets it only when the editor commits.
QString TSaParamForm::GridCell(int column, int row) const {
  const QTableWidgetItem* item = row >= 1 ? GradTableGrid->item(row - 1, column) : nullptr;
  return item ? item->text() : QString();
}

void TSaParamForm::SetGridCell(int column, int row, const QString& text) {
  if (row < 1 || row > GradTableGrid->rowCount()) return;
  if (QTableWidgetItem* item = GradTableGrid->item(row - 1, column)) item->setText(text);
  // An open editor must get the text too, or it would write its old text over the item when it
  // closes.
  if (gridDelegate_->EditsCell(column, row)) gridDelegate_->Editor()->setText(text);
}

// Null while no cell is being edited.
QLineEdit* TSaParamForm::GridEditor() const { return gridDelegate_->Editor(); }

// The index counts from 0 as in the program's arrays, so index 0 fills grid row 1. The caller
// keeps it below kMaxRows and makes sure the row exists.
void TSaParamForm::FillGridRow(int index, const GRADIENT_PARAMS& program) {
  const int row = index + 1;
  SetGridCell(kColumnTime, row, QString::number(program.Time[index]));
  SetGridCell(kColumnA, row, GeneralNumber(program.PercentA[index]));
  SetGridCell(kColumnB, row, GeneralNumber(program.PercentB[index]));
  SetGridCell(kColumnFlow, row, GeneralNumber(program.Flow[index]));
  SetGridCell(kColumnPressure, row, QString::number(program.MaxPressure[index]));
  SetGridCell(kColumnStyle, row, QString::number(program.CurveStyle[index]));
}

void TSaParamForm::LoadGradientTable(const GRADIENT_PARAMS& program) {
  // Keeps the index given to FillGridRow within the program whatever RowCount holds; a negative
  // count is taken as 0.
  const int rows = std::clamp(program.RowCount, 0, GRADIENT_PARAMS::kMaxRows);
  // The grid keeps its header and at least one data row.
  GradTableGrid->setRowCount(0);
  // All rows are new after the reset to 0, so an empty program leaves one blank row and a shorter
  // one leaves no old text behind.
  SetGridDataRows(std::max(rows, 1));
  for (int i = 0; i < rows; ++i) FillGridRow(i, program);
}

// Ties A% and B% together while the user types: 30 in A% puts 70 in B%. Only whole numbers are
// taken, so "12." already brings the error box.
void TSaParamForm::GradTableGridSetEditText(int column, int row, const QString& text) {
  // Empty text passes without a message, so that a cell can be cleared before a new number is
  // typed.
  if (row == 0 || (column != kColumnA && column != kColumnB) || text.isEmpty()) return;
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok) {
    // This runs inside the editor's key handling: the box comes once the
    // key has been handled (the view may close the editor while it is up).
    PostError(this, QStringLiteral("Invalid entry!"));
    return;
  }
  if (v > 100)
    SetGridCell(column, row, QStringLiteral("100"));
  else if (v < 0)
    SetGridCell(column, row, QStringLiteral("0"));
  if (v >= 0 && v <= 100) SetGridCell(column == kColumnA ? kColumnB : kColumnA, row, QString::number(100 - v));
}

// The count includes the header, so it is also the new number of data rows: with three of them n
// is 4, the grid grows to 4 rows and index 3 is filled from the method's program. Nothing is added
// once kMaxRows data rows are there.
void TSaParamForm::AddBtnClick() {
  const int n = GridRowCount();
  if (n >= GRADIENT_PARAMS::kMaxRows + 1) return;
  SetGridDataRows(n);
  FillGridRow(n - 1, method_.GradientParams);
}

// Drops the last row, not the selected one. A count of 2 is the header and one data row, which
// always stays.
void TSaParamForm::DelBtnClick() {
  if (GridRowCount() > 2) GradTableGrid->setRowCount(GradTableGrid->rowCount() - 1);
}

// Changes the shown text only; the method's limits are not written here. Text that is no integer
// brings the error box and ends the conversion with false.
bool TSaParamForm::ConvertPressures(bool toMpa) {
  // Adding 0.5 before truncation rounds to the nearest mpa: 3000 psi is 20.69 and becomes 21, 300
  // psi becomes 2. The way back multiplies the rounded number, so 21 mpa gives 3045 psi and not
  // 3000.
  const auto convert = [toMpa](const QString& text, QString* out) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) {
      ShowError(QStringLiteral("'%1' is not a valid integer value").arg(text));
      return false;
    }
    *out = toMpa ? QString::number(static_cast<int>(std::trunc(v / double(kPsiPerMpa) + 0.5)))
                 : QString::number(v * kPsiPerMpa);
    return true;
  };
  QString converted;
  for (QLineEdit* edit : {MaxPressureEdit, MinPressureEdit}) {
    if (!convert(edit->text(), &converted)) return false;
    edit->setText(converted);
  }
  // The same condition that enables the grid. A grid not in use may hold blank cells, which would
  // fail as integers.
  if (method_.PumpParams.PumpCount == 2 && method_.PumpParams.UseGradTable) {
    for (int row = 1; row < GridRowCount(); ++row) {
      if (!convert(GridCell(kColumnPressure, row), &converted)) return false;
      SetGridCell(kColumnPressure, row, converted);
    }
  }
  return true;
}

void TSaParamForm::PressureUnitChanged(bool mpa) { ConvertPressures(mpa); }

void TSaParamForm::StopBtnClick() {
  instrument_.Link().SendOnly([](LinkCommands& c) { return c.Accessory().StopPump(); });
}

// The curve is drawn from the grid itself, so it shows edits not yet stored in the method.
// ShowCurve adds points to its series, so each click needs this new form with empty ones.
void TSaParamForm::btnStyleClick() {
  TSaStyleForm form(this);
  form.ShowCurve(GradTableGrid);
}
