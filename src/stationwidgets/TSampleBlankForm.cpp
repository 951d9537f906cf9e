/*
 * Edits the rack, tray and vial position of up to kRows sample blanks and writes them to the
 * measurement on Apply. The constructor fills the rows from the existing blanks or, when there are
 * none, from the standards' rack. Ticks form an unbroken run from the first row, and Apply relies
 * on that when it matches rows to list entries by index. The loading_ flag keeps the form's own
 * changes from running the change handlers.
 */
#include "stationwidgets/TSampleBlankForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>
#include <vector>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/RowEdits.h"
#include "foundation/MessageTable.h"

namespace {

constexpr int kMaxPosition = 9999;
const char* const kRacks[] = {"--", "Rack 1", "Rack 2", "Rack 3"};
const char* const kTrays[] = {"--", "32 Tubes", "18 Tubes", "10 Tubes", "55 Tubes"};

// (rack, tray) of the highest standards' rack in use; (0, 0) when none.
std::pair<int, int> StandardsRack(const TSampleBlankForm::StandardRacks& racks) {
  // A later rack replaces an earlier one: trays of 2, 4 and 0 give rack 2 with tray 4.
  std::pair<int, int> found{0, 0};
  for (int rack = 1; rack <= 3; ++rack)
    if (racks.trays[rack - 1] > 0) found = {rack, racks.trays[rack - 1]};
  return found;
}

}  // namespace

// A supplied callback takes precedence over the measurement's list. In the list, a later row
// decides the tray of a rack it shares with an earlier one, rows with a rack outside 1 to 3 are
// skipped, and the last position is the last row's, whatever its rack.
TSampleBlankForm::StandardRacks TSampleBlankForm::CurrentStandardRacks() const {
  if (standardRacks_) return standardRacks_();
  StandardRacks racks;
  for (int i = 0; i < measurement_.ConcList.Count(); ++i) {
    const CONC_PARAMS* row = measurement_.ConcList.GetItems(i);
    if (row->Area >= 1 && row->Area <= 3) racks.trays[row->Area - 1] = row->Disk;
  }
  if (measurement_.ConcList.Count() > 0) racks.lastPosition = measurement_.ConcList.GetLast()->Cup;
  return racks;
}

TSampleBlankForm::TSampleBlankForm(Method& method, Measurement& measurement,
                                   std::function<StandardRacks()> standardRacks, QWidget* owner)
    : QDialog(owner), method_(method), measurement_(measurement), standardRacks_(std::move(standardRacks)) {
  setObjectName(QStringLiteral("SampleBlankForm"));
  setWindowTitle(QStringLiteral("Sample blank settings"));
  auto* grid = new QGridLayout(this);
  CheckList_add = new QListWidget(this);
  CheckList_add->setObjectName(QStringLiteral("CheckList_add"));
  grid->addWidget(new QLabel(QStringLiteral("Rack No."), this), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Rack Type"), this), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Position"), this), 0, 3);
  grid->addWidget(CheckList_add, 1, 0, kRows, 1);
  for (int k = 0; k < kRows; ++k) {
    auto* item = new QListWidgetItem(QStringLiteral("S.Blank%1").arg(k + 1), CheckList_add);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(Qt::Unchecked);
    AreaComboBox[k] = new QComboBox(this);
    AreaComboBox[k]->setObjectName(QStringLiteral("Blank%1AreaComboBox").arg(k + 1));
    for (const char* text : kRacks) AreaComboBox[k]->addItem(QString::fromLatin1(text));
    DiskComboBox[k] = new QComboBox(this);
    DiskComboBox[k]->setObjectName(QStringLiteral("Blank%1DiskComboBox").arg(k + 1));
    for (const char* text : kTrays) DiskComboBox[k]->addItem(QString::fromLatin1(text));
    PosEdit[k] = new QSpinBox(this);
    PosEdit[k]->setObjectName(QStringLiteral("Blank%1PosEdit").arg(k + 1));
    PosEdit[k]->setRange(0, kMaxPosition);
    PosEdit[k]->setValue(1);
    grid->addWidget(AreaComboBox[k], k + 1, 1);
    grid->addWidget(DiskComboBox[k], k + 1, 2);
    grid->addWidget(PosEdit[k], k + 1, 3);
  }
  ApplyBtn = new QPushButton(QStringLiteral("Apply"), this);
  ApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  grid->addWidget(ApplyBtn, kRows + 1, 2);
  grid->addWidget(CancelBtn, kRows + 1, 3);

  // Preparing.
  loading_ = true;
  const int b = measurement_.UnkBlankList.Count();
  for (int i = 0; i < kRows; ++i) {
    QListWidgetItem* item = CheckList_add->item(i);
    item->setCheckState(i < b ? Qt::Checked : Qt::Unchecked);
    // One row past the existing blanks can be ticked too: with two blanks, rows 1 and 2 are
    // ticked, row 3 is open and rows 4 and 5 are locked.
    item->setFlags(i <= b ? (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled) : Qt::ItemIsUserCheckable);
  }
  // Without blanks the rows take the rack and tray of the standards; when no rack is in use, index
  // -1 leaves the boxes empty.
  if (b == 0) {
    const StandardRacks racks = CurrentStandardRacks();
    const auto [rack, tray] = StandardsRack(racks);
    for (int k = 0; k < kRows; ++k) {
      AreaComboBox[k]->setCurrentIndex(rack > 0 ? rack : -1);
      DiskComboBox[k]->setCurrentIndex(tray > 0 ? tray : -1);
    }
    loading_ = false;
    // The first blank goes to position 2 with IsAutoStd, otherwise right behind the last standard:
    // after position 8 it gets 9.
    PosEdit[0]->setValue(method_.StockParams.IsAutoStd ? 2 : racks.lastPosition + 1);
    loading_ = true;
  }
  LoadRows();
  EnableRows();
  loading_ = false;

  // The handlers are connected after the rows are filled, so loading does not trigger them. Only
  // the first row's boxes have handlers; the other rows can be changed one by one without
  // affecting their neighbours.
  connect(CheckList_add, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (!loading_) CheckList_addChange(CheckList_add->row(item));
  });
  connect(AreaComboBox[0], &QComboBox::currentIndexChanged, this, [this] {
    if (!loading_) Blank1AreaComboBoxChange();
  });
  connect(DiskComboBox[0], &QComboBox::currentIndexChanged, this, [this] {
    if (!loading_) Blank1DiskComboBoxChange();
  });
  connect(PosEdit[0], &QSpinBox::valueChanged, this, [this] {
    if (!loading_) Blank1PosEditChange();
  });
  connect(ApplyBtn, &QPushButton::clicked, this, &TSampleBlankForm::ApplyBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Blank 1's default position reaches rows 2..5.
  if (b == 0) Blank1PosEditChange();
}

