// The sample page's live drawing rules, peak-marker labels, Stop, New
// measurement, the remeasure and dilute entries, the take-over of
// remeasured readings and the dilution dialog.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QSize>
#include <QStringLiteral>
#include <QTableWidget>
#include <QTest>
#include <optional>
#include <QToolButton>
#include <QTreeWidget>

#include "core/IMainWindowPanels.h"
#include "measure/FakeSamplePageHost.h"
#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "measure/SampleRows.h"
#include "foundation/MessageTable.h"
#include "core/MethodSnapshot.h"
#include "core/StdListKeeper.h"
#include "link/Instrument.h"
#include "link/PtyPair.h"
#include "link/TVtComm32.h"
#include "measure/PageLayout.h"
#include "measure/TPlotFrameForm.h"
#include "measure/TSampleDiluteForm.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "measure/TSelectChannelForm.h"
#include "platform/SerialPortNames.h"
#include "support/FreshState.h"
#include "support/ScriptedPresenter.h"
#include "widgets/ModalDialogs.h"
#include "widgets/TManualWarnForm.h"

// Runs the sample page against fresh method, measurement and session state and checks what each
// command leaves behind. Most cases follow one path: put rows and settings into the shared state,
// build an Instrument and a TSampleForm on it, call one page command, then read the result from
// the lists, the Run record, the widgets or the message texts. Settings read at construction, such
// as the channel elements and the locale, have to be in place before the page is built. The
// dilution and channel dialogs are also tested alone, without a page. Instrument and page are
// locals of a case, so they are gone before cleanup frees the state.
class tst_SampleCommands : public QObject, public PerCaseState {
  Q_OBJECT
  IMainWindowPanels panels_;
  // Passed to each page as its way out to the main window. Cases that care about a callback assign
  // it before building the page.
  FakeSamplePageHost host_;

 private slots:
  // The size is fixed for the whole run because chineseBackground() expects a picture of exactly
  // 1366 x 768.
  void initTestCase() { PageLayout::SetScreenSize(QSize(1366, 768)); }
  void init() {
    NewState();
    // stop() and newMeasurement() store lambdas that capture their own locals by reference. A new
    // host drops them, so a later case cannot call into variables that no longer exist.
    host_ = FakeSamplePageHost();
  }
  void cleanup() {
    FreeState();
  }

  // A full time axis stops the live display and raises Play, or with
  // Repeat down starts over at x = 0; Play then clears what a stop left.
  void fullPlot_data() {
    QTest::addColumn<bool>("repeat");
    QTest::newRow("stops") << false;
    QTest::newRow("repeat restarts at x = 0") << true;
  }
  void fullPlot() {
    QFETCH(bool, repeat);
    method_->MeasureParams.ReadTime = 0;
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    // An axis of 0..3 is full with four points, so the five readings below reach one point past
    // the end and show what happens after the axis has filled.
    page.Plot(0)->BottomAxis()->SetMinMax(0, 3);
    page.PlotFrame(0)->RepeatBtn->setChecked(repeat);
    page.PlotFrame(0)->PlayBtnClick();
    QVERIFY(page.ShowLive());
    for (int i = 0; i < 5; ++i) page.AddReading(DOUBLE_CHANNEL_DATA_STRUCT(1, 2, 3));
    TMySeries* a = page.Plot(0)->GetSeries(0);
    if (repeat) {
      // Points 0..3 filled the axis and were cleared; point 4 starts at 0.
      QCOMPARE(a->Count(), 1);
      QCOMPARE(a->GetXV(0), 0.0);
      QVERIFY(page.ShowLive());
    } else {
      QVERIFY(!page.ShowLive());
      // The flag remembers that the old curve is still on the plots. The next Play has to clear it
      // first, or new points would follow the finished run.
      QCOMPARE(page.ClearOnPlay, uint8_t(1));
      for (int c = 0; c < 3; ++c) QVERIFY(!page.PlotFrame(c)->PlayBtn->isChecked());
      // Play is pressed on the second frame, yet the series checked belongs to the first plot:
      // live display and its clearing are shared by the whole page, not kept per frame.
      page.PlotFrame(1)->PlayBtnClick();
      QCOMPARE(a->Count(), 0);
      QCOMPARE(page.ClearOnPlay, uint8_t(0));
      QVERIFY(page.ShowLive());
      page.PlotFrame(1)->PauseBtnClick();
      QVERIFY(!page.ShowLive());
      // Pause has already ended the live display here. Stop must still raise the flag again, so
      // that the next Play begins on empty plots.
      page.PlotFrame(1)->StopBtnClick();
      QCOMPARE(page.ClearOnPlay, uint8_t(1));
    }
  }

