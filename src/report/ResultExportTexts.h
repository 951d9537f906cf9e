#pragma once
// Fixed texts of the result-table export (English, as shipped).

// First line of every export.
inline constexpr char _ExportTitle[] = "Corvane Measurement data(export)";
// Last line: operator name, then date and time.
inline constexpr char _ExportMemoFmt[] = "Operator:%1  Date:%2";
// The save dialog's filters, in the order of the filter index 1, 2, 3.
inline constexpr char _ExportFilterWord[] = "Word processor file (*.odt)";
inline constexpr char _ExportFilterExcel[] = "Spreadsheet file (*.xlsx)";
inline constexpr char _ExportFilterText[] = "Text File (*.txt)";

// Busy texts of the status bar.
inline constexpr char _msgCreateWord[] = "Creating word-processor file...";
inline constexpr char _msgExportWord[] = "Exporting word-processor file...(press ESC to stop)";
inline constexpr char _msgCreateExcel[] = "Creating spreadsheet file...";
inline constexpr char _msgExportExcel[] = "Exporting spreadsheet file...(press ESC to stop)";
inline constexpr char _msgExportText[] = "Exporting text files... (press ESC to stop)";
