#pragma once
// The main window's instrument commands: ignite and extinguish, heater,
// cooling, stirring, UV lamp, lamp change, beam mode, optical path,
// recalculation, the speciation pump, tube wash, gas purge, the Wash button,
// cleaning before exit, liquid replacement and the brightness dialog.
//
// The on/off tool buttons keep their state in their image index (the
// action's data); caption and pressed state follow it.  The ignite button is
// told by its caption.  Each command sends its instrument command, waits
// for the reply and changes the buttons only on success; a failure shows
// its text and leaves everything as it was.
//
// All commands run on the GUI thread.  Their reply waits and delays keep the
// event loop running, so another command can run inside a wait.
#include <QPointer>
#include <QString>

#include "shell/InstrumentSwitches.h"

class ExchangeStop;

class QAction;
class Instrument;
class TVtComm32;
struct ExchangeResult;
class QObject;
class QWidget;
class TManualWarnForm;

// The controls of the main window that the commands read and change: the
// tool bar's instrument switches and the menu items that follow them.
struct InstrumentControls : InstrumentSwitches {
  QWidget* Owner = nullptr;  // owner of the busy windows
  QAction* FireItem = nullptr;     // "Ignite(&I)"
  QAction* OffFireItem = nullptr;  // "Fire Off(&O)"
  QAction* PumpRunItem = nullptr;  // "Pump Run(&R)"
};

// What the commands need of the pages and of the connect routines.  Every
// hook has a default; the main window provides the real ones.
class IInstrumentHost {
 public:
  virtual ~IInstrumentHost() = default;
  // Records a user action in the operation log.
  virtual void OperationLog(const QString& text);
  // The sample page starts a new measurement.
  virtual void NewMeasurement() {}
  // The setup page puts every element bar that is not at "Use" there.
  virtual void SetElementBarsInUse() {}
  // The sample page repaints its result grid.
  virtual void RepaintResultGrid() {}
  // The filament brightness dialog, shown modally and freed.
  virtual void ShowBrightnessDialog() {}
  // Connect routines: needle to its rest position, liquid levels, and the
  // channel mode from the lamps found (negative on failure).
  virtual void ResetSamplerNeedle() {}
  virtual void RefreshLiquidLevels() {}
  virtual int DetectChannelMode(const ExchangeStop* /*stop*/) { return -255; }
};

// Image indexes of the on/off tool buttons.
enum ToolButtonImage : int {
  ImgLampsLit = 12, ImgLampChange = 35,
  ImgFireOff = 14, ImgFireOn = 37,
  ImgUVOff = 15, ImgUVOn = 38,
  ImgHeatOff = 16, ImgHeatOn = 39,
  ImgCoolingOff = 18, ImgCoolingOn = 40,
  ImgStirOff = 19, ImgStirOn = 41,
  ImgSingleBeam = 42, ImgDoubleBeam = 43,
};

// The image index a tool button shows (its action's data).
int ButtonImage(const QAction* button);
// Sets a tool button's image index and picture.
void SetButtonImage(QAction* button, int image);

class Method;
class Measurement;
class Session;
class InstrumentCommands {
 public:
  // Talks to `instrument`.
  InstrumentCommands(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
                     const InstrumentControls& controls, IInstrumentHost* host = nullptr);
  ~InstrumentCommands();

  // Switch commands.
  void FireItemClick();
  void OffFireItemClick();
  void HeatBtnClick();
  void CoolingToolButtonClick();
  void StirToolButtonClick();
  void LightenBtnClick();
  // Lamp change: lamps off (after message 37) or lamps on again.
  void TurnLampBtnClick();
  void BeamBtnClick();
  // Results recalculated from the stored readings (not while measuring).
  void ReCalBtnClick();
  // Optical path: reference beam, sample beam.
  void N14Click();
  void N15Click();
  // Pump of the speciation accessory.
  void PumpRunItemClick();
  void PumpStopItemClick();
  void PumpEmptyItemClick();
  // Flow-path runs, each a long operation with a Stop (link/LongOperation.h).
  void OpenCleanItemClick();
  void FlowExhaustItemClick();
  void WashBtnClick();
  void PowerOffCleanItemClick();
  void ReplaceLiqItemClick();
  void ChangeBriItemClick();
  void ValveControlBtnClick() {}

  // Enabled state of the instrument buttons (auto-start timer).
  void EnableInstrumentButtons(bool on);

  // The pump run item's caption before it showed "Pump running".
  QString PumpRunCaption;
  // The busy window of a running pump emptying (null otherwise).
  QPointer<TManualWarnForm> BusyWindow;

 private:
  struct SwitchSpec;
  TVtComm32& Link() const;
  // True when the instrument confirmed the switch.
  bool RunSwitch(QAction* button, const SwitchSpec& spec, bool on);
  // Runs the flow-path command as a long operation `name` (a window with a
  // Stop; the keep-alive polls paused).
  template <typename Send>
  void RunFlowPathCommand(const char* name, const char* busyText, Send send, int seconds, const char* failText);

  InstrumentControls c_;
  Instrument& instrument_;
  IInstrumentHost* host_;
  IInstrumentHost defaultHost_;
  Method& method_;
  Measurement& measurement_;
  Session& session_;
};
