#pragma once
// The instrument page: one tab "初始设置" with the power-on wash and the
// flow-path exhaust.  The main window creates it once and docks it into its
// page area.
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class Instrument;
class Method;

class TMeterFrameForm_1 : public QWidget {
  Q_OBJECT
 public:
  TMeterFrameForm_1(Instrument& instrument, Method& method, QWidget* owner = nullptr);
  ~TMeterFrameForm_1() override;

  // The needle to rest, then the power-on wash (70 s) or the flow-path
  // exhaust (120 s); the outcome in a message box.
  void PowerOnCleanBtnClick();
  void FlowExhaustBtnClick();

  QScrollArea* ScrollBox1 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Image2 = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* InstrumentSheet = nullptr;
  QPushButton* PowerOnCleanBtn = nullptr;
  QPushButton* FlowExhaustBtn = nullptr;

 private:
  Instrument& instrument_;
  Method& method_;
};
