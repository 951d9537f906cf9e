#pragma once
// What the connect routines and the port and connect dialogs need of the
// windows above the link: the sample page, the setup page and the main
// window.  The main window gives its implementation to the Instrument
// (Instrument::SetConnectHost); without one these steps do nothing.
//
// Every member is called on the GUI thread.  Routines that a worker thread
// may run (the bottle pressure of the keep-alive thread) pass their window
// changes through RunOnGuiThread.
#include <QString>
#include <functional>

class QObject;

class IConnectHost {
 public:
  virtual ~IConnectHost() = default;
  // The sample page starts a new measurement (after every connect attempt).
  virtual void NewMeasurement() {}
  // Text of the setup page's blank limit field.
  virtual void SetBlankLimitText(const QString& /*text*/) {}
  // The main window shows the lamp currents again.
  virtual void RefreshLampCurrents() {}
  // The atomizer is off after a reconnect: ignite button enabled with its
  // "Ignite" face, heater button with its "Heater On" face, the ignite menu
  // item enabled and the fire-off item disabled.
  virtual void ResetAtomizerControls() {}
  // Text of the main window's bottle-pressure panel.
  virtual void SetPressureText(const QString& /*text*/) {}
  // The main window's Stop button.
  virtual void SetStopButtonEnabled(bool /*enabled*/) {}
  // Context help of a dialog.
  virtual void ShowContextHelp(int /*topic*/) {}
};

// Runs `fn` on the GUI thread: at once when called there (or when there is
// no application object), otherwise queued to the GUI thread's event loop
// without waiting for it.
void RunOnGuiThread(std::function<void()> fn);
// The same for a routine that uses `context` (a QObject of the GUI thread):
// a queued run is dropped when `context` is gone by then.
void RunOnGuiThread(QObject* context, std::function<void()> fn);
// (To run something on the GUI thread and wait for it: RunOnGuiThreadAndWait
// of link/LiveHandOver.h.)
