#include "shell/StartupConnection.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "controls/PaintPacer.h"
#include "foundation/Clock.h"
#include "foundation/Constants.h"
#include "foundation/StationFile.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/LinkOperationGuard.h"
#include "core/FormatFloat.h"
#include "core/WorkstationLifecycle.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "core/WindowRoutines.h"
#include "link/Instrument.h"
#include "link/ConnectHost.h"
#include "link/LinkWatchdog.h"
#include "foundation/LogCategories.h"
#include "link/TVtComm32.h"
#include "measure/TSampleForm.h"
#include "report/TKVReportForm.h"
#include "setup/TSetupForm.h"
#include "setup/TSpinEdit.h"
#include "shell/MainForm.h"
#include "shell/MainFormTexts.h"
#include "shell/InstrumentSwitches.h"
#include "shell/MainPages.h"
#include "shell/StatusRowLabels.h"
#include "foundation/RunLog.h"
#include "shell/ShellImages.h"
#include "shell/TKeepAliveThread.h"
#include "shell/TStatusBar.h"

namespace {

constexpr char kMarkerFile[] = "OpenKV3Mode";
constexpr char kLogKV57[] = "Change KV5/7 Mode...";
constexpr char kLogKV3[] = "Change KV3 Mode...";
constexpr char kLogConnected[] = "Connect Success ...";
constexpr char kLogMethodSentAgain[] = "Method sent again after the connect";
constexpr char kMethodNotSentText[] =
    "The instrument did not take the method of the measured rows again after the connect.\n"
    "Nothing is measured until it has: check the instrument, then press Apply on the setup page.";
constexpr char kLogOfflineExit[] = "***********************脱机退出************************";

constexpr char _HeatOffStr[] = "Heater Off";
constexpr char _Command_error01[] = "Peltier start command failed";
constexpr char _CloseRefrigerationStr[] = "Stop cooling";
constexpr char _CloseMixingStr[] = "Stop Stirring";
constexpr char _NegVoltage[] = "Neg. Voltage: %s V";
constexpr char _Flux[] = "Main gas: %s  Aux gas: %s mL/min";
// What a row shows for an instrument value not read since the link was lost.
const QString kNoValue = QStringLiteral("--");
constexpr char _CheckEmptyGasStr[] = "Please check argon gas!";
constexpr char _AdjustDeviceStr[] = "Please adjust the instrument, the following liquid level abnormal: ";
constexpr char _LevelAbnormalStr[] = "Sensor: abnormal";
constexpr char _LevelNormalStr[] = "Sensor: normal";
constexpr char _FaileRestoreSettingStr[] = "The carrier shield gas has been closed, reset failed!";

// Tool images of the button states set here.
enum : int {
  ImgLampOff = 35, ImgFireOff = 14, ImgHeatOff = 16, ImgHeatOn = 39, ImgCoolingOn = 40, ImgStirOff = 19,
  ImgStirOn = 41,
};

constexpr int kMsgRestore = 55;
constexpr int kMsgUnreadableFile = 43;
constexpr int kMsgDeleteLost = 56;

void AssertGuiThread() {
  Q_ASSERT_X(!qApp || QThread::currentThread() == qApp->thread(), "TStartupConnection",
             "window change off the GUI thread");
}

void SetImage(QAction* a, int image) {
  if (!a) return;
  a->setData(image);
  a->setIcon(ToolImage(image));
}

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The element index of a channel.
int ElementOf(Method& method, int channel) { return method.ChannelParams.Element[channel]; }

}  // namespace

// ---- Panel colours ---------------------------------------------------------------

void SetPanelWarning(QLabel* panel, bool warning) {
  if (!panel) return;
  AssertGuiThread();
  QPalette p = panel->palette();
  const QColor colour = warning ? QColor(Qt::yellow) : QApplication::palette().color(QPalette::Button);
  if (panel->autoFillBackground() && p.color(QPalette::Window) == colour) return;
  p.setColor(QPalette::Window, colour);
  panel->setPalette(p);
  panel->setAutoFillBackground(true);
}

bool PanelWarning(const QLabel* panel) {
  return panel && panel->autoFillBackground() && panel->palette().color(QPalette::Window) == QColor(Qt::yellow);
}

// ---- Input idleness --------------------------------------------------------------

