// The sample page's live drawing and layout, and the standards page as the
// calibration's display.
#include <optional>
#include <vector>
#include <QLabel>
#include <QPoint>
#include <QScrollArea>
#include <QSize>
#include <QStringLiteral>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "core/IMainWindowPanels.h"
#include "measure/FakeSamplePageHost.h"
#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "core/Calibration.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "link/Instrument.h"
#include "link/LiveHandOver.h"
#include "measure/TPlotFrameForm.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "measure/TStdForm.h"
#include "measure/TStdFrameForm.h"
#include "support/FreshState.h"

// Feeds points to the pages by hand and reads back what they show. On the sample page, AddReading
// and AddReadings pass a point's three values to the three plots, and the cases check the series,
// the axis limits, the buttons and the repeat list. On the standards page, points are added
// directly and a calibration fit then draws on it. Each case has fresh state and sets its method
// options before it builds the page; the scan flag is the exception and must be set afterwards.
class tst_SamplePage : public QObject, public PerCaseState {
  Q_OBJECT

 private slots:
  void init() {
    NewState();
  }
  void cleanup() {
    FreeState();
  }

  void registersAsLiveSink() {
    {
      // The inner block ends the page's life while the measurement lives on, so the check after it
      // sees what the page's destructor left behind.
      Instrument instrument(*method_, *measurement_, *session_);
      TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
      // The cast yields the address of the page's ILivePointSink part, the type under which the
      // page is registered.
      QCOMPARE(measurement_->Live().Sink(), static_cast<ILivePointSink*>(&page));
      page.ShowLiveFlag = 1;
      QVERIFY(page.ShowLive());
    }
    // A sink still registered here would point to a destroyed page, and the next live point would
    // go to it.
    QVERIFY(!measurement_->Live().Sink());
  }

  void pointsAppendAtTheirIndex() {
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    page.AddReading(DOUBLE_CHANNEL_DATA_STRUCT(1.5f, 2.5f, 3.5f));
    page.AddReading(DOUBLE_CHANNEL_DATA_STRUCT(4.0f, 5.0f, 6.0f));
    for (int c = 0; c < 3; ++c) {
      // X is the point's position in the series, so two points without any time of their own land
      // at 0 and 1.
      TMySeries* s = page.Plot(c)->GetSeries(0);
      QCOMPARE(s->Count(), 2);
      QCOMPARE(s->GetXV(0), 0.0);
      QCOMPARE(s->GetXV(1), 1.0);
    }
    QCOMPARE(page.Plot(2)->GetSeries(0)->GetYV(1), 6.0);
  }

  // Each row gives the limits after its last value. For -3.5 the cut is towards zero: -3 gives -4
  // to -2, then -10 pulls the minimum down and leaves the maximum at -2.
  void autoScale_data() {
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    // First point: trunc(v) -/+ 1, then the same point may move a limit again.
    QTest::newRow("first point") << QList<double>{100.4} << 99.0 << 101.0;
    QTest::newRow("above the maximum") << QList<double>{100.4, 200.0} << 99.0 << 220.0;
    QTest::newRow("below the minimum, positive") << QList<double>{100.4, 50.0} << 47.0 << 101.0;
    QTest::newRow("below the minimum, negative") << QList<double>{-3.5, -10.0} << -10.0 << -2.0;
    QTest::newRow("zero first point") << QList<double>{0.0} << -1.0 << 1.0;
    // This row and the next two follow one growing series: 3.7 gives 2 to 4, 10 moves only the
    // maximum to 20, and -2 moves only the minimum to -2.
    QTest::newRow("first 3.7") << QList<double>{3.7} << 2.0 << 4.0;
    QTest::newRow("then 10") << QList<double>{3.7, 10} << 2.0 << 20.0;
    QTest::newRow("then -2 at the minimum") << QList<double>{3.7, 10, -2} << -2.0 << 20.0;
  }
  void autoScale() {
    QFETCH(QList<double>, values);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    method_->SystemParams.AutoDraw = 1;
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    // The other two channels get 0; only the first plot's axis is checked.
    for (double v : values) page.AddReading(DOUBLE_CHANNEL_DATA_STRUCT(float(v), 0, 0));
    QCOMPARE(page.Plot(0)->LeftAxis()->Minimum(), minimum);
    QCOMPARE(page.Plot(0)->LeftAxis()->Maximum(), maximum);
  }

