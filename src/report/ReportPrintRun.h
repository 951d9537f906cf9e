#pragma once
// What one print run of the report shares between the report page that owns
// it, the report layouts, the options panel of the print dialog and the
// preview's draw routines.  None of it is stored in the settings.  GUI
// thread only.
struct ReportPrintRun {
  // Print the SD and the RSD column of the report's result table; cleared
  // whenever the report's options panel is created.
  bool ReportPrintSD = false;
  bool ReportPrintRSD = false;
  // The report preview was opened from inside the print dialog.
  bool PreviewFromPrintDialog = false;
  // The preview window was closed by its Print button; cleared before the
  // preview opens.
  bool PreviewPrintRequested = false;
  // Factor on every font size of the report layouts: 1.0 when printing and in
  // the zoomed preview, 0.6 in the fitted preview.
  float ReportScale = 1.0f;
};
