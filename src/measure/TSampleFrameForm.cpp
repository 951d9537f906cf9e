/*
 * Builds the result grid with its tabs, the repeat list and both popup menus, and turns clicks in
 * them into reads and changes of the measurement's own lists. A grid row is tied to its record by
 * a key, the row minus one, so header row 0 gives key -1 and finds no record. Making a cell
 * current leads to GridSelectCell, which fills the repeat list and notes the row in SelectedKey;
 * DelItemClick later relies on that note to find the record. Remeasure, dilute and export requests
 * leave through callbacks, and plots are reached through the sample page, which may be null.
 */
#include "measure/TSampleFrameForm.h"

#include <QLabel>

#include <QHBoxLayout>

#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "core/Calibration.h"
#include "core/FormatFloat.h"
#include "core/Measurement.h"
#include "core/MeasurementActive.h"
#include "core/Method.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "core/RepeatReadings.h"
#include "core/RowEdits.h"
#include "core/SampleCellText.h"
#include "core/Statistics.h"
#include "core/StdListKeeper.h"
#include "core/WindowRoutines.h"
#include "core/ZeroStandard.h"
#include "measure/SampleGridModel.h"
#include "measure/TExportDataForm.h"
#include "measure/SampleGridView.h"
#include "measure/TSampleForm.h"
#include "widgets/ModalDialogs.h"

namespace {

constexpr int kRightExport = 7;
constexpr int kMsgInvalidData = 0;
// In DeleteItemClick this message is the question for a row that is not in the list of measured
// ones; measured rows get a question that names them.
constexpr int kMsgDeleteMeasured = 223;
// Index of "D.L" in the caption list of the constructor; the factor editing in GridSelectCell and
// GridSetEditText depends on the two agreeing.
constexpr int kDlTab = 4;
constexpr int kRepeatColumnWidth = 70;
constexpr char kConcTabToolTip[] =
    "Concentration of the measured solution, in the calibration's unit, before the dilution multiple and "
    "the sample's amount and volume (the report's result table applies them)";
constexpr char kConcNote[] = "Measured solution: dilution, amount and volume not applied";
constexpr int kRsdWindow = 7;
constexpr int kSdWindow = 11;


// A null list or record counts as not contained, so callers can pass the result of a failed lookup
// directly.
bool InList(const TSampleList* list, const SAMPLE_PARAMS* s) { return list && s && list->IndexOf(s) >= 0; }

bool IsMeasuredSample(const Measurement& measurement, const SAMPLE_PARAMS* s) {
  return s && s->Measured && InList(&measurement.UnkList, s);
}

// Standards that take part in the calibration fit.
int UsedStandards(const Measurement& measurement) {
  // StdDeleteList may be shorter than StdList, and a standard without an entry counts as used.
  // With five standards and two entries, of which one has Value 1, the result is 4.
  int used = 0;
  for (int i = 0; i < measurement.StdList.Count(); ++i)
    if (!(i < measurement.StdDeleteList.Count() && measurement.StdDeleteList.GetItems(i)->Value == 1)) ++used;
  return used;
}

// Gate for refitting and for the blank retest: only the last standard is looked at, and an empty
// list gives false.
bool LastStandardMeasured(const Measurement& measurement) {
  return measurement.StdList.Count() > 0 && measurement.StdList.GetItems(measurement.StdList.Count() - 1)->Measured;
}

// The row numbered `key`; rows not numbered yet (-1) are nobody's.
SAMPLE_PARAMS* RecordForKey(Measurement& measurement, int key) {
  return key >= 0 ? FindSampleByKey(measurement, key) : nullptr;
}

// The record the selection shows for table row `row`: carrier blanks by
// position, the other rows by their number.
SAMPLE_PARAMS* SelectionRecord(Measurement& measurement, int row) {
  // Row 1 is position 0. With two carrier blanks, rows 1 and 2 are taken from StdBlankList by
  // position, and row 3 is looked up as key 2. Row 0 gives -1 and ends as null.
  const int i = row - 1;
  if (i >= 0 && i < measurement.StdBlankList.Count()) return measurement.StdBlankList.GetItems(i);
  return RecordForKey(measurement, i);
}

// A number typed by the user: "." as the decimal point, finite.
bool ParseNumber(const QString& text, double* value) {
  bool ok = false;
  const double v = QLocale::c().toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

}  // namespace

// Widgets come first and the hooks and connections last, because the handlers use Grid, TabSet,
// RepeatList and ConcNote as soon as a signal arrives. The widgets and menus belong to their Qt
// parents, so nothing here is deleted by hand.
TSampleFrameForm::TSampleFrameForm(Method& method, Measurement& measurement, Session& session,
                                   IMainWindowPanels& panels, QWidget* parent, TSampleForm* page)
    : TPasteFrameForm(parent),
      method_(method),
      measurement_(measurement),
      session_(session),
      panels_(panels),
      page_(page) {
  setObjectName(QStringLiteral("SampleFrame"));
  HitCode = -1;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(3, 3, 3, 3);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("Splitter1"));
  splitter->setHandleWidth(3);

