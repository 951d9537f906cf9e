#pragma once
// Writes a whole file so that a failure leaves the previous file intact.
#include <QByteArray>
#include <QString>

namespace SafeFile {

// Writes `data` to `path` through a temporary file and a rename (opened as
// StationFile opens it: never through a link in the station).  Returns
// false (with the reason in `error` when given) and leaves any existing file
// untouched when anything fails.
bool Write(const QString& path, const QByteArray& data, QString* error = nullptr);

// Reads a whole file; false when it cannot be opened or read.
bool Read(const QString& path, QByteArray* data, QString* error = nullptr);

}  // namespace SafeFile
