#pragma once
// What every save that failed tells the analyst: a box naming the file and
// the reason, and a run-log line.  The caller leaves its results marked
// unsaved, so New, Open and Exit still ask before they go.
#include <QString>

// The text of the box for `path`, refused for `reason`.
QString FailedSaveText(const QString& path, const QString& reason);
// Shows the box and writes the run-log line.
void ReportFailedSave(const QString& path, const QString& reason);
