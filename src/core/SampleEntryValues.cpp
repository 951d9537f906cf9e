#include "core/SampleEntryValues.h"

#include "core/Measurement.h"

int32_t CurrentRack = 1;
int32_t CurrentRackTray = 1;
int32_t FreeRackPositions = 0;
int32_t UsedRackPositions = 0;
uint8_t InsertSampleMode = 0;
int32_t CupNameMode = 0;
QString CupBaseName;
int32_t CupNumber = 0;
uint8_t CupStartMode = 1;
int32_t CupPosition = 0;
float DilutionAmount = 1.0f;
float DilutionVolume = 1.0f;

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

// Old form: goes once every caller passes its Measurement.
void ResetSampleEntryValues() {
  Measurement measurement{Measurement::OldNames{}};
  ResetSampleEntryValues(measurement);
}
