/*
 * Keeps one second copy of the method's settings records inside Method and moves them both ways.
 * Six records are assigned whole; the system settings go member by member through
 * CopySystemSettings, so that members it does not list keep the target's value.
 */
#include "core/MethodSnapshot.h"

#include "core/Method.h"

// A new member of SYSTEM_PARAMS has to be added here as well, or saving and restoring pass it
// over.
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

// There is a single snapshot and this overwrites it: a save made after a file's settings are in
// place would lose the earlier ones.
void SaveMethodSnapshot(Method& method) {
  CopySystemSettings(method.SavedSystemParams, method.SystemParams);
  method.SavedChannelParams = method.ChannelParams;
  method.SavedLampParams = method.LampParams;
  method.SavedSamplingParams = method.SamplingParams;
  method.SavedAscParams = method.AscParams;
  method.SavedMeasureParams = method.MeasureParams;
  method.SavedStockParams = method.StockParams;
}

void RestoreMethodSnapshot(Method& method) {
  CopySystemSettings(method.SystemParams, method.SavedSystemParams);
  method.ChannelParams = method.SavedChannelParams;
  method.LampParams = method.SavedLampParams;
  method.SamplingParams = method.SavedSamplingParams;
  method.AscParams = method.SavedAscParams;
  method.MeasureParams = method.SavedMeasureParams;
  method.StockParams = method.SavedStockParams;
  // Comes after the copy, which brings in the DataFileOpen value held in the snapshot; the result
  // is 0 whatever was saved.
  method.SystemParams.DataFileOpen = 0;
}
