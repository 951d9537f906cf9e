/*
 * Carries out the measurement procedure's window requests on the sample page's own widgets. Most
 * calls pass straight to the page or its table frame; the rest keep small pieces of page state in
 * step with the widgets. Several calls form pairs around a measurement: table menus locked and
 * restored, plot menus removed and put back, live display started and stopped.
 */
#include "measure/ProcedureHost.h"

#include <algorithm>

#include <QApplication>
#include <QToolButton>
#include <QTreeWidget>

#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "core/FormatFloat.h"
#include "core/Method.h"
#include "core/WindowRoutines.h"
#include "measure/ISamplePageHost.h"
#include "measure/SampleGridView.h"
#include "measure/TPlotFrameForm.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "widgets/TManualWarnForm.h"

// The window is made on first use, by this call or by ShowBusyText, and then kept: HideBusyWindow
// only hides it, so later calls show the same one.
void ProcedureHost::ShowBusyWindow() {
  if (!page_.ManualWarnForm) page_.ManualWarnForm = new TManualWarnForm(&page_, true);
  page_.ManualWarnForm->show();
}

void ProcedureHost::ShowBusyText(const QString& text) {
  if (!page_.ManualWarnForm) page_.ManualWarnForm = new TManualWarnForm(&page_, true);
  page_.ManualWarnForm->ShowText(text);
}

void ProcedureHost::HideBusyWindow() {
  if (page_.ManualWarnForm) page_.ManualWarnForm->hide();
}

void ProcedureHost::LockTableMenus() { page_.SampleFrame()->Grid->setContextMenuPolicy(Qt::NoContextMenu); }

void ProcedureHost::RestoreTableMenus() { page_.SampleFrame()->RestorePopupMenus(); }

void ProcedureHost::RepaintTable() { page_.SampleFrame()->RepaintGrid(); }

// The grid index is one above the sample number: sample 0 is at index 1, sample 3 at index 4.
void ProcedureHost::SelectRow(int sampleNo) { page_.SampleFrame()->SetCurrentCell(1, sampleNo + 1); }

// DelItemClick takes no arguments, so the flag and the key of the row must be set before it is
// called.
void ProcedureHost::TakeBackLastReading(int seqNo) {
  page_.DiscardLastReading = 1;
  page_.SampleFrame()->SelectedKey = seqNo;
  page_.SampleFrame()->DelItemClick();
}

void ProcedureHost::ClearRepeatList() { page_.SampleFrame()->RepeatList->clear(); }

void ProcedureHost::FillRepeatList(const SAMPLE_PARAMS& row) { page_.SampleFrame()->FillRepeatList(row); }

// `count` includes the reading in `latest`, so the list should hold count - 1 lines beforehand.
// With count 3 and two lines shown, only the third is appended; with any other number the first
// two are refilled from the row first. A count of 0 is clamped to 0 earlier lines.
void ProcedureHost::ShowReadings(const SAMPLE_PARAMS& row, int count, const double latest[3]) {
  TSampleFrameForm& frame = *page_.SampleFrame();
  QTreeWidget* list = frame.RepeatList;
  const int before = std::clamp(count - 1, 0, int(SAMPLE_PARAMS::kMaxReadings));
  if (list->topLevelItemCount() != before) frame.FillRepeatList(row, before);
  auto* item = new QTreeWidgetItem(list);
  // Constructing the item with the list as parent has already appended it, so the count is its own
  // number, starting at 1.
  item->setText(0, QString::number(list->topLevelItemCount()));
  int column = 1;
  // Only the configured channels get a column, filled from column 1 without gaps, while `latest`
  // is indexed by channel number.
  for (int ch : ChannelsOfConfig(page_.GetMethod().ChannelParams.ChannelConfig))
    item->setText(column++, FormatFloat("0.00", latest[ch]));
  list->setCurrentItem(item);
  item->setSelected(true);
  list->scrollToItem(item);
}

void ProcedureHost::SetPlay(bool on) {
  for (int ch = 0; ch < 3; ++ch)
    if (TPlotFrameForm* frame = page_.PlotFrame(ch)) frame->PlayBtn->setChecked(on);
}

void ProcedureHost::StartLiveDisplay() {
  page_.ClearOnPlay = 0;
  page_.SetShowLive(true);
  SetPlay(true);
}

void ProcedureHost::StopLiveDisplay() {
  page_.SetShowLive(false);
  page_.ClearOnPlay = 1;
  SetPlay(false);
}

void ProcedureHost::PreparePlotsForPush(bool autoScale) {
  page_.ClearPlots();
  if (autoScale)
    for (int ch = 0; ch < 3; ++ch)
      if (TMyPlot* plot = page_.Plot(ch)) plot->LeftAxis()->SetMinMax(0, 100);
  if (!page_.isVisible()) page_.Host().SelectSamplePage();
  for (int ch = 0; ch < 3; ++ch)
    if (TMyPlot* plot = page_.Plot(ch)) plot->SetPopupMenu(nullptr);
}

void ProcedureHost::RestorePlotMenus() {
  for (int ch = 0; ch < 3; ++ch)
    if (TPlotFrameForm* frame = page_.PlotFrame(ch)) frame->Plot->SetPopupMenu(frame->PlotMenu);
}

void ProcedureHost::EndLightMonitor() {
  page_.MonitorRunning = 0;
  page_.MonitorPhaseCount = 0;
}

void ProcedureHost::StopMeasurement() { page_.StopMeasurement(); }

// Qt keeps override cursors on a stack, so one restore would only uncover the cursor below. The
// loop empties the stack, including cursors set by other code.
void ProcedureHost::RestoreCursor() {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}
