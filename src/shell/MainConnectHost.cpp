/*
 * Applies what the connect routines report to the main window's labels, tool buttons and setup
 * page. Nothing is stored here; the calls act on the widgets directly.
 */
#include "shell/MainConnectHost.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

#include "measure/TSampleForm.h"
#include "setup/TSetupForm.h"
#include "shell/InstrumentSwitches.h"
#include "shell/MainForm.h"
#include "shell/MainPages.h"
#include "shell/MainFormTexts.h"
#include "shell/SharedWindowRoutines.h"
#include "shell/ShellImages.h"

namespace {
// These have to match ImgFireOff and ImgHeatOff in InstrumentCommands.h, because the commands read
// a button's state from the same image index.
constexpr int kIgniteImage = 14;
constexpr int kHeatOnImage = 16;
}  // namespace

void TMainConnectHost::SetBlankLimitText(const QString& text) {
  // Without a setup page the text is dropped, not kept for later.
  if (pages_.SetupForm) pages_.SetupForm->MeasureSettingsTab().SetBlankLimitText(text);
}

void TMainConnectHost::RefreshLampCurrents() { window_.RefreshLampCurrents(); }

void TMainConnectHost::ResetAtomizerControls() {
  switches_.FireBtn->setEnabled(true);
  switches_.FireBtn->setIcon(ToolImage(kIgniteImage));
  switches_.FireBtn->setData(kIgniteImage);
  // The caption is part of the state: the commands tell by it whether the ignite button is on or
  // off.
  switches_.FireBtn->setText(QString::fromLatin1(_IgniteStr));
  switches_.HeatBtn->setIcon(ToolImage(kHeatOnImage));
  switches_.HeatBtn->setData(kHeatOnImage);
  switches_.HeatBtn->setText(QString::fromLatin1(_HeatOnStr));
}

void TMainConnectHost::SetPressureText(const QString& text) { pressurePanel_->setText(text); }

void TMainConnectHost::SetStopButtonEnabled(bool enabled) { stopButton_->setEnabled(enabled); }

void TMainConnectHost::ShowContextHelp(int topic) { ::ShowContextHelp(topic); }

void TMainConnectHost::NewMeasurement() { window_.NewMeasurement(); }
