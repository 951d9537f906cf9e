#include "service/TChangeBriForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Method.h"
#include "foundation/Clock.h"
#include "foundation/Presenter.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "widgets/WaitCursor.h"

namespace {

constexpr int kMinBrightness = 50;
constexpr int kMaxBrightness = 250;
constexpr char kBriRange[] = "Furnace filament brightness range 50 ~ 250 degree, please input again!";
constexpr char kBriSendFailed[] =
    "Ignition furnace filament brightness, atomizer temperature or negative high voltage command sending fail!";
constexpr char kBriNotInteger[] = "'%1' is not a valid integer value";
constexpr char kBriNotConfirmed[] =
    "The furnace filament brightness %1 was not confirmed by the instrument; the brightness stays %2.";
constexpr char kBriError[] = "Error";


}  // namespace

TChangeBriForm::TChangeBriForm(Instrument& instrument, Method& method, QWidget* owner, const QString& brightnessText)
    : QDialog(owner), instrument_(instrument), method_(method) {
  setObjectName(QStringLiteral("ChangeBriForm"));
  setWindowTitle(QStringLiteral("Modify furnace filament brightness:"));
  setFixedSize(353, 128);
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout();
  Label = new QLabel(QStringLiteral("Modify furnace filament brightness  "), this);
  BrightnessEdit = new QLineEdit(brightnessText, this);
  BrightnessEdit->setObjectName(QStringLiteral("BrightnessEdit"));
  BrightnessEdit->setMaxLength(3);
  row->addWidget(Label);
  row->addWidget(BrightnessEdit);
  layout->addLayout(row);
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  layout->addWidget(Button1, 0, Qt::AlignRight);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TChangeBriForm::Button1Click() {
  const QString text = BrightnessEdit->text();
  bool ok = false;
  const int entered = text.trimmed().toInt(&ok);
  if (!ok) {
    // Not a number: said so, and the dialog stays for another entry.
    PresentMessage(QString::fromLatin1(kBriNotInteger).arg(text), QString::fromLatin1(kBriError),
                   MB_OK | MB_ICONERROR);
    return;
  }
  WaitCursor cursor;
  // The whole number is checked (65536 is out of range, not 0), against
  // the range the setup page's field holds: a brightness it cannot show is
  // never sent.
  if (entered < kMinBrightness || entered > kMaxBrightness) {
    PresentMessage(QString::fromLatin1(kBriRange), QString::fromLatin1(kBriError), MB_OK | MB_ICONERROR);
    reject();
    return;
  }
  const uint16_t v = static_cast<uint16_t>(entered);
  // The waits keep the event loop running: no second press meanwhile.
  Button1->setEnabled(false);
  // Only a brightness the instrument confirmed is kept: otherwise the
  // method, and the setup page that shows it, keep the old one.
  ExchangeResult result =
      instrument_.Link().Exchange([v](LinkCommands& c) { return c.SetBrightness(v, 1, 0); }, {.seconds = 2});
  if (!result.WentOut()) {
    Delay(1000);
    const int temperature = method_.SamplingParams.Temperature;
    const int voltage = method_.LampParams.HV;
    result = instrument_.Link().Exchange(
        [v, temperature, voltage](LinkCommands& c) { return c.SetFurnaceAndHighVoltage(v, temperature, voltage); },
        {.seconds = 2});
  }
  Button1->setEnabled(true);
  if (result.Done()) {
    method_.FilamentBrightness = v;
    accept();
    return;
  }
  if (result.WentOut())
    PresentMessage(QString::fromLatin1(kBriNotConfirmed).arg(v).arg(method_.FilamentBrightness),
                   QString::fromLatin1(kBriError), MB_OK | MB_ICONERROR);
  else
    PresentMessage(QString::fromLatin1(kBriSendFailed), QString::fromLatin1(kBriError), MB_OK | MB_ICONERROR);
  reject();
}
