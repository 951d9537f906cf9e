// The "Standard conc." tab of the setup page: the standards table over
// ConcList, the concentration units, auto dilution, the standards' rack, the
// table's popup commands and the two checks made before the tab is left.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QVBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <algorithm>
#include <climits>
#include <functional>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/ISetupPageHost.h"
#include "core/StandardRows.h"
#include "core/StdListKeeper.h"
#include "core/WindowRoutines.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "setup/RackTrays.h"
#include "setup/SetTubeQuestion.h"
#include "setup/SetupTexts.h"
#include "setup/StdGridModel.h"
#include "setup/SetupFormParts.h"
#include "setup/TSetupSamplesTab.h"
#include "setup/TSetupStandardsTab.h"

using namespace SetupFormParts;

namespace {

// Hands mouse presses on the grid's cells to the page; a right-button press
// goes no further, so the grid's own selection stays as the page leaves it.
class GridPressFilter : public QObject {
 public:
  // The filter is a child of the viewport it watches, so Qt deletes it together with the grid and
  // the code that installs it keeps no pointer.
  GridPressFilter(QTableView* grid, std::function<void(Qt::MouseButton, int, int)> handler)
      : QObject(grid->viewport()), grid_(grid), viewport_(grid->viewport()), handler_(std::move(handler)) {}

  // The handler runs before the view sees the press, so it still finds the old selection. For a
  // left press the view then applies its own selection on top. A press outside the cells is
  // reported as column -1, row -1.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress && watched == viewport_) {
      const auto* press = static_cast<QMouseEvent*>(event);
      const QModelIndex cell = grid_->indexAt(press->position().toPoint());
      handler_(press->button(), cell.isValid() ? cell.column() : -1, cell.isValid() ? cell.row() : -1);
      return press->button() == Qt::RightButton;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QTableView* grid_;
  QObject* viewport_;
  std::function<void(Qt::MouseButton, int, int)> handler_;
};

// Limits a vial number to what the 16-bit fields hold instead of letting it wrap: -1 becomes 0,
// and 70000 becomes 65535 where a bare cast would give 4464.
uint16_t Position(int value) { return static_cast<uint16_t>(std::clamp(value, 0, 0xFFFF)); }

}  // namespace

// BuildForm must come first, because BindStandardsTable connects signals of the grid, the model
// and the unit lists that it creates.
TSetupStandardsTab::TSetupStandardsTab(Method& method, Measurement& measurement, SampleEntryMemory& entry,
                                       ISetupPageHost& host, QWidget* owner)
    : QWidget(owner), method_(method), measurement_(measurement), entry_(entry), host_(host) {
  BuildForm();
  BindStandardsTable();
}

