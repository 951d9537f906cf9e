#include "MenuLook.h"

#include <QApplication>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QVariant>
#include <algorithm>

#include "ColourFunctions.h"

namespace {
constexpr int kMargin = 4;
const char* const kMenuXPProperty = "XPWndProp_MenuXP";
const char* const kFlatMenuProperty = "lumiscribeFlatMenu";
MenuLook* g_menuLook = nullptr;
int g_menuUseCount = 0;
}  // namespace

QList<ShadowPixel> MenuShadowPixels(int w, int h) {
  QList<ShadowPixel> pixels;
  // Bottom strip.
  for (int i = 0; i < w - 1; ++i) {
    const int x = i + 4;
    const int end = i > w - 8 ? w - i - 4 : 4;
    const int start = i < 2 ? 2 - i : (i > w - 7 ? i - w + 7 : 0);
    for (int j = start; j < end; ++j) {
      int k;
      if (i == 0) k = 0;
      else if (i == 1) k = j >= 2 ? 1 : 0;
      else if (i == 2) k = std::min(j, 2);
      else k = j;
      pixels.append({x, h - j - 1, k});
    }
  }
  // Right strip.
  for (int i = 0; i < 4; ++i) {
    const int x = w - i - 1;
    const int end = i == 0 ? h - 6 : h - i - 5;
    for (int j = i < 2 ? 2 - i : 0; j < end; ++j) {
      int k;
      if (j == 0) k = 0;
      else if (j == 1) k = i >= 2 ? 1 : 0;
      else if (j == 2) k = std::min(i, 2);
      else k = i;
      pixels.append({x, j + 4, k});
    }
  }
  return pixels;
}

void DrawMenuShadow(const QImage& source, QImage& target, int width, int height) {
  for (const ShadowPixel& p : MenuShadowPixels(width, height)) {
    if (!source.rect().contains(p.x, p.y) || !target.rect().contains(p.x, p.y)) continue;
    const ColorRef below = FromQColor(source.pixelColor(p.x, p.y));
    target.setPixelColor(p.x, p.y, ToQColor(DarkenColour(below, 93 - 5 * p.k)));
  }
}

void DrawMenuFrame(QPainter& painter, int width, int height) {
  QRect r(0, 0, width, height);
  if (GetWindowsVersionClass() < 8) r.adjust(0, 0, -kMargin, -kMargin);
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(ToQColor(SysColour(COLOR_3DDKSHADOW)));
  painter.drawRect(r.adjusted(0, 0, -1, -1));
  painter.setPen(ToQColor(MenuInnerFrameColour()));
  r.adjust(1, 1, -1, -1);
  painter.drawRect(r.adjusted(0, 0, -1, -1));
  r.adjust(1, 1, -1, -1);
  painter.drawRect(r.adjusted(0, 0, -1, -1));
  painter.restore();
}

int GetWindowsVersionClass() { return 5; }

void MenuLook::InstallMenuHook() {
  ++g_menuUseCount;
  if (!g_menuLook && qApp) {
    g_menuLook = new MenuLook;
    qApp->installEventFilter(g_menuLook);
  }
}

void MenuLook::RemoveMenuHook() {
  if (g_menuUseCount <= 0) return;
  if (--g_menuUseCount == 0 && g_menuLook) {
    if (qApp) qApp->removeEventFilter(g_menuLook);
    delete g_menuLook;
    g_menuLook = nullptr;
  }
}

int MenuLook::UseCount() { return g_menuUseCount; }

bool MenuLook::eventFilter(QObject* watched, QEvent* event) {
  auto* menu = qobject_cast<QMenu*>(watched);
  if (!menu) return false;
  if (event->type() == QEvent::Polish) {
    QWidget* active = QApplication::activeWindow();
    if (active && active->property(kMenuXPProperty).toInt() == 1) {
      menu->setProperty(kFlatMenuProperty, true);
      if (GetWindowsVersionClass() < 8) {
        menu->setAttribute(Qt::WA_TranslucentBackground);
        menu->setContentsMargins(0, 0, kMargin, kMargin);
      }
    }
    return false;
  }
  if (event->type() == QEvent::Paint && menu->property(kFlatMenuProperty).toBool()) {
    static bool painting = false;
    if (painting) return false;
    painting = true;
    static_cast<QObject*>(menu)->event(event);  // the menu's own items first
    painting = false;
    QPainter painter(menu);
    const int w = menu->width(), h = menu->height();
    if (GetWindowsVersionClass() < 8) {
      // The shadow margins: what lies beneath shows through, darkened.
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.fillRect(QRect(w - kMargin, 0, kMargin, h), Qt::transparent);
      painter.fillRect(QRect(0, h - kMargin, w, kMargin), Qt::transparent);
      for (const ShadowPixel& p : MenuShadowPixels(w, h))
        painter.fillRect(QRect(p.x, p.y, 1, 1), QColor(0, 0, 0, (7 + 5 * p.k) * 255 / 100));
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    DrawMenuFrame(painter, w, h);
    return true;
  }
  return false;
}
