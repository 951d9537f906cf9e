#pragma once
// What the measurement run asks of the main window and of its own windows.
#include <QString>

class IRunWindows {
 public:
  virtual ~IRunWindows() = default;
  // The main window's lamp-change command is active.
  virtual bool LampChangeActive() const { return false; }
  // Switches the main window to the standards page after a refit.
  virtual void ShowStandardsPage() {}
  // The "Continue to measure?" prompt; false when it closed with Stop.
  virtual bool AskContinue() = 0;
  // A line of the run log.
  virtual void RunLog(const QString& /*line*/) {}
};
