// The pasted frames under the mouse (snapping, moving, resizing), the plot
// frame's plot as the sample page shows it, its menu commands, and the
// display settings dialog.
#include <cmath>
#include <optional>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "core/IMainWindowPanels.h"
#include "measure/FakeSamplePageHost.h"
#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/MessageTable.h"
#include "core/WindowRoutines.h"
#include "link/Instrument.h"
#include "measure/PageLayout.h"
#include "measure/TPlotFrameForm.h"
#include "measure/TSampleForm.h"
#include "measure/TSaveMapForm.h"
#include "support/FreshState.h"
#include "support/ScriptedPresenter.h"

namespace {
// A parent of 800 x 600 with one plot frame at (100, 100), 300 x 200.
struct FrameOnPage {
  Instrument instrument;
  QWidget parent;
  TPlotFrameForm* frame;
  FrameOnPage(Method& method, Measurement& measurement, Session& session) : instrument(method, measurement, session) {
    parent.resize(800, 600);
    frame = new TPlotFrameForm(instrument, method, measurement, session, 0, &parent);
    frame->setGeometry(100, 100, 300, 200);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    frame->Plot->grab();  // lays out the plot body
  }
  // Press at `at` on `widget`, drag by `by`, release.
  void Drag(QWidget* widget, QPoint at, QPoint by) {
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseMove(widget, at + by);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at + by);
  }
};
}  // namespace

class tst_PlotFrames : public QObject, public PerCaseState {
  Q_OBJECT
  IMainWindowPanels panels_;
  FakeSamplePageHost host_;

 private slots:
  void init() {
    NewState();
  }
  void cleanup() {
    FreeState();
  }

  void snapping_data() {
    QTest::addColumn<QRect>("dropped");
    QTest::addColumn<QRect>("snapped");
    QTest::newRow("left at 7") << QRect(7, 50, 300, 200) << QRect(0, 50, 300, 200);
    QTest::newRow("left at -9") << QRect(-9, 50, 300, 200) << QRect(0, 50, 300, 200);
    QTest::newRow("left at 10 stays") << QRect(10, 50, 300, 200) << QRect(10, 50, 300, 200);
    QTest::newRow("right 5 short") << QRect(495, 50, 300, 200) << QRect(500, 50, 300, 200);
    QTest::newRow("right 9 over") << QRect(509, 50, 300, 200) << QRect(500, 50, 300, 200);
    // The top goes to 0 first, then the bottom edge rule puts it back.
    QTest::newRow("bottom 3 short, top at 4") << QRect(40, 4, 300, 593) << QRect(40, 7, 300, 593);
    QTest::newRow("bottom 6 short") << QRect(40, 394, 300, 200) << QRect(40, 400, 300, 200);
  }
  void snapping() {
    QFETCH(QRect, dropped);
    QFETCH(QRect, snapped);
    QCOMPARE(TPasteFrameForm::SnapToParent(dropped, QSize(800, 600)), snapped);
  }

  // Dragged by the plot's margin: dropped with its left edge at 7 it sticks
  // to 0; with its right edge 5 px short of the parent's it lies flush.
  void dragByMargin() {
    FrameOnPage page(*method_, *measurement_, *session_);
    TMyPlot* plot = page.frame->Plot;
    const TRect body = plot->BodyRect();
    QVERIFY(body.Left > 4);
    const QPoint margin(2, body.Top + 10);  // left of the body
    page.Drag(plot, margin, QPoint(-93, 0));
    QCOMPARE(page.frame->geometry(), QRect(0, 100, 300, 200));
    page.Drag(plot, margin, QPoint(495, 0));
    QCOMPARE(page.frame->geometry(), QRect(500, 100, 300, 200));
  }

  void pressInsideBodyDoesNotMove() {
    FrameOnPage page(*method_, *measurement_, *session_);
    TMyPlot* plot = page.frame->Plot;
    const TRect body = plot->BodyRect();
    page.Drag(plot, QPoint(body.Left + 20, body.Top + 20), QPoint(60, 40));
    QCOMPARE(page.frame->geometry(), QRect(100, 100, 300, 200));
    QVERIFY(!page.frame->Dragging());
  }

