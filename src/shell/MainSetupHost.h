#pragma once
// What the setup page asks of the main window: the new measurement before
// a method is loaded, the method file itself, the caption and the other
// pages' part.  The main window installs one for its life.
#include "core/ISetupPageHost.h"

class IMethodFileHost;
class MethodFile;
struct MainPages;
struct PageServices;

class TMainSetupHost : public ISetupPageHost {
 public:
  // `services` (null: none) tell whether the standards were touched;
  // `pages` (null: none) hold the standards and report pages.
  TMainSetupHost(MethodFile& file, IMethodFileHost& methodHost, const PageServices* services = nullptr,
                 MainPages* pages = nullptr);

  bool NewMeasurement() override;
  // The main window's method file name := `path`, then the method file is
  // read.
  bool LoadMethodFile(const QString& path) override;
  void UpdateCaption(const QString& fileName) override;
  bool StandardsDone() override;
  // The report page's result table.
  void UpdateResultColumns() override;
  // The standards page's channel frames.
  void ShowStandardsChannels() override;
  // The standards page's axis titles and list columns.
  void RefreshStdTitles() override;
  void RunLog(const QString& line) override;

 private:
  const PageServices* services_;
  MainPages* pages_;
  MethodFile& file_;
  IMethodFileHost& methodHost_;
};
