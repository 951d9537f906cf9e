#pragma once
// What the measurement of rows (MeasureProcedure) asks of the sample page's
// windows: its busy window, the sample table and repeat list, the live plots
// and the cursor.  The page's ProcedureHost serves it over the widgets; the
// procedure itself holds no widget.  GUI thread only.
#include <QString>

struct SAMPLE_PARAMS;

class IProcedurePage {
 public:
  virtual ~IProcedurePage() = default;

  // ---- The busy window of the run ----
  // Shows the window (made on first use), with `text` when given.
  virtual void ShowBusyWindow() = 0;
  virtual void ShowBusyText(const QString& text) = 0;
  virtual void HideBusyWindow() = 0;

  // ---- The sample table ----
  // The table's context menu off while rows are measured; the table's menus
  // back after the run.
  virtual void LockTableMenus() = 0;
  virtual void RestoreTableMenus() = 0;
  virtual void RepaintTable() = 0;
  // Makes the row numbered `sampleNo` the table's current row.
  virtual void SelectRow(int sampleNo) = 0;
  // The table deletes the reading just stored for the row of sequence
  // number `seqNo` (the end of its push did not come).
  virtual void TakeBackLastReading(int seqNo) = 0;

  // ---- The repeat list (one line per reading of the current row) ----
  // The list is a view: the count of readings is the measurement's
  // (Measurement::CurrentRepeat), never the list's.
  virtual void ClearRepeatList() = 0;
  virtual void FillRepeatList(const SAMPLE_PARAMS& row) = 0;
  // The list shows the `count` readings the measurement holds of `row`, the
  // last of them `latest` (the signals of the configured channels); earlier
  // lines the list no longer holds (a view showed another row meanwhile)
  // come back from the row's stored readings.
  virtual void ShowReadings(const SAMPLE_PARAMS& row, int count, const double latest[3]) = 0;

  // ---- The live plots ----
  // The plots show the live points from empty (Play down), or stop showing
  // them and start empty at the next Play (Play up).
  virtual void StartLiveDisplay() = 0;
  virtual void StopLiveDisplay() = 0;
  // Before the push: the plots emptied, the signal axes at 0..100 when
  // `autoScale`, the page brought to the front, the plots' menus off.
  virtual void PreparePlotsForPush(bool autoScale) = 0;
  // The plots' menus back for the acquisition.
  virtual void RestorePlotMenus() = 0;
  // The real-time scan's light monitoring is told to end.
  virtual void EndLightMonitor() = 0;

  // ---- The page ----
  // The page's Stop (the rack-change question answered Yes).
  virtual void StopMeasurement() = 0;
  // Every wait cursor taken off.
  virtual void RestoreCursor() = 0;
};
