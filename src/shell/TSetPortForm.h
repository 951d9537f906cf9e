#pragma once
// The "Set communication port" dialog: the analyst picks the serial port
// and the program reconnects at once.  OK closes the dialog only when the
// connect made contact; otherwise it stays open for another choice.
//
// The list holds the logical names COM1 to COM4 and every serial port of
// the machine under its logical name ("COM5 (/dev/ttyUSB0)"); a device
// without one is listed by its path, and choosing it gives it the lowest
// free logical name (kept in the [SerialPorts] section of the settings).
// The text is editable: a name typed in is taken as its logical name
// ("com3" is COM3); text that is no port name keeps the dialog open.  The
// port mapping changes only when the connect succeeds.
#include <QDialog>
#include <functional>
#include <QMap>
#include <QString>
#include <QStringList>

class Instrument;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

class Measurement;
class Method;

class TSetPortForm : public QDialog {
  Q_OBJECT

 public:
  TSetPortForm(Instrument& instrument, Method& method, Measurement& measurement, QWidget* owner = nullptr);

  QLabel* Label1 = nullptr;
  QLabel* Image1 = nullptr;
  QFrame* Bevel1 = nullptr;
  QComboBox* PortList = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;
  // Runs when OK goes on to connect to a port (before each try).
  std::function<void()> BeforeConnect;

  // The list items: COM1-COM4 and the machine's serial ports.
  static QStringList PortItems();
  // The logical name of a device path: its [SerialPorts] entry, else COMn
  // for /dev/ttyS<n-1>; empty when it has none.
  static QString LogicalNameOf(const QString& devicePath);
  // The port name a chosen or typed text stands for: "COM5 (/dev/ttyUSB0)"
  // gives "COM5", a typed "com3" "COM3"; a device path ("/dev/...") without
  // a logical name is given the lowest free one (`mapping`, when given,
  // receives the port mapping with that entry; nothing is assigned here);
  // empty when the text is no port name the files could store.
  static QString ResolvePortChoice(const QString& text, QMap<QString, QString>* mapping = nullptr);

 public slots:
  void OKBtnClick();
  void HelpBtnClick();

 private:
  Instrument& instrument_;
  Method& method_;
  Measurement& measurement_;
};
