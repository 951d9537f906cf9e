// Real time of the sample page: the long watch of the signal, single beam
// through the live display, double beam through the light monitor thread.
#include <QToolButton>
#include <QTreeWidget>

#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/IMainWindowPanels.h"
#include "measure/ISamplePageHost.h"
#include "core/LinkOperationGuard.h"
#include "core/LiveRing.h"
#include "core/SignalCalc.h"
#include "foundation/Clock.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "measure/LightMonitorThread.h"
#include "measure/MeasureProcedure.h"
#include "measure/TPlotFrameForm.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "widgets/TManualWarnForm.h"

namespace {

constexpr int kMsgSaveFirst = 234;
constexpr char _AdjustReferenceLightStr[] = "The reference light intensity adjustment...";
constexpr char _ScanOverStr[] = "The scanning process is finished!";
constexpr char kLevelFormat[] = "####0.00";
constexpr int kBaselinePoints = 200;
constexpr int kWaitStepMs = 10;
constexpr int kAfterStopMs = 1500;
constexpr int kOpticalInitSeconds = 20;

// Channels of configurations 0..6 that hold channel ch.
bool ConfigHolds(int config, int ch) {
  static constexpr uint8_t kMasks[] = {1, 2, 4, 3, 5, 6, 7};
  return config >= 0 && config <= 6 && ((kMasks[config] >> ch) & 1);
}

void SetLevelAxis(TMyPlot* plot, const LightMonitor::LevelAxis& axis) {
  plot->RightAxis()->SetVisible(true);
  if (axis.SetFormat) plot->LeftAxis()->SetLabelFormat(QString::fromLatin1(kLevelFormat));
  plot->LeftAxis()->SetMinMax(axis.Minimum, axis.Maximum);
}

// The page's windows as the light monitor changes them.
class SamplePageMonitorWindows : public ILightMonitorWindows {
 public:
  explicit SamplePageMonitorWindows(TSampleForm& page) : page_(page) {}

  void ShowBusyText(const QString& text) override { page_.Panels().ShowBusy(text); }
  void AddLevelPoints(const std::vector<LightMonitor::LevelPoint>& points) override {
    for (const LightMonitor::LevelPoint& p : points)
      if (TMySeries* series = page_.Plot(p.Channel)->GetSeries(0)) series->AddXY(p.X, p.Y);
  }
  void SetLevelAxes(const LightMonitor::LevelAxis (&axes)[3]) override {
    for (int ch = 0; ch < 3; ++ch) SetLevelAxis(page_.Plot(ch), axes[ch]);
  }
  void SetGauge(int position) override { page_.Panels().ShowProgress(LightMonitor::kGaugeMaximum, position); }
  void AddRow(const QStringList& cells) override {
    QTreeWidget* list = page_.SampleFrame()->RepeatList;
    auto* row = new QTreeWidgetItem(list);
    for (int i = 0; i < cells.size(); ++i) row->setText(i, cells[i]);
  }
  void ShowError(const QString& text) override { ::ShowError(text); }

 private:
  TSampleForm& page_;
};

bool StopSeen(const Measurement& measurement) { return measurement.StopRequested.load() != 0; }

}  // namespace

LightMonitorThread& TSampleForm::Monitor() {
  if (!monitor_) {
    monitorWindows_ = std::make_unique<SamplePageMonitorWindows>(*this);
    monitor_ =
        std::make_unique<LightMonitorThread>(instrument_, method_, measurement_, session_, *monitorWindows_,
                                             LightMonitorFlags{MonitorRunning, MonitorPhaseCount, OnReferenceLight});
  }
  return *monitor_;
}

