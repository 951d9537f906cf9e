#pragma once
// A horizontal or vertical track bar with a selection range (SelStart ..
// SelEnd) that is shown only while EnableSelRange is on.
#include <QSlider>

class TMyTrackBar : public QSlider {
  Q_OBJECT
 public:
  explicit TMyTrackBar(QWidget* owner = nullptr);

  bool EnableSelRange() const { return FEnableSelRange; }
  void SetEnableSelRange(bool value);
  int SelStart() const { return FSelStart; }
  int SelEnd() const { return FSelEnd; }
  void SetSelStart(int value);
  void SetSelEnd(int value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool FEnableSelRange = false;
  int FSelStart = 0;
  int FSelEnd = 0;
};
