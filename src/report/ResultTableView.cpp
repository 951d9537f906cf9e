#include "report/ResultTableView.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <algorithm>

#include "report/ResultCellDelegate.h"
#include "report/ResultTableModel.h"

ResultTableView::ResultTableView(Method& method, Measurement& measurement, QWidget* parent)
    : QTableView(parent), model_(new ResultTableModel(method, measurement, this)) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setDefaultSectionSize(ValueColumnWidth());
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

int ResultTableView::ValueColumnWidth() const {
  // The cell draws its text one "w" in from the left (ResultCellDelegate);
  // the same again on the right keeps the last digit clear of the line.
  const QFontMetrics metrics(font());
  const int margin = metrics.horizontalAdvance(QLatin1Char('w'));
  return std::max(int(kDefaultColumnWidth), 2 * margin + metrics.horizontalAdvance(QStringLiteral("-00000.0000")));
}

void ResultTableView::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange) horizontalHeader()->setDefaultSectionSize(ValueColumnWidth());
}
