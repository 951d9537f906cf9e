#pragma once
// The folder of Dorvi's users files and the prints stored beside them.
#include <QString>

// The folder "Nerova" of the user's data folder, made owner-only when
// missing (PrivateFiles::NerovaFolder).  A folder of another owner (an
// administrator's, shared by the accounts of the station) is used as it
// is, as its modes allow.  Empty when it is a link or no folder, or cannot
// be made.
QString UsersFolder();
