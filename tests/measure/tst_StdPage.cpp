// The standards page: which frames show, the three layouts, and the channel
// frame's exclusion, deletion and equation-kind change with the refit they
// cause; the calibration's drawing into the frames.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QScrollArea>
#include <QSize>
#include <QStringLiteral>
#include <QTest>
#include <optional>
#include <QTreeWidget>

#include "core/IMainWindowPanels.h"
#include "measure/ISamplePageHost.h"
#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "core/Calibration.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/StdListKeeper.h"
#include "link/Instrument.h"
#include "measure/PageLayout.h"
#include "measure/SampleGridView.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "measure/TStdForm.h"
#include "measure/TStdFrameForm.h"
#include "support/ScriptedPresenter.h"
#include "support/FreshState.h"
#include "support/SampleListsBuilder.h"

namespace {

// Standards of channel A with the given (concentration, IF), measured,
// numbered in table order; the sample lists after them numbered too.
void AddStandards(Measurement& measurement, SampleListsBuilder& lists, const QList<QPair<float, float>>& points,
                  bool measured = true) {
  // Counting starts at 0, so the first standard is "Std.0", which the frame's table shows as row
  // 0.
  int i = 0;
  for (const auto& [conc, signal] : points) {
    auto s = lists.Standard(QStringLiteral("Std.%1").arg(i), QStringLiteral("STD - %1").arg(i));
    // Each value goes into all three channels alike, so a case that looks at channel 0 finds
    // exactly the points it listed.
    s.Conc({conc, conc, conc}).If({signal, signal, signal});
    s->Measured = measured ? 1 : 0;
    ++i;
  }
  // Numbering waits until the whole table is in. A case that adds blanks or unknowns afterwards
  // and needs their numbers calls this again itself.
  RenumberAllSamples(measurement);
}

// The row must exist: topLevelItem() gives null past the end, and the last line dereferences it.
void Select(TStdFrameForm* frame, int row) {
  frame->ListView->setCurrentItem(frame->ListView->topLevelItem(row));
  frame->ListView->topLevelItem(row)->setSelected(true);
}

// Runs the handler of the opening menu by hand and reads what it did to the two actions. The row
// stays selected afterwards, and the cases rely on that: the DoFitItemClick() or DeleteItemClick()
// that follows acts on it.
bool PopupEnabled(TStdFrameForm* frame, int row) {
  Select(frame, row);
  frame->StdSampleDoFitPopupMenuPopup();
  const bool on = frame->DoFitItem->isEnabled();
  // QVERIFY returns without a value and so cannot stand in a function returning bool; a mismatch
  // is logged instead. True still needs both actions enabled.
  if (frame->DeleteItem->isEnabled() != on) qWarning("Delete does not follow DoFit");
  return on && frame->DeleteItem->isEnabled();
}

}  // namespace

// Each case builds its page on the fresh state that init() made, calls the frame's handlers
// directly and checks the widgets as well as the stored method and measurement. The page is a
// local of the case, so it is destroyed before cleanup() frees the state it was built on.
class tst_StdPage : public QObject, public PerCaseState {
  Q_OBJECT
  IMainWindowPanels panels_;
  ISamplePageHost host_;

 private slots:
  // Fixes the size that the cascade steps are worked out from, so the expected positions do not
  // depend on the screen the test runs on.
  void initTestCase() { PageLayout::SetScreenSize(QSize(1366, 768)); }

  void init() {
    NewState();
    // Has to come before the page is built, because the frames take their places from these
    // entries on construction. A case that wants a stored place overwrites its entry first.
    for (auto& layout : method_->StdLayouts) layout = WINDOW_LAYOUT{INT32_MAX, INT32_MAX, 0, 0, 1};
  }
  void cleanup() {
    FreeState();
  }

