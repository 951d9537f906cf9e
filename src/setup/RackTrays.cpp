/*
 * Maps rack and tray numbers to tube counts, texts and pictures. The functions keep no state apart
 * from a one-time registration of the picture resources, which TrayPicture triggers before it
 * loads a drawing. Text and picture lookups answer an unknown number with an empty result, while
 * the tube count falls back to 10.
 */
#include "setup/RackTrays.h"

#include <QPainter>
#include <QSvgRenderer>
#include <array>

int TrayTubeCount(int trayType) {
  switch (trayType) {
    case 4: return 55;
    case 1: return 32;
    case 2: return 18;
    default: return 10;
  }
}

QStringList TrayChoices() {
  return {QStringLiteral("NONE"), QStringLiteral("32 Tubes"), QStringLiteral("18 Tubes"), QStringLiteral("10 Tubes"),
          QStringLiteral("55 Tubes")};
}

QString RackText(int rack) {
  // _Area1 .. _Area3
  if (rack < 1 || rack > 3) return {};
  return QStringLiteral("Rack %1").arg(rack);
}

QString TrayText(int trayType) {
  // _Cups1, _Cups2, _Cups3, _Cups5
  static const std::array<const char*, 4> kTexts{"32 tubes", "18 tubes", "10 tubes", "55 tubes"};
  // Types count from 1 and the array from 0, so type 4 reads entry 3, "55 tubes"; the check keeps
  // 0 and 5 out of the array.
  if (trayType < 1 || trayType > 4) return {};
  return QString::fromLatin1(kTexts[trayType - 1]);
}

// The tray pictures are our own drawings, kept as SVG resources of this
// static library and registered on first use.
static void InitSetupImages() {
  static const bool done = [] {
    Q_INIT_RESOURCE(SetupImages);
    return true;
  }();
  (void)done;
}

QPixmap TrayPicture(int trayType) {
  static const std::array<const char*, 4> kNames{"tray_32", "tray_18", "tray_10", "tray_55"};
  if (trayType < 1 || trayType > 4) return {};
  InitSetupImages();
  QSvgRenderer renderer(QStringLiteral(":/setup/images/%1.svg").arg(QLatin1String(kNames[trayType - 1])));
  if (!renderer.isValid()) return {};
  QPixmap pixmap(renderer.defaultSize());
  // A new pixmap has undefined content; without the fill, areas the drawing leaves open would show
  // garbage.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  return pixmap;
}
