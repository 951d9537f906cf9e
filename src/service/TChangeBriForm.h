#pragma once
// "Modify furnace filament brightness:": sends a brightness 0..255 straight
// to the instrument (command 23; when that cannot be sent, the furnace
// command 3 after a second) and, once the instrument confirmed it, keeps it
// as the method's FilamentBrightness and closes with Accepted.  A command
// that could not be sent or got no confirming reply is told, the old
// brightness stays, and the dialog closes with Rejected.  Use: create it with the instrument, the method and
// the setup page's brightness text, run it with ShowModal, free it.  GUI thread only.
#include <QDialog>

class Instrument;
class Method;
class QLabel;
class QLineEdit;
class QPushButton;

class TChangeBriForm : public QDialog {
  Q_OBJECT
 public:
  TChangeBriForm(Instrument& instrument, Method& method, QWidget* owner, const QString& brightnessText);

  void Button1Click();

  QLabel* Label = nullptr;
  QLineEdit* BrightnessEdit = nullptr;
  QPushButton* Button1 = nullptr;

 private:
  Instrument& instrument_;
  Method& method_;
};
