#pragma once
// The sample page: three channel plot frames and the sample table frame in a
// scroll box.  It draws the live signal, arranges its frames, serves the
// page commands Vertical, Tile, Cascade, Stop and Export, starts a new
// measurement, re-measures and dilutes single rows and drives the
// measurement run over the Measurement's run state (`Run`).  The main window
// builds it when the page is first shown or used and docks it into its page
// area.
#include <QPoint>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/FileHeadRecord.h"
#include "core/RunState.h"
#include "core/RunState.h"
#include "core/SampleRecords.h"
#include "core/ILivePointSink.h"

class QLabel;
class QScrollArea;
class TMyPlot;
class TPlotFrameForm;
class TSampleFrameForm;
class TSamplePrintFrameForm;
class QPainter;
class QRect;
class TManualWarnForm;
class MeasurementRun;
class MeasureProcedure;
class ProcedureHost;
class RunHost;
class ILightMonitorWindows;
class LightMonitorThread;
class IMainWindowPanels;
class ISamplePageHost;
class Instrument;
class Method;
class Measurement;
class Session;

class TSampleForm : public QWidget, public ILivePointSink {
  Q_OBJECT
 public:
  // `panels`: the main window's panels; `host`: what the page and its run
  // ask of the main window and the other pages.  Both outlive the page.
  TSampleForm(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
              IMainWindowPanels& panels, ISamplePageHost& host, QWidget* owner = nullptr);
  ~TSampleForm() override;

  // The instrument the page measures with.
  Instrument& GetInstrument() const { return instrument_; }
  // The method, the measurement (with the run state) and the session the
  // page works with.
  Method& GetMethod() const { return method_; }
  Measurement& GetMeasurement() const { return measurement_; }
  Session& GetSession() const { return session_; }
  IMainWindowPanels& Panels() const { return panels_; }
  ISamplePageHost& Host() const { return host_; }

  // The plot frame and plot of channel 0 (A), 1 (B) or 2 (C); null otherwise.
  TPlotFrameForm* PlotFrame(int channel) const;
  TMyPlot* Plot(int channel) const;
  TSampleFrameForm* SampleFrame() const { return sampleFrame_; }
  QScrollArea* ScrollBox() const { return scrollBox_; }
  // The tiled background shown for a Chinese (PRC) locale; hidden otherwise.
  QLabel* BackgroundImage() const { return image1_; }

  // ---- Layout ----
  // Shows each channel plot whose channel belongs to the configuration and
  // whose lamp is in use; hides the others.
  void ShowChannelPlots();
  // The table in the lower half, the shown plots side by side in the upper
  // half (thirds, halves or the whole band).
  void TileWindows();
  // The configuration's plots and then the table, each half the page wide
  // and high, stepped by a sixteenth of the screen width.
  void CascadeWindows();
  // The shown plots stacked above the table (three plots: A and B side by
  // side, C below them).  Stores no layout.
  void ArrangeVertical();
  // Stores the table frame's position and size into the last sample layout.
  void StoreGridLayout();

  // ---- Plots ----
  // Empties series 0 of the three channel plots.
  void ClearPlots();
  // Hides the right axes; the signal axes follow the stored limits unless
  // scaling is automatic; the time axes span the read time (the scan time
  // during a real-time scan) at 50 units a second.
  void ResetAxes();
  // Body colour and grid lines of the three plots from the settings.
  void ApplyPlotColors();

  // ILivePointSink: the live-display flag, and a batch of live points:
  // each counted by a real-time scan (AddScanPoint), and appended to the
  // channel plots by AddReading up to the point where the page stops
  // showing them.
  bool ShowLive() const override { return ShowLiveFlag.load() != 0; }
  void AddReadings(const std::vector<DOUBLE_CHANNEL_DATA_STRUCT>& points) override;
  // One live point appended to the channel plots (scaling the signal axes
  // when automatic drawing is on, starting over or stopping when the time
  // axis is full).
  void AddReading(const DOUBLE_CHANNEL_DATA_STRUCT& point);
  // A real-time scan's point: every ScanInterval * 50th is a row of the
  // repeat list (the first at the first point), counted from the start of
  // the scan's plots (ScanPointCounter, -1 before).
  void AddScanPoint(const DOUBLE_CHANNEL_DATA_STRUCT& point);

