#pragma once
// The "Set communication port" dialog: the analyst picks the serial port
// and the program reconnects at once.  OK closes the dialog only when the
// connect made contact; otherwise it stays open for another choice.
//
// The list holds the logical names COM1 to COM4 and every serial port of
// the machine under its logical name ("COM5 (/dev/ttyUSB0)"); a device
// without one is listed by its path, and choosing it gives it the lowest
// free logical name (kept in the [SerialPorts] section of the settings).
// The text is editable: a name typed in is used as it stands.
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

class TSetPortForm : public QDialog {
  Q_OBJECT

 public:
  explicit TSetPortForm(QWidget* owner = nullptr);

  QLabel* Label1 = nullptr;
  QLabel* Image1 = nullptr;
  QFrame* Bevel1 = nullptr;
  QComboBox* PortList = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;

  // The list items: COM1-COM4 and the machine's serial ports.
  static QStringList PortItems();
  // The logical name of a device path: its [SerialPorts] entry, else COMn
  // for /dev/ttyS<n-1>; empty when it has none.
  static QString LogicalNameOf(const QString& devicePath);
  // The port name a chosen or typed text stands for: "COM5 (/dev/ttyUSB0)"
  // gives "COM5"; a device path ("/dev/...") without a logical name is
  // given the lowest free one, which is mapped to it; any other text is
  // used as it stands (trimmed).
  static QString ResolvePortChoice(const QString& text);

 public slots:
  void OKBtnClick();
  void HelpBtnClick();
};
