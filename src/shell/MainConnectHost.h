#pragma once
// The main window's side of the connect routines: what they change on the
// main window and the setup page while connecting.
#include "link/ConnectHost.h"

class QAction;
class QLabel;
class TMainForm;
struct InstrumentSwitches;
struct MainPages;

class TMainConnectHost : public IConnectHost {
 public:
  // `pages`: the setup page's blank limit; `switches`: the atomiser's
  // buttons; `pressurePanel` and `stopButton`: the bottle pressure and the
  // run's Stop.
  TMainConnectHost(TMainForm& window, MainPages& pages, const InstrumentSwitches& switches, QLabel* pressurePanel,
                   QAction* stopButton)
      : window_(window), pages_(pages), switches_(switches), pressurePanel_(pressurePanel), stopButton_(stopButton) {}

  void SetBlankLimitText(const QString& text) override;
  void RefreshLampCurrents() override;
  void ResetAtomizerControls() override;
  void SetPressureText(const QString& text) override;
  void SetStopButtonEnabled(bool enabled) override;
  void ShowContextHelp(int topic) override;
  void NewMeasurement() override;

 private:
  TMainForm& window_;
  MainPages& pages_;
  const InstrumentSwitches& switches_;
  QLabel* pressurePanel_;
  QAction* stopButton_;
};
