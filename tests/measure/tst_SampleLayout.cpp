// Where Tile, Cascade and Vertical put the frames of the sample page, by
// channel configuration and by the channels whose lamp is in use, on a fixed
// virtual screen.
#include <optional>
#include <QPoint>
#include <QRect>
#include <QScrollArea>
#include <QSize>
#include <QTabBar>
#include <QTest>

#include "core/IMainWindowPanels.h"
#include "measure/FakeSamplePageHost.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "link/Instrument.h"
#include "measure/PageLayout.h"
#include "measure/TPlotFrameForm.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "support/FreshState.h"

namespace {
// Each case starts from fresh method and measurement state with no stored layouts, then sets the
// configuration, the lamps or the stored places. It builds a page over that state and either calls
// one of the arranging methods or looks at what the constructor did. The geometry read back from
// the frames is compared with rectangles worked out from W and H in integer arithmetic, and in the
// arranging cases the table's stored layout is checked too.
constexpr int W = 1200;
constexpr int H = 700;
using Rects = QList<QRect>;  // plots A, B, C (null: hidden), then the table

// Takes right and bottom as exclusive edges, while QRect's two-point constructor includes its
// second corner, hence the - 1. R(0, 350, 1200, 700) is 1200 wide and 350 high, and neighbouring
// rectangles can share an edge value without overlapping.
QRect R(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }

// Records a hidden plot as a null rectangle so that it compares equal to "none" in the tables,
// whatever geometry it still has.
Rects Layout(const TSampleForm& page) {
  Rects r;
  for (int c = 0; c < 3; ++c) r << (page.PlotFrame(c)->isHidden() ? QRect() : page.PlotFrame(c)->geometry());
  r << page.SampleFrame()->geometry();
  return r;
}
}  // namespace

class tst_SampleLayout : public QObject, public PerCaseState {
  Q_OBJECT
  IMainWindowPanels panels_;
  FakeSamplePageHost host_;

 private slots:
  // Fixes the screen figures so that the cascade step (1366 / 16 = 85) and the default extents
  // (1366 / 4 = 341, 768 / 4 = 192) do not depend on the machine.
  void initTestCase() { PageLayout::SetScreenSize(QSize(1366, 768)); }
  void init() {
    NewState();
    // INT32_MAX stands for "nothing stored", so no case inherits a place.
    for (auto& layout : method_->SmpLayouts) layout = WINDOW_LAYOUT{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 0};
  }
  void cleanup() {
    FreeState();
  }

