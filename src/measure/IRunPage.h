#pragma once
// What the measurement run asks of the sample page.  The page implements it;
// tests give a fake page that measures rows without an instrument.
class IRunPage {
 public:
  virtual ~IRunPage() = default;
  // Measures rows of list type `listType`, starting with the row numbered
  // CurrentSampleNo, and goes on while the sequence says so.
  virtual void MeasureSample(int listType) = 0;
  // Ends a real-time scan and the light monitoring and hides the plots'
  // scan axes before a run.
  virtual void EndScans() {}
  // The tool bar and the module bar; the main menus.
  virtual void EnableToolBar(bool /*on*/) {}
  virtual void EnableMainMenus(bool /*on*/) {}
  // Repaints the sample table; empties the repeat list; empties the live
  // plots.
  virtual void RepaintTable() {}
  virtual void ClearRepeatList() {}
  virtual void ClearPlots() {}
  // A remeasure is complete: takes the readings of RemeasureBuffer over into
  // CurrentSample (the chosen channels when the row holds `planned`
  // captures, otherwise all of them).
  virtual void TakeRemeasuredResults(int planned) = 0;
};
