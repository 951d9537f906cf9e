#pragma once
// What the desktop's opener is handed for a backup copy.
#include <QString>

// The backup folder is shared by the station's accounts: any of them may
// have put a link to another account's file at a backup's name, and the
// opener would follow it.  A backup in the station is therefore copied,
// without following a link at any step, into a new owner-only folder in
// the account's temporary folder, and that copy is what is opened.  A
// backup in the account's own tree is opened where it is.  Empty, with the
// reason naming the file in `error`, when no copy can be made (a link, a
// missing file).
QString BackupViewCopy(const QString& backup, QString* error);
