#pragma once
// The program's instrument against the simulator, as the start-up leaves it
// before the first connect (tests/support/SimInstrument.h, Unconnected): the
// link (port not open, reply timeouts started) and the receive thread;
// the port COM3 names the simulator's pseudo-terminal.  The simulator streams live points (raw 1000 unless a
// test says otherwise) every 200 ms of program time, so the link watchdog
// never finds the line silent; live points are unfiltered (raw / 10).  A
// host records what the connect routines ask of the windows.  Time runs at
// `scale`.
#include <QCoreApplication>
#include <QStringLiteral>
#include <QTest>
#include <QThread>
#include <memory>
#include <optional>

#include "../support/FreshState.h"
#include "../support/ScriptedPresenter.h"
#include "../support/SimInstrument.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "link/ConnectHost.h"
#include "link/Instrument.h"
#include "link/ReplyParser.h"

class RecordingConnectHost : public IConnectHost {
 public:
  void NewMeasurement() override {
    ++newMeasurements;
    Note();
  }
  void SetBlankLimitText(const QString& text) override {
    blankLimit = text;
    Note();
  }
  void RefreshLampCurrents() override {
    ++lampRefreshes;
    Note();
  }
  void ResetAtomizerControls() override {
    ++atomizerResets;
    Note();
  }
  void SetPressureText(const QString& text) override {
    pressure = text;
    Note();
  }
  void SetStopButtonEnabled(bool enabled) override {
    stopStates << enabled;
    Note();
  }
  void ShowContextHelp(int topic) override {
    helpTopics << topic;
    Note();
  }

  void Reset() { *this = RecordingConnectHost(); }

  int newMeasurements = 0;
  int lampRefreshes = 0;
  int atomizerResets = 0;
  QString blankLimit;
  QString pressure;
  QList<bool> stopStates;
  QList<int> helpTopics;
  bool offGuiThread = false;  // some call came on another thread

 private:
  void Note() {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) offGuiThread = true;
  }
};

class ConnectFixture : public PerCaseState, public SimInstrument {
 public:
  explicit ConnectFixture(double scale)
      : SimInstrument(scale, {QStringLiteral("--stream-ms=200")}, SimInstrument::Unconnected) {}
  ~ConnectFixture() {
    Shutdown();  // the Instrument goes before the objects it writes into
  }

  // Every Instrument made here is given the recording host.
  bool Start() {
    if (!SimInstrument::Start()) return false;
    Get().SetConnectHost(&host_);
    return true;
  }

  // A fresh Instrument (its Status at the start values) on fresh objects,
  // with the port on the simulator and unfiltered live points, and the
  // simulator without rules and with lamps in all three channels.
  bool Reset() {
    host_.Reset();
    presenter_.Clear();
    Release();
    NewState();
    method_->SystemParams.Port = QString::fromLatin1(kPort);
    method_->FilterParams.FilterType = 0;
    UseState(*state_);
    if (!Renew()) return false;
    Get().SetConnectHost(&host_);
    for (const char* line : {"clear", "stream on", "raw=1000,1000,1000", "lamp 1:3", "lamp 2:9",
                             "lamp 3:7", "needle 0"})
      if (!Control(line)) return false;
    ClearFrames();
    return true;
  }

  RecordingConnectHost& Host() { return host_; }
  ::Method& GetMethod() { return *method_; }
  ::Measurement& GetMeasurement() { return *measurement_; }
  ScriptedPresenter& Presenter() { return presenter_; }

 private:
  ScriptedPresenter presenter_;
  RecordingConnectHost host_;
};
