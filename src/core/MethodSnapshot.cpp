#include "core/MethodSnapshot.h"

#include "core/Globals.h"

void CopySystemSettings(SYSTEM_PARAMS& to, const SYSTEM_PARAMS& from) {
  to.IntTime = from.IntTime;
  to.DataFileOpen = from.DataFileOpen;
  for (int c = 0; c < 3; ++c) {
    to.Color[c] = from.Color[c];
    to.Low[c] = from.Low[c];
    to.High[c] = from.High[c];
    to.PlotBackColor[c] = from.PlotBackColor[c];
  }
  to.AutoDraw = from.AutoDraw;
  to.ShowHorzGrid = from.ShowHorzGrid;
  to.ShowVertGrid = from.ShowVertGrid;
  to.Port = from.Port;
  to.LastUser = from.LastUser;
  to.ExportStd = from.ExportStd;
  for (int i = 0; i < 5; ++i) to.ExportItem[i] = from.ExportItem[i];
  to.ShowWizard = from.ShowWizard;
  to.WizardPrint = from.WizardPrint;
  to.WizardSave = from.WizardSave;
  to.UseAsc = from.UseAsc;
}

void SaveMethodSnapshot() {
  CopySystemSettings(SavedSystemParams, SystemParams);
  SavedChannelParams = ChannelParams;
  SavedLampParams = LampParams;
  SavedSamplingParams = SamplingParams;
  SavedAscParams = AscParams;
  SavedMeasureParams = MeasureParams;
  SavedStockParams = StockParams;
}

void RestoreMethodSnapshot() {
  CopySystemSettings(SystemParams, SavedSystemParams);
  ChannelParams = SavedChannelParams;
  LampParams = SavedLampParams;
  SamplingParams = SavedSamplingParams;
  AscParams = SavedAscParams;
  MeasureParams = SavedMeasureParams;
  StockParams = SavedStockParams;
  SystemParams.DataFileOpen = 0;
}
