// The wizard's pages as the self-diagnosis procedures see them
// (ISelfCheckView): panes, progress bars over panes, charts, scrolling.
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>

#include "service/TSelfForm.h"
#include "widgets/ChartLibrary.h"

// Connects the self-diagnosis procedures to the wizard's widgets, so that they name a pane, bar or
// series by enum value and hold no widget pointer. MapViewParts fills the lookup arrays panes_,
// bars_ and series_, and the text, progress and chart methods index them without a check, so it
// has to run before any of these. Scrolling, the lamp table, test choice and page switching go
// straight to the widgets in w_. HoldPaging and ReleasePaging work as a pair through two saved
// button states.
void TSelfForm::MapViewParts() {
  using P = SelfCheckPane;
  const std::pair<P, QLabel*> panes[] = {
      {P::InstName, w_.lbInstName}, {P::MainSn, w_.lbMainSn}, {P::ProdData, w_.lbProdData},
      {P::Producer, w_.lbProducer}, {P::MainVer, w_.lbMainVer}, {P::InstNameState, w_.lbInstNameState},
      {P::AutoSamplerState, w_.lbAutoSamplerState}, {P::AutoSAState, w_.lbAutoSAState}, {P::ArState, w_.lbArState},
      {P::LampState, w_.lbLampState}, {P::Link1, w_.lbConect[0]}, {P::Link2, w_.lbConect[1]},
      {P::Link3, w_.lbConect[2]}, {P::Link4, w_.lbConect[3]}, {P::Link5, w_.lbConect[4]}, {P::Link6, w_.lbConect[5]},
      {P::LampChangeState, w_.strLampChangeState}, {P::HeatState1, w_.strHeatState1},
      {P::HeatState2, w_.strHeatState2}, {P::FurnaceState, w_.strFurnaceState}, {P::SettingState, w_.strSettingState},
      {P::LightInitState, w_.lbLightInitState}, {P::MotorAInitState, w_.lbMotorAInitState},
      {P::MotorBInitState, w_.lbMotorBInitState}, {P::MotorCInitState, w_.lbMotorCInitState},
      {P::LightState, w_.lbLightState}, {P::DacAdcState, w_.lbDacAdcState}, {P::SetState, w_.lbSetState},
      {P::ArValue, w_.lbArValue}, {P::LiquidState, w_.lbLiquidState}, {P::MotorSpeed, w_.lbMotorSpeed},
      {P::Test1, w_.lbTest1}, {P::Test11, w_.lbTest11}, {P::Test111, w_.lbTest111}, {P::Test2, w_.lbTest2},
      {P::Test22, w_.lbTest22}, {P::Test222, w_.lbTest222}, {P::Test3, w_.lbTest3}, {P::Test33, w_.lbTest33},
      {P::Test333, w_.lbTest333}, {P::Test4, w_.lbTest4}, {P::Test44, w_.lbTest44}, {P::Test444, w_.lbTest444}};
  // Compares the number of rows with the enum's Count, so a new pane without a row stops the
  // build. A key listed twice in place of another still passes.
  static_assert(std::size(panes) == size_t(P::Count), "every pane has its label");
  // The enum value is the array index, so the order of the rows above is free.
  for (const auto& [pane, label] : panes) panes_[int(pane)] = label;

  bars_[int(SelfCheckBar::GasSource)] = w_.ProgressInfo1;
  bars_[int(SelfCheckBar::LampInfo)] = w_.ProgressLamp1;
  bars_[int(SelfCheckBar::Heating)] = w_.ProgressTemp1;
  bars_[int(SelfCheckBar::GasPath)] = w_.AirProgress1;

  using S = SelfCheckSeries;
  const std::pair<S, QLineSeries*> series[] = {
      {S::A5v, w_.A5v}, {S::A12v, w_.A12v}, {S::A12neg, w_.A12neg}, {S::D5v, w_.D5v}, {S::D12v, w_.D12v},
      {S::D400v, w_.D400v}, {S::Hold100, w_.Series1}, {S::Hold200, w_.LineSeries1}, {S::HighVoltage, w_.IF1},
      {S::FluorescenceA, w_.IF_A}, {S::FluorescenceB, w_.IF_B}, {S::FluorescenceC, w_.IF_C}};
  static_assert(std::size(series) == size_t(S::Count), "every series has its line");
  for (const auto& [slot, line] : series) series_[int(slot)] = line;
}

void TSelfForm::SetText(SelfCheckPane pane, const QString& text) { panes_[int(pane)]->setText(text); }

QString TSelfForm::Text(SelfCheckPane pane) const { return panes_[int(pane)]->text(); }

void TSelfForm::ShowPane(SelfCheckPane pane) { panes_[int(pane)]->show(); }

