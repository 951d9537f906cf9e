/*
 * Lets a test watch or answer the calls a sample page makes to its host, by forwarding each one to
 * a replaceable function. The function is looked up at every call, so a test can set or swap it at
 * any time, even after the page has been made. Each override tests its function first, because
 * calling an empty std::function throws.
 */
#pragma once
// A sample-page host whose routines a test sets: a routine left empty does
// what the host's default does.
#include <QString>
#include <functional>

#include "measure/ISamplePageHost.h"

class FakeSamplePageHost : public ISamplePageHost {
 public:
  // Whatever these functions capture by reference must stay alive until the last call made through
  // the host.
  std::function<void(bool on)> enableStopButton;
  std::function<void(bool on)> enableToolBar;
  std::function<void()> refreshAfterNewMeasurement;
  std::function<void()> resetAfterNewMeasurement;
  std::function<void()> readingStored;
  std::function<void(bool on)> enableMainMenus;
  std::function<bool()> lampChangeActive;
  std::function<void()> selectStandardsPage;
  std::function<void(const QString& line)> runLog;
  std::function<void()> selectSamplePage;
  std::function<void(int channel)> checkReferenceBeam;
  std::function<void()> saveDataFile;

  void EnableStopButton(bool on) override {
    if (enableStopButton) enableStopButton(on);
  }
  void EnableToolBar(bool on) override {
    if (enableToolBar) enableToolBar(on);
  }
  void RefreshAfterNewMeasurement() override {
    if (refreshAfterNewMeasurement) refreshAfterNewMeasurement();
  }
  void ResetAfterNewMeasurement() override {
    if (resetAfterNewMeasurement) resetAfterNewMeasurement();
  }
  void ReadingStored() override {
    if (readingStored) readingStored();
  }
  void EnableMainMenus(bool on) override {
    if (enableMainMenus) enableMainMenus(on);
  }
  // The one routine here that returns an answer: with no function set it reports false, meaning no
  // lamp change.
  bool LampChangeActive() override { return lampChangeActive && lampChangeActive(); }
  void SelectStandardsPage() override {
    if (selectStandardsPage) selectStandardsPage();
  }
  void RunLog(const QString& line) override {
    if (runLog) runLog(line);
  }
  void SelectSamplePage() override {
    if (selectSamplePage) selectSamplePage();
  }
  void CheckReferenceBeam(int channel) override {
    if (checkReferenceBeam) checkReferenceBeam(channel);
  }
  void SaveDataFile() override {
    if (saveDataFile) saveDataFile();
  }
};
