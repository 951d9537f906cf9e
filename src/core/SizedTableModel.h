#pragma once
// A table model whose row and column counts change by insertion and removal
// rather than by a reset, so that the views keep their column widths and
// selection.  The cells themselves are the derived model's business.
#include <QAbstractTableModel>

class SizedTableModel : public QAbstractTableModel {
 public:
  SizedTableModel(int rows, int columns, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;

 protected:
  // Bring the row (column) count to `wanted` with the matching begin/end
  // notifications; false when it already was that count or `wanted` < 0.
  bool ResizeRows(int wanted);
  bool ResizeColumns(int wanted);

  int rows_;
  int columns_;
};
