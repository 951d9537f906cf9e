// The "Sample settings" tab of the setup page: the sample table over
// UnkList, the three sample racks, the table's popup commands, keys and
// double-clicks, and the sample-blank and barcode buttons.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <algorithm>
#include <climits>
#include <functional>
#include <set>

#include "core/Measurement.h"
#include "core/MeasurementActive.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/MessageTable.h"
#include "core/RunState.h"
#include "stationwidgets/SampleEntryMemory.h"
#include "core/StdListKeeper.h"
#include "setup/RackTrays.h"
#include "setup/SampleTableModel.h"
#include "setup/SetTubeQuestion.h"
#include "setup/SetupTexts.h"
#include "setup/SetupFormParts.h"
#include "setup/SampleTableDelegate.h"
#include "setup/TSetupSamplesTab.h"
#include "setup/TSpinEdit.h"
#include "widgets/ModalDialogs.h"
#include "stationwidgets/TDeductBlankForm.h"
#include "stationwidgets/TDilutionRatioForm.h"
#include "stationwidgets/TSampleBlankForm.h"
#include "stationwidgets/TSampleInfoForm.h"
#include "stationwidgets/TScanForm.h"
#include "stationwidgets/TSetCupForm.h"

using namespace SetupFormParts;

namespace {

constexpr int kMsgNoSampleToInsert = 207;  // _error207
constexpr int kMsgNoSampleToClear = 210;   // _error210
constexpr int kMsgInsertBeforeMeasured = 224;  // _error224
// Upper limit of the Set Tube dialog's number fields when it names samples.
constexpr int kSampleNumberLimit = 165;
// Unit code that only solid samples may have: SetSelectedSampleUnits skips liquid samples for it,
// and SetSampleKinds replaces it with code 1 when a sample becomes liquid.
constexpr int kSolidUnitOnly = 4;  // ng/g
constexpr int kLiquidUnitForSolid = 1;  // ug/L
constexpr char kTubesExceeded[] = "%1, Tube quantity exceeded, please re-enter quantity.";  // _MessageTransfer8

// Vial positions of a tray type; 0 for a type that is not tested.
int TrayCapacity(int trayType) {
  // The 0 for other types makes CheckRackCapacity skip the sample, so an unlisted tray type never
  // counts as exceeded.
  switch (trayType) {
    case 1: return 32;
    case 2: return 18;
    case 3: return 10;
    case 4: return 55;
    default: return 0;
  }
}

// Hands the sample grid's mouse presses and keys to the page.  A right
// press goes no further, so the selection stays for the popup menu.
class SampleGridEventFilter : public QObject {
 public:
  // The grid is the QObject parent and deletes the filter with itself; page_ is a plain pointer
  // that the filter does not own.
  SampleGridEventFilter(TSetupSamplesTab* page, QTableView* grid)
      : QObject(grid), page_(page), grid_(grid), viewport_(grid->viewport()) {}

  // Mouse presses reach a table view through its viewport and keys through the view itself, so one
  // filter watches both objects and tells them apart by the watched pointer.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == viewport_ && event->type() == QEvent::MouseButtonPress) {
      const auto* press = static_cast<QMouseEvent*>(event);
      const QModelIndex cell = grid_->indexAt(press->position().toPoint());
      // A press beside the cells is passed on as column -1 and row -1, which SampleGridMouseDown
      // ignores.
      page_->SampleGridMouseDown(press->button(), cell.isValid() ? cell.column() : -1,
                                 cell.isValid() ? cell.row() : -1);
      return press->button() == Qt::RightButton;
    }
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // True swallows the key; false lets the table view handle it as usual, for example the arrow
      // keys.
      return page_->SampleGridKeyDown(key->key());
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TSetupSamplesTab* page_;
  QTableView* grid_;
  QObject* viewport_;
};

// Limits to the 16-bit range before the cast, so a value too large does not wrap: -1 becomes 0 and
// 70000 becomes 65535, where a bare cast would give 4464.
uint16_t Vial(int value) { return static_cast<uint16_t>(std::clamp(value, 0, 0xFFFF)); }

// The Set Tube dialog on names, its number fields up to 165; true when it
// was confirmed (the answer is in CupNameMode, CupBaseName, CupNumber).
bool AskSampleNames(SampleEntryMemory& entry, const QString& preset) {
  TSetCupForm form(entry);
  form.PresetName = preset;
  form.StartPosEdit->setMaximum(kSampleNumberLimit);
  form.FixedPosEdit->setMaximum(kSampleNumberLimit);
  const int result = form.ShowForMode(TSetCupForm::NameMode);
  // Either sign of confirmation counts, the dialog's result or its Confirmed flag; callers change
  // sample names only on true.
  return result == QDialog::Accepted || form.Confirmed;
}

}  // namespace

// The address of this static object serves as a sender value that no widget can have. Passed to
// RackChange or ComboBox1Change and its siblings, it makes SampleRackChosen update the rack
// without opening the sample dialog.
QObject* ProgrammaticChangeMarker() {
  static QObject marker;
  return &marker;
}

// BuildForm must run before BindSampleTable, which connects to the grid, model and buttons made
// there. The racks use the activated signal, which Qt emits for a user's choice and not for
// setCurrentIndex, so setting a list from code does not start SampleRackChosen; code that wants
// that calls RackChange.
TSetupSamplesTab::TSetupSamplesTab(Method& method, Measurement& measurement, SampleEntryMemory& entry,
                                   QWidget* owner)
    : QWidget(owner), method_(method), measurement_(measurement), entry_(entry) {
  BuildForm();
  BindSampleTable();
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(ComboBox1); });
  connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(ComboBox2); });
  connect(ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Change(ComboBox3); });
}

