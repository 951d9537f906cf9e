// Pure-logic behaviour of the chart's model classes: value and point lists,
// mark settings, grid and axis notifications, tidy numbers, the peak/valley
// detector and series ownership.
#include <QPointer>
#include <QTest>

#include "controls/TMyPlot.h"
#include "controls/TMyPointList.h"
#include "support_PlotProbe.h"

// Runs the value and point lists, marks, grids, axes, series and plots through their public calls
// and compares the results with fixed numbers; no window is shown. Each slot builds its own
// objects, so no state passes from one test to the next. The slots ending in _data fill tables for
// the slot of the same name, which reads a row with QFETCH and compares with QTEST against the
// expected columns. Notifications are counted by lambdas set as OnChange or OnSetMinMax, and
// repaints by the counter in CountingPlot.
Q_DECLARE_METATYPE(QList<double>)

class PlotModelTest : public QObject {
  Q_OBJECT
 private slots:
  void valueListExtremesAreHighWaterMarks();
  void pointListExtremes();
  void markAndGridNotifications();
  void axisSetters_data();
  void axisSetters();
  void axisWithoutPlotAcceptsSettings();
  void nearDouble_data();
  void nearDouble();
  void gridPositions_data();
  void gridPositions();
  void gridPositionsWithHugeUpperLimit();
  void peakDetector_data();
  void peakDetector();
  void markListCollectsPeaksAndVales();
  void seriesPointsAndExtremes();
  void seriesListOwnership();
  void seriesMovedBetweenPlotsIsListedOnce();
};

// Max and Min follow Add alone. Delete and SetValue leave them as they are, so they can lie
// outside the values still stored, and a caller can't take the exact range from them after such a
// change.
void PlotModelTest::valueListExtremesAreHighWaterMarks() {
  TMyValueList list;
  QCOMPARE(list.Max(), 0.0);
  list.Add(5);
  list.Add(3);
  list.Add(8);
  QCOMPARE(list.Max(), 8.0);
  QCOMPARE(list.Min(), 3.0);
  // This removes the 8, so the largest value left is 5 while Max still reports 8.
  list.Delete(2);
  QCOMPARE(list.Count(), 2);
  QCOMPARE(list.Max(), 8.0);  // deleting never narrows
  list.ClearList();
  QCOMPARE(list.Max(), 0.0);
  QCOMPARE(list.Min(), 0.0);
  // A negative first value shows that an emptied list takes both extremes from it: a Max still
  // held at 0 would beat -2.
  list.Add(-2);
  QCOMPARE(list.Max(), -2.0);
  QCOMPARE(list.Min(), -2.0);

  TMyValueList two;
  two.Add(1);
  two.Add(2);
  two.SetValue(0, 100);
  QCOMPARE(two.GetValue(0), 100.0);
  QCOMPARE(two.Max(), 2.0);  // overwriting never widens either
  // An index outside 0 to Count() - 1 reads as 0.0, and SetValue and Delete ignore it: the list
  // keeps both values.
  QCOMPARE(two.GetValue(-1), 0.0);
  QCOMPARE(two.GetValue(2), 0.0);
  two.SetValue(2, 7);
  two.Delete(-1);
  two.Delete(2);
  QCOMPARE(two.Count(), 2);
  QCOMPARE(two.GetValue(1), 2.0);

  // Emptying by deletion makes the next value reset both extremes.
  two.Delete(0);
  two.Delete(0);
  // Min was 1 from the first Add; without the reset it would stay 1 after adding 50.
  two.Add(50);
  QCOMPARE(two.Max(), 50.0);
  QCOMPARE(two.Min(), 50.0);
}

// X and Y extremes are tracked apart: MinX comes from the second point and MaxY from the first.
void PlotModelTest::pointListExtremes() {
  TMyPointList points;
  points.Add(1, 5);
  points.Add(-2, 3);
  QCOMPARE(points.MaxX(), 1.0);
  QCOMPARE(points.MinX(), -2.0);
  QCOMPARE(points.MaxY(), 5.0);
  QCOMPARE(points.MinY(), 3.0);
  points.Clear();
  QCOMPARE(points.Count(), 0);
  QCOMPARE(points.MaxY(), 0.0);
}

