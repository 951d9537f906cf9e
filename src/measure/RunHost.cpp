/*
 * Answers the measurement run's requests by passing them on to the sample page, its host window
 * and the instrument, and opens a modal form where the user has to choose. MeasureSample and
 * TakeRemeasuredResults give way to a hook when the page has one set. The measurement and the page
 * are held by reference and must outlive this object.
 */
#include "measure/RunHost.h"

#include <QTreeWidget>

#include "controls/TMyPlot.h"
#include "core/LiveRing.h"
#include "core/Measurement.h"
#include "link/Instrument.h"
#include "measure/ISamplePageHost.h"
#include "measure/MeasureProcedure.h"
#include "measure/TAutoSelectForm.h"
#include "measure/TSelectChannelForm.h"
#include "measure/TPlotFrameForm.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "widgets/ModalDialogs.h"

void RunHost::MeasureSample(int listType) {
  if (page_.MeasureSampleHook) {
    page_.MeasureSampleHook(listType);
    return;
  }
  page_.Procedure().MeasureSample(listType);
}

void RunHost::EndScans() {
  measurement_.Live().EndScan();
  page_.MonitorRunning = 0;
  page_.MonitorPhaseCount = 0;
  // All three plots are looked at before anything is reset. When no right axis is visible the axes
  // are left alone, so ending a scan that showed none does not disturb the plots.
  bool scanAxisShown = false;
  for (int c = 0; c < 3; ++c) {
    TMyPlot* plot = page_.Plot(c);
    if (plot && plot->RightAxis()->Visible()) scanAxisShown = true;
  }
  // ResetAxes hides the right axes of all three plots.
  if (scanAxisShown) page_.ResetAxes();
}

void RunHost::EnableToolBar(bool on) { page_.Host().EnableToolBar(on); }

void RunHost::EnableMainMenus(bool on) { page_.Host().EnableMainMenus(on); }

void RunHost::RepaintTable() { page_.SampleFrame()->RepaintGrid(); }

void RunHost::ClearRepeatList() { page_.SampleFrame()->RepeatList->clear(); }

void RunHost::ClearPlots() { page_.ClearPlots(); }

void RunHost::TakeRemeasuredResults(int planned) {
  if (page_.TakeRemeasuredHook) {
    page_.TakeRemeasuredHook(planned);
    return;
  }
  // The channels to replace are chosen when the row holds as many readings
  // as the remeasure took; otherwise all of them are replaced.
  const SAMPLE_PARAMS* row = measurement_.Run.CurrentSample;
  // With 3 planned readings and 3 in the row, the form opens on ChannelReplace, and ShowModal
  // returns only after it is closed, so the choice is made before the results are taken. A missing
  // row, a missing list or another count sets every channel to be replaced.
  if (row && row->DataList && row->DataList->Count() == planned) {
    TSelectChannelForm form(page_.GetMethod(), &page_, measurement_.Run.ChannelReplace);
    ShowModal(form);
    page_.TakeRemeasuredResults(false);
    return;
  }
  for (uint8_t& c : measurement_.Run.ChannelReplace) c = 1;
  page_.TakeRemeasuredResults(true);
}

bool RunHost::Connected() const { return page_.GetInstrument().Connected(); }

bool RunHost::LampChangeActive() const { return page_.Host().LampChangeActive(); }

void RunHost::ShowStandardsPage() { page_.Host().SelectStandardsPage(); }

bool RunHost::AskContinue() {
  TAutoSelectForm form(&page_, page_.AutoSelectTickMs);
  // Anything but accepting the form counts as a no.
  return ShowModal(form) == QDialog::Accepted;
}

void RunHost::RunLog(const QString& line) { page_.Host().RunLog(line); }