void TSetupStandardsTab::BuildForm() {
  setObjectName(QStringLiteral("ConcSheet"));
  QWidget* page = this;
  auto* layout = new QGridLayout(page);

  RzGroupBox4 = Group("RzGroupBox4", QStringLiteral("Standards"), page);
  auto* table = new QVBoxLayout(RzGroupBox4);
  // Row 0 of the model is the header row and column 0 the number column,
  // so the view's own headers stay hidden.
  StdGrid = Named(new QTableView(RzGroupBox4), "StdGrid");
  // The model is a child of the grid and goes with it. It works on the same method and measurement
  // objects as this tab, so a change made here shows after a Repaint.
  StdModel = new StdGridModel(method_, measurement_, StdGrid);
  StdGrid->setModel(StdModel);
  StdGrid->horizontalHeader()->hide();
  StdGrid->verticalHeader()->hide();
  StdGrid->horizontalHeader()->setDefaultSectionSize(90);
  StdGrid->verticalHeader()->setDefaultSectionSize(20);
  // No click or key opens an editor by itself; StdGridDblClick decides which cell may be edited
  // and calls edit() for it.
  StdGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Contiguous selection keeps the marked cells in one block, so the four bounds that StdSelection
  // returns describe it fully.
  StdGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  StdGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  QPalette gridPalette = StdGrid->palette();
  gridPalette.setColor(QPalette::Highlight, StdGridModel::SkyBlue());
  gridPalette.setColor(QPalette::HighlightedText, Qt::black);
  StdGrid->setPalette(gridPalette);
  table->addWidget(StdGrid);
  layout->addWidget(RzGroupBox4, 0, 0, 3, 1);

  AutoStdCheckBox = Named(new QCheckBox(QStringLiteral("Auto dilute"), page), "AutoStdCheckBox");
  layout->addWidget(AutoStdCheckBox, 0, 1);

  UnitGroupBox = Group("UnitGroupBox", QStringLiteral("Conc. unit"), page);
  auto* units = new QGridLayout(UnitGroupBox);
  // These arrays hold the addresses of the member pointers, so the loop below fills the members
  // themselves. Index 0 to 2 stands for channel A to C, as in the Unit arrays.
  QLabel** unitLabels[3] = {&FirstStdUnitLabel, &SecondStdUnitLabel, &ThirdStdUnitLabel};
  QComboBox** unitBoxes[3] = {&FirstStdUnitComboBox, &SecondStdUnitComboBox, &ThirdStdUnitComboBox};
  const char* ordinals[3] = {"First", "Second", "Third"};
  for (int c = 0; c < 3; ++c) {
    const QString ordinal = QString::fromLatin1(ordinals[c]);
    *unitLabels[c] = Label(QStringLiteral("Channel %1:").arg(QChar(u'A' + c)), UnitGroupBox);
    (*unitLabels[c])->setObjectName(ordinal + QStringLiteral("StdUnitLabel"));
    auto* box = new QComboBox(UnitGroupBox);
    box->setObjectName(ordinal + QStringLiteral("StdUnitComboBox"));
    *unitBoxes[c] = box;
    units->addWidget(*unitLabels[c], c, 0);
    units->addWidget(box, c, 1);
  }
  layout->addWidget(UnitGroupBox, 1, 1);

  RzGroupBox2 = Group("RzGroupBox2", QStringLiteral("Standards' rack"), page);
  auto* racks = new QGridLayout(RzGroupBox2);
  QComboBox** lists[3] = {&StdComboBox1, &StdComboBox2, &StdComboBox3};
  QLabel** pictures[3] = {&StdFirstAreaImage, &StdSecondAreaImage, &StdThirdAreaImage};
  const char* listNames[3] = {"StdComboBox1", "StdComboBox2", "StdComboBox3"};
  const char* pictureNames[3] = {"StdFirstAreaImage", "StdSecondAreaImage", "StdThirdAreaImage"};
  // Each rack takes one column of the group: its caption, its tray list and the picture of the
  // chosen tray. Array index r belongs to rack r + 1.
  for (int r = 0; r < 3; ++r) {
    racks->addWidget(Label(QStringLiteral("Rack %1").arg(r + 1), RzGroupBox2), 0, r);
    *lists[r] = Combo(listNames[r], RzGroupBox2, TrayChoices());
    racks->addWidget(*lists[r], 1, r);
    *pictures[r] = Picture(pictureNames[r], RzGroupBox2);
    racks->addWidget(*pictures[r], 2, r);
  }
  // These four labels are hidden stores for the tray pictures and are in no layout. StdRackChosen
  // copies their pixmaps into the visible rack pictures.
  CanImage1 = Picture("CanImage1", RzGroupBox2);
  CanImage2 = Picture("CanImage2", RzGroupBox2);
  CanImage3 = Picture("CanImage3", RzGroupBox2);
  CanImage5 = Picture("CanImage5", RzGroupBox2);
  // The order matters: entry t holds the picture of tray type t + 1, so CanImage5 stands for type
  // 4. StdRackChosen builds the same array in the same order.
  QLabel* trays[4] = {CanImage1, CanImage2, CanImage3, CanImage5};
  for (int t = 0; t < 4; ++t) {
    trays[t]->setPixmap(TrayPicture(t + 1));
    trays[t]->hide();
  }
  layout->addWidget(RzGroupBox2, 2, 1);
  layout->setColumnStretch(0, 1);
  layout->setRowStretch(3, 1);
}

void TSetupStandardsTab::LoadConcUnits(STOCK_PARAMS params) {
  QComboBox* boxes[3] = {FirstStdUnitComboBox, SecondStdUnitComboBox, ThirdStdUnitComboBox};
  for (int c = 0; c < 3; ++c) {
    // Emptying the list first lets the tab be loaded again without the units appearing twice.
    boxes[c]->clear();
    for (const char* unit : ConcUnits) boxes[c]->addItem(QString::fromLatin1(unit));
    // A stored unit outside the list leaves the box without a choice (-1).
    // FirstStdUnitComboBoxChange then skips that channel and keeps the stored value.
    const int unit = params.Unit[c];
    boxes[c]->setCurrentIndex(unit >= 0 && unit < boxes[c]->count() ? unit : -1);
  }
  AutoStdCheckBox->setChecked(params.IsAutoStd != 0);
}

