#pragma once
// The settings file "Qelto.ini" beside the program: read once at start-up
// into the method (and the measurement's concentration rows), written back
// once at exit.
//
// Sections, keys, defaults and value forms are fixed.  One key list per
// section names each key with the member it binds, its default, its value
// form and its range check; the reading and the writing walk the same list,
// so no key is read and written differently.  Keys and sections the program
// does not know are kept in the file.  Values that serve as indexes or
// counts are checked on reading: one outside its range takes the key's
// default.  The "[SerialPorts]" section maps logical port names to devices
// (platform/SerialPortNames.h); "[LabDatabase]" names the laboratory
// database: its file ("File"), or a server ("Driver", "Host", "Port",
// "Database", "User" and "PasswordFile", the file holding the password;
// platform/LabDatabaseClient.h), read into the method's LabDatabase.
// Relative file names lie in the program folder; the program never writes
// these keys.
#include <QString>
#include <QStringList>

class Measurement;
class Method;
class Session;

// Reads IniFileName() into `method` and appends the standard rows to
// measurement.ConcList.  A missing file, section or key, or a value that
// does not convert, gives the key's default.  "IntTime" is read only in the
// session's debug mode (the start-up loads the settings before the command
// line sets it); otherwise IntTime is 1.0.
//
// A value the setup page would refuse (core/MethodValueRanges.h), a value a
// field cannot carry, NaN and infinities take the key's default; each such
// key leaves a line for the run log; the lines are returned.
QStringList LoadSettings(Method& method, Measurement& measurement, const Session& session);

// Writes `method` and measurement.ConcList into IniFileName(), keeping what
// the file holds beyond them.  The file is replaced as a whole through a
// temporary file: on any failure the previous file stays as it was and
// false is returned with the reason in `error`.
bool SaveSettings(const Method& method, const Measurement& measurement, QString* error = nullptr);

// Ranges of the values used as indexes or counts.
namespace SettingsLimits {
inline constexpr int MaxRepeat = 20;         // reading slots per channel of a sample
inline constexpr int MaxUnkRepeat = 60;      // UnkRepeat as the setup page accepts it
inline constexpr int MaxConcRows = 1000;     // standard rows of "Conc"
inline constexpr int DecimalFormatCount = 6; // DRDisplayFormat 0..5
inline constexpr int ConcUnitCount = 4;      // Unit_n 0..3
inline constexpr int FilterTypeCount = 3;    // FilterType 0..2
inline constexpr int MaxRackArea = 3;        // Area_r: 0 none, racks 1..3
inline constexpr int MaxRackType = 4;        // Disk_r: 0 none, rack types 1..4
inline constexpr int MinLampCurrent = 0;     // mA, LCCurrent / ALCCurrent items
inline constexpr int MaxLampCurrent = 100;
}  // namespace SettingsLimits
