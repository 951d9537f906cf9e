#pragma once
// Program-wide values that the sample entry dialogs share with the setup
// page's standards and sample tables.  The page sets the rack values before
// it opens a dialog and reads the answers afterwards; the dialogs keep their
// last choices here for the next opening.  GUI thread only.
#include <QString>
#include <cstdint>

// The rack (1..3) the new samples go to and its tray type: 1 "32 Tubes",
// 2 "18 Tubes", 3 "10 Tubes", 4 "55 Tubes".
extern int32_t CurrentRack;
extern int32_t CurrentRackTray;
// Vials of that rack left for samples (upper limit and default of the sample
// count; the count entered is written back), and vials already taken by
// standards and sample blanks.
extern int32_t FreeRackPositions;
extern int32_t UsedRackPositions;
// 1 while an insertion uses the sample entry dialog: the rack's unmeasured
// samples are not replaced then.  The dialog's OK resets it.
extern uint8_t InsertSampleMode;

// How the Set Tube dialog names rows: -1 the name only, 0 the name followed
// by a number rising per row, 1 the name followed by one fixed number.
extern int32_t CupNameMode;
extern QString CupBaseName;
extern int32_t CupNumber;
// 1: consecutive vial positions from CupPosition; 0: all at CupPosition.
extern uint8_t CupStartMode;
extern int32_t CupPosition;

// The last accepted dilution ratio, sample amount / constant volume.
extern float DilutionAmount;
extern float DilutionVolume;

class Measurement;

// Back to the start-up values.
void ResetSampleEntryValues(Measurement& measurement);
void ResetSampleEntryValues();  // old form
