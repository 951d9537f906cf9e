#pragma once
// The options frame of the standards page's print dialog: one check box per
// channel of the configuration, captioned with the channel's element
// symbol, choosing the curves that go on the page.  At least one box stays
// ticked: the last ticked box is disabled.
#include <QWidget>

class QCheckBox;
class QGroupBox;

class Method;

class TStdPrintFrameForm : public QWidget {
  Q_OBJECT
 public:
  // Shows, places, captions and ticks the boxes for the current channel
  // configuration and the print options (PrintParams.StdItem).
  explicit TStdPrintFrameForm(Method& method, QWidget* owner = nullptr);

  // Box n (0..2) ticked and shown when `on`, unticked and hidden otherwise.
  void ShowItem(int n, bool on);
  // The state of box n; false for n outside 0..2.
  bool IsItemChecked(int n) const;
  QCheckBox* Box(int n) const;

  // Any box was clicked: a box just ticked enables all boxes; a single
  // ticked box is disabled so that it cannot be cleared.
  void CheckBox1Click(QCheckBox* clicked);

  QGroupBox* GroupBox = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QCheckBox* CheckBox3 = nullptr;

 private:
  QCheckBox* boxes_[3] = {};
  Method& method_;
};