void TSetupStandardsTab::ShowUnitRows(int mode) {
  // Unit rows shown per detected channel mode (A, B, C).
  static constexpr bool kRows[7][3] = {{true, false, false}, {false, true, false}, {false, false, true},
                                       {true, true, false},  {true, false, true},  {false, true, true},
                                       {true, true, true}};
  // An unknown mode leaves the rows as they were. Modes 0 to 2 show one channel, 3 to 5 a pair and
  // 6 all three; mode 4, for example, shows A and C and hides B.
  if (mode < 0 || mode > 6) return;
  QLabel* labels[3] = {FirstStdUnitLabel, SecondStdUnitLabel, ThirdStdUnitLabel};
  QComboBox* boxes[3] = {FirstStdUnitComboBox, SecondStdUnitComboBox, ThirdStdUnitComboBox};
  for (int c = 0; c < 3; ++c) {
    labels[c]->setVisible(kRows[mode][c]);
    boxes[c]->setVisible(kRows[mode][c]);
  }
}

void TSetupStandardsTab::SetInitialColumnWidths() {
  StdGrid->setRowHeight(0, StdGrid->verticalHeader()->defaultSectionSize());
  // These are starting widths in pixels. Only the first may grow: it becomes the widest label of
  // column 0 plus 12, so a label of 95 pixels gives 107, while one of 60 leaves the 80.
  int stdWidths[4] = {80, 100, 80, 80};
  // The first column's labels ("Stock Solution") are never cut.
  const QFontMetrics metrics(StdGrid->font());
  for (int row = 0; row < StdModel->rowCount(); ++row)
    stdWidths[0] = std::max(stdWidths[0],
                            metrics.horizontalAdvance(StdModel->index(row, 0).data().toString()) + 12);
  // The model may have fewer than four columns, and columns after the fourth keep the default
  // section size.
  for (int c = 0; c < 4 && c < StdModel->columnCount(); ++c) StdGrid->setColumnWidth(c, stdWidths[c]);
}

QComboBox* TSetupStandardsTab::RackList(int rack) const {
  // There is no range check: any number other than 1 or 2 gives the list of rack 3, so callers
  // must pass 1 to 3.
  return rack == 1 ? StdComboBox1 : rack == 2 ? StdComboBox2 : StdComboBox3;
}

void TSetupStandardsTab::RackChange(int rack, QObject* sender) {
  // Unlike RackList, a number outside 1 to 3 does nothing here.
  if (rack == 1) StdComboBox1Change(sender);
  if (rack == 2) StdComboBox2Change(sender);
  if (rack == 3) StdComboBox3Change(sender);
}

int TSetupStandardsTab::FindTrayConflict(int rack, int trayIndex) const {
  return FindTrayConflict(measurement_, rack, trayIndex);
}

// Returns the tray type of the first sample blank, or else the first sample, that sits on this
// rack with another tray type than trayIndex; -1 means no conflict. An entry's tray type can be 0,
// so callers must compare with -1 and not test for zero. Samples on other racks are ignored.
int TSetupStandardsTab::FindTrayConflict(const Measurement& measurement, int rack, int trayIndex) {
  for (const TSampleList* list : {&measurement.UnkBlankList, &measurement.UnkList}) {
    if (!list) continue;
    for (int i = 0; i < list->Count(); ++i) {
      const SAMPLE_PARAMS* s = list->GetItems(i);
      if (s->Area == rack && s->Disk != trayIndex) return s->Disk;
    }
  }
  return -1;
}

void TSetupStandardsTab::ListApplyBtnClick() { StdModel->Repaint(); }

// ---- Bindings -----------------------------------------------------------------------

void TSetupStandardsTab::BuildStdPopupMenu() {
  ChangeStdPopupMenu = new QMenu(StdGrid);
  ChangeStdPopupMenu->setObjectName(QStringLiteral("ChangeStdPopupMenu"));
  // Makes one menu entry whose handler is a member function without arguments; the checked flag
  // that triggered carries is dropped. The order of the calls below is the order in the menu.
  auto item = [this](const char* name, const char* caption, void (TSetupStandardsTab::*handler)()) {
    QAction* action = ChangeStdPopupMenu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return action;
  };
  AddStdMenuItem = item("AddStdMenuItem", "Add standard sample", &TSetupStandardsTab::AddStdMenuItemClick);
  InsertStdMenuItem = item("InsertStdMenuItem", "Instert standard sample", &TSetupStandardsTab::InsertStdMenuItemClick);
  DeleteStdMenuItem = item("DeleteStdMenuItem", "Delete standard sample", &TSetupStandardsTab::DeleteStdMenuItemClick);
  ClearStdMenuItem = item("ClearStdMenuItem", "Delete all", &TSetupStandardsTab::ClearStdMenuItemClick);
  DefaultMenuItem = item("DefaultMenuItem", "Default conc", &TSetupStandardsTab::DefaultMenuItemClick);
  ChangeStdPosItem = item("ChangeStdPosItem", "Modify vial position", &TSetupStandardsTab::ChangeStdPosItemClick);
}