void PlotModelTest::markAndGridNotifications() {
  TMySeriesMark mark;
  int changes = 0;
  mark.OnChange = [&](TMySeriesMark* sender) {
    QCOMPARE(sender, &mark);
    ++changes;
  };
  QVERIFY(!mark.Visible());
  QCOMPARE(mark.PeakBackColor(), TColor(0x80FFFF));
  // A fresh mark takes 1.0 without a call, while the move to 2.0 gives one.
  mark.SetPeakThreshold(1.0);
  QCOMPARE(changes, 0);
  mark.SetPeakThreshold(2.0);
  QCOMPARE(changes, 1);
  // The count rises by one over these two setters together, so one of them met the value already
  // set and stayed silent.
  mark.SetShowStyle(tmwBoth);
  mark.SetOrientation(tmoVert);
  QCOMPARE(changes, 2);

  TMyGrid grid;
  int gridChanges = 0;
  grid.OnChange = [&](TMyGrid*) { ++gridChanges; };
  // Colour and style are set to the values they already have and still count, so a listener gets
  // repeats from them; SetVisible below filters them out.
  grid.SetColor(grid.Color());  // always notifies
  grid.SetStyle(grid.Style());  // always notifies
  QCOMPARE(gridChanges, 2);
  grid.SetVisible(true);  // unchanged: silent
  QCOMPARE(gridChanges, 2);
  grid.SetVisible(false);
  QCOMPARE(gridChanges, 3);
}

// op: one setter applied to a fresh axis of a plot.
void PlotModelTest::axisSetters_data() {
  // The columns a and b are the setter's arguments, left at 0 where the op takes none. The columns
  // min and max are the range expected afterwards, on an axis that starts at 0 to 100.
  QTest::addColumn<QString>("op");
  QTest::addColumn<double>("a");
  QTest::addColumn<double>("b");
  QTest::addColumn<double>("min");
  QTest::addColumn<double>("max");
  QTest::addColumn<int>("setMinMaxEvents");
  QTest::addColumn<int>("repaints");

  // A minimum of 150 on 0 to 100 would turn the range over, so the ends trade places and give 100
  // to 150. The swap still counts as one event and one repaint.
  QTest::newRow("SetMinimum above max swaps") << "min" << 150.0 << 0.0 << 100.0 << 150.0 << 1 << 1;
  QTest::newRow("SetMaximum below min swaps") << "max" << -5.0 << 0.0 << -5.0 << 0.0 << 1 << 1;
  QTest::newRow("SetMinMax orders") << "minmax" << 10.0 << 2.0 << 2.0 << 10.0 << 1 << 1;
  QTest::newRow("SetMinMax equal") << "minmax" << 3.0 << 3.0 << 3.0 << 3.0 << 1 << 1;
  QTest::newRow("SetMinMax unchanged still fires") << "minmax" << 0.0 << 100.0 << 0.0 << 100.0 << 1 << 1;
  QTest::newRow("title unchanged") << "title-same" << 0.0 << 0.0 << 0.0 << 100.0 << 0 << 0;
  QTest::newRow("title changed") << "title" << 0.0 << 0.0 << 0.0 << 100.0 << 0 << 1;
  // The axis repaints even when its visibility stays the same, unlike its title and split value,
  // and unlike the visibility of its grid in the last row.
  QTest::newRow("visible unchanged repaints") << "visible-same" << 0.0 << 0.0 << 0.0 << 100.0 << 0 << 1;
  QTest::newRow("split value unchanged") << "split-same" << 0.0 << 0.0 << 0.0 << 100.0 << 0 << 0;
  QTest::newRow("label format changed") << "format" << 0.0 << 0.0 << 0.0 << 100.0 << 0 << 1;
  // A grid change reaches the plot through the axis as a repaint, but is no change of range, so
  // OnSetMinMax stays silent.
  QTest::newRow("grid colour through axis") << "grid-color" << 0.0 << 0.0 << 0.0 << 100.0 << 0 << 1;
  QTest::newRow("grid visibility through axis") << "grid-visible" << 0.0 << 0.0 << 0.0 << 100.0 << 0 << 1;
  QTest::newRow("grid visibility unchanged") << "grid-visible-same" << 0.0 << 0.0 << 0.0 << 100.0 << 0 << 0;
}

