#include "speciation/TSaStyleForm.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "foundation/MessageTable.h"
#include "widgets/ModalDialogs.h"

TSaStyleForm::TSaStyleForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("SaStyleForm"));
  setWindowTitle(QStringLiteral("Gradient Curve"));
  setFixedSize(484, 264);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* chart = new QChart;
  chart->setBackgroundBrush(Qt::white);
  chart->setPlotAreaBackgroundVisible(false);
  chart->setTitle(QString());
  chart->setMargins(QMargins(0, 10, 0, 0));
  Series1 = new QLineSeries;
  Series1->setName(QStringLiteral("Pump A"));
  Series1->setColor(Qt::red);
  Series2 = new QLineSeries;
  Series2->setName(QStringLiteral("Pump B"));
  Series2->setColor(Qt::blue);
  chart->addSeries(Series1);
  chart->addSeries(Series2);
  auto* bottom = new QValueAxis;
  bottom->setTitleText(QStringLiteral("min"));
  auto* left = new QValueAxis;
  left->setTitleText(QStringLiteral("ml/min"));
  left->setRange(-5, 120);
  for (QValueAxis* axis : {bottom, left}) {
    QPen pen = axis->linePen();
    pen.setWidth(1);
    axis->setLinePen(pen);
  }
  chart->addAxis(bottom, Qt::AlignBottom);
  chart->addAxis(left, Qt::AlignLeft);
  for (QLineSeries* s : {Series1, Series2}) {
    s->attachAxis(bottom);
    s->attachAxis(left);
  }
  Chart = new QChartView(chart);
  Chart->setObjectName(QStringLiteral("Chart"));
  layout->addWidget(Chart);
}

TSaStyleForm::Curve TSaStyleForm::CurveOf(const QList<Row>& rows) {
  Curve curve;
  // Rows are counted from 1 as in the grid: row r is rows[r - 1].
  const int last = int(rows.size());
  for (int r = 2; r <= last; ++r) {
    const Row& row = rows[r - 1];
    const Row& previous = rows[r - 2];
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
        if (r < last) {
          curve.pumpA << QPointF(row.time, rows[r].a);
          curve.pumpB << QPointF(row.time, rows[r].b);
        }
        break;
      case 3:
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
  Series1->append(curve.pumpA);
  Series2->append(curve.pumpB);
  // The time axis follows the points.
  double minX = 0, maxX = 1;
  bool any = false;
  for (const QList<QPointF>* points : {&curve.pumpA, &curve.pumpB})
    for (const QPointF& p : *points) {
      minX = any ? std::min(minX, p.x()) : p.x();
      maxX = any ? std::max(maxX, p.x()) : p.x();
      any = true;
    }
  if (!any || maxX <= minX) maxX = minX + 1;
  if (auto* axis = qobject_cast<QValueAxis*>(Series1->attachedAxes().value(0))) axis->setRange(minX, maxX);
  ShowModal(*this);
  return true;
}
