#pragma once
// The changed-marks of a setup page that are set, by number.
#include <QList>

#include "setup/TSetupForm.h"

inline QList<int> SetFlags(const TSetupForm& page) {
  QList<int> set;
  for (int i = 0; i < TSetupForm::kChangedMarkCount; ++i)
    if (page.ChangedMarks[i]) set << i;
  return set;
}
