/*
 * Assigns the sample entry members of Measurement directly: rack, tray and start mode begin at 1,
 * dilution amount and volume at 1.0, the rest at zero or empty.
 */
#include "core/SampleEntryValues.h"

#include "core/Measurement.h"

void ResetSampleEntryValues(Measurement& measurement) {
  measurement.CurrentRack = 1;
  measurement.CurrentRackTray = 1;
  measurement.FreeRackPositions = 0;
  measurement.UsedRackPositions = 0;
  measurement.InsertSampleMode = 0;
  measurement.CupNameMode = 0;
  measurement.CupBaseName.clear();
  measurement.CupNumber = 0;
  measurement.CupStartMode = 1;
  measurement.CupPosition = 0;
  measurement.DilutionAmount = 1.0f;
  measurement.DilutionVolume = 1.0f;
}