  // The measurement's run state.
  RunState& PageRunState();
  // Repaints the sample frame's grid (the measurement's SampleTableChanged).
  void RepaintSampleGrid();

  // Where a peak marker's label goes: `p` the marked pixel, `size` the
  // label's, the plot rectangle from `plotLeft`, `plotTop` and `plotWidth`.
  // Right of and above the point; left of it when it would pass the plot's
  // right edge; below it when it would pass the top.
  static QPoint PeakLabelPosition(QPoint p, QSize size, int plotLeft, int plotTop, int plotWidth);
  // The label of a peak marker at point x (its index in the series) and
  // value y: the time in seconds, as on the bottom axis, and the value.
  static QString PeakLabelText(double x, double y);

  // ---- Commands ----
  // Stop: flags set, stop-all sent, user interface restored; a re-measure in
  // progress is dropped and the row keeps its earlier result.
  void StopMeasurement();
  // Needs right 7; then the table's export.
  void ExportClick();
  // True when the measurement holds no results (Measurement::HoldsResults).
  bool NothingMeasured() const;
  // A new measurement (measure/NewMeasurement.h) asked through
  // UnsavedResultsGuard: false when the user kept the results (nothing
  // changed then).
  bool NewMeasurement();
  // The page's part of a new measurement: before the windows are refreshed
  // the live plots, the repeat list and the scan counters are emptied; after
  // it the frames are tiled and the page's file header names no file.
  void ClearForNewMeasurement();
  void ArrangeForNewMeasurement();
  // Re-measures the row of key `key` (grid row - 1).
  void RemeasureRow(int key);
  // Edits the dilution of the row of key `key` in the dilution dialog.
  void DiluteRow(int key);
  // Takes the readings of RemeasureBuffer over into CurrentSample: all
  // channels, or only those with ChannelReplace set.  False (message 233,
  // nothing changed) when they cannot be taken over.
  bool TakeRemeasuredResults(bool all);
  // Drops the readings of an interrupted re-measure.
  void DiscardInterruptedSample();
  // The run's Start.
  void StartMeasure();
  // What a table change during a measurement is told (core's
  // MeasurementActiveText, core/MeasurementActive.h).
  static QString MeasurementActiveText();
  // Why Start, Auto and Remeasure do nothing while the results of an opened
  // data file are shown, and what to do instead.
  static QString OpenedFileText();
  // The results frame's carrier-blank retest: carrier blanks until stable,
  // then the run goes on where it was.
  void StartBlankRetest();
  // The run's logic over this page's run state.
  MeasurementRun& Run() { return *run_; }
  // The measurement of rows (the run's MeasureSample).
  MeasureProcedure& Procedure() { return *procedure_; }
  // Real time (page slot 3): the page prepared for a long watch of the
  // signal; in single beam the live display then adds a row every scan
  // interval, in double beam the light monitor runs on its own thread until
  // it ends and the scan reports "The scanning process is finished!".
  void RealTimeScan();
  // The double-beam light monitor of the real-time scan.
  LightMonitorThread& Monitor();

