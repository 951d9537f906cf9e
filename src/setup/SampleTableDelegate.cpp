/*
 * Draws a table cell entirely by itself from the model's background, foreground, font and display
 * roles, without calling the base class, so the style adds no focus frame, icon or selection
 * colour. A role the model leaves empty falls back to the view's option or to black.
 */
#include "setup/SampleTableDelegate.h"

#include <QFontMetrics>
#include <QPainter>

#include "setup/SampleTableModel.h"

void SampleTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  // Row 0 is the header and keeps its own colours even if the view reports it selected.
  const bool selected = (option.state & QStyle::State_Selected) != 0 && index.row() > 0;
  const QVariant background = index.data(Qt::BackgroundRole);
  const QColor fill = selected ? SampleTableModel::SkyBlue()
                               : background.isValid() ? background.value<QColor>() : option.palette.color(QPalette::Base);
  const QVariant foreground = index.data(Qt::ForegroundRole);
  const QColor text = foreground.isValid() ? foreground.value<QColor>() : QColor(Qt::black);
  const QVariant fontData = index.data(Qt::FontRole);
  const QFont font = fontData.isValid() ? fontData.value<QFont>() : option.font;

  painter->save();
  painter->fillRect(option.rect, fill);
  painter->setFont(font);
  painter->setPen(selected ? QColor(Qt::black) : text);
  // Keeps a long text from running into the next cell; restore() below lifts the clip again before
  // the view paints other cells.
  painter->setClipRect(option.rect);
  const int indent = QFontMetrics(font).horizontalAdvance(QLatin1Char('w'));
  painter->drawText(option.rect.adjusted(indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
  painter->restore();
}