  auto* gridSide = new QWidget(splitter);
  auto* gridLayout = new QVBoxLayout(gridSide);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->setSpacing(0);
  Grid = new SampleGridView(method_, measurement_, gridSide);
  Grid->setObjectName(QStringLiteral("Grid"));
  gridLayout->addWidget(Grid, 1);
  TabSet = new QTabBar(gridSide);
  TabSet->setObjectName(QStringLiteral("TabSet"));
  TabSet->setShape(QTabBar::RoundedSouth);
  TabSet->setExpanding(false);
  // The order is a contract: the tab index goes unchanged to the grid model's SetTab, index 1
  // switches ConcNote on, and index 4 is kDlTab.
  for (const char* caption : {"IF", "Conc", "SD", "RSD(%)", "D.L"}) TabSet->addTab(QString::fromLatin1(caption));
  // The report page's result table shows the original sample's
  // concentration; this grid that of the measured solution.
  TabSet->setTabToolTip(1, QString::fromLatin1(kConcTabToolTip));
  auto* tabRow = new QHBoxLayout;
  tabRow->setContentsMargins(0, 0, 0, 0);
  tabRow->addWidget(TabSet, 0, Qt::AlignLeft);
  ConcNote = new QLabel(QString::fromLatin1(kConcNote), gridSide);
  ConcNote->setObjectName(QStringLiteral("ConcNote"));
  ConcNote->setToolTip(QString::fromLatin1(kConcTabToolTip));
  ConcNote->hide();
  tabRow->addWidget(ConcNote, 1);
  gridLayout->addLayout(tabRow);

  auto* resultTabs = new QTabWidget(splitter);
  resultTabs->setObjectName(QStringLiteral("TabControl1"));
  RepeatList = new QTreeWidget(resultTabs);
  RepeatList->setObjectName(QStringLiteral("RepeatList"));
  RepeatList->setRootIsDecorated(false);
  // Only the number column exists at this point; FillRepeatList writes the channel values from
  // column 1 on.
  RepeatList->setColumnCount(1);
  RepeatList->setHeaderLabels({QStringLiteral("No. ")});
  RepeatList->setColumnWidth(0, kRepeatColumnWidth);
  RepeatList->setSelectionMode(QAbstractItemView::SingleSelection);
  RepeatList->setSelectionBehavior(QAbstractItemView::SelectRows);
  RepeatList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  resultTabs->addTab(RepeatList, QStringLiteral("Result"));

  splitter->setStretchFactor(0, 51);
  splitter->setStretchFactor(1, 49);
  layout->addWidget(splitter);

