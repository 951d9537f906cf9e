/*
 * Turns the text picked or typed in the combo box into a logical port name and lets a modal
 * TConnectForm try the link with it. The static helpers translate between device paths and logical
 * names from the mapping in SerialPortNames, which they read but do not change. OKBtnClick is the
 * one place that writes: it sets the mapping and method_.SystemParams.Port before the try and puts
 * both back when the instrument is not connected afterwards.
 */
#include "shell/TSetPortForm.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSerialPortInfo>
#include <QStyle>
#include <QVBoxLayout>
#include <atomic>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/Clock.h"
#include "foundation/MessageTable.h"
#include "link/ConnectHost.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "platform/SerialPortNames.h"
#include "shell/TConnectForm.h"

namespace {

constexpr int kHelpTopic = 1018;
// Bounds both the derived names and the search for a free one: COM1 to COM256, so /dev/ttyS255 is
// the last device with a default name.
constexpr int kLogicalPortCount = 256;

// ResolvePortChoice takes this form apart again at the space and bracket, so the two must change
// together.
QString ItemText(const QString& logical, const QString& device) {
  return device.isEmpty() ? logical : QStringLiteral("%1 (%2)").arg(logical, device);
}

bool DeviceExists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

}  // namespace

// An entry in the mapping wins over the ttyS rule. When two entries hold the same path, the first
// in the map's text order is returned, where COM10 comes before COM2.
QString TSetPortForm::LogicalNameOf(const QString& devicePath) {
  if (devicePath.isEmpty()) return {};
  const QMap<QString, QString> mapping = SerialPortNames::Mapping();
  for (auto it = mapping.cbegin(); it != mapping.cend(); ++it)
    if (it.value() == devicePath) return it.key();
  static const QString kDefaultPrefix = QStringLiteral("/dev/ttyS");
  if (devicePath.startsWith(kDefaultPrefix)) {
    bool ok = false;
    const int k = devicePath.mid(kDefaultPrefix.size()).toInt(&ok);
    // /dev/ttyS4 gives k = 4 and COM5. A suffix that is no number leaves k at 0 and would yield
    // COM1, which the ok test below rejects.
    const QString name = QStringLiteral("COM%1").arg(k + 1);
    // Only when no entry gives the name to another device.
    if (ok && k >= 0 && k < kLogicalPortCount && !mapping.contains(name)) return name;
  }
  return {};
}

QStringList TSetPortForm::PortItems() {
  // The two lists run in parallel: logicalNames[i] is the name behind items[i], so both must grow
  // together.
  QStringList items;
  QStringList logicalNames;
  const auto add = [&](const QString& logical, const QString& device) {
    const int at = logicalNames.indexOf(logical);
    // Devices without a name all carry an empty one; they must not match each other, or one would
    // replace the last in the list.
    if (!logical.isEmpty() && at >= 0) {
      items[at] = ItemText(logical, device);
      return;
    }
    logicalNames << logical;
    items << (logical.isEmpty() ? device : ItemText(logical, device));
  };
  for (int n = 1; n <= 4; ++n) {
    const QString name = QStringLiteral("COM%1").arg(n);
    const QString device = SerialPortNames::DevicePath(name);
    // A name whose device is missing is still listed, bare, so it can be chosen.
    add(name, DeviceExists(device) ? device : QString());
  }
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    const QString device = info.systemLocation();
    if (device.isEmpty() || items.contains(device)) continue;
    const QString logical = LogicalNameOf(device);
    if (!logical.isEmpty() && items.contains(ItemText(logical, device))) continue;
    add(logical, device);
  }
  return items;
}

QString TSetPortForm::ResolvePortChoice(const QString& rawText, QMap<QString, QString>* mapping) {
  QMap<QString, QString> entries = SerialPortNames::Mapping();
  // Filled before any return, so the caller holds a complete mapping even when no entry is added.
  if (mapping) *mapping = entries;
  QString text = rawText.trimmed();
  // "COM5 (/dev/ttyUSB0)": the logical name.
  const int paren = text.indexOf(QLatin1String(" ("));
  if (paren > 0 && text.endsWith(QLatin1Char(')'))) text = text.left(paren).trimmed();
  // Files store the port by its logical name: "com3" is COM3, text that is
  // no logical name and no device is refused.
  if (!text.startsWith(QLatin1Char('/'))) return SerialPortNames::Normalize(text);

  const QString known = LogicalNameOf(text);
  if (!known.isEmpty()) return known;
  // A device without a name: the lowest name that no entry holds and whose
  // default device does not exist.
  for (int n = 1; n <= kLogicalPortCount; ++n) {
    const QString name = QStringLiteral("COM%1").arg(n);
    if (entries.contains(name)) continue;
    // An entry under this name would take it from the existing ttyS device, since LogicalNameOf
    // gives no default name that the mapping holds. With COM1 in the mapping and /dev/ttyS1
    // present, a new device gets COM3 if that is free in both ways.
    if (DeviceExists(QStringLiteral("/dev/ttyS%1").arg(n - 1))) continue;
    entries.insert(name, text);
    if (mapping) *mapping = entries;
    return name;
  }
  // Reached when all 256 names are taken; OKBtnClick treats it like text that is no port name.
  return {};
}

