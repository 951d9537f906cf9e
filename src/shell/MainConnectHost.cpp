#include "shell/MainConnectHost.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

#include "measure/TSampleForm.h"
#include "setup/TSetupForm.h"
#include "shell/MainForm.h"
#include "shell/MainFormTexts.h"
#include "shell/SharedWindowRoutines.h"
#include "shell/ShellImages.h"

namespace {
constexpr int kIgniteImage = 14;
constexpr int kHeatOnImage = 16;
}  // namespace

void TMainConnectHost::SetBlankLimitText(const QString& text) {
  if (window_.SetupForm) window_.SetupForm->MeasureSettingsTab().SetBlankLimitText(text);
}

void TMainConnectHost::RefreshLampCurrents() { window_.RefreshLampCurrents(); }

void TMainConnectHost::ResetAtomizerControls() {
  window_.FireBtn->setEnabled(true);
  window_.FireBtn->setIcon(ToolImage(kIgniteImage));
  window_.FireBtn->setData(kIgniteImage);
  window_.FireBtn->setText(QString::fromLatin1(_IgniteStr));
  window_.HeatBtn->setIcon(ToolImage(kHeatOnImage));
  window_.HeatBtn->setData(kHeatOnImage);
  window_.HeatBtn->setText(QString::fromLatin1(_HeatOnStr));
}

void TMainConnectHost::SetPressureText(const QString& text) { window_.Panel2->setText(text); }

void TMainConnectHost::SetStopButtonEnabled(bool enabled) { window_.StopBtn->setEnabled(enabled); }

void TMainConnectHost::ShowContextHelp(int topic) { ::ShowContextHelp(topic); }

void TMainConnectHost::NewMeasurement() { window_.NewMeasurement(); }
