#pragma once
// The racks of the auto sampler and the trays that sit in them, as the
// setup page's tables show them: rack and tray texts, the number of tubes a
// tray holds and the tray pictures.
//
// Rack 1..3 (0 none); tray type 1 = 32 tubes, 2 = 18 tubes, 3 = 10 tubes,
// 4 = 55 tubes (0 none).
#include <QPixmap>
#include <QString>
#include <QStringList>

// The tube count every position limit uses: 55 for type 4, 32 for type 1,
// 18 for type 2 and 10 for any other value.
int TrayTubeCount(int trayType);

// "Rack 1" .. "Rack 3"; empty for any other rack.
QString RackText(int rack);

// "32 tubes", "18 tubes", "10 tubes", "55 tubes" for tray types 1..4;
// empty for any other type.
QString TrayText(int trayType);

// The choices of a rack list: "NONE" and the four tray types.
QStringList TrayChoices();
// The picture of tray type 1..4; a null pixmap for any other type.
QPixmap TrayPicture(int trayType);
