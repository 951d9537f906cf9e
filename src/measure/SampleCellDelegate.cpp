/*
 * Paints a cell of the sample table in layers: the fill, a border for some cells, then the centred
 * text. Fill picks the color by priority, and paint compares the result with the marker and
 * current colors to choose border and text color, so those constants must differ from each other
 * and from ordinary backgrounds.
 */
#include "measure/SampleCellDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

#include "measure/SampleGridModel.h"

namespace {

// A 1-pixel raised border: `light` top-left, `dark` bottom-right.
void RaisedBorder(QPainter* p, const QRect& r, const QColor& light, const QColor& dark) {
  // The dark lines come last and so take the two corners that both colors share.
  p->setPen(light);
  p->drawLine(r.topLeft(), r.topRight());
  p->drawLine(r.topLeft(), r.bottomLeft());
  p->setPen(dark);
  p->drawLine(r.bottomLeft(), r.bottomRight());
  p->drawLine(r.topRight(), r.bottomRight());
}

}  // namespace

// Selection wins over the marker, the marker over the current row, and the model's background
// comes last. Row 0 is never filled as selected or current. With 2 rows, row 0 and a single other,
// the current row is not marked.
QColor SampleCellDelegate::Fill(const QModelIndex& index, bool selected, int currentRow, int rows) {
  if (selected && index.row() > 0) return SampleGridModel::kSelectedColor;
  if (index.data(SampleGridModel::MarkerRole).toBool()) return SampleGridModel::kMarkerColor;
  if (index.column() == 0 && index.row() > 0 && index.row() == currentRow && rows > 2)
    return SampleGridModel::kCurrentColor;
  return index.data(Qt::BackgroundRole).value<QColor>();
}

void SampleCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const QVariant background = index.data(Qt::BackgroundRole);
  // A cell without a background from the model is not painted at all.
  if (!background.isValid()) return;
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  // Without a view there is no current row; -1 matches none.
  const int currentRow = view ? view->currentIndex().row() : -1;
  const int rows = index.model()->rowCount();
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  const QColor fill = Fill(index, selected, currentRow, rows);
  // drawRect with a 1-pixel pen reaches one pixel past the width: for a cell 10 wide, a rectangle
  // of 9 puts the lines at 0 and 9, inside the cell.
  const QRect r = option.rect.adjusted(0, 0, -1, -1);
  const QPalette& palette = option.palette;

  painter->save();
  painter->fillRect(option.rect, fill);
  QColor text = index.data(Qt::ForegroundRole).isValid() ? index.data(Qt::ForegroundRole).value<QColor>()
                                                          : QColor(Qt::black);
  // Tested first, so a selected marker cell gets the selection frame and not the red border.
  if (selected && index.row() > 0) {
    painter->setPen(SampleGridModel::kCurrentColor);
    painter->drawRect(r);
  } else if (fill == SampleGridModel::kMarkerColor) {
    RaisedBorder(painter, r, Qt::white, QColor(255, 0, 0));
  } else if (fill == SampleGridModel::kCurrentColor) {
    text = Qt::white;
  }
  if (index.row() == 0) RaisedBorder(painter, r, palette.color(QPalette::Light), palette.color(QPalette::Dark));
  painter->setFont(option.font);
  painter->setPen(text);
  // Long text is cut at the cell's edge instead of running into its neighbour; restore takes the
  // clip away again.
  painter->setClipRect(option.rect);
  painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
  painter->restore();
}