void TSetupSamplesTab::BuildForm() {
  setObjectName(QStringLiteral("UnkSampleTabSheet"));
  QWidget* page = this;
  auto* layout = new QGridLayout(page);

  SampleGrid = Named(new QTableView(page), "SampleGrid");
  SampleModel = new SampleTableModel(method_, measurement_, SampleGrid);
  SampleGrid->setModel(SampleModel);
  SampleGrid->setItemDelegate(new SampleTableDelegate(SampleGrid));
  SampleGrid->horizontalHeader()->hide();
  SampleGrid->verticalHeader()->hide();
  SampleGrid->horizontalHeader()->setDefaultSectionSize(85);
  SampleGrid->verticalHeader()->setDefaultSectionSize(20);
  SampleGrid->setFont(QFont(QStringLiteral("Arial")));
  // Cells are not edited in place; names, positions, units and the rest change through the dialogs
  // and the popup menu.
  SampleGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With one contiguous block, the top, bottom, left and right found by SampleSelection describe
  // the selection completely.
  SampleGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  // This policy makes the grid emit customContextMenuRequested, which BindSampleTable answers with
  // the popup menu.
  SampleGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(SampleGrid, 0, 0, 2, 1);

  RzGroupBox1 = Group("RzGroupBox1", QStringLiteral("Sample racks"), page);
  auto* racks = new QGridLayout(RzGroupBox1);
  // Pointers to the member fields let one loop create all three racks; entry r belongs to rack r +
  // 1.
  QComboBox** lists[3] = {&ComboBox1, &ComboBox2, &ComboBox3};
  QLabel** pictures[3] = {&FirstAreaImage, &SecondAreaImage, &ThirdAreaImage};
  const char* listNames[3] = {"ComboBox1", "ComboBox2", "ComboBox3"};
  const char* pictureNames[3] = {"FirstAreaImage", "SecondAreaImage", "ThirdAreaImage"};
  for (int r = 0; r < 3; ++r) {
    racks->addWidget(Label(QStringLiteral("Rack %1").arg(r + 1), RzGroupBox1), r, 0);
    *lists[r] = Combo(listNames[r], RzGroupBox1, TrayChoices());
    racks->addWidget(*lists[r], r, 1);
    *pictures[r] = Picture(pictureNames[r], RzGroupBox1);
    racks->addWidget(*pictures[r], r, 2);
  }
  SetBlankButton = Button("SetBlankButton", QStringLiteral("Sample blank"), RzGroupBox1);
  ScanButton = Button("ScanButton", QStringLiteral("Barcode"), RzGroupBox1);
  ScanButton->setEnabled(false);  // enabled by the page's constructor
  ScanButton->hide();             // shown for instrument generation 1 only
  racks->addWidget(SetBlankButton, 3, 0, 1, 2);
  racks->addWidget(ScanButton, 4, 0, 1, 2);
  layout->addWidget(RzGroupBox1, 0, 1);
  layout->setColumnStretch(0, 1);
  layout->setRowStretch(1, 1);
}

// Sets the widths from the grid's present size and arms the event filter below, which sets them
// once more at the first show.
void TSetupSamplesTab::SetInitialColumnWidths() {
  SetSampleColumnWidths();
  // The grid has its real width only once its tab is first shown.
  SampleGrid->installEventFilter(this);
}

// The flag limits this to the first Show event, so later tab changes do not reset the widths. The
// event itself is passed on and not consumed.
bool TSetupSamplesTab::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SampleGrid && event->type() == QEvent::Show && !sampleWidthsSet_) {
    sampleWidthsSet_ = true;
    SetSampleColumnWidths();
  }
  return QWidget::eventFilter(watched, event);
}

void TSetupSamplesTab::SetSampleColumnWidths() {
  SampleGrid->setColumnWidth(0, 55);
  // Divides what is left after column 0 and a reserve of 36 pixels among eight columns. A grid 891
  // wide gives (891 - 55 - 36) / 8 = 100.
  const int share = (SampleGrid->width() - SampleGrid->columnWidth(0) - 36) / 8;
  // Indexed by column, with entry 0 unused. The corrections add up to 0, so they shift width
  // between columns without changing the total: a share of 100 gives column 1 a width of 90 and
  // column 7 a width of 130.
  const int adjust[9] = {0, -10, -5, -5, 5, 5, -10, 30, -10};
  // The model may have fewer than nine columns, hence the second bound. A very narrow grid can
  // make a width negative, which is raised to 0.
  for (int c = 1; c <= 8 && c < SampleModel->columnCount(); ++c)
    SampleGrid->setColumnWidth(c, std::max(0, share + adjust[c]));
  // The unit columns keep their own width.
  for (int c = SampleTableModel::kFirstUnitColumn; c < SampleModel->columnCount(); ++c)
    SampleGrid->setColumnWidth(c, SampleTableModel::kUnitColumnWidth);
}

void TSetupSamplesTab::SetColumnCount(int columns) { SampleModel->SetColumnCount(columns); }

// Expects 1 to 3; any number other than 1 or 2 yields the third list.
QComboBox* TSetupSamplesTab::RackList(int rack) const {
  return rack == 1 ? ComboBox1 : rack == 2 ? ComboBox2 : ComboBox3;
}

// Runs the same path as a choice in the rack's list, for callers that have a rack number. The
// sender decides whether the sample dialog opens; a rack outside 1 to 3 does nothing.
void TSetupSamplesTab::RackChange(int rack, QObject* sender) {
  if (rack == 1) ComboBox1Change(sender);
  if (rack == 2) ComboBox2Change(sender);
  if (rack == 3) ComboBox3Change(sender);
}