  GridPopupMenu = new QMenu(this);
  GridPopupMenu->setObjectName(QStringLiteral("GridPopupMenu"));
  DoFitItem = GridPopupMenu->addAction(QStringLiteral("DoFit(&F)..."), this, &TSampleFrameForm::DoFitItemClick);
  DeleteItem = GridPopupMenu->addAction(QStringLiteral("Delete(&D)..."), this, &TSampleFrameForm::DeleteItemClick);
  DiluteItem = GridPopupMenu->addAction(QStringLiteral("Dilute(&T)..."), this, &TSampleFrameForm::DiluteItemClick);
  RemeasureItem =
      GridPopupMenu->addAction(QStringLiteral("Remeasure(&R)..."), this, &TSampleFrameForm::RemeasureItemClick);
  ExportItem =
      GridPopupMenu->addAction(QStringLiteral("Export results(&E)..."), this, &TSampleFrameForm::ExportItemClick);
  SetExportParamItem = GridPopupMenu->addAction(QStringLiteral("Set export data parameter(&S)..."), this,
                                                &TSampleFrameForm::SetExportParamItemClick);
  ReTestStdBlank = GridPopupMenu->addAction(QStringLiteral("Remeasure stand blank (&Z)"), this,
                                            &TSampleFrameForm::ReTestStdBlankClick);

  RepeatPopupMenu = new QMenu(this);
  RepeatPopupMenu->setObjectName(QStringLiteral("RepeatPopupMenu"));
  DelItem = RepeatPopupMenu->addAction(QStringLiteral("Delete(&D)"), this, &TSampleFrameForm::DelItemClick);
  PrintItem = RepeatPopupMenu->addAction(QStringLiteral("Print(&P)"), this, &TSampleFrameForm::PrintItemClick);
  PrintItem->setVisible(true);

  SampleGridModel* model = Grid->Model();
  model->OnGetEditText = [this](int column, int row) { return GridGetEditText(column, row); };
  model->OnSetEditText = [this](int column, int row, const QString& text) { GridSetEditText(column, row, text); };
  // Mouse, keyboard and setCurrentIndex all arrive here, so selecting a row has one path. An
  // invalid index, as when the current cell is lost, is ignored.
  connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            if (current.isValid()) GridSelectCell(current.column(), current.row());
          });
  // The selected tab's caption red, the others blue.
  auto colourTabs = [this] {
    for (int i = 0; i < TabSet->count(); ++i) TabSet->setTabTextColor(i, i == TabSet->currentIndex() ? Qt::red : Qt::blue);
  };
  // Called once by hand because the tabs were added before the connection below, so the change to
  // the first tab reached no handler.
  colourTabs();
  // The colouring lambda is captured by value, since the local one ends with the constructor while
  // the connection lives on.
  connect(TabSet, &QTabBar::currentChanged, this, [this, colourTabs](int tab) {
    colourTabs();
    ConcNote->setVisible(tab == 1);
    Grid->Model()->SetTab(tab);
    RepaintGrid();
  });
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Grid, &QWidget::customContextMenuRequested, this, &TSampleFrameForm::ShowGridMenu);
  RepeatList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(RepeatList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { RepeatPopupMenu->popup(RepeatList->viewport()->mapToGlobal(pos)); });
  connect(RepeatList, &QTreeWidget::itemClicked, this, [this] { RepeatListClick(); });
}

QString TSampleFrameForm::GetSampleCellText(Method& method, Measurement& measurement, int tab, const SAMPLE_PARAMS* s,
                                            int column) {
  return SampleCellText(method, measurement, tab, s, column);
}

// ---- Grid ---------------------------------------------------------------------

void TSampleFrameForm::SetColumnCount(int count) {
  Grid->Model()->SetColumnCount(count);
  RepaintGrid();
}

// Without a current cell the result is 0, the header row, whose key -1 matches no record in the
// menu commands.
int TSampleFrameForm::CurrentRow() const { return Grid->currentIndex().isValid() ? Grid->currentIndex().row() : 0; }

