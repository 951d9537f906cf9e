// The results frame of the sample page: the grid's menu and its commands,
// the correction factor on the "D.L" tab, the repeat list and the deletion
// of readings, the best windows, the painting of the grid, and that every
// change of the results marks them unsaved.
#include <QImage>
#include <QLatin1Char>
#include <QLineEdit>
#include <QRect>
#include <QSize>
#include <QStringLiteral>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <optional>

#include "core/IMainWindowPanels.h"
#include "measure/FakeSamplePageHost.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "core/Calibration.h"
#include "core/Measurement.h"
#include "core/RowEdits.h"
#include "core/Method.h"
#include "core/Session.h"
#include "measure/SampleRows.h"
#include "foundation/MessageTable.h"
#include "core/SampleCellText.h"
#include "core/SignalCalc.h"
#include "core/Statistics.h"
#include "core/StdListKeeper.h"
#include "link/Instrument.h"
#include "measure/PageLayout.h"
#include "measure/SampleCellDelegate.h"
#include "measure/SampleGridModel.h"
#include "measure/SampleGridView.h"
#include "measure/TSampleDiluteForm.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "support/FreshState.h"
#include "support/ScriptedPresenter.h"
#include "widgets/ModalDialogs.h"

namespace {

// Keys: carrier blank 0, standards 1..4, sample blank 5, samples 6..8 (the
// last one not measured yet).  Table row = key + 1.
constexpr int kStd0 = 1;
constexpr int kStd1 = 2;
constexpr int kStd3 = 4;
constexpr int kS0 = 6;
constexpr int kS2 = 8;

SAMPLE_PARAMS* Row(TSampleList& list, int key, const QString& no, bool measured = true) {
  SAMPLE_PARAMS* s = AddSampleRow(list, key, measured);
  s->SetNo(no);
  s->SetName(QStringLiteral("S") + no);
  s->Cup = static_cast<uint16_t>(key);
  s->Area = 1;
  s->Disk = 1;
  for (float& f : s->Factor) f = 1;
  return s;
}

void SetReadings(SAMPLE_PARAMS* s, const QList<double>& readings) {
  s->DataList = std::make_shared<SampleDataList>();
  for (int i = 0; i < readings.size(); ++i) {
    for (int c = 0; c < 3; ++c) s->Reading[c][i] = float(readings[i] + c);
    TDoubleChannelDataList trace;
    for (int p = 0; p < 3; ++p) trace.Add(DOUBLE_CHANNEL_DATA_STRUCT(float(10 * i + p), 0, 0));
    s->DataList->Add(trace);
  }
}

QString Enabled(const TSampleFrameForm& f) {
  QString bits;
  for (QAction* a : {f.RemeasureItem, f.DiluteItem, f.DoFitItem, f.DeleteItem, f.ReTestStdBlank})
    bits += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
  return bits;
}

QStringList Captions(QTreeWidget* list) {
  QStringList captions;
  for (int i = 0; i < list->topLevelItemCount(); ++i) captions << list->topLevelItem(i)->text(0);
  return captions;
}

}  // namespace

class tst_SampleFrame : public QObject, public PerCaseState {
  Q_OBJECT
  IMainWindowPanels panels_;
  FakeSamplePageHost host_;

  std::optional<Instrument> instrument;  // a fresh one per case, never connected
  std::unique_ptr<TSampleForm> page;
  int changes = 0;

  TSampleFrameForm* Frame() const { return page->SampleFrame(); }
  SAMPLE_PARAMS* Key(int key) { return FindSampleByKey(*measurement_, key); }

 private slots:
  void initTestCase() { PageLayout::SetScreenSize(QSize(1366, 768)); }

