/*
 * Shows one channel's calibration: a plot of curve and points, a list of the standards, the
 * equation choice and the fit's figures. The page fills it through AddStandardPoint and the public
 * widgets, and ClearCurve empties it before new data. From the list's menu the analyst excludes,
 * readmits or deletes a standard, and from the combo box picks another curve type. These actions
 * change the shared method and measurement, recompute the sample concentrations and then emit
 * ResultsChanged. Row positions in the list serve as indices into the standards and the delete
 * list.
 */
#include "measure/TStdFrameForm.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>

#include "controls/TMyAxis.h"
#include "controls/TMyGrid.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "core/Calibration.h"
#include "core/FormatFloat.h"
#include "core/Measurement.h"
#include "core/MeasurementActive.h"
#include "core/Method.h"
#include "core/StandardRows.h"
#include "core/StdListKeeper.h"
#include "foundation/Constants.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"

namespace {

constexpr char _CurveEquation[] = "CurveEquation";
constexpr char _Factor[] = "Factor";
constexpr char _RelativeFactor[] = "RelativeFactor";
constexpr char _FitItemText[] = "Curve fitting(&F)...";
constexpr char _DeleteStdItemText[] = "Delete(&D)...";
constexpr int kFrameHeight = 275;

QLabel* PlacedLabel(QWidget* parent, const char* name, int x, int y, const QFont& font = QFont()) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setFont(font);
  label->move(x, y);
  label->resize(300, QFontMetrics(font).height() + 4);
  return label;
}

// The delete list may be shorter than the list of standards; a standard without an entry there
// counts as included.
bool IsStandardExcluded(const Measurement& measurement, int index) {
  const SAMPLE_DOFIT* flag = measurement.StdDeleteList.GetItems(index);
  return flag && flag->Value != 0;
}

// Every sample blank and sample takes its concentrations from the curves of
// its stored signal (which already holds the sample-blank deduction).
void RecomputeSampleConcentrations(Method& method, Measurement& measurement) {
  for (TSampleList* list : {&measurement.UnkBlankList, &measurement.UnkList}) {
    for (int i = 0; i < list->Count(); ++i) {
      SAMPLE_PARAMS* s = list->GetItems(i);
      // Converts the stored signal of each of the three channels and overwrites the earlier
      // concentration, so it has to run again whenever a curve changes.
      for (int c = 0; c < 3; ++c) s->Conc[c] = static_cast<float>(EvalCurve(method, c, s->IF[c]));
    }
  }
}

}  // namespace

