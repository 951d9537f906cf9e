/*
 * Passes what the pages ask of the panels on to the main window, after turning a lamp channel or
 * an icon number into the panel or picture meant. The channel colours and sample columns go to
 * free functions, which get the window's method anew on each call.
 */
#include "shell/MainWindowPanels.h"

#include <QApplication>
#include <QWidget>

#include "shell/MainForm.h"
#include "shell/StatusRowLabels.h"
#include "shell/ShellImages.h"
#include "shell/SharedWindowRoutines.h"

void TMainWindowPanels::SetLampPanelVisible(int channel, bool visible) {
  const TLampPanel* lamps[3] = {&labels_.LampA, &labels_.LampB, &labels_.LampC};
  if (channel < 0 || channel > 2 || !lamps[channel]->Panel) return;
  lamps[channel]->Panel->setVisible(visible);
}

void TMainWindowPanels::RefreshStatusPanels() { window_.RefreshStatusPanels(); }
void TMainWindowPanels::RefreshLampCurrents() { window_.RefreshLampCurrents(); }
// The leading :: reaches the free function; without it the name finds this class's own method,
// which takes no arguments.
void TMainWindowPanels::RefreshChannelColors() { ::RefreshChannelColors(window_.GetMethod(), &labels_, &pages_); }
void TMainWindowPanels::RefreshSampleColumns() { ::RefreshSampleColumns(window_.GetMethod(), &pages_); }

void TMainWindowPanels::ShowBusy(const QString& text, bool animate, int icon) {
  QIcon picture;
  // Tested before the range below; any other negative number leaves the picture null.
  if (icon == kProgramIcon)
    picture = QApplication::windowIcon();
  else if (icon >= 0)
    picture = ToolImage(icon);
  window_.ShowBusy(text, animate, picture);
}

void TMainWindowPanels::ShowStatus(const QString& text) { window_.ShowStatus(text); }

void TMainWindowPanels::ShowProgress(int maximum, int position) { window_.ShowProgress(maximum, position); }

void TMainWindowPanels::ShowProgressPosition(int position) { window_.ShowProgressPosition(position); }
