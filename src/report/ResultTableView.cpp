#include "report/ResultTableView.h"

#include <QHeaderView>

#include "report/ResultCellDelegate.h"
#include "report/ResultTableModel.h"

ResultTableView::ResultTableView(QWidget* parent) : QTableView(parent), model_(new ResultTableModel(this)) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setModel(model_);
  setItemDelegate(new ResultCellDelegate(this));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setShowGrid(true);
  setWordWrap(false);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex&, const QModelIndex&) { ResultListGridSelectCell(); });
}

void ResultTableView::ResultListGridSelectCell() { viewport()->update(); }

void ResultTableView::paintEvent(QPaintEvent* event) {
  // The lists change without telling the page: correct the row count first.
  model_->SyncRowCount();
  QTableView::paintEvent(event);
}
