#pragma once
// The main window's side of the connect routines: what they change on the
// main window and the setup page while connecting.
#include "link/ConnectHost.h"

class TMainForm;

class TMainConnectHost : public IConnectHost {
 public:
  explicit TMainConnectHost(TMainForm& window) : window_(window) {}

  void SetBlankLimitText(const QString& text) override;
  void RefreshLampCurrents() override;
  void ResetAtomizerControls() override;
  void SetPressureText(const QString& text) override;
  void SetStopButtonEnabled(bool enabled) override;
  void ShowContextHelp(int topic) override;
  void NewMeasurement() override;

 private:
  TMainForm& window_;
};