void TSetupStandardsTab::BindStandardsTable() {
  BuildStdPopupMenu();
  // The model gets a function and not a copy of the state, so each time it asks it reads the check
  // box as it stands then.
  StdModel->SetAutoDiluteSource([this] { return AutoStdCheckBox->isChecked(); });
  connect(StdGrid, &QAbstractItemView::doubleClicked, this, [this] { StdGridDblClick(); });
  // The selection model exists only once setModel has run and is replaced by a later setModel, so
  // this connection has to be made after BuildForm, and again if the grid ever gets another model.
  connect(StdGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { StdGridSelectCell(current.column(), current.row()); });
  // The filter sits on the viewport, not on the grid, because a scrolling view receives the mouse
  // presses on its cells there.
  StdGrid->viewport()->installEventFilter(new GridPressFilter(
      StdGrid, [this](Qt::MouseButton button, int column, int row) { StdGridMouseDown(button, column, row); }));
  // ChangeStdPopupMenuPopup first remembers the selection and decides which entries show. It
  // leaves all of them hidden when nothing is selected or the selection spans several columns, and
  // then no empty menu is opened.
  connect(StdGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    ChangeStdPopupMenuPopup();
    const QList<QAction*> items = ChangeStdPopupMenu->actions();
    if (std::any_of(items.begin(), items.end(), [](const QAction* a) { return a->isVisible(); }))
      ChangeStdPopupMenu->popup(StdGrid->viewport()->mapToGlobal(at));
  });
  // The signal activated comes only from a choice by the user, so filling the lists in
  // LoadConcUnits does not write units back to the method. One handler serves the three lists,
  // since it reads all of them.
  for (QComboBox* box : {FirstStdUnitComboBox, SecondStdUnitComboBox, ThirdStdUnitComboBox})
    connect(box, &QComboBox::activated, this, [this] { FirstStdUnitComboBoxChange(); });
}

// ---- Selection ------------------------------------------------------------------------

bool TSetupStandardsTab::StdSelection(int* top, int* bottom, int* left, int* right) const {
  // Gives the bounds of the selected cells in table rows and columns, with the header row counted.
  // With nothing selected the current cell stands in as a block of one; without that either, the
  // result is false and the outputs stay untouched.
  const QModelIndexList selected = StdGrid->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) {
    const QModelIndex current = StdGrid->currentIndex();
    if (!current.isValid()) return false;
    *top = *bottom = current.row();
    *left = *right = current.column();
    return true;
  }
  *top = *left = INT_MAX;
  *bottom = *right = -1;
  // The bounds start inverted so that the first cell sets all four. Cells in rows 2, 3 and 4 of
  // column 1 give top 2, bottom 4 and left = right = 1.
  for (const QModelIndex& cell : selected) {
    *top = std::min(*top, cell.row());
    *bottom = std::max(*bottom, cell.row());
    *left = std::min(*left, cell.column());
    *right = std::max(*right, cell.column());
  }
  return true;
}

int TSetupStandardsTab::StdCurrentRow() const {
  // Without a current cell the result is -1, which the insert and delete commands turn into a
  // negative index and reject.
  const QModelIndex current = StdGrid->currentIndex();
  return current.isValid() ? current.row() : -1;
}

// ---- Grid handlers ----------------------------------------------------------------------

void TSetupStandardsTab::StdGridDblClick() {
  const QModelIndex current = StdGrid->currentIndex();
  int top = 0, bottom = 0, left = 0, right = 0;
  // Only the top left cell of the selection counts, so a double-click that ends elsewhere in a
  // marked block opens no editor.
  const bool topLeft = current.isValid() && StdSelection(&top, &bottom, &left, &right) &&
                       current.row() == top && current.column() == left;
  // The header row and the columns before the first channel are not edited in place. The flag is
  // set before edit() is called, and a double-click on any other cell switches it off again.
  if (topLeft && current.row() > 0 && current.column() >= StdGridModel::kFirstChannelColumn) {
    StdModel->EditingEnabled = true;
    StdGrid->edit(current);
  } else {
    StdModel->EditingEnabled = false;
  }
}

