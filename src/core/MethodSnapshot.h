#pragma once
// The method snapshot: the settings in force before a data or method file was
// opened.  Opening a file while DataFileOpen of SystemParams is 0 first saves
// the live records; starting a new measurement while it is 1 restores them.

class Method;

// Copies SystemParams (its stored members), ChannelParams, LampParams,
// SamplingParams, AscParams, MeasureParams and StockParams into the Saved...
// records.
void SaveMethodSnapshot(Method& method);

// Copies the Saved... records back into the live records and sets
// DataFileOpen of SystemParams to 0.  Of SystemParams only the display, port
// and export settings are restored; in-memory link state (InjectorSensorFlag,
// AscPort) stays as it is.
void RestoreMethodSnapshot(Method& method);

// Copies the display, port and export settings of one SYSTEM_PARAMS into
// another (every member that method and data files hold, plus DataFileOpen).
struct SYSTEM_PARAMS;
void CopySystemSettings(SYSTEM_PARAMS& to, const SYSTEM_PARAMS& from);
