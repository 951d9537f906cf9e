#pragma once
// What the sample entry dialogs remember between their openings in one run
// of the program, and what the setup page's standards and sample tables hand
// them.  Nothing of it is written to a file.  The setup page owns one and
// hands it to its tables, which hand it to the dialogs they open.  GUI thread
// only.
#include <QString>

#include <cstdint>

struct SampleEntryMemory {
  // The rack (1..3) the new samples go to and its tray type: 1 "32 Tubes",
  // 2 "18 Tubes", 3 "10 Tubes", 4 "55 Tubes".
  int32_t CurrentRack = 1;
  int32_t CurrentRackTray = 1;
  // Vials of that rack left for samples (upper limit and default of the
  // sample count; the count entered is written back), and vials already
  // taken by standards and sample blanks.
  int32_t FreeRackPositions = 0;
  int32_t UsedRackPositions = 0;
  // 1 while an insertion uses the sample entry dialog: the rack's unmeasured
  // samples are not replaced then.  The dialog's OK resets it.
  uint8_t InsertSampleMode = 0;
  // How the Set Tube dialog names rows: -1 the name only, 0 the name followed
  // by a number rising per row, 1 the name followed by one fixed number.
  int32_t CupNameMode = 0;
  QString CupBaseName;
  int32_t CupNumber = 0;
  // 1: consecutive vial positions from CupPosition; 0: all at CupPosition.
  uint8_t CupStartMode = 1;
  int32_t CupPosition = 0;
  // The last accepted dilution ratio, sample amount / constant volume.
  float DilutionAmount = 1.0f;
  float DilutionVolume = 1.0f;
};