void TSampleFrameForm::SetCurrentCell(int column, int row) {
  // The model's row count may lag behind the lists; without this step the index of a newly added
  // row would be invalid and the call would do nothing.
  Grid->Model()->SyncRowCount();
  const QModelIndex index = Grid->Model()->index(row, column);
  if (!index.isValid()) return;
  // Setting the index that is already current emits no currentChanged, so the selection has to be
  // run directly to refresh the readings and the curve.
  if (Grid->currentIndex() == index)
    GridSelectCell(column, row);
  else
    Grid->setCurrentIndex(index);
}

void TSampleFrameForm::RepaintGrid() { Grid->Refresh(); }

void TSampleFrameForm::ClearPlots() {
  if (page_) page_->ClearPlots();
}

void TSampleFrameForm::GridSelectCell(int column, int row) {
  Q_UNUSED(column);
  // During a real-time scan the selection leaves the plots, the repeat list and SelectedKey as
  // they are.
  if (measurement_.Live().RealTimeScan()) return;
  const bool running = measurement_.Measuring.load() != 0;
  if (!running) ClearPlots();
  SAMPLE_PARAMS* s = SelectionRecord(measurement_, row);
  const bool dlSample = TabSet->currentIndex() == kDlTab && InList(&measurement_.UnkList, s);
  // Set on each selection, so moving from a sample to a standard or blank on the "D.L" tab turns
  // editing off again.
  Grid->Model()->SetEditing(dlSample);
  if (dlSample) return;

  // The wanted count includes the header: with 10 rows the last one is row 9, key 8.
  const int lastRow = Grid->Model()->WantedRowCount() - 1;
  // While CurrentRepeat is not 0 the list and SelectedKey stay on their row, so browsing the grid
  // does not replace the readings shown. The one exception is the last row when nothing is being
  // measured.
  if (measurement_.CurrentRepeat == 0 || (row == lastRow && !running)) {
    SelectedKey = row - 1;
    // A standard left out of the fit shows neither readings nor a curve, which matches what
    // DoFitItemClick does when it excludes one.
    const bool excluded = IsExcludedStandard(measurement_, s);
    if (!s || excluded)
      RepeatList->clear();
    else
      FillRepeatList(*s);
    if (!running && s && !excluded && s->DataList && s->DataList->Count() > 0)
      DrawStoredCurve(*s->DataList->GetItems(0));
  }
  RepaintGrid();
  RepeatList->viewport()->update();
}

// Reads the "D.L" text whatever tab is shown, because only that tab is edited.
QString TSampleFrameForm::GridGetEditText(int column, int row) const {
  return SampleCellText(method_, measurement_, kDlTab, SelectionRecord(measurement_, row), column);
}

void TSampleFrameForm::GridSetEditText(int column, int row, const QString& text) {
  SAMPLE_PARAMS* s = SelectionRecord(measurement_, row);
  // The conditions of GridSelectCell are tested again before anything is written. An empty text
  // leaves the factor as it was, and the column test keeps the leading non-channel columns away
  // from the channel lookup.
  if (TabSet->currentIndex() == kDlTab && !text.isEmpty() && InList(&measurement_.UnkList, s) &&
      column >= SampleFirstChannelColumn) {
    double factor = 0;
    if (!ParseNumber(text, &factor)) {
      ShowMessageByCode(kMsgInvalidData);
    } else {
      // The column is translated to a channel first, since Factor is indexed by channel and the
      // grid shows only the channels of the configuration.
      s->Factor[SampleColumnChannel(method_, column)] = static_cast<float>(factor);
      emit measurement_.ResultsChanged();
    }
  }
  RepaintGrid();
}

// ---- Grid menu ----------------------------------------------------------------