  void init() {
    NewState();
    method_->ChannelParams.ChannelConfig = 6;
    method_->ChannelParams.Element[0] = 2;
    method_->ChannelParams.Element[1] = 3;
    method_->ChannelParams.Element[2] = 8;
    measurement_->CurrentStdIndex = 5;
    Row(measurement_->StdBlankList, 0, QStringLiteral("1"))->Cup = 0;
    for (int i = 0; i < 4; ++i) {
      SAMPLE_PARAMS* s = Row(measurement_->StdList, 1 + i, QStringLiteral("Std.%1").arg(i));
      for (float& c : s->Conc) c = float(2 * i);
      measurement_->StdDeleteList.Add(SAMPLE_DOFIT(0));
    }
    Row(measurement_->UnkBlankList, 5, QStringLiteral("B"));
    Row(measurement_->UnkList, 6, QStringLiteral("0"));
    Row(measurement_->UnkList, 7, QStringLiteral("1"));
    Row(measurement_->UnkList, 8, QStringLiteral("2"), false);
    measurement_->CurrentSampleNo = kS2;
    changes = 0;
    QObject::connect(&*measurement_, &Measurement::ResultsChanged, this, [this] { ++changes; });
    instrument.emplace(*method_, *measurement_, *session_);
    page = std::make_unique<TSampleForm>(*instrument, *method_, *measurement_, *session_, panels_, host_);
    Frame()->SetColumnCount(7);
    Frame()->RepeatList->setColumnCount(4);
  }
  void cleanup() {
    page.reset();
    instrument.reset();
    FreeState();
  }

