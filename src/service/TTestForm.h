#pragma once
// The channel-interference tool window: three check boxes choose the
// channels whose light is switched off for the test.  The main window
// creates it once, without owner, and deletes it.
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>

#include "core/InterferenceTest.h"

class QCheckBox;


class TTestForm : public QWidget {
  Q_OBJECT
 public:
  TTestForm();
  ~TTestForm() override;

  // Shows the window above all others (without moving or sizing it) and
  // sets the interference test mode.
  void ShowTopmost();

  // Runs when the window closes, after the mode was cleared: the lamp
  // currents of the setup page are sent again.
  std::function<void()> OnClosed;

  QCheckBox* ChannelBoxes[3] = {};

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void UpdateMask();
};

// The tool window, or null until the main window has created it.
extern TTestForm* TestForm;