void TSampleFrameForm::ShowGridMenu(const QPoint& pos) {
  // A press on a data cell acts on that row unless several rows are selected.
  const QModelIndex pressed = Grid->indexAt(pos);
  if (pressed.isValid() && pressed.row() > 0 && pressed.column() > 0) {
    // One selected row can contribute several cell indexes, so distinct rows are counted rather
    // than indexes.
    QSet<int> rows;
    for (const QModelIndex& index : Grid->selectionModel()->selectedIndexes()) rows.insert(index.row());
    if (rows.size() <= 1) Grid->setCurrentIndex(pressed);
  }
  // Must follow the possible move of the current cell above, because the items are enabled for the
  // current row.
  GridPopupMenuPopup();
  GridPopupMenu->popup(Grid->viewport()->mapToGlobal(pos));
}

void TSampleFrameForm::GridPopupMenuPopup() {
  const int row = CurrentRow();
  const SAMPLE_PARAMS* s = RecordForKey(measurement_, row - 1);
  // Also while a stopped run still unwinds.
  const bool busy = ::MeasurementActive(measurement_);
  // The record being remeasured can be neither deleted nor taken out of the fit until that
  // remeasurement is over.
  const bool locked = page_ && measurement_.Run.RemeasureMode && s && s == measurement_.Run.CurrentSample;
  const bool blankRemeasure = page_ && measurement_.Run.BlankRemeasureMode;
  const bool excluded = IsExcludedStandard(measurement_, s);
  const bool standard = InList(&measurement_.StdList, s);

  // Keys from CurrentSampleNo on are refused: with CurrentSampleNo 5, row 5 (key 4) passes this
  // test and row 6 (key 5) does not.
  RemeasureItem->setEnabled(!busy && !blankRemeasure && !InList(&measurement_.StdBlankList, s) &&
                            row - 1 < measurement_.CurrentSampleNo && !excluded);
  DiluteItem->setEnabled(IsMeasuredSample(measurement_, s));
  // An excluded standard can be put back whatever the count, but leaving one out needs more than
  // two in use: from three, two remain; from two, the item stays disabled. The test of `standard`
  // comes before s->Measured and also covers a null record.
  DoFitItem->setEnabled(!busy && !locked && standard && (excluded || (s->Measured && UsedStandards(measurement_) > 2)));
  DeleteItem->setEnabled(!busy && !locked && IsMeasuredSample(measurement_, s));
  ReTestStdBlank->setEnabled(LastStandardMeasured(measurement_));
  ExportItem->setEnabled(true);
  SetExportParamItem->setEnabled(true);
}

void TSampleFrameForm::RemeasureItemClick() {
  // The rows of an opened file are not measured further (their blanks have
  // no vial positions).
  if (method_.SystemParams.DataFileOpen == 1) {
    ShowInfo(TSampleForm::OpenedFileText());
    return;
  }
  // Tested before IsAutoRepeat is set, so the method's parameters stay unchanged when nobody
  // handles the request.
  if (!OnRemeasure) return;
  method_.MeasureParams.IsAutoRepeat = 1;
  OnRemeasure(CurrentRow() - 1);
}

void TSampleFrameForm::DiluteItemClick() {
  if (OnDilute) OnDilute(CurrentRow() - 1);
}

void TSampleFrameForm::DoFitItemClick() {
  SAMPLE_PARAMS* s = RecordForKey(measurement_, CurrentRow() - 1);
  const int i = s ? measurement_.StdList.IndexOf(s) : -1;
  if (i < 0) return;
  while (measurement_.StdDeleteList.Count() <= i) measurement_.StdDeleteList.Add(SAMPLE_DOFIT());
  // The loop above pads StdDeleteList until entry i exists. For standard 4 and a list of two
  // entries, three are added, which keeps both lists aligned by index.
  SAMPLE_DOFIT* flag = measurement_.StdDeleteList.GetItems(i);
  // Works as a toggle, so the same menu item takes a standard out and puts it back; a value other
  // than 0 becomes 0.
  flag->Value = flag->Value == 0 ? 1 : 0;
  emit measurement_.ResultsChanged();
  // The fit waits until the last standard has been measured; before that only the flag changes.
  if (LastStandardMeasured(measurement_)) FitCalibration(method_, measurement_);
  if (flag->Value == 1) {
    RepeatList->clear();
    ClearPlots();
  }
  RepaintGrid();
}

