/*
 * Draws a result cell entirely by itself, without calling the base class, from four roles queried
 * on the index. The painter's state is saved before the first change and restored at the end, so
 * font, pen and clip don't carry over.
 */
#include "report/ResultCellDelegate.h"

#include <QFontMetrics>
#include <QPainter>

#include "report/ResultTableModel.h"

void ResultCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const QVariant background = index.data(Qt::BackgroundRole);
  if (!background.isValid()) return;
  QColor fill = background.value<QColor>();
  if (option.state & QStyle::State_Selected) fill = ResultTableModel::kSelectedColor;

  QFont font = option.font;
  const QVariant fontData = index.data(Qt::FontRole);
  // Attributes the model's font leaves unset come from the view's font.
  if (fontData.isValid()) font = fontData.value<QFont>().resolve(option.font);
  const QVariant color = index.data(Qt::ForegroundRole);

  painter->save();
  painter->fillRect(option.rect, fill);
  painter->setFont(font);
  painter->setPen(color.isValid() ? color.value<QColor>() : QColor(Qt::black));
  painter->setClipRect(option.rect);
  const QFontMetrics metrics(font);
  const QString text = index.data(Qt::DisplayRole).toString();
  const int x = option.rect.left() + metrics.horizontalAdvance(QLatin1Char('w'));
  const int top = option.rect.top() + (option.rect.height() - metrics.height()) / 2;
  // drawText takes the baseline as y, hence the added ascent: with cell height 20 and font height
  // 14, top lies 3 below the edge.
  painter->drawText(x, top + metrics.ascent(), text);
  painter->restore();
}
