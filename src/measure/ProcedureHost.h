#pragma once
// The sample page's side of the measurement of rows: the windows the
// procedure asks for (IProcedurePage), served by the page's widgets.
#include "measure/IProcedurePage.h"

class TSampleForm;

class ProcedureHost : public IProcedurePage {
 public:
  explicit ProcedureHost(TSampleForm& page) : page_(page) {}

  void ShowBusyWindow() override;
  void ShowBusyText(const QString& text) override;
  void HideBusyWindow() override;

  void LockTableMenus() override;
  void RestoreTableMenus() override;
  void RepaintTable() override;
  void SelectRow(int sampleNo) override;
  void TakeBackLastReading(int seqNo) override;

  void ClearRepeatList() override;
  void FillRepeatList(const SAMPLE_PARAMS& row) override;
  void ShowReadings(const SAMPLE_PARAMS& row, int count, const double latest[3]) override;

  void StartLiveDisplay() override;
  void StopLiveDisplay() override;
  void PreparePlotsForPush(bool autoScale) override;
  void RestorePlotMenus() override;
  void EndLightMonitor() override;

  void StopMeasurement() override;
  void RestoreCursor() override;

 private:
  void SetPlay(bool on);

  TSampleForm& page_;
};
