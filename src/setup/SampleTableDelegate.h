#pragma once
// Paints one cell of the setup page's sample table: the model's background
// (sky blue for a selected data cell), the text left-aligned, indented by
// the width of the letter "w" and centred vertically.
#include <QStyledItemDelegate>

class SampleTableDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
