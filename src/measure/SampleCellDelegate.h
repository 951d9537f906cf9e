#pragma once
// Paints one cell of the sample page's result grid: the background of its
// row's list, the red row of the next measurement with a raised border, the
// blue first cell of the current row, raised title cells, the selected cell
// in light blue with a blue frame, and the text centred on one line.
#include <QStyledItemDelegate>

class SampleCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The fill of a cell as painted (`selected`: the cell is selected;
  // `currentRow`: the grid's current row; `rows`: the grid's row count).
  static QColor Fill(const QModelIndex& index, bool selected, int currentRow, int rows);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