// StandardsTray is a callback that may be unset. The 0 returned then is read by SampleRackChosen
// as a rack without standards, whose tray can be chosen freely.
int TSetupSamplesTab::StandardsTrayOf(int rack) const { return StandardsTray ? StandardsTray(rack) : 0; }

RunState* TSetupSamplesTab::CurrentRunState() const { return &measurement_.Run; }

// ---- Bindings ---------------------------------------------------------------------

void TSetupSamplesTab::BuildSamplePopupMenu() {
  ChangeUnkPopupMenu = new QMenu(SampleGrid);
  ChangeUnkPopupMenu->setObjectName(QStringLiteral("ChangeUnkPopupMenu"));
  // Creates one entry and connects its handler, if it has one. With the tab as the connection's
  // context, Qt drops the connection when the tab is destroyed.
  auto item = [this](QMenu* menu, const char* name, const QString& caption, std::function<void()> handler) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    if (handler) connect(action, &QAction::triggered, this, std::move(handler));
    return action;
  };
  QMenu* menu = ChangeUnkPopupMenu;
  ChangeNameItem = item(menu, "ChangeNameItem", QStringLiteral("Modify name"), [this] { ChangeNameItemClick(); });
  auto* modality = new QMenu(QStringLiteral("Modify modality"), menu);
  modality->setObjectName(QStringLiteral("ModalityMenu"));
  // addMenu returns the action that stands for the submenu in its parent; this action, not the
  // QMenu, is what ChangeUnkPopupMenuPopup hides and shows.
  ModalityItem = menu->addMenu(modality);
  ModalityItem->setObjectName(QStringLiteral("ModalityItem"));
  LiquidItem = item(modality, "LiquidItem", QStringLiteral("Liquid"), [this] { LiquidItemClick(); });
  SolidItem = item(modality, "SolidItem", QStringLiteral("Solid"), [this] { SolidItemClick(); });
  ChangeDilutionRatioItem = item(menu, "ChangeDilutionRatioItem", QStringLiteral("Modify dilution ratio"),
                                 [this] { ChangeDilutionRatioItemClick(); });
  ChangePosItem = item(menu, "ChangePosItem", QStringLiteral("Change position"), [this] { ChangePosItemClick(); });
  DeductBlankItem =
      item(menu, "DeductBlankItem", QStringLiteral("Deduction of blank"), [this] { DeductBlankItemClick(); });
  auto* units = new QMenu(QStringLiteral("Modify unit"), menu);
  units->setObjectName(QStringLiteral("UnitMenu"));
  UnitItem = menu->addMenu(units);
  UnitItem->setObjectName(QStringLiteral("UnitItem"));
  mgL1 = item(units, "mgL1", QStringLiteral("mg/L  (g/kg)"), [this] { mgL1Click(); });
  ugL1 = item(units, "ugL1", QStringLiteral("ug/L  (mg/kg)"), [this] { ugL1Click(); });
  ugmL1 = item(units, "ugmL1", QStringLiteral("ug/mL (ug/kg)"), [this] { ugmL1Click(); });
  ngmL1 = item(units, "ngmL1", QStringLiteral("ng/mL (ug/g)"), [this] { ngmL1Click(); });
  ngg1 = item(units, "ngg1", QStringLiteral("      (ng/g)"), [this] { ngg1Click(); });
  InsertItem = item(menu, "InsertItem", QStringLiteral("Instert sample"), [this] { InsertItemClick(); });
  DeleteItem = item(menu, "DeleteItem", QStringLiteral("Delate sample"), [this] { DeleteItemClick(); });
  ClearItem = item(menu, "ClearItem", QStringLiteral("Delete all"), [this] { ClearItemClick(); });
}

void TSetupSamplesTab::BindSampleTable() {
  BuildSamplePopupMenu();
  QPalette gridPalette = SampleGrid->palette();
  gridPalette.setColor(QPalette::Highlight, SampleTableModel::SkyBlue());
  gridPalette.setColor(QPalette::HighlightedText, Qt::black);
  SampleGrid->setPalette(gridPalette);
  // The unit columns are 75 pixels wide, however many there are.
  auto unitWidths = [this] {
    for (int c = SampleTableModel::kFirstUnitColumn; c < SampleModel->columnCount(); ++c)
      SampleGrid->setColumnWidth(c, SampleTableModel::kUnitColumnWidth);
  };
  // Columns added later would otherwise have the header's default width of 85 set in BuildForm;
  // the direct call below covers the columns that exist already.
  connect(SampleModel, &QAbstractItemModel::columnsInserted, this, unitWidths);
  unitWidths();

  connect(SampleGrid, &QAbstractItemView::doubleClicked, this, [this] { SampleGridDblClick(); });
  // The selection model exists only after setModel in BuildForm, and setModel creates a new one.
  // Setting another model later would therefore lose this connection.
  connect(SampleGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { SampleGridSelectCell(current.column(), current.row()); });
  auto* filter = new SampleGridEventFilter(this, SampleGrid);
  SampleGrid->viewport()->installEventFilter(filter);
  SampleGrid->installEventFilter(filter);
  // The position arrives in viewport coordinates, so it is mapped through the viewport and not the
  // grid.
  connect(SampleGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Must come first: it remembers the selection the commands work on and sets which entries are
    // visible. If none is, the menu stays closed instead of appearing empty.
    ChangeUnkPopupMenuPopup();
    const QList<QAction*> items = ChangeUnkPopupMenu->actions();
    if (std::any_of(items.begin(), items.end(), [](const QAction* a) { return a->isVisible(); }))
      ChangeUnkPopupMenu->popup(SampleGrid->viewport()->mapToGlobal(at));
  });
  connect(SetBlankButton, &QPushButton::clicked, this, [this] { SetBlankButtonClick(); });
  connect(ScanButton, &QPushButton::clicked, this, [this] { ScanButtonClick(); });
}

