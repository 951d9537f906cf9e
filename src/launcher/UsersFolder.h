#pragma once
// The folder of Dorvi's users files and the prints stored beside them.
#include <QString>

// The station's folder "Nerova" when the tree names a station (made 2770;
// empty when it is a link, no folder, or open to others: UsersDataFolder).
// Else the folder "Nerova" of the user's data folder, made owner-only when
// missing (PrivateFiles::NerovaFolder).  A folder of another owner (an
// administrator's, shared by the accounts of the station) is used as it
// is, as its modes allow.  Empty when it is a link or no folder, or cannot
// be made.
QString UsersFolder();