void TSetupStandardsTab::StdGridMouseDown(Qt::MouseButton /*button*/, int column, int row) {
  // Presses on the header row, on the number column or outside the cells (-1) leave the current
  // cell alone.
  if (column <= 0 || row <= 0) return;
  // A block of several rows is kept, so that a right press opens the menu for the whole block.
  // Otherwise the pressed cell becomes current: with only row 3 selected, a right press on row 6
  // moves there first, and the menu then acts on row 6.
  int top = 0, bottom = 0, left = 0, right = 0;
  if (!StdSelection(&top, &bottom, &left, &right) || top == bottom)
    StdGrid->setCurrentIndex(StdModel->index(row, column));
}

void TSetupStandardsTab::StdGridSelectCell(int /*column*/, int row) {
  // The row is -1 when the grid loses its current cell, since the column and row come from an
  // invalid index then.
  StdModel->SetCurrentRow(row);
  StdModel->Repaint();
}

QString TSetupStandardsTab::StdGridGetEditText(int column, int row) const { return StdModel->EditText(column, row); }

void TSetupStandardsTab::StdGridSetEditText(int column, int row, const QString& text) {
  StdModel->StoreEditText(column, row, text);
}

// ---- Units, auto dilution, racks ------------------------------------------------------

void TSetupStandardsTab::FirstStdUnitComboBoxChange() {
  // The units go into the method first and from there to every standard in StdList, so the two
  // agree on all three channels. A list without a choice keeps the unit the method already has.
  QComboBox* boxes[3] = {FirstStdUnitComboBox, SecondStdUnitComboBox, ThirdStdUnitComboBox};
  for (int c = 0; c < 3; ++c)
    if (boxes[c]->currentIndex() >= 0) method_.StockParams.Unit[c] = boxes[c]->currentIndex();
  for (int i = 0; i < measurement_.StdList.Count(); ++i)
    for (int c = 0; c < 3; ++c)
      measurement_.StdList.GetItems(i)->Unit[c] = static_cast<uint16_t>(method_.StockParams.Unit[c]);
  host_.RefreshStdTitles();
  StdModel->Repaint();
}

void TSetupStandardsTab::AutoStdCheckBoxClick(QObject* /*sender*/) {
  // The state is read from the check box, not from the sender, so the sender may be null.
  const bool on = AutoStdCheckBox->isChecked();
  method_.StockParams.IsAutoStd = on ? 1 : 0;
  PlaceStandardCups(measurement_, on, StdModel->StockPos);
  StdModel->Repaint();
}

// Gives the standards their vials anew, overwriting positions set by hand. With four standards and
// stock position 5, auto dilution gives 0, 5, 5, 5, and otherwise the row index gives 0, 1, 2, 3.
void TSetupStandardsTab::PlaceStandardCups(Measurement& measurement, bool autoDilute, int stockPos) {
  for (int i = 0; i < measurement.ConcList.Count(); ++i) {
    if (autoDilute) {
      // Every standard is made from the stock vial, the zero standard from
      // no vial.
      measurement.ConcList.GetItems(i)->Cup = i == 0 ? 0 : Position(stockPos);
    } else {
      // Without auto dilution the same position also goes to the standard of the same index in
      // StdList, if there is one. With auto dilution only ConcList changes.
      measurement.ConcList.GetItems(i)->Cup = Position(i);
      if (SAMPLE_PARAMS* standard = measurement.StdList.GetItems(i)) standard->Cup = Position(i);
    }
  }
}

// Moves the whole of ConcList, the zero standard included, and leaves the vial positions as they
// are.
void TSetupStandardsTab::PutStandardsOnTray(Measurement& measurement, int rack, int tray) {
  for (int i = 0; i < measurement.ConcList.Count(); ++i) {
    measurement.ConcList.GetItems(i)->Area = static_cast<uint16_t>(rack);
    measurement.ConcList.GetItems(i)->Disk = static_cast<uint16_t>(tray);
  }
}

void TSetupStandardsTab::StdComboBox1Change(QObject* /*sender*/) { StdRackChosen(1); }
void TSetupStandardsTab::StdComboBox2Change(QObject* /*sender*/) { StdRackChosen(2); }
void TSetupStandardsTab::StdComboBox3Change(QObject* /*sender*/) { StdRackChosen(3); }

