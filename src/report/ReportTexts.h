#pragma once
// Fixed texts of the result table and its commands (English, as shipped).

// Column titles of the result table.
inline constexpr char _UnkNo[] = "No.";
inline constexpr char _SampleName[] = "Name";
inline constexpr char _FluorStr[] = "IF";
inline constexpr char _ConcStr[] = "Conc.";
inline constexpr char _UnitStr[] = "Unit";

// Page, tab and buttons.
inline constexpr char _ResultTableStr[] = "Result Table";
inline constexpr char _PrintStr[] = "Print";
inline constexpr char _ExportResultStr[] = "ExportResult";
inline constexpr char _UploadResultStr[] = "UploadResult";

// Upload to the laboratory database.
inline constexpr char _FaileConnectDBStr[] = "Database connection fail";
// "%1": the number of results the database did not accept.
inline constexpr char _UploadRefusedStr[] = "%1 result(s) were not accepted by the laboratory database.";