  // The border images resize by their hit code; the opposite edges stay.
  void borderResizes() {
    FrameOnPage page(*method_, *measurement_, *session_);
    page.Drag(page.frame->RightImage, QPoint(1, 100), QPoint(50, 0));
    QCOMPARE(page.frame->geometry(), QRect(100, 100, 350, 200));
    QCOMPARE(page.frame->HitCode, int(HitRight));
    page.Drag(page.frame->BottomImage, QPoint(2, 1), QPoint(0, -30));  // bottom-left corner
    QCOMPARE(page.frame->HitCode, int(HitBottomLeft));
    QCOMPARE(page.frame->geometry(), QRect(100, 100, 350, 170));
    // Never below the minimum size.
    page.Drag(page.frame->TopImage, QPoint(150, 1), QPoint(0, 500));
    QCOMPARE(page.frame->geometry(), QRect(100, 170, 350, 100));
  }

  // The plot as the sample page shows it: time labels in seconds, split 20
  // on the time axis, no right axis, and on a 1366-wide screen in thirds no
  // two time labels overlap.
  void plotSetUp() {
    PageLayout::SetScreenSize(QSize(1366, 768));
    method_->MeasureParams.ReadTime = 15;
    method_->ChannelParams.ChannelConfig = 6;
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    page.resize(1366, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.TileWindows();
    for (int c = 0; c < 3; ++c) {
      TMyPlot* plot = page.Plot(c);
      QCOMPARE(plot->BottomAxis()->SplitValue(), 20);
      QCOMPARE(plot->LeftAxis()->SplitValue(), 25);
      QVERIFY(!plot->RightAxis()->Visible());
      QCOMPARE(plot->BottomAxis()->Maximum(), 750.0);
      QCOMPARE(plot->BottomAxis()->Title(), QStringLiteral("Time (sec.)"));
      QVERIFY(!plot->AllowZoom);
      QVERIFY(!plot->BufferedDisplay());
      const QImage picture = plot->grab().toImage();
      QVERIFY(!picture.isNull());
      const QStringList texts = plot->BottomAxis()->LabelTexts();
      QCOMPARE(texts, (QStringList{"0.00", "3.00", "6.00", "9.00", "12.00", "15.00"}));
      const QList<TRect> rects = plot->BottomAxis()->LabelRects();
      for (int i = 1; i < rects.size(); ++i) QVERIFY2(rects[i - 1].Right < rects[i].Left, qPrintable(texts[i]));
      // The top title, aligned on the body's left edge, stays inside.
      QVERIFY(plot->BodyRect().Left - plot->fontMetrics().horizontalAdvance(plot->TopAxis()->Title()) / 2 >= 0);
    }
    QVERIFY(!page.PlotFrame(0)->DebugBar->isVisible());
  }

  // Live readings on the shown page draw only their new segments into the
  // plots' kept pictures (the frames' plots are unbuffered): no plot is
  // redrawn, yet each shows what a full redraw shows, the line over the grid.
  void liveReadingsDrawOnlyNewSegments() {
    method_->MeasureParams.ReadTime = 15;
    method_->ChannelParams.ChannelConfig = 6;
    method_->SystemParams.AutoDraw = 0;
    for (int c = 0; c < 3; ++c) {
      method_->SystemParams.Low[c] = 0;
      method_->SystemParams.High[c] = 1000;
      method_->SystemParams.PlotBackColor[c] = static_cast<int32_t>(clWhite);
    }
    method_->SystemParams.ShowHorzGrid = 1;
    method_->SystemParams.ShowVertGrid = 1;
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    page.resize(1200, 700);
    page.ApplyPlotColors();
    page.ResetAxes();
    int draws[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) page.Plot(c)->OnBeforeDraw = [&draws, c](TMyPlot*) { ++draws[c]; };
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.TileWindows();
    // Laid out and drawn: each plot shows a kept picture, no redraw pending.
    QTRY_VERIFY(page.Plot(0)->LiveCanvas() && page.Plot(1)->LiveCanvas() && page.Plot(2)->LiveCanvas());
    QCoreApplication::processEvents();
    QVERIFY(page.Plot(0)->LiveCanvas() && page.Plot(1)->LiveCanvas() && page.Plot(2)->LiveCanvas());
    const int before[3] = {draws[0], draws[1], draws[2]};
    for (int i = 0; i < 300; ++i) {
      const float v = static_cast<float>(500 + 300 * std::sin(i / 15.0));
      page.AddReading(DOUBLE_CHANNEL_DATA_STRUCT(v, v * 0.5f, v * 0.25f));
      QCoreApplication::processEvents();
    }
    for (int c = 0; c < 3; ++c) {
      TMyPlot* plot = page.Plot(c);
      QCOMPARE(plot->GetSeries(0)->Count(), 300);
      QCOMPARE(draws[c], before[c]);
      const QImage live = plot->grab().toImage();
      QCOMPARE(draws[c], before[c]);
      plot->Invalidate();
      const QImage full = plot->grab().toImage();
      QCOMPARE(draws[c], before[c] + 1);
      QCOMPARE(live, full);
    }
  }

  void saveBitmap() {
    ScriptedPresenter presenter;
    QTemporaryDir dir;
    FrameOnPage page(*method_, *measurement_, *session_);
    presenter.QueueSaveFile(dir.filePath(QStringLiteral("trace.png")));
    page.frame->SaveItem->trigger();
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("trace.bmp"))));
    QCOMPARE(QImage(dir.filePath(QStringLiteral("trace.bmp"))).size(), page.frame->Plot->size());
    presenter.QueueSaveFile(QString());  // cancelled: nothing written
    page.frame->SaveItem->trigger();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
  }

  void playPauseStopEvents() {
    FrameOnPage page(*method_, *measurement_, *session_);
    QStringList seen;
    page.frame->OnPlay = [&](TPlotFrameForm*) { seen << "play"; };
    page.frame->OnPause = [&](TPlotFrameForm*) { seen << "pause"; };
    page.frame->OnStop = [&](TPlotFrameForm*) { seen << "stop"; };
    page.frame->PlayBtn->click();
    page.frame->PauseBtn->click();
    page.frame->StopBtn->click();
    QCOMPARE(seen, (QStringList{"play", "pause", "stop"}));
    QVERIFY(page.frame->StopBtn->isChecked() && !page.frame->PlayBtn->isChecked());
    page.frame->ZoomBtn->click();
    QVERIFY(page.frame->Plot->AllowZoom);
  }

  // Apply: a bad field shows message 0 and stores nothing; good fields
  // store the ranges and the read time and span the time axes.
  void settingsApply_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("range no number") << QStringLiteral("BLowEdit") << QStringLiteral("abc");
    QTest::newRow("range above 3000") << QStringLiteral("CHighEdit") << QStringLiteral("3000.5");
    QTest::newRow("read time no integer") << QStringLiteral("ReadTimeEdit") << QStringLiteral("1.5");
    QTest::newRow("read time above 3600") << QStringLiteral("ReadTimeEdit") << QStringLiteral("3601");
  }
  void settingsApply() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    ScriptedPresenter presenter;
    method_->SystemParams.Low[1] = -1;
    method_->SystemParams.High[1] = 1;
    method_->MeasureParams.ReadTime = 20;
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    TSaveMapForm dialog(instrument, *method_, *measurement_, &page);
    QCOMPARE(dialog.BLowEdit->text(), QStringLiteral("-1.0"));
    dialog.BLowEdit->setText(QStringLiteral("-5"));
    dialog.BHighEdit->setText(QStringLiteral("250.5"));
    dialog.ReadTimeEdit->setText(QStringLiteral("15"));
    dialog.findChild<QLineEdit*>(field)->setText(text);
    dialog.AcceptBtn->click();
    QCOMPARE(presenter.Texts(), QStringList{MessageText(0)});
    QCOMPARE(method_->SystemParams.Low[1], -1.0);
    QCOMPARE(method_->SystemParams.High[1], 1.0);
    QCOMPARE(method_->MeasureParams.ReadTime, uint16_t(20));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    dialog.findChild<QLineEdit*>(field)->setText(field == "ReadTimeEdit" ? QStringLiteral("15") : QStringLiteral("1"));
    if (field == "BLowEdit") dialog.BLowEdit->setText(QStringLiteral("-5"));
    dialog.AcceptBtn->click();
    QCOMPARE(presenter.Texts().size(), 1);
    QCOMPARE(method_->SystemParams.Low[1], -5.0);
    QCOMPARE(method_->SystemParams.High[1], 250.5);
    QCOMPARE(method_->MeasureParams.ReadTime, uint16_t(15));
    for (int c = 0; c < 3; ++c) QCOMPARE(page.Plot(c)->BottomAxis()->Maximum(), 750.0);
    QCOMPARE(page.Plot(1)->LeftAxis()->Minimum(), -5.0);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }

  // The grid and automatic-scale boxes act at once; Cancel keeps them.
  void settingsBoxesSurviveCancel() {
    method_->SystemParams.ShowHorzGrid = 1;
    method_->SystemParams.ShowVertGrid = 1;
    method_->SystemParams.AutoDraw = 0;
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    page.ApplyPlotColors();
    TSaveMapForm dialog(instrument, *method_, *measurement_, &page);
    QVERIFY(dialog.AHighEdit->isEnabled());
    dialog.HorzGridCheckBox->click();
    dialog.AutoCheckBox->click();
    QCOMPARE(method_->SystemParams.ShowHorzGrid, uint8_t(0));
    QVERIFY(!page.Plot(2)->LeftAxis()->Grid()->Visible());
    QCOMPARE(method_->SystemParams.AutoDraw, uint8_t(1));
    QVERIFY(!dialog.AHighEdit->isEnabled());
    dialog.Canncel->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(method_->SystemParams.ShowHorzGrid, uint8_t(0));
    QCOMPARE(method_->SystemParams.ShowVertGrid, uint8_t(1));
    QCOMPARE(method_->SystemParams.AutoDraw, uint8_t(1));
  }

  // Rows per configuration: shown rows and their tops.
  void settingsRows_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<QList<int>>("tops");  // edit tops of A, B, C; -1 hidden
    QTest::addColumn<int>("gridTop");
    QTest::newRow("A") << 0 << QList<int>{81, -1, -1} << 140;
    QTest::newRow("B") << 1 << QList<int>{-1, 82, -1} << 140;
    QTest::newRow("C") << 2 << QList<int>{-1, -1, 81} << 140;
    QTest::newRow("A+C") << 4 << QList<int>{68, -1, 97} << 170;
    QTest::newRow("B+C") << 5 << QList<int>{-1, 68, 97} << 170;
    QTest::newRow("A+B+C") << 6 << QList<int>{39, 82, 125} << 170;
  }
  void settingsRows() {
    QFETCH(int, config);
    QFETCH(QList<int>, tops);
    QFETCH(int, gridTop);
    method_->ChannelParams.ChannelConfig = static_cast<uint16_t>(config);
    Instrument instrument(*method_, *measurement_, *session_);
    TSaveMapForm dialog(instrument, *method_, *measurement_);
    QLineEdit* edits[3] = {dialog.AHighEdit, dialog.BHighEdit, dialog.CHighEdit};
    QLineEdit* lows[3] = {dialog.ALowEdit, dialog.BLowEdit, dialog.CLowEdit};
    for (int c = 0; c < 3; ++c) {
      QCOMPARE(!edits[c]->isHidden(), tops[c] >= 0);
      QCOMPARE(!lows[c]->isHidden(), tops[c] >= 0);
      if (tops[c] >= 0) QCOMPARE(edits[c]->y(), tops[c]);
    }
    QCOMPARE(dialog.HorzGridCheckBox->y(), gridTop);
  }

 private:
};

QTEST_MAIN(tst_PlotFrames)
#include "tst_PlotFrames.moc"