  // ---- Printing of the measurement table (TSampleFormPrint.cpp) ----
  // Needs right 8 and a printer; the options, the print dialog, then the
  // table on the program's printer.
  void PrintClick();
  // The table in the preview window; prints when its Print was pressed.
  void PreviewClick();
  // The print dialog's events: the options frame laid out from `frameTop`
  // within `dlgWidth`; on closing the ticked kinds become the print options.
  void PrintDialogShow(QString& title, QWidget*& frame, int frameTop, int& frameHeight, int dlgWidth);
  void PrintDialogClose();
  // Draws the measurement table into `page` of the painter's device: for
  // each result kind chosen in the print options a titled section with the
  // header row and the rows of keys 0 to CurrentSampleNo, the sample column
  // followed by each configured channel's values under its element symbol;
  // "Page n" under each page.  `pageNumber` 0 prints every page (a paged
  // device gets a new page at each break) and returns the page count.  From
  // 1 on it is the preview: with `countOnly` every page is laid out on the
  // canvas and the page count returned; otherwise the pages before
  // `pageNumber` are drawn and wiped, `pageNumber` is left on the canvas and
  // 0 is returned.
  int DrawDataPage(QPainter& canvas, const QRect& page, int pageNumber, bool countOnly);
  // The options frame of the open print dialog, or null.
  TSamplePrintFrameForm* PrintFrame = nullptr;

  // ---- Hooks filled by the issues that own them ----
  // The unsaved-results question before a new measurement; true (or
  // empty): go on.
  std::function<bool()> UnsavedResultsGuard;
  // What Start runs: the measurement run (tests may put a counter here).
  std::function<void()> StartMeasureHook;
  // Measures rows of a list type for the run (the measurement procedure).
  std::function<void(int listType)> MeasureSampleHook;
  // Takes a complete remeasure's readings over into CurrentSample.
  std::function<void(int planned)> TakeRemeasuredHook;
  // Program milliseconds between two ticks of the continue prompt.
  int AutoSelectTickMs = 1000;

  // ---- Page state ----
  // 1 while the channel plots show live points (read by the receive thread).
  std::atomic<uint8_t> ShowLiveFlag{0};
  // Sets ShowLiveFlag; a change is told to the host (LiveShownChanged).
  void SetShowLive(bool on);
  // Set when the drawing stopped at a full time axis or by the Stop button:
  // the next Play starts with empty plots.
  uint8_t ClearOnPlay = 0;
  // Live points seen during the current real-time scan.
  int32_t ScanPointCounter = 0;

  // ---- Run state ----
  // The rest of the run state is the Measurement's `Run`.
  // Set by the reading acquisition just before it has the results frame
  // delete the reading just taken; cleared by the delete.
  uint8_t DiscardLastReading = 0;
  // The repeat list holds the rows of a real-time scan (no stored traces).
  uint8_t RealTimeRows = 0;
  std::atomic<uint8_t> MonitorRunning{0};
  std::atomic<int32_t> MonitorPhaseCount{0};
  std::atomic<uint8_t> OnReferenceLight{0};
  // The busy window of the run, freed by Stop and by the page's destructor.
  TManualWarnForm* ManualWarnForm = nullptr;

  // The current data file's header.
  FILE_HEAD FileHead;

 private:
  void PlaceFrame(QWidget* frame, int layoutIndex);
  void DrawPeakMarkers(TMyPlot* plot);
  void FitContent();
  void SetTabSetWidth();
  QSize PageClient() const;
  void ShowBackground();

  Instrument& instrument_;
  Method& method_;
  Measurement& measurement_;
  Session& session_;
  IMainWindowPanels& panels_;
  ISamplePageHost& host_;
  QScrollArea* scrollBox_ = nullptr;
  QWidget* content_ = nullptr;
  QLabel* image1_ = nullptr;
  TPlotFrameForm* plotFrames_[3] = {};
  TSampleFrameForm* sampleFrame_ = nullptr;
  std::unique_ptr<RunHost> runHost_;
  std::unique_ptr<MeasurementRun> run_;
  std::unique_ptr<ProcedureHost> procedureHost_;
  std::unique_ptr<MeasureProcedure> procedure_;
  // Declared last: a monitor still running is stopped and joined before
  // anything else of the page goes.
  std::unique_ptr<ILightMonitorWindows> monitorWindows_;
  std::unique_ptr<LightMonitorThread> monitor_;
};