  // The menu's items by row kind, run state and remeasure lock:
  // Remeasure, Dilute, DoFit, Delete, Remeasure stand blank.
  void menuEnabling_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("enabled");
    QTest::newRow("carrier blank") << 0 << "" << "00001";
    QTest::newRow("used standard") << kStd0 << "" << "10101";
    QTest::newRow("excluded standard") << kStd1 << "exclude" << "00101";
    QTest::newRow("measured sample") << kS0 << "" << "11011";
    QTest::newRow("next sample, not measured") << kS2 << "" << "00001";
    QTest::newRow("busy") << kS0 << "busy" << "01001";
    QTest::newRow("busy, standard") << kStd0 << "busy" << "00001";
    QTest::newRow("locked by its remeasure") << kS0 << "locked" << "11001";
    QTest::newRow("carrier-blank remeasure") << kS0 << "blank remeasure" << "01011";
    QTest::newRow("last standard not measured") << kS0 << "no last standard" << "11010";
  }
  void menuEnabling() {
    QFETCH(int, key);
    QFETCH(QString, state);
    QFETCH(QString, enabled);
    if (state == "exclude") measurement_->StdDeleteList.GetItems(1)->Value = 1;
    if (state == "busy") measurement_->Measuring = 1;
    if (state == "locked") {
      measurement_->Run.RemeasureMode = 1;
      measurement_->Run.CurrentSample = Key(key);
    }
    if (state == "blank remeasure") measurement_->Run.BlankRemeasureMode = 1;
    if (state == "no last standard") Key(kStd3)->Measured = 0;
    Frame()->SetCurrentCell(1, key + 1);
    Frame()->GridPopupMenuPopup();
    QCOMPARE(Enabled(*Frame()), enabled);
    QVERIFY(Frame()->ExportItem->isEnabled());
    QVERIFY(Frame()->SetExportParamItem->isEnabled());
  }

  // With two standards left in the fit a used one cannot go; an excluded
  // one can always come back.  Each toggle refits and marks the results.
  void doFit() {
    method_->CurveType[0] = method_->CurveType[1] = method_->CurveType[2] = 1;
    for (int i = 0; i < 4; ++i)
      for (float& v : measurement_->StdList.GetItems(i)->IF) v = float(10 * i + 1);
    Frame()->SetCurrentCell(1, kStd1 + 1);
    Frame()->GridPopupMenuPopup();
    QVERIFY(Frame()->DoFitItem->isEnabled());
    Frame()->DoFitItemClick();
    QCOMPARE(measurement_->StdDeleteList.GetItems(1)->Value, uint8_t(1));
    QCOMPARE(changes, 1);
    QVERIFY(method_->CurveFitted);
    QVERIFY(method_->CurveCoef[0][1] != 0);
    measurement_->StdDeleteList.GetItems(2)->Value = 1;  // two used: Std.0 and Std.3
    Frame()->SetCurrentCell(1, kStd0 + 1);
    Frame()->GridPopupMenuPopup();
    QVERIFY(!Frame()->DoFitItem->isEnabled());
    Frame()->SetCurrentCell(1, kStd1 + 1);
    Frame()->GridPopupMenuPopup();
    QVERIFY(Frame()->DoFitItem->isEnabled());
    Frame()->DoFitItemClick();
    QCOMPARE(measurement_->StdDeleteList.GetItems(1)->Value, uint8_t(0));
    QCOMPARE(changes, 2);
  }

  // Deleting the sample numbered k while the next row is k + 2: the rows
  // after it move up one number, the run's key and position go back one,
  // and the number texts of the samples after it go down by one.
  void deleteSample() {
    ScriptedPresenter presenter;
    measurement_->Run.CurrentListType = 3;  // the run is at the third sample
    measurement_->CurrentStdIndex = 2;
    presenter.QueueAnswer(IDNO);
    Frame()->SetCurrentCell(1, kS0 + 1);
    Frame()->DeleteItemClick();
    QCOMPARE(measurement_->UnkList.Count(), 3);
    QCOMPARE(changes, 0);
    QCOMPARE(presenter.Texts().value(0), MeasuredRowsQuestion(QStringLiteral("samples"), {QStringLiteral("0")}));

    Frame()->DeleteItemClick();
    QCOMPARE(measurement_->UnkList.Count(), 2);
    QCOMPARE(measurement_->UnkList.GetItems(0)->SeqNo, 6);
    QCOMPARE(measurement_->UnkList.GetItems(1)->SeqNo, 7);
    QCOMPARE(measurement_->UnkList.GetItems(0)->GetNo(), QStringLiteral("0"));
    QCOMPARE(measurement_->UnkList.GetItems(1)->GetNo(), QStringLiteral("1"));
    QCOMPARE(measurement_->CurrentSampleNo, 7);
    QCOMPARE(measurement_->CurrentStdIndex, 1);
    QCOMPARE(Key(5)->GetNo(), QStringLiteral("B"));
    QCOMPARE(changes, 1);
  }

  // Number texts that are no integer (older files) stay as they are; the
  // delete still goes through.
  void deleteKeepsTextsThatAreNoNumber() {
    ScriptedPresenter presenter;
    measurement_->UnkList.GetItems(1)->SetNo(QStringLiteral("x1"));
    Frame()->SetCurrentCell(1, kS0 + 1);
    Frame()->DeleteItemClick();
    QCOMPARE(measurement_->UnkList.GetItems(0)->GetNo(), QStringLiteral("x1"));
    QCOMPARE(measurement_->UnkList.GetItems(1)->GetNo(), QStringLiteral("1"));
    measurement_->UnkList.GetItems(0)->SetNo(QStringLiteral("1a"));
    Frame()->SetCurrentCell(1, kS0 + 1);
    Frame()->DeleteItemClick();
    QCOMPARE(measurement_->UnkList.Count(), 1);
    QCOMPARE(measurement_->UnkList.GetItems(0)->GetNo(), QStringLiteral("1"));
    QCOMPARE(measurement_->UnkList.GetItems(0)->SeqNo, 6);
  }

  // On "D.L" a sample's channel cell takes its correction factor; a text
  // that is no number shows message 0 and stores nothing.
  void correctionFactor() {
    ScriptedPresenter presenter;
    Frame()->TabSet->setCurrentIndex(4);
    Frame()->SetCurrentCell(5, kS0 + 1);
    SampleGridModel* model = Frame()->Grid->Model();
    QVERIFY(model->Editing());
    QVERIFY(model->flags(model->index(kS0 + 1, 5)) & Qt::ItemIsEditable);
    QCOMPARE(model->data(model->index(kS0 + 1, 5), Qt::EditRole).toString(), QString());
    QVERIFY(model->setData(model->index(kS0 + 1, 5), QStringLiteral("2.5")));
    QCOMPARE(Key(kS0)->Factor[1], 2.5f);  // column 5 shows channel B
    QCOMPARE(Key(kS0)->Factor[0], 1.0f);
    QCOMPARE(changes, 1);
    Frame()->GridSetEditText(6, kS0 + 1, QStringLiteral("x"));
    QCOMPARE(presenter.Texts(), QStringList{MessageText(0)});
    QCOMPARE(Key(kS0)->Factor[2], 1.0f);
    Frame()->GridSetEditText(2, kS0 + 1, QStringLiteral("3"));
    Frame()->GridSetEditText(4, kS0 + 1, QString());
    QCOMPARE(changes, 1);
    // Standards are no samples: no editing on their rows.
    Frame()->SetCurrentCell(5, kStd0 + 1);
    QVERIFY(!model->Editing());
    Frame()->GridSetEditText(5, kStd0 + 1, QStringLiteral("4"));
    QCOMPARE(Key(kStd0)->Factor[1], 1.0f);
  }

  // Selecting a row shows its readings and draws its first trace.
  void selectionFillsRepeatList() {
    SetReadings(Key(kS0), {10, 11, 12});
    Key(kS0)->Reading[0][1] = 0;  // one channel at zero keeps the item
    Frame()->SetCurrentCell(1, kS0 + 1);
    QCOMPARE(Frame()->SelectedKey, kS0);
    QCOMPARE(Captions(Frame()->RepeatList), (QStringList{"1", "2", "3"}));
    QCOMPARE(Frame()->RepeatList->topLevelItem(1)->text(1), QStringLiteral("0.00"));
    QCOMPARE(Frame()->RepeatList->topLevelItem(1)->text(3), QStringLiteral("13.00"));
    TMySeries* a = page->Plot(0)->GetSeries(0);
    QCOMPARE(a->Count(), 3);
    QCOMPARE(a->GetXV(2), 2.0 * method_->CapturePointSpacing);
    Frame()->RepeatList->setCurrentItem(Frame()->RepeatList->topLevelItem(2));
    Frame()->RepeatListClick();
    QCOMPARE(a->GetYV(0), 20.0);
    // An excluded standard shows no readings.
    SetReadings(Key(kStd1), {5});
    measurement_->StdDeleteList.GetItems(1)->Value = 1;
    Frame()->SetCurrentCell(1, kStd1 + 1);
    QCOMPARE(Frame()->RepeatList->topLevelItemCount(), 0);
  }

  // Deleting reading 2 of 4: captions 1-3, the rounded mean of three and
  // SD over three; the deleted reading's capture goes as well.
  void deleteReading() {
    ScriptedPresenter presenter;  // answers the questions Yes
    SetReadings(Key(kS0), {10, 50, 11, 12.5});
    Frame()->SetCurrentCell(1, kS0 + 1);
    Frame()->RepeatList->setCurrentItem(Frame()->RepeatList->topLevelItem(1));
    Frame()->DelItemClick();
    QCOMPARE(Captions(Frame()->RepeatList), (QStringList{"1", "2", "3"}));
    QCOMPARE(Frame()->RepeatList->topLevelItem(1)->text(1), QStringLiteral("11.00"));
    const double three[] = {10, 11, 12.5};
    QCOMPARE(Key(kS0)->IF[0], float(RoundValue(Mean(three, 3))));
    QCOMPARE(Key(kS0)->SD[0], float(StdDev(three, 3)));
    QCOMPARE(Key(kS0)->DataList->Count(), 3);
    QCOMPARE(changes, 1);
    // Nothing selected: nothing happens.
    Frame()->RepeatList->clearSelection();
    Frame()->DelItemClick();
    QCOMPARE(Frame()->RepeatList->topLevelItemCount(), 3);
    // The run's discard takes the last reading whatever is selected.
    page->DiscardLastReading = 1;
    measurement_->CurrentRepeat = 0;
    Frame()->RepeatList->setCurrentItem(Frame()->RepeatList->topLevelItem(0));
    Frame()->DelItemClick();
    QCOMPARE(page->DiscardLastReading, uint8_t(0));
    QCOMPARE(Key(kS0)->Reading[0][0], 10.0f);
    QCOMPARE(Key(kS0)->Reading[0][1], 11.0f);
    QCOMPARE(Key(kS0)->Reading[0][2], 0.0f);
    // Down to one reading: SD and RSD 0.
    Frame()->RepeatList->setCurrentItem(Frame()->RepeatList->topLevelItem(0));
    Frame()->DelItemClick();
    QCOMPARE(Key(kS0)->IF[0], 11.0f);
    for (int c = 0; c < 3; ++c) {
      QCOMPARE(Key(kS0)->SD[c], 0.0f);
      QCOMPARE(Key(kS0)->RSD[c], 0.0f);
    }
    QCOMPARE(changes, 3);
    // The analyst's two Deletes asked; the run's discard did not.
    QCOMPARE(presenter.Texts().size(), 2);
    QVERIFY(presenter.Texts().first().startsWith(QStringLiteral("Reading 2 of ")));
  }

  // The run drops its last reading even when no item is selected.
  void discardWithoutSelection() {
    SetReadings(Key(kS0), {10, 11, 30});
    Frame()->SetCurrentCell(1, kS0 + 1);
    Frame()->RepeatList->clearSelection();
    Frame()->RepeatList->setCurrentItem(nullptr);
    page->DiscardLastReading = 1;
    measurement_->CurrentRepeat = 3;
    Frame()->DelItemClick();
    QCOMPARE(measurement_->CurrentRepeat, 2);
    QCOMPARE(Key(kS0)->DataList->Count(), 2);
    QCOMPARE(Key(kS0)->IF[0], 10.5f);
  }

  // In remeasure mode the reading leaves the buffer on all channels; the
  // row itself keeps its readings.
  void deleteReadingOfRemeasureBuffer() {
    ScriptedPresenter presenter;
    SetReadings(Key(kS0), {1, 2, 3});
    SetReadings(&measurement_->Run.RemeasureBuffer, {10, 20, 30});
    measurement_->Run.RemeasureMode = 1;
    Frame()->SelectedKey = kS0;
    Frame()->FillRepeatList(measurement_->Run.RemeasureBuffer);
    Frame()->RepeatList->setCurrentItem(Frame()->RepeatList->topLevelItem(0));
    Frame()->DelItemClick();
    for (int c = 0; c < 3; ++c) {
      QCOMPARE(measurement_->Run.RemeasureBuffer.Reading[c][0], float(20 + c));
      QCOMPARE(measurement_->Run.RemeasureBuffer.Reading[c][1], float(30 + c));
      QCOMPARE(measurement_->Run.RemeasureBuffer.Reading[c][2], 0.0f);
    }
    const double two[] = {20, 30};
    QCOMPARE(measurement_->Run.RemeasureBuffer.SD[0], float(StdDev(two, 2)));
    QCOMPARE(measurement_->Run.RemeasureBuffer.DataList->Count(), 2);
    QCOMPARE(Key(kS0)->DataList->Count(), 3);
    QCOMPARE(Key(kS0)->Reading[0][0], 1.0f);
  }

  // A reading of a standard deleted: every measured standard gets the
  // signal the run's zero-standard rule gives with the remaining readings;
  // the standards keep their nominal concentrations.
  void deleteReadingOfStandard_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("reading");
    QTest::addColumn<QList<float>>("channelA");
    // Readings on A: Std.0 {2, 3, 4}, Std.1 {10, 12}, Std.2 {20}, Std.3 {50, 52}.
    QTest::newRow("zero standard") << kStd0 << 2 << QList<float>{0, 8.5f, 17.5f, 48.5f};
    QTest::newRow("another standard") << kStd3 << 1 << QList<float>{0, 8, 17, 47};
  }
  void deleteReadingOfStandard() {
    QFETCH(int, key);
    QFETCH(int, reading);
    QFETCH(QList<float>, channelA);
    ScriptedPresenter presenter;
    SetReadings(Key(kStd0), {2, 3, 4});
    SetReadings(Key(kStd1), {10, 12});
    SetReadings(Key(2 + 1), {20});
    SetReadings(Key(kStd3), {50, 52});
    method_->CurveCoef[0][1] = 0.1;
    Frame()->SetCurrentCell(1, key + 1);
    Frame()->RepeatList->setCurrentItem(Frame()->RepeatList->topLevelItem(reading));
    Frame()->DelItemClick();
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(measurement_->StdList.GetItems(i)->IF[0], channelA[i]);
      QCOMPARE(measurement_->StdList.GetItems(i)->Conc[0], float(2 * i));
    }
    QCOMPARE(changes, 1);
  }

  // The best windows read the repeat list and examine every window, the
  // one ending at the last reading too; fewer readings than the window
  // leave the caller's value.
  void bestWindows() {
    SAMPLE_PARAMS s;
    const QList<double> readings{9, 1, 1.1, 1, 1.1, 1, 1.1, 1, 1.05};
    for (int i = 0; i < readings.size(); ++i)
      for (int c = 0; c < 3; ++c) s.Reading[c][i] = float(readings[i] + c);
    Frame()->FillRepeatList(s);
    int start[3] = {-1, -1, -1};
    Frame()->FindMinRsdWindow(start);
    QCOMPARE(start[0], 2);
    delete Frame()->RepeatList->takeTopLevelItem(8);
    start[0] = start[1] = start[2] = -1;
    Frame()->FindMinRsdWindow(start);
    QCOMPARE(start[0], 1);
    QCOMPARE(start[2], 1);
    start[0] = -1;
    Frame()->FindMinSdWindow(start);
    QCOMPARE(start[0], -1);
  }

  // Remeasure goes to the page unless a data file's results are open; the
  // retest starts the run where it is; export and its settings need right 7.
  void commands() {
    ScriptedPresenter presenter;
    QList<int> remeasured;
    Frame()->OnRemeasure = [&](int key) { remeasured << key; };
    Frame()->SetCurrentCell(1, kS0 + 1);
    method_->SystemParams.DataFileOpen = 1;
    Frame()->RemeasureItemClick();
    QVERIFY(remeasured.isEmpty());
    QCOMPARE(presenter.Texts(), QStringList{TSampleForm::OpenedFileText()});
    presenter.Clear();
    method_->SystemParams.DataFileOpen = 0;
    Frame()->RemeasureItemClick();
    QCOMPARE(remeasured, QList<int>{kS0});
    QCOMPARE(method_->MeasureParams.IsAutoRepeat, uint8_t(1));

    int starts = 0;
    page->StartMeasureHook = [&] { ++starts; };
    measurement_->Run.CurrentListType = 3;
    Frame()->ReTestStdBlankClick();
    QCOMPARE(starts, 1);
    QCOMPARE(measurement_->Run.BlankRetestMode, uint8_t(1));
    QCOMPARE(measurement_->Run.BlankRetestKey, kS2);
    QCOMPARE(measurement_->Run.BlankRetestCount, 1);
    QCOMPARE(measurement_->Run.BlankRetestListType, 3);

    int exports = 0;
    int settings = 0;
    Frame()->OnExportResults = [&] { ++exports; };
    SetModalRunner([&settings](QDialog& dialog) {
      if (dialog.objectName() == QStringLiteral("ExportDataForm")) ++settings;
      return int(QDialog::Rejected);
    });
    session_->CurrentUserInfo = USER_PARAMS();
    Frame()->ExportItemClick();
    Frame()->SetExportParamItemClick();
    QCOMPARE(exports + settings, 0);
    QCOMPARE(presenter.Texts(), (QStringList{MessageText(40), MessageText(40)}));
    session_->CurrentUserInfo.SetRight(7, true);
    Frame()->ExportItemClick();
    Frame()->SetExportParamItemClick();
    QCOMPARE(exports, 1);
    QCOMPARE(settings, 1);
    SetModalRunner({});
  }

  // A recalculation of a row marks the results unsaved.
  void recalcSample() {
    SetReadings(Key(kS0), {4, 6});
    TSampleFrameForm::RecalcSample(*method_, *measurement_, &measurement_->UnkList, 0);
    QCOMPARE(Key(kS0)->IF[0], 5.0f);
    QCOMPARE(changes, 1);
  }

  // A dilution stored from the grid's Dilute marks the results unsaved;
  // the dialog closed without OK does not.
  void dilution() {
    TSampleDiluteForm dialog(*measurement_);
    dialog.SetSample(Key(kS0));
    dialog.reject();
    QCOMPARE(changes, 0);
    dialog.ChangeButtonClick();
    dialog.DiluteMultipleEdit->setText(QStringLiteral("5"));
    dialog.OkButtonClick();
    QCOMPARE(Key(kS0)->DiluteMultiple, uint16_t(5));
    QCOMPARE(changes, 1);
  }

  // The titles: element symbols in the channel colour, the unit on "Conc";
  // "--" as rack and rack type of a carrier blank at position 0.
  void titlesAndPlaceholders() {
    method_->StockParams.Unit[0] = 1;
    method_->SystemParams.Color[1] = 0x00FF00;
    Key(0)->Area = 0;
    Key(0)->Disk = 0;
    SampleGridModel* model = Frame()->Grid->Model();
    QCOMPARE(model->data(model->index(0, 4)).toString(), QStringLiteral("As"));
    Frame()->TabSet->setCurrentIndex(1);
    QCOMPARE(model->data(model->index(0, 4)).toString(), QStringLiteral("As(ug/L)"));
    QCOMPARE(model->data(model->index(0, 5), Qt::ForegroundRole).value<QColor>(), QColor(0, 255, 0));
    QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("Rack No."));
    QCOMPARE(model->data(model->index(1, 1)).toString(), QStringLiteral("--"));
    QCOMPARE(model->data(model->index(1, 2)).toString(), QStringLiteral("--"));
    QCOMPARE(TSampleFrameForm::GetSampleCellText(*method_, *measurement_, 1, Key(0), 1), QString());
    QCOMPARE(model->data(model->index(kStd0 + 1, 1)).toString(), QStringLiteral("Rack 1"));
  }

  // On the page (a scroll box of the dark role) the tab above the repeat
  // list shows its caption in a dark colour, and the concentration tab says
  // whose concentration it shows.
  void resultTabCaptionReadable() {
    page->resize(1200, 800);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    auto* tabs = Frame()->findChild<QTabWidget*>(QStringLiteral("TabControl1"));
    QVERIFY(tabs);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Result"));
    QTabBar* bar = tabs->tabBar();
    const QImage caption = bar->grab(bar->tabRect(0).adjusted(4, 4, -4, -4)).toImage();
    int dark = 0;
    for (int y = 0; y < caption.height(); ++y)
      for (int x = 0; x < caption.width(); ++x) dark += caption.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    QVERIFY2(dark > 10, qPrintable(QString::number(dark)));
    QVERIFY(Frame()->TabSet->tabToolTip(1).contains(QStringLiteral("measured solution")));
  }

  // The grid rendered: standards pale green, excluded ones grey, samples
  // pale yellow, and the next row red; after the last row was measured the
  // last row is red.
  void painting() {
    TSampleFrameForm frame(*method_, *measurement_, *session_, panels_, nullptr);
    frame.resize(900, 400);
    frame.SetColumnCount(7);
    frame.show();
    measurement_->StdDeleteList.GetItems(1)->Value = 1;
    SampleGridView* grid = frame.Grid;
    grid->setCurrentIndex(grid->Model()->index(0, 3));
    auto pixel = [&](int row, int column) {
      grid->Refresh();
      const QImage image = grid->viewport()->grab().toImage();
      const QRect r = grid->visualRect(grid->Model()->index(row, column));
      return QColor(image.pixel(r.left() + 3, r.top() + 3));
    };
    QCOMPARE(pixel(kStd0 + 1, 5), SampleGridModel::kStandardColor);
    QCOMPARE(pixel(kS0 + 1, 5), SampleGridModel::kSampleColor);
    QCOMPARE(pixel(kStd1 + 1, 5), QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    QCOMPARE(pixel(kS2 + 1, 5), SampleGridModel::kMarkerColor);
    QCOMPARE(pixel(kS0 + 2, 5), SampleGridModel::kSampleColor);
    measurement_->CurrentSampleNo = kS2 + 1;  // the last row was measured
    QCOMPARE(pixel(kS2 + 1, 5), SampleGridModel::kMarkerColor);
    measurement_->CurrentSampleNo = 0;
    QCOMPARE(pixel(kS2 + 1, 5), SampleGridModel::kSampleColor);
    // The current row's first cell is blue; a selected cell light blue.
    grid->setCurrentIndex(grid->Model()->index(kS0 + 1, 3));
    QCOMPARE(pixel(kS0 + 1, 0), SampleGridModel::kCurrentColor);
    QCOMPARE(pixel(kS0 + 1, 3), SampleGridModel::kSelectedColor);
  }
};

QTEST_MAIN(tst_SampleFrame)
#include "tst_SampleFrame.moc"
