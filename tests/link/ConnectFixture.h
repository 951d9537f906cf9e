#pragma once
// The program's link against the simulator, as the start-up leaves it before
// the first connect: the link object `Comm` (port not open), the receive
// thread and the reply-timeout thread; the port COM3 names the simulator's
// pseudo-terminal.  The simulator streams live points (raw 1000 unless a
// test says otherwise) every 200 ms of program time, so the link watchdog
// never finds the line silent; live points are unfiltered (raw / 10).  A
// host records what the connect routines ask of the windows.  Time runs at
// `scale`.
#include <QThread>
#include <QtTest>
#include <memory>

#include "../support/ScriptedPresenter.h"
#include "../support/SimProcess.h"
#include "core/Clock.h"
#include "core/Globals.h"
#include "link/ConnectHost.h"
#include "link/ReplyParser.h"
#include "link/TCommThread.h"
#include "link/TVtComm32.h"
#include "platform/SerialPortNames.h"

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

class ConnectFixture {
 public:
  static constexpr char kPort[] = "COM3";

  explicit ConnectFixture(double scale)
      : scale_(scale),
        sim_(QStringLiteral(QELTO_SIM_PATH), scale, {QStringLiteral("--stream-ms=200")}) {}
  ~ConnectFixture() { Shutdown(); }

  bool Start() {
    Clock::SetTimeScale(scale_);
    if (!sim_.Start()) return false;
    SerialPortNames::SetMapping({{QString::fromLatin1(kPort), sim_.PtyPath()}});
    link_ = std::make_unique<TVtComm32>();
    link_->SetBaudRate(38400);
    link_->SetByteSize(8);
    link_->SetStopBits(0);
    link_->SetParity(0);
    // Contact ends with the first good frame: a long contact time costs
    // nothing while the simulator answers and keeps a slow answer on a
    // loaded machine from looking like no contact (noContact sets 5000).
    link_->ContactTime = 60000;
    Comm = link_.get();
    thread_ = std::make_unique<TCommThread>(*link_);
    link_->StartTimeoutThread();
    SetConnectHost(&host_);
    return true;
  }

  void Shutdown() {
    SetConnectHost(nullptr);
    if (thread_) thread_->Stop();
    thread_.reset();
    Comm = nullptr;
    link_.reset();
    Clock::SetTimeScale(1.0);
  }

  // Program-wide state back to how the start-up leaves it; the simulator
  // without rules and with lamps in all three channels.
  bool Reset() {
    host_.Reset();
    presenter_.Clear();
    SystemParams.Port = QString::fromLatin1(kPort);
    SystemParams.InjectorSensorFlag = 0;
    ChannelParams = CHANNEL_PARAMS{};
    LampParams = LAMP_PARAMS{};
    MeasureParams.IsASC = 0;
    InstrumentStatus.FlowPathPresent = 0;
    InstrumentStatus.GasPresent = 0;
    InstrumentGeneration = 1;
    DetectedChannelMode = 0;
    LastElementCode = 0;
    FilterParams.FilterType = 0;
    for (const char* line : {"clear", "stream on", "raw=1000,1000,1000", "lamp 1:3", "lamp 2:9",
                             "lamp 3:7", "needle 0"})
      if (!sim_.Control(QString::fromLatin1(line))) return false;
    ClearFrames();
    return true;
  }

  // Forgets the frames received so far.
  void ClearFrames() {
    sim_.Control(QStringLiteral("stats"));
    sim_.ClearLines();
  }

  TVtComm32& Link() { return *link_; }
  SimProcess& Sim() { return sim_; }
  RecordingConnectHost& Host() { return host_; }
  ScriptedPresenter& Presenter() { return presenter_; }

  // Frames the simulator received with command `command` and, when given,
  // first data byte `d0`, as byte lists.
  QList<QList<int>> Frames(int command, int d0 = -1) {
    // The simulator answers control lines in order after the frames already
    // on the line: its acknowledgement means every frame is logged.
    sim_.Control(QStringLiteral("stats"));
    QList<QList<int>> out;
    for (const QString& line : sim_.Received()) {
      QList<int> bytes;
      for (const QString& h : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        bytes << h.toInt(nullptr, 16);
      if (bytes.size() != 12 || bytes[2] != command) continue;
      if (d0 >= 0 && bytes[3] != d0) continue;
      out << bytes;
    }
    return out;
  }

 private:
  double scale_;
  SimProcess sim_;
  ScriptedPresenter presenter_;
  RecordingConnectHost host_;
  std::unique_ptr<TVtComm32> link_;
  std::unique_ptr<TCommThread> thread_;
};