// Both refusals come before anything is stored: during a run, or when samples hold another tray,
// only the list is put back. After them the pictures, the other racks, the stock vial and the
// standards follow the choice.
void TSetupStandardsTab::StdRackChosen(int rack) {
  QComboBox* list = RackList(rack);
  const int tray = list->currentIndex();
  // A list can stand at -1, without a choice; there is no tray to apply then.
  if (tray < 0) return;
  if (RefusedDuringRun(measurement_)) {
    // Looks for the tray the standards hold on this rack, to put the list back to it. It stays 0,
    // the entry without a tray, when no standard is on the rack.
    int held = 0;
    for (int i = 0; i < measurement_.ConcList.Count() && !held; ++i)
      if (measurement_.ConcList.GetItems(i)->Area == rack) held = measurement_.ConcList.GetItems(i)->Disk;
    // Putting the list back must not announce itself as another tray change, so its signals are
    // blocked until this scope ends.
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(held);
    return;
  }
  // A rack holds one tray type: sample blanks or samples already placed on
  // another tray keep it.
  const int occupying = FindTrayConflict(rack, tray);
  if (occupying != -1) {
    ShowInfo(QString::fromLatin1(_error300));
    const QSignalBlocker quiet(list);
    // The list has entries for tray types up to 4; for a higher stored type it shows no choice.
    list->setCurrentIndex(occupying <= 4 ? occupying : -1);
    return;
  }
  QLabel* pictures[3] = {StdFirstAreaImage, StdSecondAreaImage, StdThirdAreaImage};
  QLabel* trays[4] = {CanImage1, CanImage2, CanImage3, CanImage5};
  // Taking the tray off this rack clears only its own picture; the lists of the other two racks
  // stay as they are.
  if (tray == 0) {
    pictures[rack - 1]->clear();
  } else {
    // Tray type 1 to 4 maps to array index 0 to 3, so type 4 shows the picture kept in CanImage5.
    pictures[rack - 1]->setPixmap(trays[tray - 1]->pixmap());
    // The standards use one rack at a time.
    for (int other = 1; other <= 3; ++other) {
      if (other == rack) continue;
      const QSignalBlocker quiet(RackList(other));
      RackList(other)->setCurrentIndex(0);
      pictures[other - 1]->clear();
    }
  }
  // With auto dilution the standards are drawn from the stock vial, so its rack and tray follow
  // the choice; commands that add rows later take their place from these values.
  if (AutoStdCheckBox->isChecked()) {
    StdModel->StockRack = rack;
    StdModel->StockTray = tray;
  }
  PutStandardsOnTray(measurement_, rack, tray);
  StdModel->Repaint();
}

// ---- Popup menu -----------------------------------------------------------------------

void TSetupStandardsTab::ChangeStdPopupMenuPopup() {
  // Hiding everything first means that each early return below leaves a menu without entries,
  // which the caller does not open.
  for (QAction* action : ChangeStdPopupMenu->actions()) action->setVisible(false);
  int top = 0, bottom = 0, left = 0, right = 0;
  if (!StdSelection(&top, &bottom, &left, &right)) return;
  if (left != right) {
    ShowError(QString::fromLatin1(_SelectSameColStr));
    return;
  }
  // ChangeStdPosItemClick works on these remembered rows. The insert and delete commands use the
  // grid's current row instead.
  stdSelTop_ = top;
  stdSelBottom_ = bottom;
  stdSelColumn_ = left;
  for (QAction* action : {AddStdMenuItem, InsertStdMenuItem, DeleteStdMenuItem, ClearStdMenuItem, DefaultMenuItem})
    action->setVisible(true);
  // The vial position can be changed only from column 3.
  ChangeStdPosItem->setVisible(left == 3);
}

void TSetupStandardsTab::AddStdMenuItemClick() {
  if (RefusedDuringRun(measurement_)) return;
  CONC_PARAMS row;
  // The new standard starts with the concentrations of the last one, and without auto dilution it
  // takes the next vial on the same tray: after position 5 comes 6. On an empty table last is
  // null.
  const CONC_PARAMS* last = measurement_.ConcList.GetLast();
  if (last) std::copy(std::begin(last->Conc), std::end(last->Conc), std::begin(row.Conc));
  if (AutoStdCheckBox->isChecked()) {
    row.Area = static_cast<uint16_t>(StdModel->StockRack);
    row.Disk = static_cast<uint16_t>(StdModel->StockTray);
    row.Cup = Position(StdModel->StockPos);
  } else if (last) {
    // An empty table (only a method file can deliver one) starts from the
    // new row's own values.
    row.Area = last->Area;
    row.Disk = last->Disk;
    row.Cup = Position(last->Cup + 1);
  }
  AddStandardRow(method_, measurement_, row);
  StdModel->Repaint();
}