void TSampleFrameForm::DeleteItemClick() {
  // Asked again here because the menu item was enabled when the menu opened, and a run may have
  // started since.
  if (::MeasurementActive(measurement_)) return;
  SAMPLE_PARAMS* s = RecordForKey(measurement_, CurrentRow() - 1);
  if (!s || s->GetNo().isEmpty()) return;
  const int index = measurement_.UnkList.IndexOf(s);
  if (index < 0) return;
  // A measured sample goes only after the one question naming it; an
  // unmeasured one after the usual confirmation.
  const QStringList measured = MeasuredRowNames(measurement_.UnkList, {index});
  if (measured.isEmpty() ? ShowMessageByCode(kMsgDeleteMeasured) != IDOK
                         : !AnalystLetsMeasuredRowsGo(QStringLiteral("samples"), measured, AskAnalystYesNo))
    return;
  // Older files may hold number texts that are no integer: their texts stay.
  bool numbered = false;
  // Read before DeleteListRows, since the record is not to be touched once its row has left the
  // list.
  const int n = s->GetNo().trimmed().toInt(&numbered);

  DeleteListRows(measurement_, 3, {index});
  if (numbered) {
    // Starts at the index equal to the deleted number, or at 0 for a negative one. With n = 3 and
    // six samples left, the samples at indexes 3, 4 and 5 each have their number lowered by one;
    // texts that are no integer are passed over.
    for (int i = n < 0 ? 0 : n; i < measurement_.UnkList.Count(); ++i) {
      SAMPLE_PARAMS* sample = measurement_.UnkList.GetItems(i);
      bool ok = false;
      const int no = sample->GetNo().trimmed().toInt(&ok);
      if (ok) sample->SetNo(QString::number(no - 1));
    }
  }
  emit measurement_.ResultsChanged();
  ClearPlots();
  RepaintGrid();
}

void TSampleFrameForm::ReTestStdBlankClick() {
  if (!page_) return;
  page_->StartBlankRetest();
}

void TSampleFrameForm::ExportItemClick() {
  if (!CheckPermission(session_, kRightExport)) return;
  ExportResults();
}

void TSampleFrameForm::SetExportParamItemClick() {
  if (!CheckPermission(session_, kRightExport)) return;
  TExportDataForm dialog(method_, this);
  ShowModal(dialog);
}

void TSampleFrameForm::ExportResults() {
  if (OnExportResults) OnExportResults();
}

void TSampleFrameForm::RestorePopupMenus() {
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  RepeatList->setContextMenuPolicy(Qt::CustomContextMenu);
}

// ---- Repeat readings ------------------------------------------------------------

void TSampleFrameForm::FillRepeatList(const SAMPLE_PARAMS& s) { FillRepeatList(s, ShownReadingCount(s)); }

void TSampleFrameForm::FillRepeatList(const SAMPLE_PARAMS& s, int shown) {
  RepeatList->clear();
  const std::vector<int> channels = ChannelsOfConfig(method_.ChannelParams.ChannelConfig);
  // Keeps the reading index within the Reading array whatever count the caller passes; a negative
  // count gives an empty list.
  shown = std::clamp(shown, 0, int(SAMPLE_PARAMS::kMaxReadings));
  QList<QTreeWidgetItem*> items;
  for (int i = 0; i < shown; ++i) {
    auto* item = new QTreeWidgetItem();
    item->setText(0, QString::number(i + 1));
    int column = 1;
    // Columns follow the order of the configured channels, not the channel numbers: the first
    // configured channel goes to column 1.
    for (int ch : channels) item->setText(column++, FormatFloat("0.00", s.Reading[ch][i]));
    items << item;
  }
  RepeatList->addTopLevelItems(items);
  RepeatList->viewport()->update();
}

