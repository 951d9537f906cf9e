#pragma once
// The "Connecting..." dialog: shown modally while the connect routine runs.
// 100 ms after it is shown its timer connects once, sets the setup page's
// blank limit for the channels found, refreshes the main window's lamp
// currents and closes the dialog.
#include <QDialog>

class Instrument;
class QLabel;
class QTimer;

class Measurement;
class Method;

class TConnectForm : public QDialog {
  Q_OBJECT

 public:
  TConnectForm(Instrument& instrument, Method& method, Measurement& measurement, QWidget* owner = nullptr);

  QLabel* Label1 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* PortLabel = nullptr;
  QTimer* Timer = nullptr;

  // Whether the connect made contact (valid once the dialog has closed).
  bool ConnectResult() const { return connectResult_; }

 public slots:
  void TimerTimer();
  // Esc and the window's close do nothing while the connect runs.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Instrument& instrument_;
  bool started_ = false;
  bool connecting_ = false;
  bool connectResult_ = false;
  Method& method_;
  Measurement& measurement_;
};