void PlotModelTest::axisSetters() {
  QFETCH(QString, op);
  QFETCH(double, a);
  QFETCH(double, b);
  CountingPlot plot;
  TMyAxis* axis = plot.LeftAxis();
  int events = 0;
  axis->OnSetMinMax = [&](TMyAxis* sender) {
    QCOMPARE(sender, axis);
    ++events;
  };
  // Zeroed after the setup, so that only the setter under test is counted.
  plot.invalidations = 0;
  // Each new op in the table needs its own branch here, since an op that matches none runs no
  // setter.
  if (op == "min") axis->SetMinimum(a);
  else if (op == "max") axis->SetMaximum(a);
  else if (op == "minmax") axis->SetMinMax(a, b);
  else if (op == "title-same") axis->SetTitle(QString());
  else if (op == "title") axis->SetTitle("Signal");
  else if (op == "visible-same") axis->SetVisible(true);
  else if (op == "split-same") axis->SetSplitValue(10);
  else if (op == "format") axis->SetLabelFormat("0.0");
  else if (op == "grid-color") axis->Grid()->SetColor(clRed);
  else if (op == "grid-visible") axis->Grid()->SetVisible(false);
  else if (op == "grid-visible-same") axis->Grid()->SetVisible(true);
  QTEST(axis->Minimum(), "min");
  QTEST(axis->Maximum(), "max");
  QTEST(events, "setMinMaxEvents");
  QTEST(plot.invalidations, "repaints");
}

// An axis built alone has no plot to repaint, so its setters, and the grid's notice to the axis,
// must work without one. The range is still put in order: 5 and 1 become 1 to 5.
void PlotModelTest::axisWithoutPlotAcceptsSettings() {
  TMyAxis axis;
  QCOMPARE(axis.LabelFormat(), QString("##0.00##"));
  QCOMPARE(axis.SplitValue(), 10);
  QCOMPARE(axis.TickStyle(), ttsInner);
  axis.SetMinMax(5, 1);
  axis.SetTitle("X");
  axis.Grid()->SetColor(clBlue);
  axis.SetVisible(false);
  QCOMPARE(axis.Minimum(), 1.0);
  QCOMPARE(axis.Maximum(), 5.0);
}

// Asked upward, a value already on a step stays there, as 10, 0 and 9999 do. Asked downward, it
// moves to the next step below, 10 to 5 and 0 to -0.01, while -9999 stays.
void PlotModelTest::nearDouble_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<bool>("up");
  QTest::addColumn<double>("expected");
  QTest::newRow("up 7") << 7.0 << true << 10.0;
  QTest::newRow("up 10") << 10.0 << true << 10.0;
  QTest::newRow("up 0") << 0.0 << true << 0.0;
  QTest::newRow("up 1.5") << 1.5 << true << 2.0;
  QTest::newRow("up -1500") << -1500.0 << true << -1000.0;
  QTest::newRow("up -3000") << -3000.0 << true << -2000.0;
  QTest::newRow("up -10000") << -10000.0 << true << 9999.0;
  QTest::newRow("up 9999") << 9999.0 << true << 9999.0;
  QTest::newRow("down 10") << 10.0 << false << 5.0;
  QTest::newRow("down 0") << 0.0 << false << -0.01;
  QTest::newRow("down 0.001") << 0.001 << false << 0.0;
  QTest::newRow("down 1.5") << 1.5 << false << 1.0;
  QTest::newRow("down -1500") << -1500.0 << false << -2000.0;
  QTest::newRow("down -9999") << -9999.0 << false << -9999.0;
  // Beyond the table: the next 1-2-5 value of the value's decade.
  QTest::newRow("up 9999.5") << 9999.5 << true << 10000.0;
  // The steps of this decade are 10000, 20000 and 50000, so 12000 goes up to 20000; 50001 is past
  // the last of them and goes on to 100000.
  QTest::newRow("up 12000") << 12000.0 << true << 20000.0;
  QTest::newRow("up 20000") << 20000.0 << true << 20000.0;
  QTest::newRow("up 50001") << 50001.0 << true << 100000.0;
  QTest::newRow("up 3.2e6") << 3.2e6 << true << 5e6;
  // Downward, a negative value grows in size: -12000 goes to -20000, and -20000, itself a step,
  // moves on to -50000.
  QTest::newRow("down -12000") << -12000.0 << false << -20000.0;
  QTest::newRow("down -20000") << -20000.0 << false << -50000.0;
  QTest::newRow("down 12000") << 12000.0 << false << 9999.0;
}