  // During a real-time scan a repeat-list row every ScanInterval x 50 points,
  // one column per channel of the configuration.
  void realTimeRows() {
    method_->ChannelParams.ChannelConfig = 5;  // B+C
    // 2 x 50 gives one row every 100 points. With 201 points the last index is 200, which just
    // earns the third row; 200 points would give only two.
    method_->ScanInterval = 2;
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    // The scan has to be started before the readings are added, since the rows belong to a running
    // real-time scan.
    measurement_->Live().StartScan(false);
    page.AddReadings(std::vector<DOUBLE_CHANNEL_DATA_STRUCT>(201, DOUBLE_CHANNEL_DATA_STRUCT(1, 2.345f, 3)));
    QTreeWidget* list = page.SampleFrame()->RepeatList;
    QCOMPARE(list->topLevelItemCount(), 3);  // points 0, 100, 200
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("2"));
    // Column 1 holds channel B because configuration 5 leaves A out, so A's value 1 appears
    // nowhere. 2.345f lies slightly above 2.345 and therefore rounds up to 2.35.
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("2.35"));
    QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("3.00"));
  }

  void peakLabelPlacement_data() {
    QTest::addColumn<QPoint>("p");
    QTest::addColumn<QPoint>("expected");
    // Plot rectangle: left 10, top 20, width 300; label 50 x 12.
    QTest::newRow("right and above") << QPoint(100, 100) << QPoint(105, 95);
    // The normal place is 5 right of the point: 260 + 5 + 50 = 315 passes the right edge 10 + 300
    // = 310. The label flips to the left side instead: 260 - 5 - 50 = 205.
    QTest::newRow("too far right") << QPoint(260, 100) << QPoint(205, 95);
    // The y value is the label's bottom edge. Normally 30 - 5 = 25, which puts the top at 13,
    // above the plot's top of 20. The label then goes below the point: 30 + 5 + 12 = 47.
    QTest::newRow("too high") << QPoint(100, 30) << QPoint(105, 47);
    // The two flips are independent, so a point near the top right corner gets both: x = 205 and y
    // = 47.
    QTest::newRow("both") << QPoint(260, 30) << QPoint(205, 47);
  }
  void peakLabelPlacement() {
    QFETCH(QPoint, p);
    QFETCH(QPoint, expected);
    // The position is worked out from plain numbers by a static function, so no page or painted
    // plot is needed. The last three arguments are the rectangle's left, top and width.
    QCOMPARE(TSampleForm::PeakLabelPosition(p, QSize(50, 12), 10, 20, 300), expected);
  }

  // The marker's label reads the time the bottom axis shows at that point.
  void peakLabelTimeIsTheAxisTime() {
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    TMyPlot* plot = page.Plot(0);
    QString axis;
    // The axis is asked through its own label handler, and the marker text is then held to the
    // same scale: 50 points to a unit, so 750 / 50 = 15. If only one of the two changed its
    // factor, this case would fail.
    plot->OnGetAxisLabel(plot, plot->BottomAxis(), 0, 750, axis);
    QCOMPARE(axis.toDouble(), 15.0);
    QCOMPARE(TSampleForm::PeakLabelText(750, 8.5), QStringLiteral("15.00,8.50"));
  }

  // A full plot draws the markers (and survives the paint); below full it
  // draws none.
  void peakMarkersPaint() {
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    page.resize(1200, 700);
    page.show();
    // ValueToPoint depends on the plot's laid-out size, so the page is sized, shown and tiled
    // before anything is drawn or measured.
    page.TileWindows();
    TMyPlot* plot = page.Plot(0);
    plot->BottomAxis()->SetMinMax(0, 20);
    plot->LeftAxis()->SetMinMax(-10, 10);
    // Twenty readings on an axis of 0..20, flat at 1 except for a peak of 8 at point 7 and a dip
    // of -6 at point 12. Both lie inside the left axis of -10..10, so neither extreme is cut off.
    for (int i = 0; i < 20; ++i) page.AddReading(DOUBLE_CHANNEL_DATA_STRUCT(float(i == 7 ? 8 : i == 12 ? -6 : 1), 0, 0));
    const QImage picture = plot->grab().toImage();
    QPoint peak;
    // Converts the known peak to its pixel with the plot's own scale. The checks then look 3
    // pixels to the right and 3 below, one on each arm of the cross, and not at the centre, where
    // the curve itself passes.
    plot->ValueToPoint(7, 8, &peak);
    // The blue cross at the highest point.
    QCOMPARE(picture.pixelColor(peak + QPoint(3, 0)), QColor(Qt::blue));
    QCOMPARE(picture.pixelColor(peak + QPoint(0, 3)), QColor(Qt::blue));
  }

  // Stop: flags, stop-all on the line, busy window freed, menus back; a
  // remeasure in progress is dropped and the row keeps its result.
  void stop() {
    SAMPLE_PARAMS* row = AddSampleRow(measurement_->UnkList, 0);
    // This result and the single trace are the values that must survive. The remeasure buffer gets
    // a different reading, 99, so a wrong take-over would be visible in the row.
    row->Reading[0][0] = 5.5f;
    row->SD[0] = 0.25f;
    row->DataList->Add(TDoubleChannelDataList());

    PtyPair pty;
    QVERIFY(pty.Ok());
    // The mapping must exist before the link opens COM8, because it leads that name to the
    // pseudo-terminal. What the link sends can then be read from the other end.
    SerialPortNames::SetMapping({{QStringLiteral("COM8"), pty.SlavePath()}});
    Instrument instrument(*method_, *measurement_, *session_);  // its link on the pseudo-terminal
    TVtComm32& link = instrument.Link();
    link.SetPortA(QStringLiteral("COM8"));
    QVERIFY(link.Open());
    // Nothing on the pseudo-terminal answers the link, so its connected state is set directly.
    LinkTestAccess::SetConnected(link, true);

    // Both variables start at the opposite of what Stop must report, so the later checks pass only
    // if the host callbacks were really called.
    bool stopButton = true;
    bool toolBar = false;
    host_.enableStopButton = [&](bool on) { stopButton = on; };
    host_.enableToolBar = [&](bool on) { toolBar = on; };

    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    // A second, guarded pointer watches the window itself. Stop has to clear the page's pointer
    // and also destroy the object, and these are checked separately.
    QPointer<TManualWarnForm> busy = new TManualWarnForm();
    page.ManualWarnForm = busy;
    measurement_->Run.CurrentSample = row;
    measurement_->Run.RemeasureMode = 1;
    // These values describe a remeasure in progress that interrupted list type 1. Dropping it must
    // bring CurrentListType back from 3 to the saved 1 and set CurrentRepeat to this count of 3.
    measurement_->Run.RemeasureCount = 3;
    measurement_->Run.SavedListType = 1;
    measurement_->Run.CurrentListType = 3;
    measurement_->Run.RemeasureBuffer.Reading[0][0] = 99.0f;
    measurement_->Run.RemeasureBuffer.DataList->Add(TDoubleChannelDataList());
    page.SampleFrame()->RepeatList->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("1")}));
    // The menu is taken off by hand so that the check after Stop can show it was put back.
    page.Plot(0)->SetPopupMenu(nullptr);
    page.AddReading(DOUBLE_CHANNEL_DATA_STRUCT(1, 1, 1));
    measurement_->Measuring = 1;
    measurement_->Live().StartScan(false);
    measurement_->Live().StartCapture(CaptureList::ReferenceLight);
    measurement_->Live().StartCapture(CaptureList::SampleLight);
    page.MonitorRunning = 1;
    page.OnReferenceLight = 1;
    measurement_->StopRequested = 0;

    // Everything above is state of a running measurement. One call must undo all of it, and the
    // checks below go through it group by group: line, host, flags, window, remeasure, row.
    page.StopMeasurement();

    const QByteArray frame = pty.Read();
    // The size check also shows that a single 12-byte frame was sent and nothing followed it.
    QCOMPARE(frame.size(), 12);
    QCOMPARE(frame.mid(2, 5).toHex(' '), QByteArray("00 00 01 01 01"));  // stop-all
    QVERIFY(!stopButton);
    QVERIFY(toolBar);
    QCOMPARE(measurement_->StopRequested.load(), uint8_t(1));
    QCOMPARE(measurement_->Run.StopPressed, uint8_t(1));
    QCOMPARE(measurement_->Run.StopRequest, uint8_t(1));
    QCOMPARE(measurement_->Measuring.load(), uint8_t(0));
    QCOMPARE(measurement_->Live().Mode(), LiveMode::Idle);
    QVERIFY(!measurement_->Live().Capturing(CaptureList::ReferenceLight));
    QVERIFY(!measurement_->Live().Capturing(CaptureList::SampleLight));
    QCOMPARE(page.MonitorRunning.load(), uint8_t(0));
    QCOMPARE(page.OnReferenceLight.load(), uint8_t(0));
    QVERIFY(!page.ManualWarnForm);
    // The page drops its pointer at once, but the window may be deleted only when events are
    // processed, so this check waits for it.
    QTRY_VERIFY(busy.isNull());
    QCOMPARE(page.Plot(0)->PopupMenu(), page.PlotFrame(0)->PlotMenu);
    // The remeasure is dropped; the row keeps its result.
    QCOMPARE(measurement_->Run.RemeasureMode, uint8_t(0));
    QCOMPARE(measurement_->CurrentRepeat, 3);
    QVERIFY(!measurement_->Run.CurrentSample);
    QVERIFY(!measurement_->Run.LastSample);
    QCOMPARE(measurement_->Run.CurrentListType, 1);
    QCOMPARE(measurement_->Run.RemeasureBuffer.Reading[0][0], 0.0f);
    QCOMPARE(measurement_->Run.RemeasureBuffer.DataList->Count(), 0);
    QCOMPARE(page.SampleFrame()->RepeatList->topLevelItemCount(), 0);
    QCOMPARE(page.Plot(0)->GetSeries(0)->Count(), 0);
    QCOMPARE(row->Reading[0][0], 5.5f);
    QCOMPARE(row->SD[0], 0.25f);
    QCOMPARE(row->DataList->Count(), 1);
  }

  // New: the lists emptied, the standards rebuilt from the concentration
  // rows, the method snapshot restored, the header emptied.  Cancel at the
  // unsaved-results guard: false and nothing changed.
  void newMeasurement() {
    // Three concentration rows from which New must build three standards, replacing the single one
    // added to StdList below.
    for (double conc : {0.0, 1.0, 2.0}) {
      CONC_PARAMS row;
      row.Conc[0] = conc;
      measurement_->ConcList.Add(row);
    }
    AddSampleRow(measurement_->StdBlankList, 0);
    AddSampleRow(measurement_->StdList, 1);
    AddSampleRow(measurement_->UnkList, 2);
    // A mark of 1 on an old standard. After New the list must hold one entry per rebuilt standard,
    // each standing for a row that has not been marked, so this 1 must not be carried over.
    measurement_->StdDeleteList.Add(SAMPLE_DOFIT(1));
    measurement_->CurrentSampleNo = 3;
    measurement_->CurrentRepeat = 2;
    method_->CurveCoef[1][1] = 4.5;
    session_->CurrentUserInfo = USER_PARAMS();
    session_->CurrentUserInfo.SetName(QStringLiteral("analyst"));
    // The method in force came from a data file.
    method_->MeasureParams.ReadTime = 15;
    // The order matters: the snapshot is taken while ReadTime is 15, and 40 is written only
    // afterwards. Taken later it would hold 40 as well, and the check could not tell a restored
    // method from an untouched one.
    SaveMethodSnapshot(*method_);
    method_->MeasureParams.ReadTime = 40;
    method_->SystemParams.DataFileOpen = 1;

    int refreshed = 0;
    int reset = 0;
    host_.refreshAfterNewMeasurement = [&] { ++refreshed; };
    host_.resetAfterNewMeasurement = [&] { ++reset; };
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    page.FileHead.SetFileName(QStringLiteral("/data/run.afd"));
    page.FileHead.LoadedFlag = 1;
    measurement_->Run.StandardsDone = 1;
    measurement_->Run.SampleBlanksDone = 1;
    measurement_->LocatePending = true;
    measurement_->Run.BlankReadingList.Add(DOUBLE_CHANNEL_DATA_STRUCT(1, 2, 3));
    page.SampleFrame()->RepeatList->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("1")}));

    // The refused run comes first, while all the state is still filled, so the checks can show
    // that the guard is asked before anything is cleared.
    page.UnsavedResultsGuard = [] { return false; };
    QVERIFY(!page.NewMeasurement());
    QCOMPARE(measurement_->StdBlankList.Count(), 1);
    QCOMPARE(measurement_->UnkList.Count(), 1);
    QCOMPARE(measurement_->CurrentSampleNo, 3);
    QCOMPARE(method_->CurveCoef[1][1], 4.5);
    QCOMPARE(method_->MeasureParams.ReadTime, uint16_t(40));
    QCOMPARE(page.FileHead.GetFileName(), QStringLiteral("/data/run.afd"));
    QCOMPARE(measurement_->Run.StandardsDone, uint8_t(1));
    // Both counters only go up, so a sum of 0 means that neither host callback ran.
    QCOMPARE(refreshed + reset, 0);

    page.UnsavedResultsGuard = [] { return true; };
    QVERIFY(page.NewMeasurement());
    QCOMPARE(measurement_->StdBlankList.Count(), 0);
    QCOMPARE(measurement_->UnkList.Count(), 0);
    QCOMPARE(measurement_->StdList.Count(), 3);
    QCOMPARE(measurement_->StdList.GetItems(2)->Conc[0], 2.0f);
    QCOMPARE(measurement_->StdDeleteList.Count(), 3);
    QCOMPARE(measurement_->StdDeleteList.GetItems(0)->Value, uint8_t(0));
    QCOMPARE(measurement_->CurrentSampleNo, 0);
    QCOMPARE(measurement_->CurrentRepeat, 0);
    // The 4.5 was already set when the snapshot was saved, so a restore alone could not produce
    // this 0. New clears the fit result itself.
    QCOMPARE(method_->CurveCoef[1][1], 0.0);
    QCOMPARE(method_->MeasureParams.ReadTime, uint16_t(15));
    QCOMPARE(method_->SystemParams.DataFileOpen, uint8_t(0));
    QCOMPARE(page.FileHead.GetFileName(), QString());
    // The header is not left wholly blank: the file name goes, and the operator is filled in from
    // the user of the session.
    QCOMPARE(page.FileHead.GetOperator(), QStringLiteral("analyst"));
    QCOMPARE(page.FileHead.LoadedFlag, uint8_t(0));
    QCOMPARE(measurement_->Run.StandardsDone, uint8_t(0));
    QCOMPARE(measurement_->Run.SampleBlanksDone, uint8_t(0));
    QVERIFY(!measurement_->LocatePending);
    QCOMPARE(measurement_->Run.BlankReadingList.Count(), 0);
    QCOMPARE(page.SampleFrame()->RepeatList->topLevelItemCount(), 0);
    QCOMPARE(refreshed, 1);
    QCOMPARE(reset, 1);
  }

  // Any measured row counts, carrier and sample blanks too: a crash offers
  // them for restore, so New, Open and Exit ask before they go.
  void nothingMeasured() {
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    // The last argument false adds the row without a measurement. A row that merely exists must
    // not count as a result.
    AddSampleRow(measurement_->StdList, 2, false);
    QVERIFY(page.NothingMeasured());
    AddSampleRow(measurement_->StdBlankList, 0);
    QVERIFY(!page.NothingMeasured());
    // Empties the lists so that the next answer depends on the sample blank alone and not on the
    // carrier blank still being there.
    measurement_->ClearSampleLists();
    AddSampleRow(measurement_->UnkBlankList, 1);
    QVERIFY(!page.NothingMeasured());
  }

  // The list type and reading count a remeasure runs with, by row kind.
  void remeasureRow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("remeasure");
    QTest::addColumn<bool>("blankRemeasure");
    QTest::addColumn<int>("listType");
    QTest::addColumn<int>("count");
    // The carrier blank is the odd one out. It raises BlankRemeasureMode instead of RemeasureMode,
    // and no current sample is set for it.
    QTest::newRow("carrier blank") << 0 << false << true << 0 << 1;
    QTest::newRow("first standard") << 1 << true << false << 1 << 4;
    QTest::newRow("other standard") << 2 << true << false << 1 << 3;
    QTest::newRow("sample blank") << 3 << true << false << 2 << 1;
    QTest::newRow("sample") << 4 << true << false << 3 << 5;
  }
  void remeasureRow() {
    QFETCH(int, key);
    QFETCH(bool, remeasure);
    QFETCH(bool, blankRemeasure);
    QFETCH(int, listType);
    QFETCH(int, count);
    AddSampleRow(measurement_->StdBlankList, 0);
    AddSampleRow(measurement_->StdList, 1);
    AddSampleRow(measurement_->StdList, 2);
    AddSampleRow(measurement_->UnkBlankList, 3);
    AddSampleRow(measurement_->UnkList, 4);
    // Three different counts make the expected number show which setting was used: 4 for the first
    // standard, 3 for the other and 5 for the sample.
    method_->MeasureParams.StdZeroRepeat = 4;
    method_->MeasureParams.StdRepeat = 3;
    method_->MeasureParams.UnkRepeat = 5;
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    int started = 0;
    page.StartMeasureHook = [&] { ++started; };
    // The list type in force before the remeasure. It must be kept in SavedListType, from where it
    // can be put back when the remeasure ends or is dropped.
    measurement_->Run.CurrentListType = 2;
    page.RemeasureRow(key);
    QCOMPARE(started, 1);
    QCOMPARE(measurement_->Run.RemeasureMode != 0, remeasure);
    QCOMPARE(measurement_->Run.BlankRemeasureMode != 0, blankRemeasure);
    QCOMPARE(measurement_->Run.CurrentListType, listType);
    QCOMPARE(measurement_->Run.RemeasureCount, count);
    QCOMPARE(measurement_->Run.SavedListType, 2);
    QCOMPARE(measurement_->Run.CurrentSample, blankRemeasure ? nullptr : FindSampleByKey(*measurement_, key));
  }

  // A sample of the sample list while the last row is an unfinished sample
  // blank: message 218, nothing starts.  Keys no row bears start nothing.
  void remeasureRefusals() {
    ScriptedPresenter presenter;
    AddSampleRow(measurement_->StdList, 0);
    AddSampleRow(measurement_->UnkList, 1);
    SAMPLE_PARAMS* blank = AddSampleRow(measurement_->UnkBlankList, 2);  // numbered last
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    int started = 0;
    page.StartMeasureHook = [&] { ++started; };
    // Key 1 is refused because the highest numbered row, 2, is a sample blank and SampleBlanksDone
    // is still 0.
    page.RemeasureRow(1);
    QCOMPARE(presenter.Texts(), QStringList{MessageText(218)});
    QCOMPARE(measurement_->Run.RemeasureMode, uint8_t(0));
    QVERIFY(!measurement_->Run.CurrentSample);
    page.RemeasureRow(0);  // a standard is allowed
    QCOMPARE(started, 1);
    // The hook only counts and no measurement follows, so nothing ends the remeasure. The mode is
    // reset by hand before the next request.
    measurement_->Run.RemeasureMode = 0;
    // With the sample blanks marked as done, the same request for key 1 goes through.
    measurement_->Run.SampleBlanksDone = 1;
    page.RemeasureRow(1);
    QCOMPARE(started, 2);
    measurement_->Run.RemeasureMode = 0;
    blank->SeqNo = -1;  // no row numbered 2 any more
    // After the change above, a row does carry the number -1, yet key -1 must still start nothing:
    // negative numbers mean a row without a place in the order. None of these keys brings up a
    // message either.
    for (int key : {-1, 2, 3, 99}) page.RemeasureRow(key);
    QCOMPARE(started, 2);
    QCOMPARE(measurement_->Run.RemeasureMode, uint8_t(0));
    QCOMPARE(presenter.Texts().size(), 1);
  }

  // The row's sample goes to the dilution dialog; without one, message 140.
  void diluteRow() {
    ScriptedPresenter presenter;
    SAMPLE_PARAMS* row = AddSampleRow(measurement_->UnkList, 4);
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    int shown = 0;
    SetModalRunner([&](QDialog& dialog) {
      auto* form = qobject_cast<TSampleDiluteForm*>(&dialog);
      if (!form) return int(QDialog::Rejected);
      ++shown;
      // The edit field is locked until this click, so the runner follows the same order as a user:
      // unlock, type, OK.
      form->ChangeButtonClick();
      form->DiluteMultipleEdit->setText(QStringLiteral("7"));
      form->OkButtonClick();
      return form->result();
    });
    page.DiluteRow(4);
    QCOMPARE(shown, 1);
    QCOMPARE(row->DiluteMultiple, uint16_t(7));
    // No row bears key 5, so the dialog must not open: shown stays at 1 and only the message
    // appears.
    page.DiluteRow(5);
    SetModalRunner({});
    QCOMPARE(shown, 1);
    QCOMPARE(presenter.Texts(), QStringList{MessageText(140)});
  }

  // All channels: at most 20 readings per channel; a buffer with more
  // traces than slots changes nothing (message 233).
  void takeRemeasuredResults() {
    ScriptedPresenter presenter;
    SAMPLE_PARAMS* row = AddSampleRow(measurement_->UnkList, 0);
    // All 20 slots are filled with 7, so any reading left over from the old run would be seen
    // behind the new ones.
    for (int r = 0; r < 20; ++r) row->Reading[1][r] = 7.0f;
    row->SD[1] = 1.0f;
    row->DataList->Add(TDoubleChannelDataList());
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    measurement_->Run.CurrentSample = row;
    for (int i = 0; i < 3; ++i) {
      TDoubleChannelDataList trace;
      trace.Add(DOUBLE_CHANNEL_DATA_STRUCT(float(i), 0, 0));
      measurement_->Run.RemeasureBuffer.DataList->Add(std::move(trace));
      measurement_->Run.RemeasureBuffer.Reading[1][i] = 2.0f + float(i);
    }
    measurement_->Run.RemeasureBuffer.SD[1] = 0.5f;
    // Three traces in the buffer mean three new readings. Slot 2 becomes 2 + 2 = 4 and slot 3 is
    // reset to 0. The row's old trace is replaced, not added to: 3 traces afterwards, not 4. On
    // success the buffer is emptied.
    QVERIFY(page.TakeRemeasuredResults(true));
    QCOMPARE(row->Reading[1][2], 4.0f);
    QCOMPARE(row->Reading[1][3], 0.0f);
    QCOMPARE(row->SD[1], 0.5f);
    QCOMPARE(row->DataList->Count(), 3);
    QCOMPARE(row->DataList->GetItems(2)->GetItems(0)->Get(0), 2.0f);
    QCOMPARE(measurement_->Run.RemeasureBuffer.DataList->Count(), 0);
    QVERIFY(presenter.Texts().isEmpty());

    // 21 traces for 20 slots. The count has to be checked before anything is copied, so the SD of
    // 9 must not reach the row and its three traces stay.
    for (int i = 0; i < 21; ++i) measurement_->Run.RemeasureBuffer.DataList->Add(TDoubleChannelDataList());
    measurement_->Run.RemeasureBuffer.SD[1] = 9.0f;
    QVERIFY(!page.TakeRemeasuredResults(true));
    QCOMPARE(presenter.Texts(), QStringList{MessageText(233)});
    QCOMPARE(row->SD[1], 0.5f);
    QCOMPARE(row->DataList->Count(), 3);
  }

  // Selected channels: only those channels, in readings and trace points;
  // traces of other lengths refuse with message 233.
  void takeSelectedChannels() {
    ScriptedPresenter presenter;
    SAMPLE_PARAMS* row = AddSampleRow(measurement_->UnkList, 0);
    TDoubleChannelDataList old;
    old.Add(DOUBLE_CHANNEL_DATA_STRUCT(1, 1, 1));
    row->DataList->Add(TDoubleChannelDataList(old));
    row->Reading[0][0] = 1.0f;
    row->Reading[2][0] = 1.0f;
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    measurement_->Run.CurrentSample = row;
    TDoubleChannelDataList fresh;
    fresh.Add(DOUBLE_CHANNEL_DATA_STRUCT(8, 8, 8));
    measurement_->Run.RemeasureBuffer.DataList->Add(TDoubleChannelDataList(fresh));
    measurement_->Run.RemeasureBuffer.Reading[0][0] = 8.0f;
    measurement_->Run.RemeasureBuffer.Reading[2][0] = 8.0f;
    // Only the third channel is marked. Inside the trace point its value alone is exchanged, so
    // (1, 1, 1) and (8, 8, 8) give (1, 1, 8).
    measurement_->Run.ChannelReplace[2] = 1;
    QVERIFY(page.TakeRemeasuredResults(false));
    QCOMPARE(row->Reading[0][0], 1.0f);
    QCOMPARE(row->Reading[2][0], 8.0f);
    QCOMPARE(*row->DataList->GetItems(0)->GetItems(0), DOUBLE_CHANNEL_DATA_STRUCT(1, 1, 8));

    // The case relies on the buffer still holding its trace after a take of selected channels,
    // unlike a take of all channels. The added point makes it two points against the row's one, so
    // the points cannot be paired and the take is refused.
    measurement_->Run.RemeasureBuffer.DataList->GetItems(0)->Add(DOUBLE_CHANNEL_DATA_STRUCT());
    measurement_->Run.ChannelReplace[0] = 1;
    QVERIFY(!page.TakeRemeasuredResults(false));
    QCOMPARE(row->Reading[0][0], 1.0f);
    QCOMPARE(presenter.Texts(), QStringList{MessageText(233)});
  }

  // The channel choice after a remeasure: OK is refused while no channel is
  // ticked (configuration A+B+C starts with none), so the new readings are
  // never dropped by an OK.
  void channelChoiceNeedsAChannel_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<bool>("okAtOnce");
    QTest::newRow("A alone") << 0 << true;
    QTest::newRow("B+C") << 5 << false;
    QTest::newRow("A+B+C") << 6 << false;
  }
  void channelChoiceNeedsAChannel() {
    QFETCH(int, config);
    QFETCH(bool, okAtOnce);
    method_->ChannelParams.ChannelConfig = uint16_t(config);
    // The array starts with every channel marked, so the sum of 0 further down shows that the
    // dialog cleared it and did not just leave it alone.
    uint8_t replace[3] = {1, 1, 1};
    TSelectChannelForm form(*method_, nullptr, replace);
    QCOMPARE(form.OKBtn->isEnabled(), okAtOnce);
    // The handler is called directly, past the disabled button, so it has to refuse an empty
    // choice by itself. The result then stays at Rejected, which is also a new dialog's starting
    // value.
    form.OKBtnClick();
    QCOMPARE(form.result(), okAtOnce ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (okAtOnce) return;
    QCOMPARE(replace[0] + replace[1] + replace[2], 0);
    form.ThirdChannelCheckBox->setChecked(true);
    QVERIFY(form.OKBtn->isEnabled());
    form.ThirdChannelCheckBox->setChecked(false);
    QVERIFY(!form.OKBtn->isEnabled());
    form.ThirdChannelCheckBox->setChecked(true);
    // click() does nothing on a disabled button, so the acceptance below also proves that ticking
    // a channel enabled OK again.
    form.OKBtn->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE((QList<int>{replace[0], replace[1], replace[2]}), (QList<int>{0, 0, 1}));
  }

  // Esc in the channel choice would throw the remeasured readings away: it
  // asks first; No keeps the dialog open with its ticks, Yes closes it with
  // nothing replaced.
  void escInChannelChoiceAsks() {
    ScriptedPresenter presenter;
    method_->ChannelParams.ChannelConfig = 6;  // A + B + C
    uint8_t replace[3] = {1, 1, 1};
    TSelectChannelForm form(*method_, nullptr, replace);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.SecondChannelCheckBox->setChecked(true);
    // The answer is queued before the key press because the question is asked and answered while
    // keyClick is still running.
    presenter.QueueAnswer(IDNO);
    QTest::keyClick(&form, Qt::Key_Escape);
    QCOMPARE(presenter.Texts(), QStringList{TSelectChannelForm::DiscardQuestion()});
    QVERIFY(form.isVisible());
    QVERIFY(form.SecondChannelCheckBox->isChecked());
    presenter.QueueAnswer(IDYES);
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    // Yes must leave no channel marked, though B was ticked and the array came in as all ones. The
    // caller then replaces nothing.
    QCOMPARE(replace[0] + replace[1] + replace[2], 0);
  }

  // The dialog shows the multiple with both controls disabled until Edit;
  // OK keeps 1..20 and refuses the rest.
  void dilutionDialog_data() {
    QTest::addColumn<QString>("text");
    // -1 is used for acceptance because 0 is itself a message number, the one for text that is not
    // a whole number. Numbers outside the range get 220.
    QTest::addColumn<int>("message");  // -1: accepted
    QTest::addColumn<int>("stored");
    QTest::newRow("20 kept") << QStringLiteral("20") << -1 << 20;
    QTest::newRow("1 kept") << QStringLiteral(" 1") << -1 << 1;
    QTest::newRow("21 refused") << QStringLiteral("21") << 220 << 3;
    QTest::newRow("0 refused") << QStringLiteral("0") << 220 << 3;
    // Stored in 16 bits, 65537 would wrap to 65537 - 65536 = 1 and look valid, so the range must
    // be checked on the full number.
    QTest::newRow("65537 refused, not 1") << QStringLiteral("65537") << 220 << 3;
    // The same trap from below: -65535 + 65536 = 1.
    QTest::newRow("-65535 refused") << QStringLiteral("-65535") << 220 << 3;
    QTest::newRow("abc") << QStringLiteral("abc") << 0 << 3;
    QTest::newRow("2.5") << QStringLiteral("2.5") << 0 << 3;
  }
  void dilutionDialog() {
    QFETCH(QString, text);
    QFETCH(int, message);
    QFETCH(int, stored);
    ScriptedPresenter presenter;
    SAMPLE_PARAMS sample;
    // The starting multiple of 3 differs from every accepted input, so finding 3 afterwards means
    // that OK stored nothing.
    sample.DiluteMultiple = 3;
    TSampleDiluteForm dialog(*measurement_);
    dialog.SetSample(&sample);
    QCOMPARE(dialog.DiluteMultipleEdit->text(), QStringLiteral("3"));
    QVERIFY(!dialog.DiluteMultipleEdit->isEnabled());
    QVERIFY(!dialog.AutoDiluteCheckBox->isEnabled());
    QCOMPARE(dialog.DiluteMultipleEdit->toolTip(), QStringLiteral("1~20"));
    QTest::mouseClick(dialog.ChangeButton, Qt::LeftButton);
    QVERIFY(dialog.DiluteMultipleEdit->isEnabled());
    QVERIFY(dialog.AutoDiluteCheckBox->isEnabled());
    dialog.DiluteMultipleEdit->setText(text);
    dialog.AutoDiluteCheckBox->setChecked(true);
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    QCOMPARE(sample.DiluteMultiple, uint16_t(stored));
    // The box is ticked in every row of the table, but a refused multiple must keep it from being
    // stored too: OK takes both values or neither.
    QCOMPARE(sample.AutoDilute, uint8_t(message < 0 ? 1 : 0));
    QCOMPARE(dialog.result(), message < 0 ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(presenter.Texts(), message < 0 ? QStringList() : QStringList{MessageText(message)});
  }

  // The label's whole text shows, inside its group box and the dialog.
  void dilutionLabelNotCut() {
    TSampleDiluteForm dialog(*measurement_);
    QLabel* label = dialog.findChild<QLabel*>(QStringLiteral("DiluteMultipleLabel"));
    QVERIFY(label);
    // Compares the label's width with the width of its text in the label's own font, so the check
    // follows whatever font is in use.
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
    const QWidget* box = label->parentWidget();
    QVERIFY(label->geometry().right() < box->width());
    QVERIFY(box->geometry().right() < dialog.OkButton->x());
    QVERIFY(dialog.OkButton->geometry().right() < dialog.width());
  }

  // Top-axis titles at construction: channel A up to index 11 ("Null"),
  // channels B and C up to 10.
  void constructionTitles() {
    // The same index 11 is given to A and B to show the different limits: A gets the name "Null"
    // added, B keeps the bare title. Index 3 is within the limit for C.
    method_->ChannelParams.Element[0] = 11;
    method_->ChannelParams.Element[1] = 11;
    method_->ChannelParams.Element[2] = 3;
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    QCOMPARE(page.Plot(0)->TopAxis()->Title(), QStringLiteral("IF -- Null"));
    QCOMPARE(page.Plot(1)->TopAxis()->Title(), QStringLiteral("IF"));
    QCOMPARE(page.Plot(2)->TopAxis()->Title(), QStringLiteral("IF -- Se"));
    QCOMPARE(page.ShowLiveFlag.load(), uint8_t(0));
    for (int c = 0; c < 3; ++c) QVERIFY(!page.PlotFrame(c)->PlayBtn->isChecked());
  }

  // The tiled background only for a Chinese (PRC) locale, screen-sized.
  void chineseBackground() {
    {
      Instrument instrument(*method_, *measurement_, *session_);
      TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
      // isHidden() tells whether the picture itself was hidden. The page is not shown here, so
      // isVisible() would be false for either locale.
      QVERIFY(page.BackgroundImage()->isHidden());
    }
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    // The default locale is global, so it is put back before the checks, where a failure would
    // leave the function early. That the picture stays on afterwards shows the choice was made
    // during construction.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(!page.BackgroundImage()->isHidden());
    QCOMPARE(page.BackgroundImage()->size(), QSize(1366, 768));
    const QImage picture = page.BackgroundImage()->pixmap().toImage();
    QCOMPARE(picture.pixel(0, 0), picture.pixel(16, 16));  // tiled
  }

  // An untouched sample shows 1, the lowest multiple the dialog accepts, and not 0, which OK would
  // refuse.
  void newSampleShowsMultipleOne() {
    SAMPLE_PARAMS sample;
    TSampleDiluteForm dialog(*measurement_);
    dialog.SetSample(&sample);
    QCOMPARE(dialog.DiluteMultipleEdit->text(), QStringLiteral("1"));
    QVERIFY(!dialog.AutoDiluteCheckBox->isChecked());
  }
};

// Supplies main() with the application object the widgets need. The class is declared in a source
// file, so its generated meta-object code has to be included after it.
QTEST_MAIN(tst_SampleCommands)
#include "tst_SampleCommands.moc"
#include "support/LinkTestAccess.h"