  void noAutoScaleDuringRealTimeScan() {
    method_->SystemParams.AutoDraw = 1;
    Instrument instrument(*method_, *measurement_, *session_);
    // Its axes clear the scan flag offline.
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    measurement_->Live().StartScan(false);
    // The point at 500 lies far above this range, so the maximum would move if automatic scaling
    // still ran.
    page.Plot(0)->LeftAxis()->SetMinMax(0, 100);
    page.AddReading(DOUBLE_CHANNEL_DATA_STRUCT(500, 0, 0));
    QCOMPARE(page.Plot(0)->LeftAxis()->Maximum(), 100.0);
  }

  void fullTimeAxis_data() {
    QTest::addColumn<bool>("repeat");
    QTest::newRow("repeat down: start over") << true;
    QTest::newRow("repeat up: stop") << false;
  }
  void fullTimeAxis() {
    QFETCH(bool, repeat);
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    // The axis ends at 4 and x counts from 0, so the fifth point is the one that reaches the end.
    page.Plot(0)->BottomAxis()->SetMinMax(0, 4);
    page.PlotFrame(0)->RepeatBtn->setChecked(repeat);
    for (int c = 0; c < 3; ++c) page.PlotFrame(c)->PlayBtn->setChecked(true);
    page.ShowLiveFlag = 1;
    for (int i = 0; i < 5; ++i) page.AddReading(DOUBLE_CHANNEL_DATA_STRUCT(1, 2, 3));  // x 0..4
    if (repeat) {
      // Starting over empties the series at once; the point that reached the end is not kept as
      // the first of the next pass.
      QCOMPARE(page.Plot(0)->GetSeries(0)->Count(), 0);
      QVERIFY(page.ShowLive());
    } else {
      // Stopping keeps all five points on view and releases the play buttons of all three plots,
      // though only the first plot's axis was set here.
      QCOMPARE(page.Plot(0)->GetSeries(0)->Count(), 5);
      QVERIFY(!page.ShowLive());
      QCOMPARE(page.ClearOnPlay, uint8_t(1));
      for (int c = 0; c < 3; ++c) QVERIFY(!page.PlotFrame(c)->PlayBtn->isChecked());
    }
  }