void PlotModelTest::nearDouble() {
  QFETCH(double, value);
  QFETCH(bool, up);
  QTEST(TMyPlot::GetNearDouble(value, up), "expected");
}

void PlotModelTest::gridPositions_data() {
  QTest::addColumn<double>("upper");
  QTest::addColumn<double>("lower");
  QTest::addColumn<QList<double>>("positions");  // k = 1..4, NaN = none
  const double none = std::nan("");
  // Positions are multiples of a tidy step, here 2, counted down from the upper limit: 6, 4, 2.
  // The fourth would be 0, which is the lower limit itself, so there is none.
  QTest::newRow("0..7.3") << 7.3 << 0.0 << QList<double>{6, 4, 2, none};
  // The step is 20, and 100 equals the upper limit, so counting starts at 80.
  QTest::newRow("0..100") << 100.0 << 0.0 << QList<double>{80, 60, 40, 20};
  QTest::newRow("negative lower") << 10.0 << -1.0 << QList<double>{none, none, none, none};
  QTest::newRow("range 0.0001") << 1.0001 << 1.0 << QList<double>{none, none, none, none};
  QTest::newRow("range exactly 0.0002") << 0.0002 << 0.0 << QList<double>{none, none, none, none};
}

void PlotModelTest::gridPositions() {
  QFETCH(double, upper);
  QFETCH(double, lower);
  QFETCH(QList<double>, positions);
  double v = -1;
  // Position 0 and below give the upper limit and 5 gives the lower one, even in the rows that
  // have no inner positions.
  QVERIFY(TMyPlot::GetGridPos(0, upper, lower, v));
  QCOMPARE(v, upper);
  QVERIFY(TMyPlot::GetGridPos(5, upper, lower, v));
  QCOMPARE(v, lower);
  QVERIFY(TMyPlot::GetGridPos(-3, upper, lower, v));
  QCOMPARE(v, upper);
  for (int k = 1; k <= 4; ++k) {
    const bool ok = TMyPlot::GetGridPos(k, upper, lower, v);
    const double want = positions[k - 1];
    // NaN compares unequal even to itself, so the missing positions are recognised with isnan.
    QCOMPARE(ok, !std::isnan(want));
    if (ok) QVERIFY2(qFuzzyCompare(v, want), qPrintable(QString("k=%1 got %2").arg(k).arg(v)));
  }
}

void PlotModelTest::gridPositionsWithHugeUpperLimit() {
  // U / step exceeds the int range; the position must still be found.
  double v = 0;
  // A step near a fifth of the range is 0.0002, and 1e6 / 0.0002 is 5e9, beyond the 2147483647 a
  // 32-bit int can hold.
  QVERIFY(TMyPlot::GetGridPos(1, 1e6 + 0.001, 1e6, v));
  QVERIFY(v > 1e6 && v < 1e6 + 0.001);
  // No multiple fits: the answer comes at once, not after 1e10 steps.
  QVERIFY(!TMyPlot::GetGridPos(4, 1e6 + 0.00035, 1e6, v));
  // Either answer will do here, no position or one below the limit; the call just has to return.
  QVERIFY(!TMyPlot::GetGridPos(2, 1e300, 0, v) || v < 1e300);
}

