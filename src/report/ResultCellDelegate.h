#pragma once
// Paints one cell of the result grid: the background of the model (sky blue
// for the selected cell), then the text in the model's colour and font,
// indented by the width of "w" and centred vertically.  A cell without a
// background (the lists do not exist yet) is not painted.
#include <QStyledItemDelegate>

class ResultCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
