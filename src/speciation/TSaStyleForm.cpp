/*
 * Draws the gradient program as two lines over time. The constructor builds the chart with two
 * empty series; ShowCurve reads the grid into rows, lets CurveOf turn them into points, appends
 * these and opens the window. CurveOf touches no widget, so its result depends on the rows alone.
 * Nothing here empties the series, so a form is meant for one ShowCurve call.
 */
#include "speciation/TSaStyleForm.h"

#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/MessageTable.h"
#include "widgets/ChartLibrary.h"
#include "widgets/ModalDialogs.h"

TSaStyleForm::TSaStyleForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("SaStyleForm"));
  setWindowTitle(QStringLiteral("Gradient Curve"));
  setFixedSize(484, 264);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  ChartSpec spec;
  spec.plain = true;
  spec.hasMargins = true;
  spec.margins = QMargins(0, 10, 0, 0);
  spec.x.title = QStringLiteral("min");
  spec.x.thinLine = true;
  spec.y.title = QStringLiteral("ml/min");
  // A fixed range keeps shares from 0 to 100 clear of the chart's edges.
  spec.y.ranged = true;
  spec.y.min = -5;
  spec.y.max = 120;
  spec.y.thinLine = true;
  spec.series = {{QStringLiteral("Pump A"), QString(), QColor(Qt::red)},
                 {QStringLiteral("Pump B"), QString(), QColor(Qt::blue)}};
  spec.viewObjectName = QStringLiteral("Chart");
  const ChartParts parts = ChartLibrary::MakeChart(spec, this);
  Chart = parts.view;
  Series1 = parts.series.value(0);
  Series2 = parts.series.value(1);
  if (parts.viewWidget) layout->addWidget(parts.viewWidget);
}

// Needs two rows for any point. Rows (0, 100, 0, style 1) and (10, 40, 60, style 3) give pump A
// (0,100), (10,100), (10,40) and pump B (0,0), (10,0), (10,60).
TSaStyleForm::Curve TSaStyleForm::CurveOf(const QList<Row>& rows) {
  Curve curve;
  // Rows are counted from 1 as in the grid: row r is rows[r - 1].
  const int last = int(rows.size());
  for (int r = 2; r <= last; ++r) {
    const Row& row = rows[r - 1];
    const Row& previous = rows[r - 2];
    // The first row only supplies the start point, placed at time 0 whatever its own time says.
    // With style 2 the start already takes the second row's shares.
    if (r == 2) {
      const Row& first = rows[0];
      switch (first.style) {
        case 1:
          curve.pumpA << QPointF(0, first.a);
          curve.pumpB << QPointF(0, 0);
          break;
        case 2:
          curve.pumpA << QPointF(0, row.a);
          curve.pumpB << QPointF(0, row.b);
          break;
        case 3:
          curve.pumpA << QPointF(0, first.a);
          curve.pumpB << QPointF(0, first.b);
          break;
        default:
          break;
      }
    }
    switch (row.style) {
      case 1:
        curve.pumpA << QPointF(row.time, row.a);
        curve.pumpB << QPointF(row.time, row.b);
        break;
      case 2:
        curve.pumpA << QPointF(row.time, row.a);
        curve.pumpB << QPointF(row.time, row.b);
        // rows[r] counts from 0 and is the row after row r. Its shares are added at this row's
        // time, which draws an upright step; the last row has no successor.
        if (r < last) {
          curve.pumpA << QPointF(row.time, rows[r].a);
          curve.pumpB << QPointF(row.time, rows[r].b);
        }
        break;
      case 3:
        // Holds the previous shares up to this row's time, then steps to the new ones.
        curve.pumpA << QPointF(row.time, previous.a) << QPointF(row.time, row.a);
        curve.pumpB << QPointF(row.time, previous.b) << QPointF(row.time, row.b);
        break;
      default:
        break;
    }
  }
  return curve;
}

bool TSaStyleForm::ShowCurve(const QTableWidget* grid) {
  if (!grid) {
    close();
    return false;
  }
  QString why;
  if (!ChartLibrary::Load(&why)) {
    ShowError(QStringLiteral("The gradient curve cannot be shown: ") + why);
    return false;
  }
  // With one data row nothing is read: the chart stays empty.
  QList<Row> rows;
  for (int r = 0; grid->rowCount() >= 2 && r < grid->rowCount(); ++r) {
    int values[4] = {};
    const int columns[4] = {1, 2, 3, 6};
    for (int i = 0; i < 4; ++i) {
      const QTableWidgetItem* item = grid->item(r, columns[i]);
      const QString text = item ? item->text() : QString();
      bool ok = false;
      values[i] = text.trimmed().toInt(&ok);
      if (!ok) {
        ShowError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return false;
      }
    }
    rows << Row{values[0], values[1], values[2], values[3]};
  }
  const Curve curve = CurveOf(rows);
  ChartLibrary::Append(Series1, curve.pumpA);
  ChartLibrary::Append(Series2, curve.pumpB);
  // The time axis follows the points.
  double minX = 0, maxX = 1;
  // Lets the first point set both limits, so the starting 0 and 1 count only when there are no
  // points.
  bool any = false;
  for (const QList<QPointF>* points : {&curve.pumpA, &curve.pumpB})
    for (const QPointF& p : *points) {
      minX = any ? std::min(minX, p.x()) : p.x();
      maxX = any ? std::max(maxX, p.x()) : p.x();
      any = true;
    }
  // Keeps the axis at least 1 minute wide when there are no points or all share one time.
  if (!any || maxX <= minX) maxX = minX + 1;
  ChartLibrary::SetHorizontalRange(Series1, minX, maxX);
  ShowModal(*this);
  return true;
}