void TSetupStandardsTab::InsertStdMenuItemClick() {
  if (RefusedDuringRun(measurement_)) return;
  // Turns the table row into an index of ConcList. Rows above the first standard, and no current
  // row at all, give a negative index and insert nothing.
  const int i = StdCurrentRow() - StdGridModel::kFirstStandardRow;
  if (i >= 0 && i < measurement_.ConcList.Count()) {
    CONC_PARAMS row;
    // Stays true with auto dilution, where the stock vial gives the position and no dialog is
    // shown.
    bool confirmed = true;
    if (AutoStdCheckBox->isChecked()) {
      row.Area = static_cast<uint16_t>(StdModel->StockRack);
      row.Disk = static_cast<uint16_t>(StdModel->StockTray);
      row.Cup = Position(StdModel->StockPos);
    } else {
      // Row 0 exists here, because the index was checked against the count above. The new standard
      // shares the rack and tray of the zero standard, and the dialog gets the tube count of that
      // tray.
      const CONC_PARAMS* zero = measurement_.ConcList.GetItems(0);
      row.Area = zero->Area;
      row.Disk = zero->Disk;
      // A cancelled dialog gives no position, so no row is inserted.
      const SetTubeAnswer answer = AskSetTube(entry_, SetTubeOnePositionMode, TrayTubeCount(zero->Disk));
      confirmed = answer.Confirmed;
      row.Cup = Position(answer.Position);
    }
    // Never before the zero standard; the standards after it move down
    // with their readings.
    if (confirmed) InsertStandardRow(method_, measurement_, std::max(i, 1), row);
  }
  UpdateStdList(method_, measurement_);
  StdModel->Repaint();
}

void TSetupStandardsTab::DeleteStdMenuItemClick() {
  if (RefusedDuringRun(measurement_)) return;
  // Only the current row is deleted, even when a block of rows is selected.
  const int i = StdCurrentRow() - StdGridModel::kFirstStandardRow;
  // The zero standard and the stock row stay; the standard goes with its
  // row and readings, after the question when it was measured.
  if (i >= 1 && i < measurement_.ConcList.Count()) DeleteStandardRows(method_, measurement_, {i}, AskAnalystYesNo);
  UpdateStdList(method_, measurement_);
  StdModel->Repaint();
}

void TSetupStandardsTab::ClearStdMenuItemClick() {
  if (RefusedDuringRun(measurement_)) return;
  // Every standard but the zero standard, after one question naming the
  // measured ones.
  std::vector<int> rows;
  // Starting at 1 spares the zero standard: with six standards the rows are 1 to 5. With only the
  // zero standard the list is empty and no question is asked.
  for (int i = 1; i < measurement_.ConcList.Count(); ++i) rows.push_back(i);
  if (!rows.empty()) DeleteStandardRows(method_, measurement_, rows, AskAnalystYesNo);
  UpdateStdList(method_, measurement_);
  StdModel->Repaint();
}

void TSetupStandardsTab::DefaultMenuItemClick() {
  if (RefusedDuringRun(measurement_)) return;
  const bool autoDilute = AutoStdCheckBox->isChecked();
  std::vector<CONC_PARAMS> rows;
  for (int i = 0; i < 6; ++i) {
    CONC_PARAMS row;
    for (int c = 0; c < 3; ++c) row.Conc[c] = DefaultStdConcs[c][i];
    row.Area = 1;
    row.Disk = 1;
    // The zero standard has vial 0. The other five share vial 1 with auto dilution, or take vials
    // 1 to 5 without it.
    row.Cup = Position(i == 0 ? 0 : autoDilute ? 1 : i);
    rows.push_back(row);
  }
  // Measured standards are replaced only after the analyst's Yes.
  if (!ReplaceStandardRows(method_, measurement_, rows, AskAnalystYesNo)) return;
  // The stock vial is reset only after the rows were replaced, so a No leaves it as it was.
  // Position 1 matches the vial given to the rows above.
  StdModel->StockRack = StdModel->StockTray = StdModel->StockPos = 1;
  StdComboBox1->setCurrentIndex(1);
  // The handler is called directly because setCurrentIndex sends no change signal when the list
  // already stands at 1. It also sets the other two racks to no tray.
  StdComboBox1Change(nullptr);
  StdModel->Repaint();
  // Moving the current cell also runs StdGridSelectCell, so the model learns the new row.
  StdGrid->setCurrentIndex(StdModel->index(StdGridModel::kStockRow, 1));
  UpdateStdList(method_, measurement_);
}

