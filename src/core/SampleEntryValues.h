#pragma once
// The values the sample entry dialogs share with the setup page's standards
// and sample tables (the sample entry members of Measurement).
class Measurement;

// Back to the start-up values.
void ResetSampleEntryValues(Measurement& measurement);
