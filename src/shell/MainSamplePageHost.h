#pragma once
// What the sample page and its measurement run ask of the main window and
// the other pages: the tool bar and menus during a run, the pages' refresh
// after a new measurement, the data file and its emergency copy after a
// reading, the page switches and the reference beam.  The main window
// installs one for its life.
#include "measure/ISamplePageHost.h"

class QAction;
class TMainForm;
struct InstrumentSwitches;
struct MainPages;
struct StatusRowLabels;
class TStartupConnection;

class TMainSamplePageHost : public ISamplePageHost {
 public:
  // `labels` and `pages`: what the refresh after a new measurement paints;
  // `switches`: the lamp button whose picture tells a lamp change;
  // `stopButton`: the run's Stop; `startup`: the window's start-up
  // connection once made (its keep-alive follows the live display).
  TMainSamplePageHost(TMainForm& window, MainPages& pages, const StatusRowLabels& labels,
                      const InstrumentSwitches& switches, QAction* stopButton, TStartupConnection* const& startup)
      : window_(window),
        pages_(pages),
        labels_(labels),
        switches_(switches),
        stopButton_(stopButton),
        startup_(startup) {}
  void LiveShownChanged(bool shown) override;
  void EnableStopButton(bool on) override;
  void EnableToolBar(bool on) override;
  void RefreshAfterNewMeasurement() override;
  void ResetAfterNewMeasurement() override;
  void ReadingStored() override;
  void EnableMainMenus(bool on) override;
  bool LampChangeActive() override;
  void SelectStandardsPage() override;
  void RunLog(const QString& line) override;
  void SelectSamplePage() override;
  void CheckReferenceBeam(int channel) override;
  void SaveDataFile() override;

 private:
  TMainForm& window_;
  MainPages& pages_;
  const StatusRowLabels& labels_;
  const InstrumentSwitches& switches_;
  QAction* stopButton_;
  TStartupConnection* const& startup_;
};