TStdFrameForm::TStdFrameForm(Method& method, Measurement& measurement, QWidget* owner)
    : TPasteFrameForm(owner), method_(method), measurement_(measurement) {
  setObjectName(QStringLiteral("StdFrameForm"));
  resize(458, kFrameHeight);

  // Stays hidden and serves only as the rectangle from which the plot takes its bounds.
  PlotBevel = new QWidget(this);
  PlotBevel->setObjectName(QStringLiteral("PlotBevel"));
  PlotBevel->setGeometry(8, 8, 216, 169);
  PlotBevel->hide();

  QFont arial(QStringLiteral("Arial"));
  arial.setBold(true);
  arial.setPixelSize(16);
  R2Label = PlacedLabel(this, "R2Label", 98, 245, arial);
  arial.setPixelSize(14);
  EquationLabel = PlacedLabel(this, "EquationLabel", 98, 222, arial);
  EquationLabel->resize(350, EquationLabel->height());
  Label1 = PlacedLabel(this, "Label1", 16, 223);
  Label2 = PlacedLabel(this, "Label2", 16, 196);
  Label3 = PlacedLabel(this, "Label3", 16, 248);
  for (QLabel* label : {Label1, Label2, Label3}) label->resize(80, label->height());

  ListView = new QTreeWidget(this);
  ListView->setObjectName(QStringLiteral("ListView"));
  ListView->setGeometry(233, 32, 217, 145);
  ListView->setRootIsDecorated(false);
  ListView->setAllColumnsShowFocus(true);
  ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView->header()->setSectionsClickable(false);
  ListView->setHeaderLabels({QStringLiteral("No."), QStringLiteral("IF"), QStringLiteral("Conc. ")});
  ListView->setColumnWidth(0, 40);
  ListView->setColumnWidth(1, 65);
  ListView->setColumnWidth(2, 85);
  ListView->headerItem()->setTextAlignment(1, Qt::AlignCenter);
  ListView->headerItem()->setTextAlignment(2, Qt::AlignCenter);
  ListView->hide();

  QFont titleFont(QStringLiteral("Arial"));
  titleFont.setPixelSize(19);
  TitlePanel = new QLabel(this);
  TitlePanel->setObjectName(QStringLiteral("TitlePanel"));
  TitlePanel->setGeometry(182, 10, 41, 25);
  TitlePanel->setFont(titleFont);
  TitlePanel->setAlignment(Qt::AlignCenter);
  TitlePanel->setFrameShape(QFrame::Panel);
  TitlePanel->setFrameShadow(QFrame::Raised);

  EquationList = new QComboBox(this);
  EquationList->setObjectName(QStringLiteral("EquationList"));
  EquationList->move(97, 194);
  EquationList->resize(232, EquationList->sizeHint().height());

  StdSampleDoFitPopupMenu = new QMenu(this);
  StdSampleDoFitPopupMenu->setObjectName(QStringLiteral("StdSampleDoFitPopupMenu"));
  DoFitItem = StdSampleDoFitPopupMenu->addAction(QLatin1String(_FitItemText), this, &TStdFrameForm::DoFitItemClick);
  DoFitItem->setObjectName(QStringLiteral("DoFitItem"));
  DeleteItem =
      StdSampleDoFitPopupMenu->addAction(QLatin1String(_DeleteStdItemText), this, &TStdFrameForm::DeleteItemClick);
  DeleteItem->setObjectName(QStringLiteral("DeleteItem"));
  ListView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // The two actions are enabled or disabled for the selected row just before the menu appears.
    StdSampleDoFitPopupMenuPopup();
    StdSampleDoFitPopupMenu->popup(ListView->viewport()->mapToGlobal(pos));
  });

  // The plot in the bevel's bounds, behind the other components.
  Plot = new TMyPlot(this);
  Plot->setObjectName(QStringLiteral("Plot"));
  Plot->setGeometry(PlotBevel->geometry());
  QFont plotFont = Plot->font();
  plotFont.setPointSize(9);
  Plot->setFont(plotFont);
  Plot->SetBodyColor(clWhite);
  Plot->SetColor(clWhite);
  Plot->SetBorderStyle(bsSingle);
  Plot->AllowZoom = false;
  Plot->show();
  // The title panel overlaps the plot's upper right corner and would be covered without this.
  Plot->lower();

  TMyAxis* left = Plot->LeftAxis();
  left->SetSplitValue(25);
  left->SetLabelFormat(QStringLiteral("####0"));
  left->SetTickVisible(true);
  left->SetTickStyle(ttsOuter);
  left->Grid()->SetVisible(false);
  left->SetMinMax(-1, 1);
  TMyAxis* top = Plot->TopAxis();
  top->SetTitle(QStringLiteral("IF"));
  top->SetTitleAlign(ttaLeft);
  top->SetLineVisible(false);
  TMyAxis* right = Plot->RightAxis();
  right->SetLabelFormat(QStringLiteral("0000"));
  right->SetVisible(false);
  right->SetLineVisible(false);
  TMyAxis* bottom = Plot->BottomAxis();
  bottom->SetSplitValue(25);
  bottom->SetLabelFormat(QStringLiteral("0.00"));
  bottom->SetTickVisible(true);
  bottom->SetTickStyle(ttsOuter);
  bottom->Grid()->SetVisible(false);
  bottom->SetMinMax(0, 5);

  // The plot reports its own clicks, so it needs no event filter. The drag wants a screen
  // position, which is why the passed coordinates are ignored and the cursor is asked.
  Plot->OnMouseDown = [this](TMyPlot*, TMouseButton button, TShiftState, int, int) {
    if (button == mbLeft) FormMouseDown(QCursor::pos());
  };

  CurveSeries = new TMySeries(this);
  CurveSeries->SetPlot(Plot);
  CurveSeries->SetLineColor(clRed);
  CurveSeries->SetActive(true);
  CurveSeries->SetStyles(StyleBit(tssLine));
  PointSeries = new TMySeries(this);
  PointSeries->SetPlot(Plot);
  PointSeries->SetLineColor(clBlack);
  PointSeries->SetActive(true);
  PointSeries->SetStyles(StyleBit(tssPoint));
  PointSeries->SetPointStyle(tpsCircle);
  PointSeries->SetFillColor(clRed);

  SetMode(1);

  EquationLabel->setText(QString());
  Label1->setText(QLatin1String(_CurveEquation));
  Label2->setText(QLatin1String(_Factor));
  Label3->setText(QLatin1String(_RelativeFactor));
  // The captions take the width of their text; the values beside them move
  // right when a caption is wider than the design left room for.
  int captions = 0;
  for (QLabel* label : {Label1, Label2, Label3}) {
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    captions = std::max(captions, label->geometry().right() + 1);
  }
  // Leaves 4 pixels between the widest caption and the values. Captions 80 wide starting at 16 end
  // at 96, giving a shift of 96 + 4 - 97 = 3; one 100 wide gives 23.
  const int shift = std::max(0, captions + 4 - EquationList->x());
  if (shift > 0) {
    for (QWidget* value : {static_cast<QWidget*>(EquationList), static_cast<QWidget*>(EquationLabel),
                           static_cast<QWidget*>(R2Label)})
      value->move(value->x() + shift, value->y());
    // After the move the equation text is cut back so that it ends 8 pixels before the frame's
    // right edge.
    EquationLabel->resize(width() - 8 - EquationLabel->x(), EquationLabel->height());
  }
  EquationList->clear();
  for (const QString& text : method_.CurveEquationTexts) EquationList->addItem(text);
  EquationList->setCurrentIndex(0);
  // Connected only after the list is filled and preset, since both can change the index and would
  // run EquationListChange during construction.
  connect(EquationList, &QComboBox::currentIndexChanged, this, [this] { EquationListChange(); });

  // These children receive mouse presses themselves, so the filter passes them on to let the frame
  // be dragged by them. For the list it is the viewport that gets the mouse events.
  for (QWidget* w : {static_cast<QWidget*>(R2Label), static_cast<QWidget*>(TitlePanel),
                     static_cast<QWidget*>(ListView->viewport())})
    w->installEventFilter(this);
}