// Each expected entry: step * 100 + type * 10 + candidate index.
void PlotModelTest::peakDetector_data() {
  QTest::addColumn<QList<double>>("ys");
  QTest::addColumn<int>("showStyle");
  QTest::addColumn<QList<int>>("reports");
  // A peak is reported only once the curve has fallen from it: the 10 at index 1 comes at step 2,
  // where y is 9. The vale 5 at index 3 comes at step 4, where y is 6.
  QTest::newRow("peak then vale") << QList<double>{0, 10, 9, 5, 6, 10} << int(tmwBoth)
                                  << QList<int>{2 * 100 + tpvPeak * 10 + 1, 4 * 100 + tpvVale * 10 + 3};
  // The jump from 5 straight back to 10 gives no vale, and the fall to 0 after it no second peak.
  QTest::newRow("fall past low, rise past high") << QList<double>{0, 10, 5, 10, 0} << int(tmwBoth)
                                                 << QList<int>{2 * 100 + tpvPeak * 10 + 1};
  // The show style only filters the reports: the vale comes at the same step as in the first row.
  QTest::newRow("vales only") << QList<double>{0, 10, 9, 5, 6, 10} << int(tmwVale)
                              << QList<int>{4 * 100 + tpvVale * 10 + 3};
  QTest::newRow("peaks only") << QList<double>{0, 10, 9, 5, 6, 10} << int(tmwPeak)
                              << QList<int>{2 * 100 + tpvPeak * 10 + 1};
  // The deepest fall is 10 to 9.92, or 0.08, too little to confirm a peak.
  QTest::newRow("wiggle below threshold") << QList<double>{0, 10, 9.95, 10, 9.92} << int(tmwBoth) << QList<int>{};
  QTest::newRow("ties go to the later point") << QList<double>{0, 10, 10, 5} << int(tmwBoth)
                                              << QList<int>{3 * 100 + tpvPeak * 10 + 2};
}

void PlotModelTest::peakDetector() {
  QFETCH(QList<double>, ys);
  QFETCH(int, showStyle);
  QFETCH(QList<int>, reports);
  TMySeries series;
  for (double y : ys) series.Add(y);
  series.Mark()->SetShowStyle(static_cast<TMyMarkShowStyle>(showStyle));
  // Two passes give the same answers: each pass starts afresh at index 0.
  for (int pass = 0; pass < 2; ++pass) {
    QList<int> got;
    double x = -1, y = -1;
    int index = -1;
    // The detector builds on the points it has already been given, so the indices go in ascending
    // order from 0.
    for (int i = 0; i < series.Count(); ++i) {
      const TPeakValeType t = series.CalcPeakVale(i, &x, &y, &index);
      if (t != tpvNone) {
        // The returned y belongs to the candidate, an earlier point than the one just passed in.
        QCOMPARE(y, ys[index]);
        got.append(i * 100 + t * 10 + index);
      }
    }
    QCOMPARE(got, reports);
  }
}

void PlotModelTest::markListCollectsPeaksAndVales() {
  TMySeries series;
  for (double y : {0.0, 10.0, 9.0, 5.0, 6.0, 12.0, 11.0, 2.0})
    series.Add(y);
  TMyPointList peaks, vales;
  peaks.Add(99, 99);  // cleared first
  series.GetMarkList(&peaks, &vales);
  // The peaks are 10 and 12, with the vale 5 between them. The closing 2 is not listed, since no
  // rise follows to confirm it.
  QCOMPARE(peaks.Count(), 2);
  QCOMPARE(peaks.Item(0).X, 1.0);
  QCOMPARE(peaks.Item(0).Y, 10.0);
  QCOMPARE(peaks.Item(1).Y, 12.0);
  QCOMPARE(vales.Count(), 1);
  QCOMPARE(vales.Item(0).X, 3.0);
  series.GetMarkList(nullptr, &vales);  // a null list is skipped
  // Still one: the list is filled anew, not added to.
  QCOMPARE(vales.Count(), 1);
}