// The tick of the last key or mouse input anywhere in the program.  (The
// desktop's own last-input time is not available here: input to other
// programs does not count.)
class TStartupConnection::InputTracker : public QObject {
 public:
  InputTracker() : last_(Clock::TickCount()) {
    if (qApp) qApp->installEventFilter(this);
  }
  int64_t IdleMs() const { return Clock::TickCount() - last_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
      case QEvent::Wheel:
        last_ = Clock::TickCount();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  int64_t last_;
};

// ---- Construction ------------------------------------------------------------------

TStartupConnection::TStartupConnection(Instrument& instrument, Method& method, Measurement& measurement,
                                       Session& session, TMainForm& window, StartupWindowParts parts,
                                       StartupHooks hooks)
    : QObject(&window),
      instrument_(instrument),
      w_(window),
      parts_(parts),
      hooks_(std::move(hooks)),
      input_(std::make_unique<InputTracker>()),
      method_(method),
      measurement_(measurement),
      session_(session) {
  if (parts_.TestTimer) connect(parts_.TestTimer, &QTimer::timeout, this, &TStartupConnection::TestTimerTimer);
  if (parts_.AutoConnetTimer)
    connect(parts_.AutoConnetTimer, &QTimer::timeout, this, &TStartupConnection::AutoConnetTimerTimer);
  connect(&instrument_, &Instrument::ReconnectRequested, this, &TStartupConnection::RequestReconnect);
  // The status rows follow what the instrument reports when a value they
  // show moved (its read-backs come on their own, about once a second, and
  // mostly repeat themselves), at most every kStatusShowMs: news within that
  // of the last showing is shown when it is over, with whatever came
  // meanwhile.  Read-backs closer together than that (a run on a faster
  // program clock) so cost the window a showing of the rows every quarter
  // second rather than one for each.
  statusPacer_ = std::make_unique<PaintPacer>([this] { RefreshStatusRows(); }, kStatusShowMs);
  connect(&instrument_, &Instrument::ShownStatusChanged, this, [this] { statusPacer_->Mark(); });
  connect(&instrument_, &Instrument::LampInfoChanged, this, [this] {
    if (instrument_.Connected()) RefreshLampPanels();
  });
  connect(&instrument_, &Instrument::ConnectionChanged, this, [this](bool connected) {
    if (connected) {
      RefreshStatusRows();
    } else {
      lostAt_ = Readings().Now();
      BlankStatusRows();
    }
    // "Online" or "Offline" at once, in every mode.
    if (parts_.StatusBar) parts_.StatusBar->update();
  });
  // The settings they show from the method: a whole method loaded at once;
  // a setting changed on its own at the next tick.
  connect(&method_, &Method::Loaded, this, &TStartupConnection::RefreshStatusRowsOnNewSettings);
  // However the message loop ends, the thread is gone before the link
  // object is freed.
  if (qApp) connect(qApp, &QCoreApplication::aboutToQuit, this, &TStartupConnection::StopKeepAlive);
}

TStartupConnection::~TStartupConnection() {
  StopKeepAlive();
}

void TStartupConnection::RequestReconnect() {
  if (parts_.AutoConnetTimer) parts_.AutoConnetTimer->start();
}

TVtComm32& TStartupConnection::Link() const { return instrument_.Link(); }

QAction* TStartupConnection::Item(const char* name) const {
  return w_.findChild<QAction*>(QString::fromLatin1(name));
}

int64_t TStartupConnection::IdleMs() const {
  if (hooks_.IdleMs) return hooks_.IdleMs();
  return input_->IdleMs();
}

// ---- Keep-alive ----------------------------------------------------------------------

void TStartupConnection::StartKeepAlive() {
  if (keepAlive_) return;
  if (hooks_.MakeKeepAlive) keepAlive_ = hooks_.MakeKeepAlive(KeepAliveLiveShown);
  if (keepAlive_) keepAlive_->Start();
}

void TStartupConnection::StopKeepAlive() {
  if (keepAlive_) keepAlive_->Stop();
}

// ---- Connection and configuration -----------------------------------------------------

int TStartupConnection::GenerationOfModel(uint16_t model) {
  const uint16_t difference = static_cast<uint16_t>(model - 1700);
  if (difference >= 1 && difference <= 3) return 1;
  if (difference >= 4 && difference <= 6) return 2;
  if (difference >= 7 && difference <= 9) return 3;
  return 1;
}

void TStartupConnection::ApplyGenerationControls(int generation) {
  AssertGuiThread();
  const bool kv57 = generation != 3;
  RunLog("%s", kv57 ? kLogKV57 : kLogKV3);
  for (const char* name : {"OpenCleanItem", "FlowExhaustItem", "ReplaceLiqItem"})
    if (QAction* a = Item(name)) a->setVisible(kv57);
  if (parts_.Labels.Panel2) parts_.Labels.Panel2->setVisible(kv57);
  if (parts_.Switches.CoolingToolButton) parts_.Switches.CoolingToolButton->setVisible(kv57);
  if (parts_.Switches.StirToolButton) parts_.Switches.StirToolButton->setVisible(kv57);
  if (parts_.Switches.WashBtn) parts_.Switches.WashBtn->setVisible(!kv57);
  if (parts_.Pages.SetupForm) parts_.Pages.SetupForm->MeasureSettingsTab().ShowKV3Controls(!kv57);
  const bool first = generation == 1;
  if (parts_.Pages.SetupForm) parts_.Pages.SetupForm->ShowScanButton(first);
  // A report page built later shows the button then.
  parts_.ResultUploadShown = first;
  if (TKVReportForm* report = parts_.Pages.KVReportForm.Built()) report->UploadResultBtn->setVisible(first);
}

void TStartupConnection::ConnectAndConfigure(bool ask) {
  // The connect, the initialisation dialog and the settings sent after it
  // hold the link: a confirmed close stops the dialog's steps and sends
  // nothing after them.
  closeConfirmed_ = false;
  LinkOperationGuard linkHeld(instrument_.Operations(), [this] { closeConfirmed_ = true; });
  ConfigureConnection(ask);
  if (closeConfirmed_) return;
  if (instrument_.Connected() && instrument_.RunMethodUnconfirmed()) SendRunMethodAgain();
  ShowSpeciationItem();
}

void TStartupConnection::SendRunMethodAgain() {
  TSetupForm* const setup = parts_.Pages.SetupForm;
  if (setup && setup->SendRunMethod()) {
    RunLog("%s", kLogMethodSentAgain);
    return;
  }
  qCWarning(lcShell) << "the run's method was not taken by the instrument after the connect";
  ShowError(Text(kMethodNotSentText));
}

void TStartupConnection::ShowSpeciationItem() {
  QAction* item = Item("SaMethodItem");
  if (!item) return;
  item->setVisible(instrument_.Connected() &&
                   Link().Exchange([](LinkCommands& c) { return c.Accessory().CheckLink(); }, {.seconds = 3}).Done());
}

void TStartupConnection::ConfigureConnection(bool ask) {
  AssertGuiThread();
  if (ask) {
    if (hooks_.RunConnectDialog) hooks_.RunConnectDialog();
  }

  // Generation: the model number of the serial-number reply, else the
  // marker file of an offline start.
  int generation;
  if (!instrument_.Connected() ||
      !Link().Exchange([](LinkCommands& c) { return c.ReadSerialNumber(5); }, {.seconds = 5}).Done()) {
    generation = QFileInfo::exists(ProgramFolder() + QString::fromLatin1(kMarkerFile)) ? 3 : 1;
  } else {
    const auto& serial = instrument_.Status().SerialBytes;
    const uint16_t model = static_cast<uint16_t>((serial[1].load() << 8) | serial[2].load());
    generation = GenerationOfModel(model);
  }
  instrument_.SetInstrumentGeneration(static_cast<uint8_t>(generation));
  ApplyGenerationControls(generation);
  const bool connected = instrument_.Connected();
  qCDebug(lcShell).noquote().nospace() << (connected ? "connected to the instrument on " : "no instrument on ")
                                       << method_.SystemParams.Port << (connected ? "" : ": working offline")
                                       << " (generation " << generation << ")";

  if (instrument_.Connected()) {
    RunLog("%s", kLogConnected);
    const bool initBusy = hooks_.InitInProgress && hooks_.InitInProgress();
    if (!initBusy) {
      measurement_.KeepAlivePaused = 1;
      if (hooks_.RunInitDialog) hooks_.RunInitDialog();
      measurement_.KeepAlivePaused = 0;
    }
    if (closeConfirmed_) return;
    if (hooks_.ShowBottlePressure) hooks_.ShowBottlePressure();

    if (Link().Exchange([](LinkCommands& c) { return c.IgniteOff(); }, {.seconds = 3}).Done()) Delay(100);
    if (parts_.Switches.FireBtn) {
      parts_.Switches.FireBtn->setEnabled(true);
      SetImage(parts_.Switches.FireBtn, ImgFireOff);
      parts_.Switches.FireBtn->setText(Text(_IgniteStr));
    }
    if (parts_.Switches.HeatBtn) {
      SetImage(parts_.Switches.HeatBtn, ImgHeatOff);
      parts_.Switches.HeatBtn->setText(Text(_HeatOnStr));
    }
    if (QAction* a = Item("FireItem")) a->setEnabled(true);
    if (QAction* a = Item("OffFireItem")) a->setEnabled(false);

    if (parts_.Pages.SetupForm) {
      parts_.Pages.SetupForm->InstrumentSettingsTab().SetDefaultHighVoltage();
      parts_.Pages.SetupForm->InstrumentSettingsTab().SetDefaultMainCurrents();
      parts_.Pages.SetupForm->InstrumentSettingsTab().SetDefaultAuxCurrents();
    }

    if (Link().Exchange([](LinkCommands& c) { return c.ReadHeaterState(2); }, {.seconds = 2}).Done() &&
        instrument_.Status().HeaterOn.load() && parts_.Switches.HeatBtn) {
      parts_.Switches.HeatBtn->setText(Text(_HeatOffStr));
      parts_.Switches.HeatBtn->setCheckable(true);
      parts_.Switches.HeatBtn->setChecked(true);
      SetImage(parts_.Switches.HeatBtn, ImgHeatOn);
    }

    if (instrument_.Status().InstrumentStatus.FlowPathPresent.load()) {
      if (!Link().Exchange([](LinkCommands& c) { return c.CoolingOn(); }, {.seconds = 5}).Done()) {
        PresentMessage(Text(_Command_error01), Text(_Error), MB_OK | MB_ICONERROR);
        return;
      }
      if (parts_.Switches.CoolingToolButton) {
        parts_.Switches.CoolingToolButton->setText(Text(_CloseRefrigerationStr));
        parts_.Switches.CoolingToolButton->setCheckable(true);
        parts_.Switches.CoolingToolButton->setChecked(true);
        SetImage(parts_.Switches.CoolingToolButton, ImgCoolingOn);
      }
    }

    if (Link().Exchange([](LinkCommands& c) { return c.ReadStirrerState(3); }, {.seconds = 3}).Done() &&
        parts_.Switches.StirToolButton) {
      const bool on = instrument_.Status().InstrumentReadings.StirrerOn.load() != 0;
      parts_.Switches.StirToolButton->setText(Text(on ? _CloseMixingStr : _OpenMixingStr));
      parts_.Switches.StirToolButton->setCheckable(true);
      parts_.Switches.StirToolButton->setChecked(on);
      SetImage(parts_.Switches.StirToolButton, on ? ImgStirOn : ImgStirOff);
    }

    if (Link().Exchange([](LinkCommands& c) { return c.ReadDigitalVoltages(1); }, {.seconds = 3}).Done() &&
        instrument_.Status().InstrumentStatus.Digital400V.load() < 100.0) {
      // The lamp supply was off.
      Link().Exchange([](LinkCommands& c) { return c.LampsOn(); }, {.seconds = 3});
    }

    TSetupForm* const setup = parts_.Pages.SetupForm;
    if (setup && setup->Changed(TSetupForm::LampCurrentsFlag) && hooks_.ApplyLampCurrents &&
        hooks_.ApplyLampCurrents()) {
      w_.RefreshLampCurrents();
      setup->ClearChanged(TSetupForm::LampCurrentsFlag);
    }

    if (instrument_.Status().InstrumentStatus.FlowPathPresent.load() &&
        Link().Exchange([](LinkCommands& c) { return c.ReadFurnaceHeight(2); }, {.seconds = 2}).Done() && setup) {
      setup->MeasureSettingsTab().ShowFurnaceHeight(
          static_cast<int>(std::trunc(instrument_.Status().InstrumentReadings.FurnaceHeight.load())));
    }
  }
  if (parts_.StatusBar) parts_.StatusBar->update();
}

// ---- Timers -------------------------------------------------------------------------------

void TStartupConnection::OfferEmergencyRestore() {
  const QString path = EmergencyFileName();
  if (!QFileInfo::exists(path)) return;
  // The lost data stay on disk until they were read back or the analyst
  // deleted them; without a reader there is nothing to offer.
  measurement_.KeepEmergencyFileAtExit = true;
  if (!hooks_.ReadDataFile) return;
  if (ShowMessageByCode(kMsgRestore) == IDYES) {
    if (hooks_.ReadDataFile(path)) {
      if (hooks_.ForgetDataFileName) hooks_.ForgetDataFileName();
      measurement_.KeepEmergencyFileAtExit = false;
    } else {
      // Nothing was restored: say so; the file stays for another try.
      ShowMessageByCode(kMsgUnreadableFile);
    }
  } else if (ShowMessageByCode(kMsgDeleteLost) == IDOK) {
    if (StationFile::Remove(path, nullptr)) measurement_.KeepEmergencyFileAtExit = false;
  }
}

void TStartupConnection::FirstTick() {
  parts_.TestTimer->stop();
  if (!method_.SystemParams.ShowWizard) {
    Link().StartReplyTimeouts();
    ConnectAndConfigure(true);
    OfferEmergencyRestore();
  }
  parts_.FirstTick = false;
  parts_.TestTimer->start();
  StartKeepAlive();
}

void TStartupConnection::TestTimerTimer() {
  AssertGuiThread();
  // The first tick connects, then refreshes like every other tick.
  if (parts_.FirstTick) FirstTick();
  // The status rows follow the Instrument's signals (RefreshStatusRows) and
  // a loaded method (Method::Loaded), and a setting of the method changed
  // on its own here; the argon watch counts
  // time and the idle gas saving talks to the instrument, so they stay on
  // the tick.
  RefreshStatusRowsOnNewSettings();
  // Nothing new to show does not move the rows: read-backs that stopped
  // are noticed here.
  if (const int current = RowsCurrent(); current != rowsCurrentShown_) {
    rowsCurrentShown_ = current;
    if (instrument_.Connected()) RefreshStatusRows();
  }
  CheckArgon();
  SaveGasWhenIdle();
}

void TStartupConnection::AutoConnetTimerTimer() {
  AssertGuiThread();
  parts_.AutoConnetTimer->stop();
  if (session_.ExitRequested.load()) {
    qCDebug(lcShell) << "link lost: the program exits, as the analyst chose";
    RunLog("%s", kLogOfflineExit);
    if (hooks_.ExitProcess)
      hooks_.ExitProcess(-1);
    else
      std::_Exit(-1);
    return;
  }
  qCDebug(lcLink) << "reconnecting after the link was lost";
  qCDebug(lcShell) << "link lost: reconnecting, as the analyst chose";
  ConnectAndConfigure(true);
  if (parts_.Pages.SetupForm) parts_.Pages.SetupForm->MarkAllChanged();
}

// ---- Status rows and per tick --------------------------------------------------------------------

void TStartupConnection::RefreshStatusRows() {
  AssertGuiThread();
  // Offline the rows show no instrument value.
  if (!instrument_.Connected()) {
    BlankStatusRows();
    return;
  }
  RefreshHighVoltage();
  RefreshLampPanels();
  std::optional<uint16_t> temperature;
  std::optional<std::array<uint16_t, 2>> flows;
  if (RowFresh(ReadbackKind::VoltageTemperatureGas)) {
    temperature = Readings().AtomizerTemperature(ShownSince(), kAnyLink);
    flows = Readings().GasFlows(ShownSince(), kAnyLink);
  }
  const auto number = [](std::optional<uint16_t> v) { return v ? QString::number(*v) : kNoValue; };
  if (parts_.Labels.AtomTemDataPanel)
    parts_.Labels.AtomTemDataPanel->setText(FormatResourceText(_AtomTemp, {number(temperature)}));
  if (parts_.Labels.FluxPanel)
    parts_.Labels.FluxPanel->setText(FormatResourceText(
        _Flux, {number(flows ? std::optional((*flows)[0]) : std::nullopt),
                number(flows ? std::optional((*flows)[1]) : std::nullopt)}));
  CheckLiquidLevels();
}

FreshReadings TStartupConnection::Readings() const { return FreshReadings(instrument_, &measurement_.Live()); }

ReadingMoment TStartupConnection::ShownSince() const {
  // Before any loss: a value of any frame received at all (the start's
  // zeros are no reading).
  return lostAt_ ? *lostAt_ : ReadingMoment{};
}

int TStartupConnection::RowsCurrent() const {
  const int64_t now = Clock::TickCount();
  int current = 0;
  for (int k = 0; k < kRowAges; ++k) {
    const uint64_t frames = k == kLivePointAge
                                ? measurement_.Live().LivePointsMade()
                                : instrument_.Status().ReadbackFramesReceived[k].load(std::memory_order_acquire);
    if (frames != rowAges_[k].frames) rowAges_[k] = {frames, now};
    // Before the first read-back of a kind there is no age to judge (a
    // link lost meanwhile is judged by lostAt_).
    if (frames == 0 || now - rowAges_[k].at <= kRowOldMs) current |= 1 << k;
  }
  return current;
}

bool TStartupConnection::RowFresh(std::optional<ReadbackKind> kind) const {
  // Read-backs (or live points) that stopped on a live link leave their
  // values as old as a lost link does.
  if (!(RowsCurrent() & (1 << (kind ? static_cast<int>(*kind) : kLivePointAge)))) return false;
  if (!lostAt_) return true;
  return kind ? Readings().ArrivedSince(*kind, *lostAt_) : Readings().LivePointArrivedSince(*lostAt_);
}

void TStartupConnection::BlankStatusRows() {
  AssertGuiThread();
  const StatusRowLabels& l = parts_.Labels;
  if (l.AtomTemDataPanel) l.AtomTemDataPanel->setText(FormatResourceText(_AtomTemp, {kNoValue}));
  if (l.FluxPanel) l.FluxPanel->setText(FormatResourceText(_Flux, {kNoValue, kNoValue}));
  if (l.HVPanel) {
    l.HVPanel->setText(FormatResourceText(_NegVoltage, {kNoValue}));
    SetPanelWarning(l.HVPanel, false);
  }
  QLabel* currentPanels[3] = {l.ACurrentPanel, l.BCurrentPanel, l.CCurrentPanel};
  const char* formats[3] = {_ACurrent, _BCurrent, _CCurrent};
  const TLampPanel* lamps[3] = {&l.LampA, &l.LampB, &l.LampC};
  for (int ch = 0; ch < 3; ++ch) {
    const QString symbol = ElementSymbolText(ElementOf(method_, ch));
    if (currentPanels[ch]) {
      currentPanels[ch]->setText(FormatResourceText(formats[ch], {symbol, kNoValue, kNoValue}));
      SetPanelWarning(currentPanels[ch], false);
    }
    if (lamps[ch]->ElementPanel) lamps[ch]->ElementPanel->setText(kNoValue);
  }
  // The bottle pressure is read again by the keep-alive's poll; the text
  // forgotten, the first one after the loss is shown whatever it is.
  if (l.Panel2) l.Panel2->setText(QString::fromUtf8(_UnknownPressureStr));
  instrument_.TakeNewPressureText(QString());
}


std::vector<int> TStartupConnection::ShownSettings() const {
  std::vector<int> shown{method_.LampParams.HV, session_.IsDebugMode() ? 1 : 0,
                         parts_.Switches.TurnLampBtn ? parts_.Switches.TurnLampBtn->data().toInt() : -1};
  for (int ch = 0; ch < 3; ++ch)
    shown.insert(shown.end(), {method_.LampParams.MainCurrent[ch], method_.LampParams.AuxCurrent[ch],
                               method_.ChannelParams.Element[ch], measurement_.LampStates[ch]});
  return shown;
}

void TStartupConnection::RefreshStatusRowsOnNewSettings() {
  std::vector<int> shown = ShownSettings();
  if (shown == shownSettings_) return;
  shownSettings_ = std::move(shown);
  RefreshStatusRows();
}

void TStartupConnection::RefreshHighVoltage() {
  AssertGuiThread();
  if (!parts_.Labels.HVPanel) return;
  const std::optional<uint16_t> shown = RowFresh(ReadbackKind::VoltageTemperatureGas)
                                           ? Readings().HighVoltage(ShownSince(), kAnyLink)
                                           : std::nullopt;
  if (!shown) {
    parts_.Labels.HVPanel->setText(FormatResourceText(_NegVoltage, {kNoValue}));
    SetPanelWarning(parts_.Labels.HVPanel, false);
    return;
  }
  const uint16_t readback = *shown;
  if (method_.LampParams.HV != 0 && readback < 2200) {
    parts_.Labels.HVPanel->setText(FormatResourceText(_NegVoltage, {QStringLiteral("0")}));
    SetPanelWarning(parts_.Labels.HVPanel, true);
  } else {
    const double shown = session_.IsDebugMode() ? readback * 0.1 : double(method_.LampParams.HV);
    parts_.Labels.HVPanel->setText(FormatResourceText(_NegVoltage, {FormatFloat("0.0", shown)}));
    SetPanelWarning(parts_.Labels.HVPanel, false);
  }
}

void TStartupConnection::RefreshLampPanels() {
  AssertGuiThread();
  // Lamps switched off for a lamp change.
  if (parts_.Switches.TurnLampBtn && parts_.Switches.TurnLampBtn->data().toInt() == ImgLampOff) return;
  QLabel* currentPanels[3] = {parts_.Labels.ACurrentPanel, parts_.Labels.BCurrentPanel, parts_.Labels.CCurrentPanel};
  const char* formats[3] = {_ACurrent, _BCurrent, _CCurrent};
  const TLampPanel* lamps[3] = {&parts_.Labels.LampA, &parts_.Labels.LampB, &parts_.Labels.LampC};
  const std::optional<DOUBLE_CHANNEL_DATA_STRUCT> point =
      RowFresh(std::nullopt) ? Readings().SecondLivePoint(ShownSince(), kAnyLink) : std::nullopt;
  for (int ch = 0; ch < 3; ++ch) {
    const int element = ElementOf(method_, ch);
    if (element > (ch == 0 ? 11 : 10)) continue;
    const QString symbol = ElementSymbolText(element);
    const double mainSetting = method_.LampParams.MainCurrent[ch];
    const std::optional<std::array<uint16_t, 2>> currents =
        RowFresh(FreshReadings::LampCurrentKind(ch)) ? Readings().LampCurrents(ch, ShownSince(), kAnyLink)
                                                     : std::nullopt;
    const double mainReadback = currents ? (*currents)[0] : 0;
    const double auxReadback = currents ? (*currents)[1] : 0;
    const bool stopped = measurement_.LampStates[ch] == LampStopped;
    QLabel* panel = currentPanels[ch];
    if (!currents) {
      SetPanelWarning(panel, false);
      if (panel) panel->setText(FormatResourceText(formats[ch], {symbol, kNoValue, kNoValue}));
    } else if (mainSetting != 0 && std::abs(std::trunc(mainSetting - mainReadback * 0.1)) > 20) {
      // The lamp does not draw its current.
      SetPanelWarning(panel, !stopped);
      if (panel) panel->setText(FormatResourceText(formats[ch], {symbol, QStringLiteral("0"), QStringLiteral("0")}));
    } else {
      SetPanelWarning(panel, false);
      const double main = session_.IsDebugMode() ? mainReadback * 0.1 : mainSetting;
      const double aux =
          element == 8 ? 0.0 : (session_.IsDebugMode() ? auxReadback * 0.1 : double(method_.LampParams.AuxCurrent[ch]));
      if (panel)
        panel->setText(FormatResourceText(formats[ch], {symbol, FormatFloat("0.0", main), FormatFloat("0.0", aux)}));
    }
    const TLampPanel& lamp = *lamps[ch];
    if (stopped) {
      if (lamp.Panel) lamp.Panel->hide();
    } else {
      if (lamp.TitlePanel) lamp.TitlePanel->setText(symbol);
      if (lamp.ElementPanel)
        lamp.ElementPanel->setText(point ? FormatFloat(StatusFormat, point->Get(ch)) : kNoValue);
      if (lamp.Panel) lamp.Panel->show();
    }
  }
  if (ElementOf(method_, 0) == 11 && (ElementOf(method_, 1) <= 10 || ElementOf(method_, 2) <= 10) &&
      parts_.Labels.LampA.Panel)
    parts_.Labels.LampA.Panel->hide();
}

void TStartupConnection::CheckArgon() {
  AssertGuiThread();
  if (!instrument_.Connected() || instrument_.Status().InstrumentGeneration.load() == 3 || gasSaved_) return;
  // Unsent gas flows typed on the setup page.
  if (parts_.Pages.SetupForm && parts_.Pages.SetupForm->Changed(TSetupForm::GasFlag)) return;
  if (!gasCheckStarted_) {
    gasCheckStarted_ = true;
    gasReference_ = Clock::TickCount();
    gasAsked_ = Readings().Now();
  }
  if (gasAlarmOpen_) return;
  if (Clock::TickCount() - gasReference_ <= kArgonSettleMs) return;
  // Only a flow read back since the last look is judged: with the
  // read-backs stopped the last one would raise (or clear) the alarm for
  // ever.
  const auto flows = Readings().GasFlows(gasAsked_, FreshReadings::LinkSpan::AnyLink);
  if (!flows) return;
  const double setting = method_.SamplingParams.GasAmt;
  const double deficit = setting - double((*flows)[0]);
  if (setting * 0.2 >= deficit) {
    SetPanelWarning(parts_.Labels.FluxPanel, false);
    gasWarned_ = false;
  } else {
    SetPanelWarning(parts_.Labels.FluxPanel, true);
    gasAlarmOpen_ = true;
    if (!gasWarned_ && deficit > setting * 0.5) {
      ShowError(Text(_CheckEmptyGasStr));
      // Marked only once shown: a flow that sinks slowly past half the
      // setting still brings the message.
      gasWarned_ = true;
    }
    gasAlarmOpen_ = false;
  }
  gasReference_ = Clock::TickCount();
  gasAsked_ = Readings().Now();
}

void TStartupConnection::CheckLiquidLevels() {
  AssertGuiThread();
  if (!instrument_.Connected() || !instrument_.Status().InstrumentStatus.FlowPathPresent.load()) return;
  const LEVEL_FLAGS& flags = instrument_.Status().LevelFlags;
  struct Level {
    const std::atomic<bool>* flag;
    const char* text;
  };
  const Level levels[] = {
      {&flags.CarrierAbnormal, "> Carrier liquid level abnormal "},
      {&flags.SecondCarrierAbnormal, "> 2nd carrier liquid level abnormal"},
      {&flags.ReducerAbnormal, "> reducer liquid level abnormal "},
      {&flags.WaterAbnormal, "> water level abnormal"},
      {&flags.OxidantAbnormal, "> oxidant liquid level abnormal"},
      {&flags.FirstWasteAbnormal, "> 1st Waste level abnormal"},
      {&flags.SecondWasteAbnormal, "> 2nd waste level abnormal "},
      {&flags.InjectorCarrierAbnormal, "> injector carrier liquid abnormal"},
      {&flags.InjectorWasteAbnormal, "> injector waste liquid abnormal"},
  };
  QString text = Text(_AdjustDeviceStr) + QLatin1Char('\n');
  int count = 0;
  for (const Level& level : levels) {
    if (!level.flag->load()) continue;
    text += Text(level.text) + QLatin1Char('\n');
    ++count;
  }
  if (count == lastLevelCount_ || !parts_.Labels.WarnPanel) return;
  lastLevelCount_ = count;
  if (count > 0) {
    parts_.Labels.WarnPanel->setText(Text(_LevelAbnormalStr));
    SetPanelWarning(parts_.Labels.WarnPanel, true);
    parts_.Labels.WarnPanel->setToolTip(text);
  } else {
    parts_.Labels.WarnPanel->setText(Text(_LevelNormalStr));
    SetPanelWarning(parts_.Labels.WarnPanel, false);
    parts_.Labels.WarnPanel->setToolTip(QString());
  }
}

void TStartupConnection::SaveGasWhenIdle() {
  AssertGuiThread();
  if (!instrument_.Connected()) return;
  const int64_t idle = IdleMs();
  if (!gasSaved_) {
    const bool busy = KeepAliveLiveShown.load() || measurement_.Measuring.load() || measurement_.Live().ReadingOn() ||
                      measurement_.Live().RealTimeScan();
    if (idle > kIdleGasOffMs && !busy &&
        Link().Exchange([](LinkCommands& c) { return c.SetGasFlows(0, 0); }, {.seconds = 3}).Done())
      gasSaved_ = true;
  } else if (idle < kIdleGasRestoreMs) {
    // The timer fired inside an exchange of this thread (a flow-path run
    // waits): the restore waits for the next tick rather than be refused.
    if (Link().ExchangeOpenOnThisThread()) return;
    // Whether or not the restore succeeds, the gas is no longer saved.
    gasSaved_ = false;
    const bool restored = hooks_.ApplyGasFlows && hooks_.ApplyGasFlows();
    if (!restored) ShowError(Text(_FaileRestoreSettingStr));
  }
}
