#pragma once
// "Gradient Curve": the gradient program being edited in the pump tab's
// grid drawn as the shares of pump A and pump B over time, by each row's
// curve style.  Created, shown and freed by the "Grad. Line" button.
#include <QDialog>
#include <QList>
#include <QPointF>

class QChart;
class QChartView;
class QLineSeries;
class QTableWidget;

class TSaStyleForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSaStyleForm(QWidget* owner = nullptr);

  // Fills the two series from `grid` (its rows are the data rows; columns 1
  // time, 2 A%, 3 B%, 6 curve style, read as integers) and shows the window
  // modally.  A cell that holds no integer shows the conversion error and
  // the window is not shown (false), as when the chart library cannot be
  // loaded (the box names the reason).  No grid: nothing is shown.
  bool ShowCurve(const QTableWidget* grid);

  // The points of pump A and pump B for grid rows of (time, A%, B%, style),
  // in the order they are added.
  struct Curve {
    QList<QPointF> pumpA;
    QList<QPointF> pumpB;
  };
  struct Row {
    int time = 0, a = 0, b = 0, style = 0;
  };
  static Curve CurveOf(const QList<Row>& rows);

  QChartView* Chart = nullptr;
  QLineSeries* Series1 = nullptr;  // "Pump A"
  QLineSeries* Series2 = nullptr;  // "Pump B"
};