// Puts the bar exactly where the pane was and hides the pane; Uncover reverses this. One bar can
// serve several panes in turn, since place and parent are set anew on each call.
void TSelfForm::Cover(SelfCheckBar which, SelfCheckPane over, int value) {
  QProgressBar* bar = bars_[int(which)];
  QLabel* pane = panes_[int(over)];
  // Geometry is relative to the parent widget, so the bar must share the pane's parent before it
  // takes over the rectangle. setParent also hides the bar, which is why show() comes later.
  if (bar->parentWidget() != pane->parentWidget()) bar->setParent(pane->parentWidget());
  bar->setGeometry(pane->geometry());
  bar->setValue(value);
  pane->hide();
  bar->show();
  bar->raise();
}

void TSelfForm::Uncover(SelfCheckBar bar, SelfCheckPane pane) {
  panes_[int(pane)]->show();
  bars_[int(bar)]->hide();
}

void TSelfForm::SetProgress(SelfCheckBar bar, int value) { bars_[int(bar)]->setValue(value); }

// Qt ignores a bar value outside its range, so the range has to be set before values that need it.
void TSelfForm::SetProgressRange(SelfCheckBar bar, int minimum, int maximum) {
  bars_[int(bar)]->setRange(minimum, maximum);
}

void TSelfForm::HideProgress(SelfCheckBar bar) { bars_[int(bar)]->hide(); }

// Column 0 is skipped: channel 0 writes to column 1 and channel 2 to column 3. The cell must
// already hold an item, because the pointer is used unchecked.
void TSelfForm::SetLampCell(int step, int channel, const QString& text) {
  w_.lvLamp1->item(step, 1 + channel)->setText(text);
}

void TSelfForm::Append(SelfCheckSeries series, double x, double y) {
  ChartLibrary::Append(series_[int(series)], x, y);
}

// The channel counts from 0 and must be 0 to 2, as it indexes the array directly.
void TSelfForm::ShowFluorescence(int channel, bool shown) {
  QLineSeries* channels[3] = {w_.IF_A, w_.IF_B, w_.IF_C};
  ChartLibrary::ShowSeries(w_.SingalChart2, channels[channel], shown);
}

void TSelfForm::FitFluorescence() { ChartLibrary::FitValueAxis(w_.SingalChart2, {w_.IF_A, w_.IF_B, w_.IF_C}); }

void TSelfForm::ScrollTo(SelfCheckSpot spot) {
  switch (spot) {
    case SelfCheckSpot::Suggestions:
      w_.StatusScrollBox->ensureWidgetVisible(w_.SuggestionHeading, 0, 0);
      // Moves the heading to the top edge of the view, where the call above may leave it lower
      // down. Near the end of the content the scroll bar limits the value to its maximum.
      w_.StatusScrollBox->verticalScrollBar()->setValue(w_.SuggestionHeading->y());
      break;
    case SelfCheckSpot::AtomizerTop: w_.Ck3ScrollBox->verticalScrollBar()->setValue(0); break;
    case SelfCheckSpot::FurnaceMotor: w_.Ck3ScrollBox->ensureWidgetVisible(w_.MotorHeading); break;
    case SelfCheckSpot::SignalTop: w_.LightScrollBox->verticalScrollBar()->setValue(0); break;
    case SelfCheckSpot::DacAdc: w_.LightScrollBox->verticalScrollBar()->setValue(w_.DacAdcHeading->y()); break;
  }
}

// The test number is the row in the list, and ShowTestPage uses the same number as page index, so
// both must keep one order.
bool TSelfForm::Ticked(int test) const { return w_.ChoseCheckingItems->item(test)->checkState() == Qt::Checked; }

void TSelfForm::ShowTestPage(int test) { w_.CheckPageCtrl->setCurrentIndex(test); }

// Remembers the state of both buttons before disabling them. A second call without ReleasePaging
// between would save "disabled" twice and leave the buttons off after the release.
void TSelfForm::HoldPaging() {
  heldNext_ = w_.btnNext->isEnabled();
  heldBack_ = w_.btnBack->isEnabled();
  w_.btnNext->setEnabled(false);
  w_.btnBack->setEnabled(false);
}

void TSelfForm::ReleasePaging() {
  w_.btnNext->setEnabled(heldNext_);
  w_.btnBack->setEnabled(heldBack_);
}

void TSelfForm::ShowSuggestions(const QString& text) {
  w_.moSug->clear();
  // font() gives a copy, so the new size takes effect through setFont.
  QFont font = w_.moSug->font();
  font.setPointSize(8);
  w_.moSug->setFont(font);
  w_.moSug->setPlainText(text);
}