bool TSampleBlankForm::Ticked(int row) const {
  return CheckList_add->item(row)->checkState() == Qt::Checked;
}

void TSampleBlankForm::SetTicked(int row, bool on) {
  CheckList_add->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// A stored rack above 3 or tray above 4 has no entry in its box and shows as no choice. Blanks
// beyond the last row are not loaded.
void TSampleBlankForm::LoadRows() {
  const int b = std::min(measurement_.UnkBlankList.Count(), kRows);
  for (int j = 0; j < b; ++j) {
    const SAMPLE_PARAMS* s = measurement_.UnkBlankList.GetItems(j);
    AreaComboBox[j]->setCurrentIndex(s->Area <= 3 ? s->Area : -1);
    DiskComboBox[j]->setCurrentIndex(s->Disk <= 4 ? s->Disk : -1);
    PosEdit[j]->setValue(s->Cup);
  }
}

void TSampleBlankForm::EnableRows() {
  for (int k = 0; k < kRows; ++k) {
    const bool on = Ticked(k);
    AreaComboBox[k]->setEnabled(on);
    DiskComboBox[k]->setEnabled(on);
    PosEdit[k]->setEnabled(on);
  }
}

// Keeps the ticks unbroken. Ticking a row opens the next one; clearing row 2 while rows 1 to 4 are
// ticked also clears rows 3 and 4 and locks rows 3 to 5. Changing ticks and flags emits
// itemChanged again, so loading_ is set meanwhile to stop this method from re-entering itself.
void TSampleBlankForm::CheckList_addChange(int item) {
  if (item < 0 || item >= kRows) return;
  loading_ = true;
  if (Ticked(item) && item < kRows - 1) {
    CheckList_add->item(item + 1)->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
  } else {
    for (int i = item + 1; i < kRows; ++i) {
      SetTicked(i, false);
      CheckList_add->item(i)->setFlags(Qt::ItemIsUserCheckable);
    }
  }
  loading_ = false;
  EnableRows();
}

// The first row's choice overwrites the others, ticked or not, including choices made there
// separately.
void TSampleBlankForm::Blank1AreaComboBoxChange() {
  for (int k = 1; k < kRows; ++k) AreaComboBox[k]->setCurrentIndex(AreaComboBox[0]->currentIndex());
}

void TSampleBlankForm::Blank1DiskComboBoxChange() {
  for (int k = 1; k < kRows; ++k) DiskComboBox[k]->setCurrentIndex(DiskComboBox[0]->currentIndex());
}

// A first position of 9 gives the other rows 10 to 13; the spin boxes cap values at kMaxPosition.
// Position 0 instead resets rack, tray and position of all rows, with loading_ set so that
// resetting the first row's boxes does not start their handlers.
void TSampleBlankForm::Blank1PosEditChange() {
  const int p = PosEdit[0]->value();
  if (p != 0) {
    for (int k = 1; k < kRows; ++k) PosEdit[k]->setValue(p + k);
    return;
  }
  loading_ = true;
  for (int k = 0; k < kRows; ++k) {
    AreaComboBox[k]->setCurrentIndex(0);
    DiskComboBox[k]->setCurrentIndex(0);
    if (k > 0) PosEdit[k]->setValue(0);
  }
  loading_ = false;
}

// A ticked row on the standards' rack must have the same tray type, as one rack holds one tray.
// With the standards on rack 1 and tray 2, a row set to rack 1 and tray 3 is changed to 2 and
// counted. No choice counts as 0, so without standards a row that has no rack loses its tray too.
int TSampleBlankForm::CheckRackTypes() {
  const auto [rack, tray] = StandardsRack(CurrentStandardRacks());
  int corrected = 0;
  for (int k = 0; k < kRows; ++k) {
    if (!Ticked(k)) continue;
    if (std::max(0, AreaComboBox[k]->currentIndex()) == rack &&
        std::max(0, DiskComboBox[k]->currentIndex()) != tray) {
      // Blocked so that a correction in the first row is not copied to all the others.
      QSignalBlocker block(DiskComboBox[k]);
      DiskComboBox[k]->setCurrentIndex(tray);
      ++corrected;
    }
  }
  return corrected;
}

void TSampleBlankForm::ApplyBtnClick() {
  // Nothing has been stored yet. The corrected boxes stay on screen for the user to check, and the
  // next Apply goes on from them.
  if (CheckRackTypes() > 0) {
    ShowError(QStringLiteral("Setting Error, correct automatically, re-apply!"));
    return;
  }
  // The unticked rows' own sample blanks go, after one question naming the
  // measured ones; No leaves every blank as it was.
  std::vector<int> unticked;
  // Only rows with an existing blank are collected; an unticked row beyond the list has nothing to
  // delete.
  for (int i = 0; i < std::min(kRows, measurement_.UnkBlankList.Count()); ++i)
    if (!Ticked(i)) unticked.push_back(i);
  if (!unticked.empty() && !DeleteSampleBlanks(measurement_, unticked, AskAnalystYesNo)) return;
  for (int i = 0; i < kRows; ++i) {
    // The count grows with each blank added. With one blank and rows 1 to 3 ticked, the second row
    // adds Unk.B2 and the third Unk.B3.
    if (Ticked(i) && i >= measurement_.UnkBlankList.Count()) {
      SAMPLE_PARAMS s;
      s.SetName(CheckList_add->item(i)->text());
      s.SetNo(QStringLiteral("Unk.B") + QString::number(measurement_.UnkBlankList.Count() + 1));
      s.Type = 0;
      s.Amount = 1.0f;
      s.Volume = 1.0f;
      for (int c = 0; c < 3; ++c) s.Unit[c] = 1;
      // Rack, tray and position are filled in by the loop below, which treats new and existing
      // blanks alike.
      s.Area = 0;
      s.Disk = 0;
      s.Cup = 0;
      s.DataList = std::make_shared<SampleDataList>();
      measurement_.UnkBlankList.Add(s);
    }
  }
  // Counted again, as blanks may have been deleted or added above.
  const int blanks = measurement_.UnkBlankList.Count();
  for (int j = 0; j < std::min(blanks, kRows); ++j) {
    SAMPLE_PARAMS* s = measurement_.UnkBlankList.GetItems(j);
    // An empty box has index -1 and is stored as 0, the same as the "--" entry.
    s->Area = static_cast<uint16_t>(std::max(0, AreaComboBox[j]->currentIndex()));
    s->Disk = static_cast<uint16_t>(std::max(0, DiskComboBox[j]->currentIndex()));
    s->Cup = static_cast<uint16_t>(PosEdit[j]->value());
  }
  for (int i = 0; i < measurement_.UnkList.Count(); ++i) {
    SAMPLE_PARAMS* s = measurement_.UnkList.GetItems(i);
    // Applying switches on the flags of all present blanks for each sample, even those cleared
    // before: three blanks set flags 0 to 2, and later flags keep their values.
    for (int f = 0; f < std::min(blanks, SAMPLE_PARAMS::kBlankFlags); ++f) s->BlankFlag[f] = 1;
  }
  accept();
}