// ---- Selection ----------------------------------------------------------------------

bool TSetupSamplesTab::SampleSelection(int* top, int* bottom, int* left, int* right) const {
  // Gives the bounds of the selected block. With nothing selected, the current cell counts as a
  // block of one; with no current cell either, the result is false and the four outputs are left
  // as they were.
  const QModelIndexList selected = SampleGrid->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) {
    const QModelIndex current = SampleGrid->currentIndex();
    if (!current.isValid()) return false;
    *top = *bottom = current.row();
    *left = *right = current.column();
    return true;
  }
  *top = *left = INT_MAX;
  *bottom = *right = -1;
  // The start values lose against any real cell, so the first one sets all four bounds. Cells in
  // rows 2, 3 and 4 of column 1 give top 2, bottom 4, left 1 and right 1.
  for (const QModelIndex& cell : selected) {
    *top = std::min(*top, cell.row());
    *bottom = std::max(*bottom, cell.row());
    *left = std::min(*left, cell.column());
    *right = std::max(*right, cell.column());
  }
  return true;
}

// Stores the block for the popup commands, which read unkSelTop_, unkSelBottom_ and unkSelColumn_
// and not the live selection. Without a selection the earlier block stays stored. True means that
// the block lies in a single column.
bool TSetupSamplesTab::RememberSampleSelection() {
  int top = 0, bottom = 0, left = 0, right = 0;
  if (!SampleSelection(&top, &bottom, &left, &right)) return false;
  unkSelTop_ = top;
  unkSelBottom_ = bottom;
  unkSelColumn_ = left;
  return left == right;
}

// Returns -1 without a current cell; callers then rely on SampleAtRow finding no sample there.
int TSetupSamplesTab::SampleCurrentRow() const {
  const QModelIndex current = SampleGrid->currentIndex();
  return current.isValid() ? current.row() : -1;
}

// Common end of the commands that touch the table: it redraws the grid and emits the measurement's
// signal of the same name each time, but ResultsChanged only if the caller reports a real change
// to the samples.
void TSetupSamplesTab::SampleTableChanged(bool changed) {
  SampleModel->Repaint();
  emit measurement_.SampleTableChanged();
  if (changed) emit measurement_.ResultsChanged();
}

// ---- Grid handlers -------------------------------------------------------------------

void TSetupSamplesTab::SampleGridSelectCell(int /*column*/, int row) {
  // The model must know the new current row before it repaints, or it would still draw the old one
  // as current.
  SampleModel->SetCurrentRow(row);
  SampleModel->Repaint();
}

void TSetupSamplesTab::SampleGridMouseDown(Qt::MouseButton /*button*/, int column, int row) {
  // Sample rows start at 1, with list index i shown in row i + 1, so presses on row 0, column 0 or
  // outside the cells change nothing.
  if (column <= 0 || row <= 0) return;
  // A selection of several rows is kept, so that a right press can open the menu for the whole
  // block. Otherwise the pressed cell becomes the current one, and the menu applies to the row
  // under the mouse.
  int top = 0, bottom = 0, left = 0, right = 0;
  if (!SampleSelection(&top, &bottom, &left, &right) || top == bottom)
    SampleGrid->setCurrentIndex(SampleModel->index(row, column));
}

void TSetupSamplesTab::SampleGridDblClick() {
  const QModelIndex current = SampleGrid->currentIndex();
  // Stops at rows without a sample, so SampleAtRow can be dereferenced below without another
  // check.
  if (!current.isValid() || !SampleModel->SampleAtRow(current.row())) return;
  const int row = current.row();
  if (current.column() == SampleTableModel::kNameColumn) {
    // After a confirmed name the next row becomes current, so a column of names can be entered one
    // after the other; a cancelled dialog or the last row leaves the cell where it is.
    if (RenameSampleRows(row, row, SampleModel->SampleAtRow(row)->GetName()) && row + 1 < SampleModel->rowCount())
      SampleGrid->setCurrentIndex(SampleModel->index(row + 1, current.column()));
  } else if (current.column() == SampleTableModel::kPositionColumn) {
    SetSamplePosition(row);
  }
}

bool TSetupSamplesTab::SampleGridKeyDown(int key) {
  if (key == Qt::Key_Delete) {
    // DeleteItemClick works on the stored rows, so they must be refreshed first. The result is
    // ignored because the columns do not matter here: whole rows are deleted.
    RememberSampleSelection();
    DeleteItemClick();
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    int top = 0, bottom = 0, left = 0, right = 0;
    if (!SampleSelection(&top, &bottom, &left, &right)) return false;
    // Enter renames only if the selection lies wholly in the name column; elsewhere the grid gets
    // the key.
    if (left != SampleTableModel::kNameColumn || right != SampleTableModel::kNameColumn) return false;
    // Only the current row is renamed, even if several rows are selected; the popup command is the
    // way to rename a block.
    const int row = SampleCurrentRow();
    const SAMPLE_PARAMS* s = SampleModel->SampleAtRow(row);
    // On a row without a sample the key is still consumed, so the grid does not act on it.
    if (!s) return true;
    if (RenameSampleRows(row, row, s->GetName()) && row + 1 < SampleModel->rowCount())
      SampleGrid->setCurrentIndex(SampleModel->index(row + 1, SampleTableModel::kNameColumn));
    return true;
  }
  return false;
}

