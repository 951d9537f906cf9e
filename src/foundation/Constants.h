#pragma once
// Program-wide constants: folders and fixed file names, file magics, number
// formats, element symbols, unit names, channel colours, default standard
// concentrations and the English resource texts the workstation ships with.
//
// Fixed texts are compile-time character arrays, so they are usable before
// any other program-wide object is constructed and convert to QString or
// QByteArray where needed.  The folders depend on where the running program
// lives and are functions; every folder name ends with "/".
#include <QString>
#include <array>
#include <cstdint>

// ---- Program folder and the files that live there -------------------------

// The folder of the running executable with a trailing "/"
// (QCoreApplication::applicationDirPath(); before the application object
// exists, the folder of /proc/self/exe).  Never the current directory.
QString ProgramFolder();
// Makes ProgramFolder() answer `folder` (a trailing "/" is added when
// missing); an empty string returns to the executable's folder.  For tests
// and tools that run the program's code from another place.
void SetProgramFolder(const QString& folder);

// The files and folders the workstation writes: their place in the station
// (the program folder itself when the tree is its own station, TreeFiles.h).
QString DataFolder();         // program folder + "Data/" (seeded)
QString TemporaryFolder();    // program folder + "Temp/"
QString IniFileName();        // program folder + "Qelto.ini" (seeded)
QString EmergencyFileName();  // program folder + "QeltoTmp.tmp"
// Read only: always the program folder's.
QString TextFolder();         // program folder + "Text/"

inline constexpr char DataFileExt[] = ".afd";

// ---- File magics ------------------------------------------------------------

inline constexpr char DataFileMagic[] = "QELTO DATA FILE";
inline constexpr char MethodFileMagic[] = "Qelto METHOD FILE";

// Default of the last-user setting.
inline constexpr char SystemUserName[] = "SYSTEM";

// ---- Number formats (patterns for FormatFloat) ----------------------------

inline constexpr char SignalFormat[] = "0.00";
inline constexpr char StatusFormat[] = "0.00";
inline constexpr char ConcFormat[] = "0.0000";
inline constexpr char VolumeFormat[] = "0.00";
inline constexpr char OneDecimalFormat[] = "0.0";
inline constexpr char SDFormat[] = "0.0000";
inline constexpr char RSDFormat[] = "0.00";
inline constexpr char CoefFormat[] = "0.0000";
inline constexpr char CorrelationFormat[] = "0.00000";

// Indexed by the dilution-ratio display setting DRDisplayFormat (0..5).
inline constexpr std::array<const char*, 6> DecimalFormats{
    "0.####", "0", "0.0", "0.00", "0.000", "0.0000"};

// ---- Channels ---------------------------------------------------------------

// Colours are 0x00BBGGRR: channel A red, B blue, C green.
inline constexpr std::array<std::uint32_t, 3> ChannelColors{0x0000FF, 0xFF0000, 0x008000};

// Concentrations of standards 0..5 per channel (A, B, C) when none are set.
inline constexpr double DefaultStdConcs[3][6] = {
    {0, 1, 2, 4, 8, 10},
    {0, 1, 2, 4, 8, 10},
    {0, 1, 2, 4, 8, 10},
};

// Indexed by element index 0..11; 11 means "no element".
inline constexpr std::array<const char*, 12> ElementSymbols{
    "Zn", "Ge", "As", "Se", "Cd", "Sn", "Sb", "Te", "Hg", "Pb", "Bi", "Null"};
inline constexpr int NoElement = 11;

// ---- Units ------------------------------------------------------------------

// Units of the standard concentrations (the Unit member of STOCK_PARAMS).
inline constexpr std::array<const char*, 4> ConcUnits{"mg/L", "ug/L", "ug/mL", "ng/mL"};
// Result units of a liquid sample (the Unit member of SAMPLE_PARAMS, type 0).
inline constexpr std::array<const char*, 4> LiquidUnits{"mg/L", "ug/L", "ug/mL", "ng/mL"};
// Result units of a solid sample (type 1).
inline constexpr std::array<const char*, 5> SolidUnits{"g/kg", "mg/kg", "ug/kg", "ug/g", "ng/g"};

// ---- Resource texts (English, as shipped) ----------------------------------

inline constexpr char _AppTitle[] = "Corvane";
inline constexpr char _Error[] = "Error";
inline constexpr char _Prompt[] = "Information";

// _StdGridTitle0.._StdGridTitle2; the third takes the unit for its "%s".
inline constexpr std::array<const char*, 3> StdGridTitles{"No.", "Abs", "Conc[%s]"};
// _SampleTableTitle0.._SampleTableTitle4
inline constexpr std::array<const char*, 5> SampleTableTitles{
    "IF", "Conc", "SD", "RSD(%)", "Correction factor"};
// _UnkLiquid, _UnkSolid: sample type 0 and 1
inline constexpr std::array<const char*, 2> SampleKindNames{"Liquid", "Solid"};
// _Init0.._Init4: the steps of the instrument initialisation
inline constexpr std::array<const char*, 5> InitStepNames{
    "Auto Sampler Initialize", "Syringe Initialize", "Optical System Switch Initialize",
    "Tube wash", "Gas purge"};
// _InitResult0, _InitResult1, _InitResult2, _InitReault3
inline constexpr std::array<const char*, 4> InitResultTexts{"Running...", "OK", "Error", "None"};
// _Signal0, _Signal1: read modes 0 (area) and 1 (height)
inline constexpr std::array<const char*, 2> SignalKindNames{"Area", "Height"};

// ---- Run log ----------------------------------------------------------------

// Two 16-byte fields (15 characters and the terminating zero): the current
// run log and its predecessor.
inline constexpr char RunLogFileNames[2][16] = {"QELTO-LOG-1.log", "QELTO-LOG-2.log"};