TSetPortForm::TSetPortForm(Instrument& instrument, Method& method, Measurement& measurement, QWidget* owner)
    : QDialog(owner), instrument_(instrument), method_(method), measurement_(measurement) {
  setWindowTitle(QStringLiteral("Set communication port"));
  setFont(QApplication::font("QMenu"));

  Image1 = new QLabel(this);
  Image1->setFixedSize(32, 32);
  Image1->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));

  PortList = new QComboBox(this);
  PortList->setEditable(true);
  PortList->addItems(PortItems());
  // An editable box takes this text even when no item equals it: the stored COM1 shows bare
  // although its item may read "COM1 (/dev/ttyS0)".
  PortList->setCurrentText(method_.SystemParams.Port);
  PortList->setMinimumContentsLength(24);

  Label1 = new QLabel(QStringLiteral("Port(&P):"), this);
  Label1->setBuddy(PortList);

  Bevel1 = new QFrame(this);
  Bevel1->setFrameShape(QFrame::StyledPanel);
  Bevel1->setFrameShadow(QFrame::Sunken);
  auto* choice = new QHBoxLayout(Bevel1);
  choice->addWidget(Image1);
  choice->addWidget(Label1);
  choice->addWidget(PortList, 1);

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setDefault(true);
  OKBtn->setAutoDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  HelpBtn = new QPushButton(QStringLiteral("Help(&H)"), this);
  HelpBtn->setVisible(false);
  connect(OKBtn, &QPushButton::clicked, this, &TSetPortForm::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, &TSetPortForm::HelpBtnClick);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(HelpBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Bevel1);
  layout->addLayout(buttons);

  // The size must be settled first, because centring subtracts half of it from the middle of the
  // screen's free area.
  adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TSetPortForm::OKBtnClick() {
  QMap<QString, QString> mapping;
  // Any entry for a newly named device is so far only in the local mapping; it takes effect at
  // SetMapping below.
  const QString port = ResolvePortChoice(PortList->currentText(), &mapping);
  if (port.isEmpty()) {
    // No port name: nothing is tried and the dialog stays open.
    ShowMessageByCode(11, PortList->currentText().trimmed());
    return;
  }
  if (BeforeConnect) BeforeConnect();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The port and a device given a name here are kept only when the
  // connect succeeds: a failed try leaves the port the next start uses.
  const QString previousPort = method_.SystemParams.Port;
  method_.SystemParams.Port = port;
  const QMap<QString, QString> previousMapping = SerialPortNames::Mapping();
  SerialPortNames::SetMapping(mapping);

  {
    // The result of exec() is not used; Connected() decides below. The block destroys the connect
    // dialog before the cursor is restored.
    TConnectForm connecting(instrument_, method_, measurement_, this);
    connecting.exec();
  }
  // The connect dialog normally restores the cursor; never leave it busy.
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();

  Clock::Delay(500);

  TVtComm32& link = instrument_.Link();
  if (instrument_.Connected()) {
    if (link.Exchange([](LinkCommands& c) { return c.IgniteOff(); }, {.seconds = 3}).Done()) Clock::Delay(100);
    // The atomizer is off after a reconnect, whatever the answer.
    if (IConnectHost* host = instrument_.ConnectHost()) host->ResetAtomizerControls();
  }
  // Asked again so that the outcome rests on the state after the exchange above.
  if (instrument_.Connected()) {
    accept();
  } else {
    // Neither accept() nor reject() runs on this path, so the dialog stays open with the text as
    // it was.
    SerialPortNames::SetMapping(previousMapping);
    method_.SystemParams.Port = previousPort;
  }
}

void TSetPortForm::HelpBtnClick() {
  if (IConnectHost* host = instrument_.ConnectHost()) host->ShowContextHelp(kHelpTopic);
}