// ---- Popup menu ------------------------------------------------------------------------

void TSetupSamplesTab::ChangeUnkPopupMenuPopup() {
  // Everything starts hidden, so each early return below leaves a menu without visible entries,
  // which the caller does not open.
  for (QAction* action : ChangeUnkPopupMenu->actions()) action->setVisible(false);
  if (measurement_.UnkList.Count() == 0) return;
  int top = 0, bottom = 0, left = 0, right = 0;
  if (!SampleSelection(&top, &bottom, &left, &right)) return;
  // Each command belongs to one column, so a block over several columns has no meaningful menu.
  if (left != right) {
    ShowError(QString::fromLatin1(_SelectSameColStr));
    return;
  }
  // From here on the commands use this stored block, whatever happens to the selection while the
  // menu or a dialog is open.
  RememberSampleSelection();
  // The column decides the commands: the name column offers rename, insert and delete, and the
  // others offer the one property they show.
  switch (left) {
    case 1:
      for (QAction* a : {ChangeNameItem, InsertItem, DeleteItem, ClearItem}) a->setVisible(true);
      break;
    case 2: ModalityItem->setVisible(true); break;
    case 3: ChangeDilutionRatioItem->setVisible(true); break;
    case 6: ChangePosItem->setVisible(true); break;
    case 7: DeductBlankItem->setVisible(true); break;
    case 8:
    case 9:
    case 10: {
      UnitItem->setVisible(true);
      const SAMPLE_PARAMS* current = SampleModel->SampleAtRow(SampleCurrentRow());
      // Offered if the current sample is solid (Type 1). The block may still contain liquid
      // samples, which SetSelectedSampleUnits skips for this unit.
      ngg1->setVisible(current && current->Type == 1);
      break;
    }
    default: break;
  }
}

bool TSetupSamplesTab::RenameSampleRows(int top, int bottom, const QString& preset) {
  // Cancelling leaves before any sample is touched, and the false result keeps the callers from
  // moving to the next row.
  if (!AskSampleNames(entry_, preset)) return false;
  int number = entry_.CupNumber;
  for (int row = std::max(top, 1); row <= bottom; ++row) {
    SAMPLE_PARAMS* s = SampleModel->SampleAtRow(row);
    if (!s) continue;
    // Mode -1 gives the bare name, 0 a running number and any other mode the same number for all
    // rows. For base name S, number 5 and three samples this yields S, S, S or S5, S6, S7 or S5,
    // S5, S5. A row without a sample is skipped and uses up no number.
    if (entry_.CupNameMode == -1) {
      s->SetName(entry_.CupBaseName);
    } else if (entry_.CupNameMode == 0) {
      s->SetName(entry_.CupBaseName + QString::number(number));
      ++number;
    } else {
      s->SetName(entry_.CupBaseName + QString::number(entry_.CupNumber));
    }
  }
  SampleTableChanged(true);
  return true;
}

void TSetupSamplesTab::ChangeNameItemClick() {
  // The dialog starts with the old name only for a single row; for a block it starts empty, since
  // the names may differ.
  const SAMPLE_PARAMS* only = unkSelTop_ == unkSelBottom_ ? SampleModel->SampleAtRow(unkSelTop_) : nullptr;
  RenameSampleRows(unkSelTop_, unkSelBottom_, only ? only->GetName() : QString());
}

void TSetupSamplesTab::SetSamplePosition(int row) {
  // Works on the row passed in and not on the stored block, because a double-click does not
  // refresh that block.
  SAMPLE_PARAMS* s = SampleModel->SampleAtRow(row);
  if (!s) return;
  const int tubes = TrayTubeCount(s->Disk);
  const SetTubeAnswer answer = AskSetTube(entry_, SetTubePositionMode, tubes);
  if (!answer.Confirmed) return;
  // Area 0 means that the sample stands on no rack, so its vial stays 0 whatever was answered.
  if (s->Area == 0) {
    s->Cup = 0;
  } else {
    // The last tube is still allowed: with 10 tubes, position 10 is taken and 11 is refused,
    // leaving the sample's old vial in place.
    if (answer.Position > tubes) {
      ShowError(QString::fromLatin1(_ResetCupStr));
      return;
    }
    s->Cup = Vial(answer.Position);
  }
  SampleTableChanged(true);
}