void TSetupStandardsTab::ChangeStdPosItemClick() {
  // Positions are checked against the tray of the zero standard, as the
  // sample table checks its rows against theirs.
  const CONC_PARAMS* zero = measurement_.ConcList.GetItems(0);
  // On an empty table the tube count is asked for tray type 0.
  const int tubes = TrayTubeCount(zero ? zero->Disk : 0);
  const SetTubeAnswer answer = AskSetTube(entry_, SetTubePositionMode, tubes);
  if (!answer.Confirmed) return;
  int p = answer.Position;
  // Position 0 and the last tube are both accepted: with 40 tubes, 0 to 40 pass and 41 does not.
  // Each branch below tests this before it writes.
  const bool beyond = p < 0 || p > tubes;

  // This holds only when the stock row is selected alone. A block that runs from the stock row
  // into the standards goes on below, where the stock row is left out.
  if (stdSelTop_ == StdGridModel::kStockRow && stdSelBottom_ == StdGridModel::kStockRow) {
    // The stock vial: every standard is drawn from it, the zero standard
    // from no vial.
    if (beyond) {
      ShowError(QString::fromLatin1(_ResetCupStr));
      return;
    }
    StdModel->StockPos = p;
    for (int i = 0; i < measurement_.ConcList.Count(); ++i)
      measurement_.ConcList.GetItems(i)->Cup = i == 0 ? 0 : Position(p);
    StdModel->Repaint();
    return;
  }

  // Rows above the first standard are cut off the block; if nothing remains, rows is zero or less
  // and the command ends without a message.
  const int first = std::max(stdSelTop_, StdGridModel::kFirstStandardRow);
  const int rows = stdSelBottom_ - first + 1;
  if (rows <= 0) return;
  if (beyond) {
    ShowError(QString::fromLatin1(_ResetCupStr));
    return;
  }
  // In start mode the rows take consecutive vials, so the last one must fit too. With 40 tubes and
  // start 38, three rows end at 40 and pass, while four would need 41 and are refused before any
  // row changes.
  if (answer.StartMode && p + (rows - 1) > tubes) {
    ShowError(QString::fromLatin1(_ResetCupExcptionStr));
    return;
  }
  // Outside start mode p does not move and all rows get the same vial. Both lists are written so
  // that a standard and its concentration row keep the same position.
  for (int row = first; row <= stdSelBottom_; ++row) {
    const int i = row - StdGridModel::kFirstStandardRow;
    if (CONC_PARAMS* conc = measurement_.ConcList.GetItems(i)) conc->Cup = Position(p);
    if (SAMPLE_PARAMS* standard = measurement_.StdList.GetItems(i)) standard->Cup = Position(p);
    if (answer.StartMode) ++p;
  }
  // After the loop p is one past the last vial used: start 38 with three rows hands on 41.
  if (answer.StartMode) AdvanceSetTubePosition(entry_, p);
  StdModel->Repaint();
}

// ---- Checks before the tab is left ------------------------------------------------------

bool TSetupStandardsTab::CheckStockConcentration() const {
  return StockConcentrationsSet(method_, AutoStdCheckBox->isChecked());
}

int TSetupStandardsTab::CheckAutoDiluteStandards(int kind) const {
  return StandardsAboveStock(method_, measurement_, AutoStdCheckBox->isChecked(), kind);
}

bool TSetupStandardsTab::StockConcentrationsSet(const Method& method, bool autoDilute) {
  // Without auto dilution the stock is not used, so zero concentrations do not matter. Otherwise
  // each channel of the current configuration needs a stock concentration other than 0; channels
  // outside it are not looked at.
  if (!autoDilute) return true;
  for (int channel : ChannelsOfConfig(method.ChannelParams.ChannelConfig))
    if (method.StockParams.OrigConc[channel] == 0) return false;
  return true;
}

int TSetupStandardsTab::StandardsAboveStock(const Method& method, const Measurement& measurement, bool autoDilute,
                                            int kind) {
  // Dilution can only lower a concentration, so a standard above the stock cannot be made from it.
  // The result is 2 at the first such standard and 0 otherwise: with a stock of 100, a standard of
  // 100 passes and one of 120 gives 2. A kind other than 2 is not checked.
  if (!autoDilute || kind != 2) return 0;
  for (int channel : ChannelsOfConfig(method.ChannelParams.ChannelConfig)) {
    const double stock = method.StockParams.OrigConc[channel];
    for (int row = 0; row < measurement.ConcList.Count(); ++row)
      if (measurement.ConcList.GetItems(row)->Conc[channel] > stock) return 2;
  }
  return 0;
}