void TSampleFrameForm::DrawStoredCurve(const TDoubleChannelDataList& trace) {
  if (measurement_.Live().RealTimeScan() || !page_) return;
  ClearPlots();
  TMySeries* series[3] = {};
  // A missing plot leaves a null entry, and that channel is skipped both when drawing and when
  // scaling.
  for (int ch = 0; ch < 3; ++ch) series[ch] = page_->Plot(ch) ? page_->Plot(ch)->GetSeries(0) : nullptr;
  // The x value is the point's index times the capture spacing: with a spacing of 0.5, point 4 is
  // drawn at 2.
  for (int j = 0; j < trace.Count(); ++j)
    for (int ch = 0; ch < 3; ++ch)
      if (series[ch]) series[ch]->AddXY(double(j) * method_.CapturePointSpacing, trace.GetItems(j)->Get(ch));
  if (!method_.SystemParams.AutoDraw) return;
  for (int ch = 0; ch < 3; ++ch) {
    if (!series[ch]) continue;
    TMyAxis* axis = page_->Plot(ch)->LeftAxis();
    // Scaling starts from 0 to 100 and only widens for a trace of several points. A value of 200
    // moves the maximum to trunc(200 * 1.05 + 10) = 220, and -20 moves the minimum to -21.
    axis->SetMinMax(0, 100);
    for (int j = 0; j < trace.Count(); ++j) {
      const double v = trace.GetItems(j)->Get(ch);
      // A trace of a single point gets a narrow range around it instead: 5.5 gives 4 to 6.
      if (series[ch]->Count() == 1) axis->SetMinMax(std::trunc(v - 1), std::trunc(v + 1));
      if (v >= axis->Maximum()) axis->SetMaximum(std::trunc(v * 1.05 + 10));
      if (v <= axis->Minimum()) axis->SetMinimum(std::trunc(v > 0 ? v * 0.95238095238095234 : v * 1.05));
    }
  }
}

void TSampleFrameForm::RepeatListClick() {
  if (measurement_.Live().RealTimeScan() || (page_ && page_->RealTimeRows)) return;
  QTreeWidgetItem* item = RepeatList->currentItem();
  if (!item || !item->isSelected() || measurement_.Measuring.load()) return;
  ClearPlots();
  const int rows = Grid->Model()->WantedRowCount();
  int key = 0;
  if (measurement_.CurrentRepeat != 0) {
    // During a repeat series the readings belong to the last row, whatever cell is current. The
    // count includes the header, so 10 rows give key 8.
    key = rows - 2;
  } else {
    if (CurrentRow() == 0 || rows < 2) return;
    key = CurrentRow() - 1;
  }
  const SAMPLE_PARAMS* s = RecordForKey(measurement_, key);
  const int index = RepeatList->indexOfTopLevelItem(item);
  // A row may hold fewer traces than readings; a reading without one leaves the plots cleared.
  if (s && s->DataList && index >= 0 && index < s->DataList->Count()) DrawStoredCurve(*s->DataList->GetItems(index));
}

