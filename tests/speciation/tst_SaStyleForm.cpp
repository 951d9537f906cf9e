// The gradient curve window: the points of both pumps by the rows' curve
// styles, read from the grid, and the cases that draw nothing or show no
// window.
#include <QLineSeries>
#include <QPointF>
#include <QPushButton>
#include <QStringLiteral>
#include <QTableWidget>
#include <QTest>
#include <QValueAxis>
#include <memory>

#include "core/IMainWindowPanels.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "link/Instrument.h"
#include "speciation/ISpeciationHost.h"
#include "speciation/TSaParamForm.h"
#include "speciation/TSaStyleForm.h"
#include "support/FreshState.h"
#include "support/ScriptedPresenter.h"
#include "widgets/ModalDialogs.h"

namespace {

using Points = QList<QPointF>;

// Grid rows of (time, A%, B%, flow, pressure, style) texts.
void FillGrid(QTableWidget& grid, const QList<QStringList>& rows) {
  // Column 0 takes the row number, so text c of a row lands in column c + 1 and six texts fill the
  // seven columns. The grid takes ownership of the items.
  grid.setColumnCount(7);
  grid.setRowCount(int(rows.size()));
  for (int r = 0; r < rows.size(); ++r) {
    grid.setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
    for (int c = 0; c < rows[r].size(); ++c) grid.setItem(r, c + 1, new QTableWidgetItem(rows[r][c]));
  }
}

}  // namespace

class tst_SaStyleForm : public QObject {
  Q_OBJECT

  std::unique_ptr<ScriptedPresenter> presenter_;
  // Copies the modal runner takes from the window, because the form is gone once Show() returns.
  // init() resets only the flag and the points; title, names, colours and axis limits keep the
  // values of the last window shown.
  bool shown_ = false;
  Points a_, b_;
  QString title_, seriesA_, seriesB_;
  QColor colorA_, colorB_;
  double leftMin_ = 0, leftMax_ = 0;

  bool Show(const QList<QStringList>& rows) {
    QTableWidget grid;
    FillGrid(grid, rows);
    TSaStyleForm form;
    return form.ShowCurve(&grid);
  }

 private slots:
  void initTestCase() {
    presenter_ = std::make_unique<ScriptedPresenter>();
    // Takes the user's place at modal dialogs: it reads the curve window and accepts it at once,
    // so nothing waits for input. Another kind of dialog is rejected and leaves shown_ false.
    SetModalRunner([this](QDialog& d) {
      auto* form = qobject_cast<TSaStyleForm*>(&d);
      if (!form) return int(QDialog::Rejected);
      shown_ = true;
      a_ = form->Series1->points();
      b_ = form->Series2->points();
      title_ = form->windowTitle();
      seriesA_ = form->Series1->name();
      seriesB_ = form->Series2->name();
      colorA_ = form->Series1->color();
      colorB_ = form->Series2->color();
      // value(1) is null when fewer than two axes are attached; the cast then fails and the limits
      // keep their old values.
      if (auto* left = qobject_cast<QValueAxis*>(form->Series1->attachedAxes().value(1))) {
        leftMin_ = left->min();
        leftMax_ = left->max();
      }
      return int(QDialog::Accepted);
    });
  }
  // The runner captures this, so it must not outlive the test object.
  void cleanupTestCase() { SetModalRunner({}); }
  // Qt Test runs this before each test function. Tests that draw more than once also call it
  // themselves, so that points or messages of one drawing cannot pass for those of the next.
  void init() {
    shown_ = false;
    a_.clear();
    b_.clear();
    presenter_->Clear();
  }

