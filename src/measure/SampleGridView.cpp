/*
 * Sets up a headerless table over its own SampleGridModel and keeps the layout current by running
 * SyncLayout in the constructor, in Refresh and before each paint.
 */
#include "measure/SampleGridView.h"

#include <QHeaderView>

#include "measure/SampleCellDelegate.h"
#include "measure/SampleGridModel.h"

SampleGridView::SampleGridView(Method& method, Measurement& measurement, QWidget* parent)
    : QTableView(parent), model_(new SampleGridModel(method, measurement, this)) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  // Lowers the style's minimum section size, which could otherwise override the 18 pixel rows.
  horizontalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setModel(model_);
  setItemDelegate(new SampleCellDelegate(this));
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setShowGrid(true);
  setWordWrap(false);
  // Needs the model set first, because column widths apply to existing sections.
  SyncLayout();
}

void SampleGridView::SyncLayout() {
  model_->SyncRowCount();
  // Widths are set only when they differ, since this also runs inside paintEvent and a needless
  // change would cause further layout work.
  for (int c = 0; c < 3 && c < model_->columnCount(); ++c)
    if (columnWidth(c) != kFixedColumnWidth) setColumnWidth(c, kFixedColumnWidth);
}

void SampleGridView::Refresh() {
  SyncLayout();
  viewport()->update();
}

void SampleGridView::paintEvent(QPaintEvent* event) {
  // The lists change without telling the grid: correct the rows first.
  SyncLayout();
  QTableView::paintEvent(event);
}