void TSetupSamplesTab::ChangePosItemClick() {
  // The first selected sample supplies the tray for the dialog; if the block starts on a row
  // without one, nothing is asked or changed.
  const SAMPLE_PARAMS* first = SampleModel->SampleAtRow(unkSelTop_);
  if (!first) return;
  const SetTubeAnswer answer = AskSetTube(entry_, SetTubePositionMode, TrayTubeCount(first->Disk));
  if (!answer.Confirmed) return;
  // The number of rows after the first, so a block of four rows has a span of 3.
  const int span = unkSelBottom_ - unkSelTop_;
  int p = 0;
  int rack = 0;
  int tubes = 0;
  bool changed = false;
  for (int row = std::max(unkSelTop_, 1); row <= unkSelBottom_; ++row) {
    SAMPLE_PARAMS* s = SampleModel->SampleAtRow(row);
    if (!s) break;
    // A sample on no rack has no vial.
    if (s->Area == 0) {
      s->Cup = 0;
      changed = true;
      continue;
    }
    // rack starts at 0, which no sample reaching this point has, so the first one always enters
    // here. Each change of rack along the block starts again at the answered position and takes
    // the tube count of the new tray.
    if (s->Area != rack) {
      rack = s->Area;
      p = answer.Position;
      tubes = TrayTubeCount(s->Disk);
      if (p > tubes) {
        ShowError(QString::fromLatin1(_ResetCupStr));
        break;
      }
      // The whole block must fit from the start position. With 10 tubes and a span of 3, position
      // 7 passes (7 + 3 = 10) and position 8 is refused (11). Rows given a vial before the refusal
      // keep it, which is why changed is tracked.
      if (p + span > tubes) {
        ShowError(QString::fromLatin1(_ResetCupExcptionStr));
        break;
      }
    }
    // StartMode numbers the samples upwards, otherwise all get the same vial: position 3 over
    // three rows gives 3, 4, 5 or 3, 3, 3.
    if (answer.StartMode) {
      if (p > tubes) p = answer.Position;
      s->Cup = Vial(p);
      ++p;
    } else {
      s->Cup = Vial(p);
    }
    changed = true;
  }
  SampleTableChanged(changed);
}

// kind is stored as the sample's Type: 0 for liquid, 1 for solid. Only the change to liquid
// touches the units, so units of 4, 2, 4 become 1, 2, 1; a change to solid keeps them.
void TSetupSamplesTab::SetSampleKinds(int kind) {
  for (int row = std::max(unkSelTop_, 1); row <= unkSelBottom_; ++row) {
    SAMPLE_PARAMS* s = SampleModel->SampleAtRow(row);
    if (!s) continue;
    s->Type = static_cast<uint16_t>(kind);
    // ng/g has no liquid counterpart.
    if (kind == 0)
      for (uint16_t& unit : s->Unit)
        if (unit == kSolidUnitOnly) unit = kLiquidUnitForSolid;
  }
  SampleTableChanged(true);
}

void TSetupSamplesTab::LiquidItemClick() { SetSampleKinds(0); }

void TSetupSamplesTab::SolidItemClick() { SetSampleKinds(1); }

void TSetupSamplesTab::ChangeDilutionRatioItemClick() {
  TDilutionRatioForm dialog(method_, entry_, this);
  // A cancelled dialog changes no sample.
  if (ShowModal(dialog) != QDialog::Accepted) return;
  for (int row = std::max(unkSelTop_, 1); row <= unkSelBottom_; ++row) {
    if (SAMPLE_PARAMS* s = SampleModel->SampleAtRow(row)) {
      // The dialog hands its answer over through the shared entry memory, and every sample in the
      // block receives the same pair.
      s->Amount = entry_.DilutionAmount;
      s->Volume = entry_.DilutionVolume;
    }
  }
  SampleTableChanged(true);
}

void TSetupSamplesTab::DeductBlankItemClick() {
  TDeductBlankForm dialog(measurement_, this);
  const QList<int> ticked = dialog.SelectBlanks();
  for (int row = std::max(unkSelTop_, 1); row <= unkSelBottom_; ++row) {
    SAMPLE_PARAMS* s = SampleModel->SampleAtRow(row);
    if (!s) continue;
    // Blank numbers start at 1 and the flags at index 0. Each flag is written, so the ticks
    // replace the earlier choice: blanks 1 and 3 set flags 0 and 2 to 1 and all others to 0.
    for (int n = 1; n <= SAMPLE_PARAMS::kBlankFlags; ++n) s->BlankFlag[n - 1] = ticked.contains(n) ? 1 : 0;
  }
  SampleTableChanged(true);
}

void TSetupSamplesTab::SetSelectedSampleUnits(int unit) {
  // Column 8 is the first channel in use, 9 the second, 10 the third; with
  // one channel every unit column is that channel.
  std::vector<int> channels;
  // Collects the lamp channels in use in ascending order. A mask of 5 (binary 101) gives channels
  // 0 and 2, so the first unit column writes Unit[0] and the second Unit[2].
  for (int c = 0; c < 3; ++c)
    if (measurement_.LampChannelMask & (1 << c)) channels.push_back(c);
  if (channels.empty()) return;
  int channel = -1;
  if (channels.size() == 1) {
    channel = channels.front();
  } else {
    const size_t slot = static_cast<size_t>(unkSelColumn_ - SampleTableModel::kFirstUnitColumn);
    // The column is compared first because a column left of the unit columns would turn into a
    // huge unsigned slot. A column without a channel leaves channel at -1, and nothing is changed.
    if (unkSelColumn_ >= SampleTableModel::kFirstUnitColumn && slot < channels.size()) channel = channels[slot];
  }
  if (channel < 0) return;
  for (int row = std::max(unkSelTop_, 1); row <= unkSelBottom_; ++row) {
    SAMPLE_PARAMS* s = SampleModel->SampleAtRow(row);
    if (!s) continue;
    // ng/g is a solid unit: a liquid sample keeps its unit.
    if (unit == kSolidUnitOnly && s->Type != 1) continue;
    s->Unit[channel] = static_cast<uint16_t>(unit);
  }
  SampleTableChanged(true);
}

// ---- Insert and delete ---------------------------------------------------------------

bool RefusedDuringRun(Measurement& measurement) {
  // True means that the user has already been told and the caller must return at once. The
  // commands that add or remove samples ask this first, so the lists keep their rows while a
  // measurement is active.
  if (!MeasurementActive(measurement)) return false;
  ShowInfo(MeasurementActiveText());
  return true;
}