TStdFrameForm::~TStdFrameForm() {
  // The series refer to the plot: they go first.
  delete CurveSeries;
  delete PointSeries;
  delete Plot;
}

// The mode is only recorded, for the page to store; the layout is the same for each value. The
// width follows from the list: 233 + 217 + 8 = 458.
void TStdFrameForm::SetMode(uint8_t mode) {
  Mode = mode;
  ListView->show();
  resize(ListView->geometry().right() + 1 + 8, height());
}

void TStdFrameForm::AddStandardPoint(int index, double concentration, double signal) {
  // `index` is the standard's position in the delete list. An excluded standard gets no point in
  // the plot.
  const bool included = !IsStandardExcluded(measurement_, index);
  if (included) PointSeries->AddXY(concentration, signal);
  auto* row = new QTreeWidgetItem(ListView);
  // The row is already in the list when it is counted, so the first one gets number 1.
  row->setText(0, QString::number(ListView->topLevelItemCount()));
  row->setTextAlignment(1, Qt::AlignCenter);
  row->setTextAlignment(2, Qt::AlignCenter);
  // An excluded standard still has its numbered row. Without it the later rows would move up and
  // SelectedStandard would return the wrong index.
  if (included) {
    row->setText(1, FormatFloat(SignalFormat, signal));
    row->setText(2, FormatFloat(ConcFormat, concentration));
  }
}

// Empties only what is displayed; the standards and their exclusion flags stay in the measurement.
void TStdFrameForm::ClearCurve() {
  CurveSeries->Clear();
  PointSeries->Clear();
  R2Label->setText(QString());
  EquationLabel->setText(QString());
  ListView->clear();
}

void TStdFrameForm::FormMouseDown(const QPoint& globalPos) { BeginMouseDrag(HitCaption, globalPos); }

bool TStdFrameForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    auto* press = static_cast<QMouseEvent*>(event);
    // The component handles the press too (a list row gets selected).
    if (press->button() == Qt::LeftButton) FormMouseDown(press->globalPosition().toPoint());
  }
  return TPasteFrameForm::eventFilter(watched, event);
}

void TStdFrameForm::resizeEvent(QResizeEvent* event) {
  TPasteFrameForm::resizeEvent(event);
  update();
}