  void showChannelsFollowsTheConfiguration_data() {
    QTest::addColumn<int>("config");
    // One character for each of the frames 0, 1 and 2: "101" means A and C show and B is hidden.
    QTest::addColumn<QString>("shown");
    QTest::newRow("A") << 0 << "100";
    QTest::newRow("B") << 1 << "010";
    QTest::newRow("C") << 2 << "001";
    QTest::newRow("A+B") << 3 << "110";
    QTest::newRow("A+C") << 4 << "101";
    QTest::newRow("B+C") << 5 << "011";
    QTest::newRow("A+B+C") << 6 << "111";
    // 9 matches none of the configurations 0 to 6, so the frames must stay as the first
    // ShowChannels() left them. The body starts from 4, A+C, hence "101".
    QTest::newRow("unknown keeps the frames") << 9 << "101";
  }
  void showChannelsFollowsTheConfiguration() {
    QFETCH(int, config);
    QFETCH(QString, shown);
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(4, 2, 3, 8).StdUnits(1, 0, 3);
    TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
    page.ShowChannels();  // A+C first
    // Writing the method does not touch the page; the frames change at the next ShowChannels().
    method_->ChannelParams.ChannelConfig = static_cast<uint16_t>(config);
    page.ShowChannels();
    // The page itself is never shown here, so isVisible() would be false for every frame.
    // isHidden() tells whether the frame was hidden on its own account.
    for (int c = 0; c < 3; ++c) QCOMPARE(!page.Frame(c)->isHidden(), shown[c] == u'1');
    // Titles follow in every case.
    QCOMPARE(page.Frame(1)->TitlePanel->text(), QStringLiteral("Se"));
    // The units come from StdUnits(1, 0, 3): 3 gives ng/mL on frame 2 and 1 gives ug/L on frame 0.
    // The texts must be right on hidden frames too, as for frame 2 in row "A".
    QCOMPARE(page.Frame(2)->Plot->BottomAxis()->Title(), QStringLiteral("Conc. [ng/mL]"));
    QCOMPARE(page.Frame(0)->ListView->headerItem()->text(2), QStringLiteral("Conc. [ug/L]"));
  }

