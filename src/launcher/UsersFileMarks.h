#pragma once
// Whether a station's users file has existed.
//
// Every account of the station's group can write the station's files, so a
// users file that disappears (moved aside, deleted) must not bring back the
// default account with the password of the settings: once the file has
// existed, a missing one is an error.  Two marks say it existed, and either
// is enough: a file beside it in the station ("<users file>.existed",
// 0660), and, in each account that has read it, a record in the account's
// own registry (owner-only, out of the other accounts' reach).  A tree that
// is its own station keeps its users in the account's own folder and is
// never marked.
#include <QString>

// True when the users file `usersFile` of the station has existed.
bool UsersFileExisted(const QString& usersFile);
// Records that the station's users file `usersFile` exists (both marks).
void MarkUsersFileExists(const QString& usersFile);
// The station's mark beside `usersFile`, for messages.
QString UsersFileMarkPath(const QString& usersFile);