  // Points by the curve-style rules, in the order added.
  void curvePoints() {
    struct Case {
      const char* name;
      QList<QStringList> rows;
      Points a, b;
    };
    // A style 1 row is reached by a straight line. Style 3 holds the old share, then steps: A is
    // 60 at time 0, still 60 at 10, then 50. Style 2 steps at its own time to the next row's
    // share: (10, 50), then (10, 30). In the first row, style 2 starts at the next row's shares,
    // style 3 at its own, and style 1 at its own A but 0 for B.
    const Case cases[] = {
        {"first style 3",
         {{"0", "60", "40", "1", "3000", "3"}, {"10", "50", "50", "1", "3000", "1"}},
         {{0, 60}, {10, 50}},
         {{0, 40}, {10, 50}}},
        {"first style 1",
         {{"0", "60", "40", "1", "3000", "1"}, {"10", "50", "50", "1", "3000", "1"}},
         {{0, 60}, {10, 50}},
         {{0, 0}, {10, 50}}},
        {"first style 2",
         {{"0", "60", "40", "1", "3000", "2"}, {"10", "50", "50", "1", "3000", "1"}},
         {{0, 50}, {10, 50}},
         {{0, 50}, {10, 50}}},
        {"style 2 in the middle",
         {{"0", "60", "40", "0.5", "3000", "3"},
          {"10", "50", "50", "0.5", "3000", "2"},
          {"20", "30", "70", "0.5", "3000", "1"}},
         {{0, 60}, {10, 50}, {10, 30}, {20, 30}},
         {{0, 40}, {10, 50}, {10, 70}, {20, 70}}},
        {"style 3 holds the previous shares",
         {{"0", "60", "40", "1", "3000", "3"}, {"10", "50", "50", "1", "3000", "3"}},
         {{0, 60}, {10, 60}, {10, 50}},
         {{0, 40}, {10, 40}, {10, 50}}},
        {"other styles draw nothing", {{"0", "60", "40", "1", "3000", "0"}, {"10", "50", "50", "1", "3000", "7"}}, {},
         {}},
        {"one data row", {{"x", "", "", "", "", ""}}, {}, {}},
    };
    // Cases without points still expect a true result and an open window.
    for (const Case& c : cases) {
      init();
      QVERIFY2(Show(c.rows), c.name);
      QVERIFY2(shown_, c.name);
      QVERIFY2(a_ == c.a, c.name);
      QVERIFY2(b_ == c.b, c.name);
      QVERIFY2(presenter_->Texts().isEmpty(), c.name);
    }
    QCOMPARE(title_, QStringLiteral("Gradient Curve"));
    QCOMPARE(seriesA_, QStringLiteral("Pump A"));
    QCOMPARE(seriesB_, QStringLiteral("Pump B"));
    QCOMPARE(colorA_, QColor(Qt::red));
    QVERIFY(colorB_ != colorA_);
    QCOMPARE(leftMin_, -5.0);
    QCOMPARE(leftMax_, 120.0);
  }

  // A time, share or style that is no integer: the conversion error and
  // no window.
  void noIntegerNoWindow() {
    QVERIFY(!Show({{"0", "60", "40", "1", "3000", "3"}, {"2.5", "50", "50", "1", "3000", "1"}}));
    QVERIFY(!shown_);
    QCOMPARE(presenter_->Texts(), QStringList{QStringLiteral("'2.5' is not a valid integer value")});
    // Clears the first call's message before the second call, whose bad text is the empty style.
    init();
    QVERIFY(!Show({{"0", "60", "40", "1", "3000", "3"}, {"10", "50", "50", "1", "3000", ""}}));
    QVERIFY(!shown_);
  }

  // "Grad. Line" draws the grid being edited, not the stored program.
  void gradLineButtonDrawsTheGrid() {
    FreshState state;
    auto& [method, measurement, session] = state;
    method.PumpParams.PumpCount = 2;
    method.PumpParams.UseGradTable = 1;
    method.GradientParams.RowCount = 2;
    method.GradientParams.Time[1] = 10;
    method.GradientParams.CurveStyle[0] = 3;
    method.GradientParams.CurveStyle[1] = 1;
    Instrument instrument(method, measurement, session);  // not connected
    IMainWindowPanels panels;
    ISpeciationHost host;
    TSaParamForm form(instrument, method, measurement, panels, host, nullptr);
    // The arguments are column, then row: columns 2 and 3 hold A% and B%, and row 1 matches index
    // 0 of GradientParams. The second row is not edited and is drawn with shares of 0.
    form.SetGridCell(2, 1, QStringLiteral("60"));
    form.SetGridCell(3, 1, QStringLiteral("40"));
    form.btnStyle->click();
    QVERIFY(shown_);
    QCOMPARE(a_, (Points{{0, 60}, {10, 0}}));
    QCOMPARE(b_, (Points{{0, 40}, {10, 0}}));
  }
};

QTEST_MAIN(tst_SaStyleForm)
#include "tst_SaStyleForm.moc"
