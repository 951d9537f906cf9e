#pragma once
// The instrument page.  The main window creates it once and docks it into
// its page area.
#include <QWidget>

class TMeterFrameForm_1 : public QWidget {
  Q_OBJECT
 public:
  explicit TMeterFrameForm_1(QWidget* owner);
  ~TMeterFrameForm_1() override;
};

// The instrument page, or null until the main window has created it.
extern TMeterFrameForm_1* MeterFrameForm_1;