  // On the page (a scroll box of the dark role) the element symbol is drawn
  // in a dark colour on the white plot, and the captions are not cut nor
  // covered by the values beside them.
  void symbolAndCaptionsReadableOnThePage() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(6, 2, 8, 6);
    TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
    page.resize(900, 900);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.ShowChannels();
    TStdFrameForm* frame = page.Frame(0);
    QCOMPARE(frame->TitlePanel->text(), QStringLiteral("As"));
    // Leaves two pixels off each side, so that an edge of the panel is not counted as part of the
    // symbol.
    const QRect inside = frame->TitlePanel->contentsRect().adjusted(2, 2, -2, -2);
    const QImage symbol = frame->TitlePanel->grab(inside).toImage();
    int dark = 0;
    // Lightness runs from 0 to 255, so a symbol in a light colour on the white plot would add next
    // to nothing to the count.
    for (int y = 0; y < symbol.height(); ++y)
      for (int x = 0; x < symbol.width(); ++x) dark += symbol.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    QVERIFY2(dark > 10, qPrintable(QString::number(dark)));
    for (QLabel* caption : {frame->Label1, frame->Label2, frame->Label3}) {
      QVERIFY2(caption->width() >= caption->sizeHint().width(), qPrintable(caption->text()));
      // right() is the last column inside the caption, left + width - 1, so a strict "less than"
      // means that the two share no column.
      QVERIFY(caption->geometry().right() < frame->EquationList->x());
      QVERIFY(caption->geometry().right() < frame->EquationLabel->x());
    }
    QVERIFY(frame->EquationLabel->geometry().right() < frame->width());
  }

  void verticalLeavesNoGapForHiddenFrames() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(5, 2, 3, 8);  // B+C
    TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
    page.resize(1000, 800);
    page.ShowChannels();
    page.ArrangeVertical();
    // Frame 0 is hidden and must take no room: frame 1 stands at the top and frame 2 one frame
    // height below it. A slot kept for frame 0 would push them to h and 2 * h.
    const int h = page.Frame(1)->height();
    QCOMPARE(page.Frame(1)->pos(), QPoint(0, 0));
    QCOMPARE(page.Frame(2)->pos(), QPoint(0, h));
    QCOMPARE(method_->StdLayouts[2].Top, h);   // stored
    method_->ChannelParams.ChannelConfig = 2;  // C alone
    page.ShowChannels();
    page.ArrangeVertical();
    QCOMPARE(page.Frame(2)->pos(), QPoint(0, 0));
  }

  void cascadeStepsBySixteenthsOfTheScreen() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(6, 2, 3, 8);
    TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
    page.ShowChannels();
    page.CascadeWindows();
    QCOMPARE(page.Frame(0)->pos(), QPoint(0, 0));
    // The step is 1366 / 16 = 85 in whole pixels. It is taken from the width for both directions;
    // the height would give 768 / 16 = 48.
    QCOMPARE(page.Frame(1)->pos(), QPoint(85, 85));
    QCOMPARE(page.Frame(2)->pos(), QPoint(170, 170));
    method_->ChannelParams.ChannelConfig = 4;  // B hidden
    page.ShowChannels();
    page.CascadeWindows();
    // Steps count the shown frames and not the channel numbers: with B hidden, C is the second
    // frame and moves one step, 85, instead of two.
    QCOMPARE(page.Frame(2)->pos(), QPoint(85, 85));
    QCOMPARE(method_->StdLayouts[2].Left, 85);
  }

  void tileWrapsAtTheScrollBoxWidth() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(6, 2, 3, 8);
    TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
    page.ShowChannels();
    const int w = page.Frame(0)->width();
    const int h = page.Frame(0)->height();
    page.show();
    // Room for two frames and 20 pixels more, so the third has to start a new row.
    page.resize(2 * w + 20, 900);
    // Applies the new size to the scroll box at once. Otherwise the layout would wait for the
    // event loop, and tiling would work with the old width.
    page.layout()->activate();
    QCOMPARE(page.ScrollBox()->width(), 2 * w + 20);
    page.TileWindows();
    QCOMPARE(page.Frame(0)->pos(), QPoint(0, 0));
    QCOMPARE(page.Frame(1)->pos(), QPoint(w, 0));
    QCOMPARE(page.Frame(2)->pos(), QPoint(0, h));
    page.resize(3 * w + 20, 900);
    page.layout()->activate();
    page.TileWindows();
    QCOMPARE(page.Frame(2)->pos(), QPoint(2 * w, 0));
  }

  void framesComeBackWhereTheyWereLeft() {
    // Stored before the page exists, since the constructor is what reads it.
    method_->StdLayouts[1] = WINDOW_LAYOUT{40, 50, 0, 0, 1};
    TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
    QCOMPARE(page.Frame(1)->pos(), QPoint(40, 50));
    QCOMPARE(page.Frame(1)->Mode, uint8_t(1));
    QVERIFY(!page.Frame(1)->ListView->isHidden());
    // right() + 1 is the first column after the list, and 8 more pixels of margin end the frame.
    // The width thus includes the open list.
    QCOMPARE(page.Frame(1)->width(), page.Frame(1)->ListView->geometry().right() + 1 + 8);
    page.Frame(2)->move(7, 9);
    page.StoreFrameLayout();
    QCOMPARE(method_->StdLayouts[2].Left, 7);
    QCOMPARE(method_->StdLayouts[2].Top, 9);
    QCOMPARE(method_->StdLayouts[2].Flag, uint8_t(1));
  }

  void aPressOnTheCaptionsMovesTheFrame() {
    TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
    page.resize(1200, 900);
    page.show();
    TStdFrameForm* frame = page.Frame(0);
    frame->move(100, 100);
    QTest::mousePress(frame->TitlePanel, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(frame->Dragging());
    // The handler takes a global position, so the press point is mapped first. Moving it by (30,
    // 20) takes the frame from (100, 100) to (130, 120).
    frame->ContinueMouseDrag(frame->TitlePanel->mapToGlobal(QPoint(5, 5)) + QPoint(30, 20));
    frame->EndMouseDrag();
    QCOMPARE(frame->pos(), QPoint(130, 120));
  }

  void drawingFollowsTheFit() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(0, 2);
    TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
    AddStandards(*measurement_, lists, {{0, 5}, {1, 105}, {2, 205}, {4, 405}});
    // The flags run parallel to StdList by index, and 1 keeps that standard out of the fit.
    measurement_->StdDeleteList.GetItems(3)->Value = 1;  // the last left out
    // Nothing below asks for a redraw: the frame follows the fit by itself, which is why the page
    // is built beforehand.
    FitCalibration(*method_, *measurement_);
    TStdFrameForm* frame = page.Frame(0);
    // The signal axis up to the last standard in the fit; the
    // concentration axis over every standard.
    QCOMPARE(frame->Plot->LeftAxis()->Maximum(), 205 * 1.05);
    QCOMPARE(frame->Plot->BottomAxis()->Maximum(), 4 * 1.05);
    QCOMPARE(frame->PointSeries->Count(), 3);
    // A straight line needs just its two ends.
    QCOMPARE(frame->CurveSeries->Count(), 2);
    QCOMPARE(frame->ListView->topLevelItemCount(), 4);
    QCOMPARE(frame->ListView->topLevelItem(3)->text(0), QStringLiteral("4"));
    // An excluded standard keeps its row and number, but its signal and concentration cells are
    // blank.
    QCOMPARE(frame->ListView->topLevelItem(3)->text(1), QString());
    QCOMPARE(frame->ListView->topLevelItem(3)->text(2), QString());
    QCOMPARE(frame->ListView->topLevelItem(1)->text(1), QStringLiteral("105.00"));
    QCOMPARE(frame->ListView->topLevelItem(1)->text(2), QStringLiteral("1.0000"));
    // The three remaining points lie exactly on IF = 100 C + 5, so the correlation is a full 1.
    QCOMPARE(frame->R2Label->text(), QStringLiteral("1.00000"));
    QVERIFY(!frame->EquationLabel->text().isEmpty());

    // Set in the method past the equation list; the next fit must bring the list to the same
    // index.
    method_->CurveType[0] = 2;
    FitCalibration(*method_, *measurement_);
    QVERIFY(frame->CurveSeries->Count() >= 99 && frame->CurveSeries->Count() <= 101);
    QCOMPARE(frame->EquationList->currentIndex(), 2);
    // The zero standard reads 5, yet the curve starts at 0: it is drawn from the foot of the
    // signal axis, and its last point stays below the top, 205 * 1.05 = 215.25.
    QCOMPARE(frame->CurveSeries->GetYV(0), 0.0);
    QVERIFY(frame->CurveSeries->GetYV(frame->CurveSeries->Count() - 1) < frame->Plot->LeftAxis()->Maximum());
  }

  void exclusionKeepsTwoStandardsInTheFit() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(0, 2);
    TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
    AddStandards(*measurement_, lists, {{1, 10}, {2, 20}, {4, 40}});
    FitCalibration(*method_, *measurement_);
    TStdFrameForm* frame = page.Frame(0);
    frame->ListView->clearSelection();
    // The current item is cleared as well as the selection, so that neither can point the handler
    // at a row.
    frame->ListView->setCurrentItem(nullptr);
    frame->StdSampleDoFitPopupMenuPopup();
    QVERIFY(!frame->DoFitItem->isEnabled());  // nothing selected

    QVERIFY(PopupEnabled(frame, 1));
    frame->DoFitItemClick();
    QCOMPARE(measurement_->StdDeleteList.GetItems(1)->Value, uint8_t(1));
    QCOMPARE(frame->PointSeries->Count(), 2);  // refitted: the last standard is measured
    // With row 1 out, rows 0 and 2 are the last two in the fit, so neither may be excluded or
    // deleted.
    QVERIFY(!PopupEnabled(frame, 0));
    QVERIFY(!PopupEnabled(frame, 2));
    QVERIFY(PopupEnabled(frame, 1));  // the excluded one comes back
    frame->DoFitItemClick();
    QCOMPARE(measurement_->StdDeleteList.GetItems(1)->Value, uint8_t(0));
    QCOMPARE(frame->PointSeries->Count(), 3);

    // All three standards are back in the fit here, so the running measurement alone is what
    // disables the menu.
    measurement_->Measuring = 1;
    QVERIFY(!PopupEnabled(frame, 1));
    measurement_->Measuring = 0;
    measurement_->Run.RemeasureMode = 1;
    // While remeasuring, just the row being measured is barred; row 1 stays open to change.
    measurement_->Run.CurrentSample = measurement_->StdList.GetItems(2);
    QVERIFY(!PopupEnabled(frame, 2));
    QVERIFY(PopupEnabled(frame, 1));
  }

  void exclusionRecomputesTheSamplesFromTheirSignals() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(0, 2);
    TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
    // The first three lie on IF = 10 C; the last reads 100 where that line gives 80, so it bends
    // the fit until it is excluded.
    AddStandards(*measurement_, lists, {{1, 10}, {2, 20}, {4, 40}, {8, 100}});
    lists.SampleBlank("0", "B1").Measured({2, 0, 0}, {0, 0, 0});
    lists.Unknown("0", "U1").Measured({30, 0, 0}, {0, 0, 0});
    RenumberAllSamples(*measurement_);
    FitCalibration(*method_, *measurement_);
    TStdFrameForm* frame = page.Frame(0);
    Select(frame, 3);
    frame->DoFitItemClick();  // the bent top standard out: C = IF / 10
    // 30 / 10 = 3. The blank's 0.2 must not be taken off again, as 2.8 would fail.
    QVERIFY(std::fabs(measurement_->UnkList.GetItems(0)->Conc[0] - 3.0f) < 1e-4f);
    QVERIFY(std::fabs(measurement_->UnkBlankList.GetItems(0)->Conc[0] - 0.2f) < 1e-4f);
  }

  // The sample page's table on the same measurement follows a refit made on
  // the standards page without a repaint of its own.
  void refitShowsInTheSampleTable() {
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm samplePage(instrument, *method_, *measurement_, *session_, panels_, host_);
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(0, 2);
    TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
    AddStandards(*measurement_, lists, {{1, 10}, {2, 20}, {4, 40}, {8, 100}});
    lists.Unknown("0", "U1").Measured({30, 0, 0}, {0, 0, 0});
    RenumberAllSamples(*measurement_);
    FitCalibration(*method_, *measurement_);
    const QAbstractItemModel* table = samplePage.SampleFrame()->Grid->model();
    QCOMPARE(table->rowCount(), 1);  // nothing has asked it to follow the lists yet
    TStdFrameForm* frame = page.Frame(0);
    Select(frame, 3);
    frame->DoFitItemClick();
    // The row there with empty lists, four standards and one unknown. The plain FitCalibration()
    // above left the count at 1, so it is the frame's click that makes the table follow.
    QCOMPARE(table->rowCount(), 1 + 4 + 1);
  }

  void deletingTheFirstStandardKeepsTheOthersFlags() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(0, 2);
    TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
    AddStandards(*measurement_, lists, {{1, 10}, {2, 20}, {4, 40}, {8, 80}});
    lists.Unknown("0", "U1");
    RenumberAllSamples(*measurement_);
    // With row 2 excluded, three standards are in the fit, so deleting one still leaves two and
    // the menu allows it.
    measurement_->StdDeleteList.GetItems(2)->Value = 1;
    measurement_->CurrentSampleNo = 4;  // the sample is next
    FitCalibration(*method_, *measurement_);
    TStdFrameForm* frame = page.Frame(0);
    QVERIFY(PopupEnabled(frame, 0));
    ScriptedPresenter presenter;  // Yes to the question about the measured standard
    frame->DeleteItemClick();
    QCOMPARE(presenter.Texts().size(), 1);
    QCOMPARE(measurement_->StdList.Count(), 3);
    // Both lists must shrink together, or each flag after the deleted row would belong to the
    // wrong standard. The 1 therefore moves from index 2 to index 1.
    QCOMPARE(measurement_->StdDeleteList.Count(), 3);
    QCOMPARE(measurement_->StdDeleteList.GetItems(0)->Value, uint8_t(0));
    QCOMPARE(measurement_->StdDeleteList.GetItems(1)->Value, uint8_t(1));
    QCOMPARE(measurement_->StdDeleteList.GetItems(2)->Value, uint8_t(0));
    QCOMPARE(measurement_->StdList.GetItems(0)->Conc[0], 2.0f);
    QCOMPARE(measurement_->StdList.GetItems(0)->SeqNo, 0);
    // The unknown moves up from 4 to 3, so CurrentSampleNo has to follow it; left at 4, it would
    // no longer name this row.
    QCOMPARE(measurement_->UnkList.GetItems(0)->SeqNo, 3);
    // The sample stays the row measured next.
    QCOMPARE(FindSampleByKey(*measurement_, measurement_->CurrentSampleNo), measurement_->UnkList.GetItems(0));
    QCOMPARE(frame->ListView->topLevelItemCount(), 3);
  }

  void equationChangeBeforeAnyMeasuredStandardStoresNothing() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(0, 2);
    TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
    AddStandards(*measurement_, lists, {{1, 10}, {2, 20}}, false);
    // 9 is planted as a value no refit would give: the line through these points makes 30 / 10 =
    // 3, so any recalculation would show.
    lists.Unknown("0", "U1").If({30, 0, 0}).Conc({9, 0, 0});
    // Changing the index emits the same signal as a choice by the user, which runs the frame's
    // handler.
    page.Frame(0)->EquationList->setCurrentIndex(2);
    QCOMPARE(method_->CurveType[0], 0);
    QCOMPARE(measurement_->UnkList.GetItems(0)->Conc[0], 9.0f);
    QCOMPARE(page.Frame(0)->EquationList->currentIndex(), 2);  // until the next fit
  }

  void equationChangeRefitsAndRecomputesTheSamples() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(0, 2);
    TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
    // IF = C^2 + 10 C over four standards: exact for the quadratic.
    AddStandards(*measurement_, lists, {{0, 0}, {1, 11}, {2, 24}, {4, 56}});
    lists.SampleBlank("0", "B1").Measured({11, 0, 0}, {0, 0, 0});
    // The stored signal already holds the sample-blank deduction.
    lists.Unknown("0", "U1").Measured({24, 0, 0}, {0, 0, 0});
    RenumberAllSamples(*measurement_);
    // A first fit of kind 0 gives the list change something to replace, and the straight line's
    // two curve points are what the count below is held against.
    FitCalibration(*method_, *measurement_);
    page.Frame(0)->EquationList->setCurrentIndex(2);
    QCOMPARE(method_->CurveType[0], 2);
    QCOMPARE(page.Frame(0)->CurveSeries->Count() > 2, true);
    // C(IF) for the quadratic through the standards, without the blanks'
    // concentration taken off a second time.
    QVERIFY(std::fabs(measurement_->UnkList.GetItems(0)->Conc[0] - EvalCurve(*method_, 0, 24)) < 1e-5);
    QVERIFY(std::fabs(measurement_->UnkBlankList.GetItems(0)->Conc[0] - EvalCurve(*method_, 0, 11)) < 1e-5);
    // 24 = 2 * 2 + 10 * 2, so the answer is 2. Deducting the blank's concentration, about 1 for a
    // signal of 11, would give about 1.
    QVERIFY(std::fabs(measurement_->UnkList.GetItems(0)->Conc[0] - 2.0f) < 0.05f);
  }
};

// The pages are widgets and need a full application object, which this macro creates before
// running the cases.
QTEST_MAIN(tst_StdPage)
#include "tst_StdPage.moc"
