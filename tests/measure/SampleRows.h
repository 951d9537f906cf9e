#pragma once
// Rows for the measurement's sample lists in a test.
#include "core/SampleRecords.h"

// Appends a row numbered `key` to `list`; returns the stored record.
inline SAMPLE_PARAMS* AddSampleRow(TSampleList& list, int key, bool measured = true) {
  SAMPLE_PARAMS s;
  s.SeqNo = key;
  s.Measured = measured ? 1 : 0;
  return list.GetItems(list.Add(s));
}