void TSetupSamplesTab::InsertItemClick() {
  if (RefusedDuringRun(measurement_)) return;
  if (measurement_.UnkList.Count() == 0) {
    ShowMessageByCode(kMsgNoSampleToInsert);
    return;
  }
  const int y = SampleCurrentRow();
  const SAMPLE_PARAMS* current = SampleModel->SampleAtRow(y);
  if (!current) return;
  // A sample that is already measured cannot serve as the place for an insertion.
  if (current->Measured) {
    ShowMessageByCode(kMsgInsertBeforeMeasured);
    return;
  }
  // These fields tell the dialog to work on the current sample's rack and tray with one free
  // position. They must be set before the dialog is created, as it receives entry_ in its
  // constructor.
  entry_.CurrentRack = current->Area;
  entry_.CurrentRackTray = current->Disk;
  entry_.FreeRackPositions = 1;
  entry_.InsertSampleMode = 1;
  // The dialog works on this local list, so UnkList stays untouched until the dialog is closed and
  // the new samples are inserted below.
  TSampleList added;
  {
    TSampleInfoForm dialog(method_, measurement_, entry_, this);
    dialog.SetSampleList(&added);
    ShowModal(dialog);
  }
  // A cancelled dialog must not leave the next rack choice in insert mode.
  entry_.InsertSampleMode = 0;
  for (int i = 0; i < added.Count(); ++i) {
    // A copy is numbered and inserted, because the original belongs to the local list and goes
    // away with it.
    SAMPLE_PARAMS s = *added.GetItems(i);
    s.SetNo(QString::number(y + i));
    measurement_.UnkList.Insert(s, std::min(y + i, measurement_.UnkList.Count()));
  }
  SampleTableChanged(added.Count() > 0);
}

// Takes an index into UnkList, which is the grid row minus 1. Measured samples and invalid indexes
// are refused with false, so callers can run over a whole range and collect whether anything was
// removed.
bool TSetupSamplesTab::DeleteUnmeasuredSample(int index) {
  SAMPLE_PARAMS* s = measurement_.UnkList.GetItems(index);
  if (!s || s->Measured) return false;
  // The run must never go on from a deleted row: when it is the run's
  // current row, the run's position moves back by one and the sample page
  // forgets it.
  RunState* run = CurrentRunState();
  // The run may refer to the sample by its key or by pointer; either match counts. This has to be
  // determined while the sample is still in the list.
  const bool runsHere = FindSampleByKey(measurement_, measurement_.CurrentSampleNo) == s || (run && run->CurrentSample == s);
  if (runsHere) measurement_.CurrentStdIndex -= 1;
  if (run) {
    // Both pointers are cleared before the deletion, so the run does not keep the address of an
    // entry that is gone.
    if (run->CurrentSample == s) run->CurrentSample = nullptr;
    if (run->LastSample == s) run->LastSample = nullptr;
  }
  measurement_.UnkList.Delete(index);
  return true;
}

void TSetupSamplesTab::DeleteItemClick() {
  if (RefusedDuringRun(measurement_)) return;
  bool deleted = false;
  // Goes from the bottom up, because a deletion moves the later entries forward. Rows 2 to 4
  // become indexes 3, 2, 1, and none of them shifts before its turn. Measured samples in the block
  // stay.
  for (int row = unkSelBottom_; row >= std::max(unkSelTop_, 1); --row) deleted |= DeleteUnmeasuredSample(row - 1);
  SampleTableChanged(deleted);
}

void TSetupSamplesTab::ClearItemClick() {
  if (RefusedDuringRun(measurement_)) return;
  if (measurement_.UnkList.Count() == 0) {
    ShowMessageByCode(kMsgNoSampleToClear);
    return;
  }
  bool deleted = false;
  // Measured samples survive this command too, so the list may not be empty afterwards.
  for (int i = measurement_.UnkList.Count() - 1; i >= 0; --i) deleted |= DeleteUnmeasuredSample(i);
  SampleTableChanged(deleted);
}

// True reports a sample beyond its tray, not that the racks are in order. The check stops at the
// first such sample, so several are reported one call at a time.
bool TSetupSamplesTab::CheckRackCapacity() {
  for (int i = 0; i < measurement_.UnkList.Count(); ++i) {
    const SAMPLE_PARAMS* s = measurement_.UnkList.GetItems(i);
    const int capacity = TrayCapacity(s->Disk);
    // The vial equal to the capacity still passes: on tray type 3 with 10 positions, vial 10 is
    // accepted and 11 is reported.
    if (capacity == 0 || s->Cup <= capacity) continue;
    ShowInfo(QString::fromLatin1(kTubesExceeded).arg(s->GetName()));
    if (QAbstractItemModel* model = SampleGrid->model()) {
      // List index i is shown in grid row i + 1; column 1 holds the name, so the user lands on the
      // sample that the message mentions.
      const QModelIndex cell = model->index(i + 1, 1);
      if (cell.isValid()) SampleGrid->setCurrentIndex(cell);
    }
    return true;
  }
  return false;
}

// ---- Racks ---------------------------------------------------------------------------

int TSetupSamplesTab::CountUsedRackPositions(int rack, int trayType) const {
  // The standards are counted without looking at their rack, so the result holds only for the rack
  // that carries them; SampleRackChosen calls this for no other.
  int used = 0;
  if (method_.StockParams.IsAutoStd) {
    used = 1;  // the stock vial
  } else {
    used = measurement_.ConcList.Count();
    // A first standard with vial 0 occupies no position: six standards then count as five.
    if (used > 0 && measurement_.ConcList.GetItems(0)->Cup == 0) --used;
  }
  // Blanks may share a vial, so distinct vials are counted and not rows: blanks in vials 5, 5 and
  // 6 use two positions. Only those on this rack and tray type count.
  std::set<int> blanks;
  for (int i = 0; i < measurement_.UnkBlankList.Count(); ++i) {
    const SAMPLE_PARAMS* b = measurement_.UnkBlankList.GetItems(i);
    if (b->Area == rack && b->Disk == trayType) blanks.insert(b->Cup);
  }
  return used + static_cast<int>(blanks.size());
}

