#include "core/ReportPrintFlags.h"

bool ReportPrintSD = false;
bool ReportPrintRSD = false;
bool PreviewFromPrintDialog = false;
bool PreviewPrintRequested = false;
float ReportScale = 1.0f;