  void tileAndVertical_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<QList<int>>("inUse");
    QTest::addColumn<Rects>("tile");
    QTest::addColumn<Rects>("vertical");
    const QRect none;
    const QRect lowerHalf = R(0, H / 2, W, H);
    const QRect band = R(0, 0, W, H / 2);
    QTest::newRow("A alone") << 0 << QList<int>{0, 1, 2} << Rects{band, none, none, lowerHalf}
                             << Rects{band, none, none, lowerHalf};
    // All three lamps are in use, yet only C is expected: the configuration limits the plots
    // before the lamps do.
    QTest::newRow("C alone") << 2 << QList<int>{0, 1, 2} << Rects{none, none, band, lowerHalf}
                             << Rects{none, none, band, lowerHalf};
    // With two plots, Vertical cuts the height at 700 / 3 = 233 and 1400 / 3 = 466; the table
    // takes the last part, 234 high.
    QTest::newRow("A+B, both in use")
        << 3 << QList<int>{0, 1} << Rects{R(0, 0, W / 2, H / 2), R(W / 2, 0, W, H / 2), none, lowerHalf}
        << Rects{R(0, 0, W, H / 3), R(0, H / 3, W, 2 * H / 3), none, R(0, 2 * H / 3, W, H)};
    QTest::newRow("A+B, only B in use") << 3 << QList<int>{1} << Rects{none, band, none, lowerHalf}
                                        << Rects{none, band, none, lowerHalf};
    // The null table rectangle under "vertical" means that Vertical leaves the table where Tile
    // put it.
    QTest::newRow("B+C, neither in use: only the table moves")
        << 5 << QList<int>{0} << Rects{none, none, none, lowerHalf} << Rects{none, none, none, QRect()};
    QTest::newRow("A+B+C, A and C in use")
        << 6 << QList<int>{0, 2} << Rects{R(0, 0, W / 2, H / 2), none, R(W / 2, 0, W, H / 2), lowerHalf}
        << Rects{R(0, 0, W, H / 3), none, R(0, H / 3, W, 2 * H / 3), R(0, 2 * H / 3, W, H)};
    // In Vertical, A and B share the top third, so three plots and the table still fit in three
    // rows.
    QTest::newRow("A+B+C, all in use: thirds with (2W)/3")
        << 6 << QList<int>{0, 1, 2}
        << Rects{R(0, 0, W / 3, H / 2), R(W / 3, 0, (2 * W) / 3, H / 2), R((2 * W) / 3, 0, W, H / 2), lowerHalf}
        << Rects{R(0, 0, W / 2, H / 3), R(W / 2, 0, W, H / 3), R(0, H / 3, W, 2 * H / 3), R(0, 2 * H / 3, W, H)};
  }
  void tileAndVertical() {
    QFETCH(int, config);
    QFETCH(QList<int>, inUse);
    QFETCH(Rects, tile);
    QFETCH(Rects, vertical);
    method_->ChannelParams.ChannelConfig = static_cast<uint16_t>(config);
    for (int c = 0; c < 3; ++c) measurement_->LampStates[c] = inUse.contains(c) ? LampInUse : LampStopped;
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    page.resize(W, H);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    page.TileWindows();
    Rects got = Layout(page);
    // A plot the configuration alone names fills the band even when hidden;
    // compare only the shown ones.
    for (int c = 0; c < 3; ++c) QCOMPARE(got[c], tile[c]);
    QCOMPARE(got[3], tile[3]);
    QCOMPARE(page.SampleFrame()->TabSet->width(), W / 2);
    // The fields are left, top, width, height and flag; entry 3 belongs to the table. Its height
    // is H - H / 2, so an odd height would lose no pixel.
    QCOMPARE(method_->SmpLayouts[3], (WINDOW_LAYOUT{0, H / 2, W, H - H / 2, 0}));

    // Vertical neither stores the layout nor changes the tab width.
    const QRect before = page.SampleFrame()->geometry();
    // 77 is a width that neither arrangement would choose, so any change by Vertical would show.
    page.SampleFrame()->TabSet->setFixedWidth(77);
    page.ArrangeVertical();
    got = Layout(page);
    for (int c = 0; c < 3; ++c) QCOMPARE(got[c], vertical[c]);
    QCOMPARE(got[3], vertical[3].isNull() ? before : vertical[3]);
    QCOMPARE(page.SampleFrame()->TabSet->width(), 77);
    QCOMPARE(method_->SmpLayouts[3], (WINDOW_LAYOUT{0, H / 2, W, H - H / 2, 0}));
  }

  // Step a sixteenth of the screen width; every window half the page; the
  // configuration's plots in channel order whether shown or not, then the
  // table.
  void cascade_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<QList<int>>("channels");
    QTest::newRow("B") << 1 << QList<int>{1};
    QTest::newRow("A+C") << 4 << QList<int>{0, 2};
    QTest::newRow("A+B+C") << 6 << QList<int>{0, 1, 2};
  }
  void cascade() {
    QFETCH(int, config);
    QFETCH(QList<int>, channels);
    method_->ChannelParams.ChannelConfig = static_cast<uint16_t>(config);
    // C stays hidden but must still take its step in the cascade, which the loop below checks
    // through its geometry.
    measurement_->LampStates[2] = LampStopped;
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    page.resize(W, H);
    page.show();
    page.CascadeWindows();
    // The step comes from the screen, not the page. With A+B+C the plots start at 0, 85 and 170
    // and the table at 255, both across and down.
    const int d = 1366 / 16;
    const QSize size(W / 2, H / 2);
    int step = 0;
    for (int c : channels) {
      QCOMPARE(page.PlotFrame(c)->geometry(), QRect(QPoint(step * d, step * d), size));
      ++step;
    }
    QVERIFY(page.PlotFrame(2)->isHidden() || !channels.contains(2));
    QCOMPARE(page.SampleFrame()->geometry(), QRect(QPoint(step * d, step * d), size));
    QCOMPARE(method_->SmpLayouts[3], (WINDOW_LAYOUT{step * d, step * d, W / 2, H / 2, 0}));
    QCOMPARE(page.SampleFrame()->TabSet->width(), W / 4);
  }

  // A stored extent below 100 (or none) gives a quarter of the screen.
  void storedExtents() {
    // The width 50 is below 100 and becomes 341, while the height 300 is kept. The next entry is
    // the reverse: its width is kept and the missing height becomes 192.
    method_->SmpLayouts[0] = WINDOW_LAYOUT{10, 20, 50, 300, 0};
    method_->SmpLayouts[1] = WINDOW_LAYOUT{30, 40, 400, INT32_MAX, 0};
    // The layouts must be stored before this point: no arranging method runs here, so the
    // constructor alone places the frames.
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    QCOMPARE(page.PlotFrame(0)->geometry(), QRect(10, 20, 1366 / 4, 300));
    QCOMPARE(page.PlotFrame(1)->geometry(), QRect(30, 40, 400, 768 / 4));
  }

 private:
};

QTEST_MAIN(tst_SampleLayout)
#include "tst_SampleLayout.moc"