// Serves both the analyst's command and the run, told apart by DiscardLastReading. The list item
// goes first, then the reading is removed from the record, or from the remeasure buffer, and the
// row is recalculated.
void TSampleFrameForm::DelItemClick() {
  const bool discardLast = page_ && page_->DiscardLastReading;
  QTreeWidgetItem* selected = RepeatList->currentItem();
  // The reading the run drops goes whether or not an item is selected.
  if (RepeatList->topLevelItemCount() == 0 || (!discardLast && (!selected || !selected->isSelected()))) return;
  const int r = discardLast ? RepeatList->topLevelItemCount() - 1 : RepeatList->indexOfTopLevelItem(selected);
  // The analyst's Delete is refused during a run and asks first; the run
  // drops the reading it just took without a question.
  if (!discardLast) {
    // SelectedKey names the row the list was filled from, which need not be the grid's current
    // row. If it has no record, an empty one is passed to the question.
    const SAMPLE_PARAMS* shown = RecordForKey(measurement_, SelectedKey);
    if (!AnalystDeletesReading(measurement_, shown ? *shown : SAMPLE_PARAMS(), r, AskAnalystYesNo)) return;
  }
  ClearPlots();
  if (measurement_.CurrentRepeat > 0) --measurement_.CurrentRepeat;
  // Numbers close up before the item is taken out: deleting index 1 of five turns "3", "4", "5"
  // into "2", "3", "4".
  for (int i = r + 1; i < RepeatList->topLevelItemCount(); ++i) {
    QTreeWidgetItem* after = RepeatList->topLevelItem(i);
    after->setText(0, QString::number(after->text(0).toInt() - 1));
  }
  // takeTopLevelItem hands the item over to the caller, so it has to be deleted here.
  delete RepeatList->takeTopLevelItem(r);

  // A remeasurement collects its readings in its own buffer, so the reading goes from there. The
  // stored record stays as it is and ResultsChanged is not emitted.
  if (page_ && measurement_.Run.RemeasureMode) {
    SAMPLE_PARAMS& buffer = measurement_.Run.RemeasureBuffer;
    RecalcSpread(buffer, RemoveReading(buffer, r));
    page_->DiscardLastReading = 0;
    return;
  }
  // Cleared on this path too, otherwise the next Delete of the analyst would drop the last reading
  // without asking.
  if (page_) page_->DiscardLastReading = 0;
  if (Grid->Model()->WantedRowCount() < 2) return;
  SAMPLE_PARAMS* s = RecordForKey(measurement_, SelectedKey);
  int type = -1;
  int index = -1;
  if (!LocateSample(measurement_, s, &type, &index)) return;
  // Has to precede the recalculation below, which works from the readings that are left.
  const int left = RemoveReading(*s, r);
  if (type == 1) {
    // Every standard's signal as the run gives it from the readings left;
    // the standards keep their nominal concentrations.
    ApplyZeroStandardRule(method_, measurement_);
    RecalcSpread(*s, left);
  } else {
    RecalcReadings(method_, *s);
  }
  emit measurement_.ResultsChanged();
  if (type != 0) RepaintGrid();
}

void TSampleFrameForm::RecalcSample(Method& method, Measurement& measurement, TSampleList* list, int index) {
  // A null list or an index outside it is ignored, and no change is reported.
  if (!list || index < 0 || index >= list->Count()) return;
  RecalcReadings(method, *list->GetItems(index));
  emit measurement.ResultsChanged();
}

// Works on the texts of the repeat list, so values written by FillRepeatList enter rounded to two
// decimals. The caller's array needs one entry per channel column: a list of four columns uses
// start[0] to start[2].
void TSampleFrameForm::FindMinWindows(int w, bool rsd, int start[]) {
  const WindowStatistic statistic = rsd ? &RSDPercent : &StdDev;
  const int m = RepeatList->topLevelItemCount();
  for (int c = 1; c < RepeatList->columnCount(); ++c) {
    std::vector<double> values;
    bool numbers = true;
    for (int i = 0; i < m && numbers; ++i) {
      bool ok = false;
      values.push_back(QLocale::c().toDouble(RepeatList->topLevelItem(i)->text(c), &ok));
      numbers = ok;
    }
    // A text that is no number ends the search of its column.
    if (numbers) start[c - 1] = FindMinWindow(values, w, statistic, start[c - 1]);
  }
}

void TSampleFrameForm::FindMinRsdWindow(int start[]) { FindMinWindows(kRsdWindow, true, start); }
void TSampleFrameForm::FindMinSdWindow(int start[]) { FindMinWindows(kSdWindow, false, start); }
