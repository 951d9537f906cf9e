#pragma once
// The sample page's side of the measurement run: the page, link and window
// services the run asks for, served by the page, the page hooks of the main
// window and the continue prompt.
#include "measure/IRunLink.h"
#include "measure/IRunPage.h"
#include "measure/IRunWindows.h"

class Measurement;
class TSampleForm;

class RunHost : public IRunPage, public IRunLink, public IRunWindows {
 public:
  RunHost(Measurement& measurement, TSampleForm& page) : measurement_(measurement), page_(page) {}

  void MeasureSample(int listType) override;
  void EndScans() override;
  void EnableToolBar(bool on) override;
  void EnableMainMenus(bool on) override;
  void RepaintTable() override;
  void ClearRepeatList() override;
  void ClearPlots() override;
  void TakeRemeasuredResults(int planned) override;

  bool Connected() const override;

  bool LampChangeActive() const override;
  void ShowStandardsPage() override;
  bool AskContinue() override;
  void RunLog(const QString& line) override;

 private:
  Measurement& measurement_;
  TSampleForm& page_;
};
