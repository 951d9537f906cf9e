#include "core/SampleEntryValues.h"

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

void ResetSampleEntryValues() {
  CurrentRack = 1;
  CurrentRackTray = 1;
  FreeRackPositions = 0;
  UsedRackPositions = 0;
  InsertSampleMode = 0;
  CupNameMode = 0;
  CupBaseName.clear();
  CupNumber = 0;
  CupStartMode = 1;
  CupPosition = 0;
  DilutionAmount = 1.0f;
  DilutionVolume = 1.0f;
}
