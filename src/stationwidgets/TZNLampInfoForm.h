#pragma once
// The "Lamp Info." dialog: what the lamp of one channel reports about
// itself (number, production date, recommended currents and high voltage,
// the time used), with the element of the channel's method setting.  The
// setup page and the speciation accessory's settings open it after reading
// the channel's lamp information.
#include <QDialog>
#include <cstdint>

class QLabel;
class QPushButton;
class Method;
struct Status;

class TZNLampInfoForm : public QDialog {
  Q_OBJECT
 public:
  // Shows what `status` (the instrument's Status) holds of the lamps, with
  // the elements of `method`.
  TZNLampInfoForm(const Status& status, Method& method, QWidget* owner = nullptr);

  // Fills the values from the lamp information of channel `index` (0..2;
  // any other index leaves them empty), shows the dialog modally and
  // returns true when it was closed with OK.
  bool ShowLampInfo(int index);

  int16_t Channel() const { return channel_; }

  QLabel* ZNLampId = nullptr;
  QLabel* ZNLampName = nullptr;
  QLabel* ZNLampProductionDate = nullptr;
  QLabel* ZNLampHowLongUsed = nullptr;
  QLabel* ZNLampHV = nullptr;
  QLabel* ZNLampCurrent = nullptr;
  QLabel* ZNLampALC = nullptr;
  QLabel* ZNLampLifeSpan = nullptr;  // filled, not shown
  QPushButton* OkBtn = nullptr;

 private:
  void FillValues(int index);

  const Status& status_;
  Method& method_;
  int16_t channel_ = 0;
};