void PlotModelTest::seriesPointsAndExtremes() {
  TMySeries series;
  series.Add(5);
  series.Add(7);
  // Add without an X uses the point's index as its X.
  QCOMPARE(series.XValue(0), 0.0);
  QCOMPARE(series.YValue(0), 5.0);
  QCOMPARE(series.XValue(1), 1.0);
  QCOMPARE(series.YValue(1), 7.0);
  series.Delete(1);
  QCOMPARE(series.Count(), 1);
  QCOMPARE(series.MaxY(), 7.0);  // kept until Clear
  series.Delete(5);
  QCOMPARE(series.Count(), 1);
  series.Clear();
  QVERIFY(series.IsEmpty());
  QCOMPARE(series.MaxY(), 0.0);
  QVERIFY(series.IsLine());
  // The line bit is still set, but IsLine no longer holds once points are drawn as well.
  series.SetStyles(StyleBit(tssLine) | StyleBit(tssPoint));
  QVERIFY(!series.IsLine());
}

void PlotModelTest::seriesListOwnership() {
  auto* plot = new TMyPlot;
  // A QPointer turns null when its object is destroyed, which shows who freed which series.
  QPointer<TMySeries> a = new TMySeries;
  QPointer<TMySeries> b = new TMySeries;
  QPointer<TMySeries> c = new TMySeries;
  a->SetPlot(plot);
  b->SetPlot(plot);
  c->SetPlot(plot);
  QCOMPARE(plot->SeriesList()->Count(), 3);
  QCOMPARE(b->GetIndex(), 1);
  QCOMPARE(plot->GetSeries(-1), nullptr);
  QCOMPARE(plot->GetSeries(3), nullptr);
  // An index out of range and a null series are both ignored, so the list stays as it was.
  plot->SetSeries(5, a);
  plot->SetSeries(0, nullptr);
  QCOMPARE(plot->GetSeries(0), a.data());

  plot->SeriesList()->DelSeries(b.data());  // frees it
  QVERIFY(b.isNull());
  QCOMPARE(plot->SeriesList()->Count(), 2);

  // A series taken off this way belongs to the caller, who has to delete it, as the end of this
  // test does.
  plot->SeriesList()->RemoveSeries(a.data());  // unlinks only
  QVERIFY(!a.isNull());
  QCOMPARE(plot->SeriesList()->Count(), 1);

  // A series freed by its owner leaves the plot's list.
  TMySeries* owned = new TMySeries;
  owned->SetPlot(plot);
  QCOMPARE(plot->SeriesList()->Count(), 2);
  delete owned;
  QCOMPARE(plot->SeriesList()->Count(), 1);

  // An unlinked series owned by the plot as a child is freed after it.
  auto* child = new TMySeries(plot);
  child->SetPlot(plot);
  // With the list link gone, only the QObject parent frees the child, and it does so after the
  // TMyPlot destructor has run. The series must hold no plot by then.
  plot->SeriesList()->RemoveSeries(child);

  delete plot;  // frees c and the child; a was unlinked and survives
  QVERIFY(c.isNull());
  QVERIFY(!a.isNull());
  QCOMPARE(a->Plot(), nullptr);
  delete a.data();  // no plot to touch any more
}

void PlotModelTest::seriesMovedBetweenPlotsIsListedOnce() {
  TMyPlot first, second;
  auto* s = new TMySeries;
  s->SetPlot(&first);
  // Joining the second plot must take the series off the first, or the first would keep a pointer
  // to it after the delete below.
  s->SetPlot(&second);
  QCOMPARE(first.SeriesList()->Count(), 0);
  QCOMPARE(second.SeriesList()->Count(), 1);
  delete s;
  QCOMPARE(second.SeriesList()->Count(), 0);
}

// QTEST_MAIN creates the application object before the tests run; the plots are widgets and can't
// be built without it.
QTEST_MAIN(PlotModelTest)
#include "tst_PlotModel.moc"
