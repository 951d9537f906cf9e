#pragma once
// Program-wide values of a report print run, shared by the report layouts,
// the print command, its options panel and the print preview.  None of them
// is stored in the settings.  GUI thread only.

// Print the SD and the RSD column of the report's result table; cleared
// whenever the report's options panel is created.
extern bool ReportPrintSD;
extern bool ReportPrintRSD;
// The report preview was opened from inside the print dialog.
extern bool PreviewFromPrintDialog;
// The preview window's Print button was pressed; each caller clears it
// before it opens the preview.
extern bool PreviewPrintRequested;
// Factor on every font size of the report layouts: 1.0 when printing and in
// the zoomed preview, 0.6 in the fitted preview.
extern float ReportScale;