void TSetupSamplesTab::ComboBox1Change(QObject* sender) { SampleRackChosen(1, sender); }
void TSetupSamplesTab::ComboBox2Change(QObject* sender) { SampleRackChosen(2, sender); }
void TSetupSamplesTab::ComboBox3Change(QObject* sender) { SampleRackChosen(3, sender); }

void TSetupSamplesTab::SampleRackChosen(int rack, QObject* sender) {
  QComboBox* list = RackList(rack);
  // The list index is the tray type itself: 1 to 4 are trays, 0 stands for no tray, and -1 means
  // that nothing is chosen.
  int tray = list->currentIndex();
  if (tray < 0) return;
  if (RefusedDuringRun(measurement_)) {
    // The rack shows again the tray its samples stand on.
    int held = 0;
    for (int i = 0; i < measurement_.UnkList.Count() && !held; ++i)
      if (measurement_.UnkList.GetItems(i)->Area == rack) held = measurement_.UnkList.GetItems(i)->Disk;
    // Without samples on the rack, the standards' tray is shown, or entry 0 if there is none.
    if (!held) held = std::max(0, StandardsTrayOf(rack));
    // Keeps other listeners of the list from taking this correction for a new choice.
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(held);
    return;
  }
  const int stdTray = StandardsTrayOf(rack);
  if (stdTray > 0) {
    // A rack holds one tray: the standards' tray wins.
    if (tray != stdTray) {
      const QSignalBlocker quiet(list);
      list->setCurrentIndex(stdTray);
      // tray must follow the corrected list, because the count, picture and free positions below
      // are computed from it.
      tray = stdTray;
    }
    entry_.UsedRackPositions = CountUsedRackPositions(rack, tray);
  } else {
    entry_.UsedRackPositions = 0;
  }
  QLabel* pictures[3] = {FirstAreaImage, SecondAreaImage, ThirdAreaImage};
  entry_.CurrentRack = rack;
  bool changed = false;
  if (tray >= 1 && tray <= 4) {
    pictures[rack - 1]->setPixmap(TrayPicture(tray));
    entry_.CurrentRackTray = tray;
    // The sample dialog gets what standards and blanks leave over: a tray of 10 tubes with 7 in
    // use has 3 free.
    entry_.FreeRackPositions = TrayTubeCount(tray) - entry_.UsedRackPositions;
    // Only a choice made by the user opens the dialog; the marker still updates the picture and
    // the rack data.
    if (sender != ProgrammaticChangeMarker()) {
      const int before = measurement_.UnkList.Count();
      TSampleInfoForm dialog(method_, measurement_, entry_, this);
      // The row count is compared as well, since the list may have grown or shrunk even though the
      // dialog was not accepted.
      changed = ShowModal(dialog) == QDialog::Accepted || (measurement_.UnkList.Count() != before);
    }
  } else {
    // No tray means that no samples can stand here, so the rack's unmeasured samples are deleted,
    // also when the change comes from the program. The loop runs backwards so that deletions do
    // not shift the entries still to be visited.
    pictures[rack - 1]->clear();
    for (int i = measurement_.UnkList.Count() - 1; i >= 0; --i)
      if (measurement_.UnkList.GetItems(i)->Area == rack) changed |= DeleteUnmeasuredSample(i);
  }
  SampleTableChanged(changed);
}

// ---- Buttons ---------------------------------------------------------------------------

void TSetupSamplesTab::SetBlankButtonClick() {
  // The dialog makes and deletes sample-blank rows.
  if (RefusedDuringRun(measurement_)) return;
  {
    // The dialog places its blanks by the standards' racks as this page
    // shows them.
    const auto standardRacks = [this] {
      // Collected when the dialog calls this, so it gets the racks as they are then. Without
      // standards, lastPosition keeps its default.
      TSampleBlankForm::StandardRacks racks;
      for (int rack = 1; rack <= 3; ++rack) racks.trays[rack - 1] = std::max(0, StandardsTrayOf(rack));
      if (measurement_.ConcList.Count() > 0) racks.lastPosition = measurement_.ConcList.GetLast()->Cup;
      return racks;
    };
    TSampleBlankForm dialog(method_, measurement_, standardRacks, this);
    // Results are announced only for an accepted dialog; the table is refreshed below in either
    // case, with false so that the signal is not sent twice.
    if (ShowModal(dialog) == QDialog::Accepted) emit measurement_.ResultsChanged();
  }
  SampleTableChanged(false);
}

void TSetupSamplesTab::ScanButtonClick() {
  // The callback may be unset or return no window; the button then does nothing. The window is not
  // owned here.
  TScanForm* scan = ScanWindow ? ScanWindow() : nullptr;
  if (!scan) return;
  // The callback stays stored in the scan window, which may outlive this tab. QPointer becomes
  // null when the tab is destroyed, so a late scan is then ignored.
  scan->SampleChanged = [page = QPointer<TSetupSamplesTab>(this)] {
    if (page) page->SampleTableChanged(true);
  };
  // Counter 0, scan field emptied, shown without waiting.
  scan->StartScanning();
}
