#pragma once
// "Channel Interference Measuring Mode": a tool window above all others
// whose three boxes choose the channels whose lamps the measurement
// switches off during the sample-light part of each reading (the
// measurement's InterferenceLightOffMask).  The mode (InterferenceTestMode)
// is on exactly while the window is shown.  Closing
// only hides the window: the boxes and the mask stay for the next opening.
// The main window creates it once, without owner, and deletes it.
#include <QWidget>
#include <functional>

class Measurement;
class QCheckBox;
class QGroupBox;
class QLabel;

class TTestForm : public QWidget {
  Q_OBJECT
 public:
  explicit TTestForm(Measurement& measurement);
  ~TTestForm() override;

  // Shows the window above all others (without moving or sizing it) and
  // sets the interference test mode.
  void ShowTopmost();
  // The handler of the three boxes: the mask from the ticks.
  void chkClick();

  // Runs when the window closes, after the mode was cleared: the lamp
  // currents of the setup page are sent again.
  std::function<void()> OnClosed;

  QGroupBox* Group = nullptr;
  QCheckBox* chkA = nullptr;
  QCheckBox* chkB = nullptr;
  QCheckBox* chkC = nullptr;
  QLabel* Note = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Measurement& measurement_;
};