int TStdFrameForm::SelectedStandard() const {
  QTreeWidgetItem* row = ListView->currentItem();
  // Qt can keep a current item that is not selected, so both are checked. -1 means no selection,
  // and the callers test for it.
  if (!row || !row->isSelected()) return -1;
  return ListView->indexOfTopLevelItem(row);
}

void TStdFrameForm::StdSampleDoFitPopupMenuPopup() {
  const int s = SelectedStandard();
  // Rows may outnumber the standards, for instance when the list has not been redrawn since, so
  // the index is checked against the data.
  if (s < 0 || s >= measurement_.StdList.Count()) {
    DoFitItem->setEnabled(false);
    DeleteItem->setEnabled(false);
    return;
  }
  int used = 0;
  for (int i = 0; i < measurement_.StdList.Count(); ++i)
    if (!IsStandardExcluded(measurement_, i)) ++used;
  bool enabled = true;
  // With three standards of which one is excluded, `used` is 2: neither of the included two can be
  // excluded or deleted, but the excluded one can be readmitted or deleted.
  if (used <= 2 && !IsStandardExcluded(measurement_, s)) enabled = false;  // two must stay in the fit
  if (::MeasurementActive(measurement_)) enabled = false;
  // A standard that is being remeasured is locked even when no measurement is active at the
  // moment.
  if (measurement_.Run.RemeasureMode && measurement_.Run.CurrentSample == measurement_.StdList.GetItems(s))
    enabled = false;
  DoFitItem->setEnabled(enabled);
  DeleteItem->setEnabled(DoFitItem->isEnabled());
}

void TStdFrameForm::RefitAndRecompute() {
  // The fit waits until the last standard in the list has been measured. The check for an empty
  // list has to come first, because GetLast needs an element.
  if (measurement_.StdList.Count() > 0 && measurement_.StdList.GetLast()->Measured) FitCalibration(method_, measurement_);
  // Must follow the fit, since the concentrations are read from the curves, and precede the
  // signal, so that listeners find the new values.
  RecomputeSampleConcentrations(method_, measurement_);
  emit measurement_.ResultsChanged();  // the data file and the sample table
}

void TStdFrameForm::DoFitItemClick() {
  const int s = SelectedStandard();
  if (s < 0 || s >= measurement_.StdList.Count()) return;
  while (measurement_.StdDeleteList.Count() <= s) measurement_.StdDeleteList.Add(SAMPLE_DOFIT(0));
  // The loop above has filled the list with zeros up to this index, so the entry exists. With an
  // empty list and the fourth row chosen it adds four entries.
  SAMPLE_DOFIT* flag = measurement_.StdDeleteList.GetItems(s);
  // The same menu item excludes a standard and takes it back.
  flag->Value = flag->Value == 0 ? 1 : 0;
  RefitAndRecompute();
}

void TStdFrameForm::DeleteItemClick() {
  const int s = SelectedStandard();
  // A running measurement may hold the standard.
  if (s < 0 || s >= measurement_.StdList.Count() || ::MeasurementActive(measurement_)) return;
  // The standard goes with its concentration row (a later Apply pairs the
  // others with their own rows), after the question when it was measured;
  // the run's place moves back when the run had passed it.
  if (!DeleteStandardRows(method_, measurement_, {s}, AskAnalystYesNo)) return;
  RefitAndRecompute();
}

void TStdFrameForm::EquationListChange() {
  const int kind = EquationList->currentIndex();
  // An index equal to the stored type is ignored, which keeps SetEquationIndex from starting
  // another fit when the page merely shows the current type. A negative index means the combo box
  // has no selection.
  if (Channel < 0 || Channel > 2 || kind < 0 || kind == method_.CurveType[Channel]) return;
  // One measured standard is enough here, whereas RefitAndRecompute requires the last one to be
  // measured.
  bool anyMeasured = false;
  for (int i = 0; i < measurement_.StdList.Count(); ++i)
    if (measurement_.StdList.GetItems(i)->Measured) anyMeasured = true;
  if (!anyMeasured) return;
  // Stored before the fit, because FitCalibration is given the choice only through the method.
  method_.CurveType[Channel] = kind;
  FitCalibration(method_, measurement_);
  RecomputeSampleConcentrations(method_, measurement_);
  emit measurement_.ResultsChanged();  // the data file and the sample table
}