  void realTimeScanAddsRepeatRows() {
    method_->ChannelParams.ChannelConfig = 4;  // A+C
    method_->ScanInterval = 1;                 // a row every 50 points
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    measurement_->Live().StartScan(false);
    // The 101 points have indexes 0 to 100, so the last one just completes a third row; 100 points
    // would give two.
    page.AddReadings(std::vector<DOUBLE_CHANNEL_DATA_STRUCT>(101, DOUBLE_CHANNEL_DATA_STRUCT(1.234f, 2, 3.5f)));
    QTreeWidget* list = page.SampleFrame()->RepeatList;
    QCOMPARE(list->topLevelItemCount(), 3);  // points 0, 50, 100
    QCOMPARE(list->topLevelItem(2)->text(0), QStringLiteral("3"));
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("1.23"));
    // The value columns follow the configured channels, not the channel numbers: with A+C, column
    // 2 shows C's 3.5 and B's 2 appears nowhere.
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("3.50"));
  }

  void tileFollowsTheConfiguration() {
    method_->ChannelParams.ChannelConfig = 6;
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    page.resize(900, 600);
    page.show();
    page.TileWindows();
    // The expected places come from the scroll box's visible area, which need not equal the size
    // given to the page.
    const QSize area = page.ScrollBox()->viewport()->size();
    const int w = area.width();
    QCOMPARE(page.PlotFrame(0)->geometry().left(), 0);
    QCOMPARE(page.PlotFrame(1)->geometry().left(), w / 3);
    // Evaluated as (2 * w) / 3: for a width of 800 that is 533, where 2 * (w / 3) would give 532.
    QCOMPARE(page.PlotFrame(2)->geometry().left(), 2 * w / 3);
    // QRect::right() is left + width - 1, hence the + 1. The last plot must reach the edge, so it
    // takes up what the division leaves over.
    QCOMPARE(page.PlotFrame(2)->geometry().right() + 1, w);
    QCOMPARE(page.SampleFrame()->geometry().top(), area.height() / 2);
    QCOMPARE(method_->SmpLayouts[3].Top, area.height() / 2);  // stored
    // The same page is tiled again, so plots shown for the old configuration must be hidden as
    // well as the new one widened.
    method_->ChannelParams.ChannelConfig = 1;
    page.TileWindows();
    QVERIFY(page.PlotFrame(0)->isHidden());
    QCOMPARE(page.PlotFrame(1)->geometry().width(), w);
  }

  void standardsPageShowsTheCalibration() {
    // One entry per standard, in order: 0 keeps it in the fit, 1 leaves it out. They must be there
    // before the points are added below.
    measurement_->StdDeleteList.Add(SAMPLE_DOFIT(0));
    measurement_->StdDeleteList.Add(SAMPLE_DOFIT(1));  // left out of the fit
    {
      TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
      // The arguments are channel, standard index, signal and concentration; the plot takes the
      // concentration as x and the signal as y.
      page.AddStandardPoint(1, 0, 120.5, 2.0);
      page.AddStandardPoint(1, 1, 300.0, 4.0);
      TStdFrameForm* frame = page.Frame(1);
      QCOMPARE(frame->PointSeries->Count(), 1);
      QCOMPARE(frame->PointSeries->GetXV(0), 2.0);
      QCOMPARE(frame->PointSeries->GetYV(0), 120.5);
      // The excluded standard keeps its numbered row but has an empty signal text and no point in
      // the plot.
      QCOMPARE(frame->ListView->topLevelItemCount(), 2);
      QCOMPARE(frame->ListView->topLevelItem(0)->text(0), QStringLiteral("1"));
      QCOMPARE(frame->ListView->topLevelItem(0)->text(1), QStringLiteral("120.50"));
      QCOMPARE(frame->ListView->topLevelItem(0)->text(2), QStringLiteral("2.0000"));
      QCOMPARE(frame->ListView->topLevelItem(1)->text(0), QStringLiteral("2"));
      QCOMPARE(frame->ListView->topLevelItem(1)->text(1), QString());
      page.SetLeftAxisRange(1, -5, 50);
      QCOMPARE(page.LeftAxisMinimum(1), -5.0);
      QCOMPARE(page.LeftAxisMaximum(1), 50.0);
      page.SetCorrelationText(1, QStringLiteral("r=0.999"));
      page.AddCurvePoint(1, 1.0, 60.0);
      page.ClearCurves();
      QCOMPARE(frame->PointSeries->Count(), 0);
      QCOMPARE(frame->CurveSeries->Count(), 0);
      QCOMPARE(frame->R2Label->text(), QString());
      QCOMPARE(frame->ListView->topLevelItemCount(), 0);
      QCOMPARE(page.LeftAxisMinimum(7), 0.0);  // no such channel
      // A fit of the method's curves draws on the page.
      FitCalibration(*method_, *measurement_);
      // ClearCurves had emptied this label, so the text shows that the fit reached the page
      // without being handed it.
      QCOMPARE(frame->R2Label->text(), QStringLiteral("0.00000"));
    }
    // The fit must also run with no page to draw on; a display pointer left over from the block
    // above would be dangling here.
    FitCalibration(*method_, *measurement_);  // the page is gone: nothing draws
  }

  void standardsFramesKeepTheirPlaces() {
    // The last field comes back as the frame's Mode, and StoreFrameLayout writes it out again as
    // the flag.
    method_->StdLayouts[0] = WINDOW_LAYOUT{15, 25, 0, 0, 1};
    method_->StdLayouts[1] = WINDOW_LAYOUT{INT32_MAX, INT32_MAX, 0, 0, 0};
    TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
    QCOMPARE(page.Frame(0)->pos(), QPoint(15, 25));
    QCOMPARE(page.Frame(0)->Mode, uint8_t(1));
    // The test does not fix the default place; it only makes sure that INT32_MAX is not used as a
    // coordinate.
    QVERIFY(page.Frame(1)->x() >= 0 && page.Frame(1)->x() < 10000);  // no stored place
    page.Frame(2)->move(70, 80);
    // Moving a frame is followed by this call, which copies the current positions into the
    // method's layouts.
    page.StoreFrameLayout();
    QCOMPARE(method_->StdLayouts[2].Left, 70);
    QCOMPARE(method_->StdLayouts[2].Top, 80);
    QCOMPARE(method_->StdLayouts[0].Flag, uint8_t(1));
  }
 private:
  // As members these outlive the page that each case builds as a local.
  IMainWindowPanels panels_;
  FakeSamplePageHost host_;
};

QTEST_MAIN(tst_SamplePage)
#include "tst_SamplePage.moc"
