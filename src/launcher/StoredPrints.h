#pragma once
// Prints that a reader's own library keeps (they do not fit the users
// file's template field): one file per print in the users folder
// (owner-only, or group-only in the station), "fprint-<32 hex digits>.print", named in the user's template
// field by the reference "fprint:<the same digits>".  The reference is no
// base64, so engines that keep their template in the field (and older
// launchers) read it as no template.  The reference travels with the
// record: renaming a user keeps its prints; deleting the user or replacing
// the print removes the file (Remove).
#include <QByteArray>
#include <QString>

namespace StoredPrints {

inline constexpr char kPrefix[] = "fprint:";
inline constexpr qint64 kMaxPrintBytes = 1024 * 1024;

// True for a well-formed reference.
bool IsReference(const QByteArray& text);
// A new, unused reference.
QByteArray NewReference();
// The file of a reference; empty for anything else or without the users
// folder.
QString FilePath(const QByteArray& reference);
// Writes the print (closed to others) through a temporary file; false on failure.
bool Write(const QByteArray& reference, const QByteArray& print);
// The stored print; empty when missing, a link, too large or unreadable.
QByteArray Read(const QByteArray& reference);
// Removes the print of a template text (nothing for other texts).
void Remove(const QByteArray& templateText);
// Renames the print of a template text to its file name followed by
// `suffix` (the print of a users file kept aside goes with it); nothing for
// other texts.
void SetAside(const QByteArray& templateText, const QString& suffix);

}  // namespace StoredPrints