void TSampleForm::RealTimeScan() {
  if (!instrument_.Connected()) return;
  // A close of the main window ends the scan and waits for it.
  LinkOperationGuard linkHeld(instrument_.Operations(), [this] { procedure_->StopForClose(); });
  ISamplePageHost& host = host_;

  // Carrier blanks measured: offer to save the results first.
  if (measurement_.StdBlankList.Count() > 0 && measurement_.StdBlankList.GetLast()->Measured &&
      ShowMessageByCode(kMsgSaveFirst) == IDYES)
    host.SaveDataFile();
  if (!NewMeasurement()) return;

  // A Stop from before belongs to what it stopped; a Stop from here on ends
  // the scan before the monitor starts.
  measurement_.StopRequested = 0;
  measurement_.Live().StartScan(measurement_.DoubleBeamMode.load() != 0);
  ScanPointCounter = -1;  // no rows before the scan's plots start
  RealTimeRows = 1;
  ResetAxes();
  host.EnableToolBar(false);
  host.EnableMainMenus(false);
  auto finish = [&host] {
    host.EnableMainMenus(true);
    host.EnableToolBar(true);
  };
  const bool doubleBeam = measurement_.DoubleBeamMode.load() != 0;

  if (doubleBeam) {
    TManualWarnForm* busy = new TManualWarnForm(this, true);
    ManualWarnForm = busy;
    busy->ShowText(QString::fromLatin1(_AdjustReferenceLightStr));
    // Their results are not looked at: the adjustment runs anyway.  The
    // main window's Stop stays live: it cuts the exchange under way and no
    // later step is begun.
    const auto stopped = [this] { return StopSeen(measurement_) || session_.ExitRequested.load(); };
    instrument_.Link().Exchange([](LinkCommands& c) { return c.InitOpticalPath(kOpticalInitSeconds); },
                                {.seconds = kOpticalInitSeconds});
    if (!stopped())
      instrument_.Link().Exchange([](LinkCommands& c) { return c.SelectReferenceLight(); },
                                  {.seconds = 3, .tries = 2});
    const int config = method_.ChannelParams.ChannelConfig;
    for (int ch = 0; ch < 3 && !stopped(); ++ch)
      if (measurement_.LampStates[ch] == LampInUse && ConfigHolds(config, ch)) host.CheckReferenceBeam(ch + 1);
    if (ManualWarnForm == busy) {
      busy->close();
      busy->deleteLater();
      ManualWarnForm = nullptr;
    }
    if (stopped()) return finish();

    Monitor().Reset();
  }

  if (!instrument_.Link()
           .Exchange([](LinkCommands& c) { return c.SelectSampleLight(); }, {.seconds = 3, .tries = 2})
           .Done())
    ShowError(QString::fromUtf8(_FaileCovertLightStr));
  if (StopSeen(measurement_)) return finish();

  panels_.ShowProgress(LightMonitor::kGaugeMaximum, 0);
  measurement_.Measuring = 1;
  measurement_.Live().RestartShaping();
  double mean[3] = {0, 0, 0};
  {
    TDoubleChannelDataList points;
    const bool collected = CollectPoints(measurement_, points, kBaselinePoints, [this](int maximum, int position) {
      panels_.ShowProgress(maximum, position);
    });
    if (collected && points.Count() == kBaselinePoints && !StopSeen(measurement_)) ComputeMeanSignal(points, mean);
  }
  // The points handed over during the baseline are drawn (or left out) as
  // the page stood then, before the scan's plots start.
  measurement_.Live().DrawQueued();
  if (StopSeen(measurement_)) {
    measurement_.Measuring = 0;
    panels_.ShowProgress(LightMonitor::kGaugeMaximum, 0);
    return finish();
  }
  for (int ch = 0; ch < 3; ++ch) SetLevelAxis(Plot(ch), LightMonitor::AxisForLevel(mean[ch]));
  ClearPlots();
  ScanPointCounter = 0;
  for (int ch = 0; ch < 3; ++ch) PlotFrame(ch)->PlayBtn->setChecked(true);
  measurement_.Measuring = 0;
  panels_.ShowProgress(LightMonitor::kGaugeMaximum, 0);
  ClearOnPlay = 0;
  SetShowLive(true);

  if (doubleBeam) {
    LightMonitorThread& monitor = Monitor();
    MonitorRunning = 1;
    monitor.Start(method_.ScanTime, method_.ScanInterval, measurement_.LampChannelMask,
                  method_.ChannelParams.ChannelConfig);
    while (!monitor.Ended() && !StopSeen(measurement_) && !session_.ExitRequested.load()) Clock::Delay(kWaitStepMs);
    // Closing the program stops the scan as it stops a run; the monitor
    // must have ended before the page can go.
    const bool exiting = session_.ExitRequested.load();
    if (exiting) measurement_.StopRequested = 1;
    if (!monitor.Ended()) {
      if (!exiting) Clock::Delay(kAfterStopMs);
      while (!monitor.Ended()) Clock::Delay(kWaitStepMs);
    }
    monitor.Join();
    if (!exiting) ShowInfo(QString::fromLatin1(_ScanOverStr));
  }
  finish();
}
