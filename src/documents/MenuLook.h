#pragma once
// The flat popup-menu look: a dark outer frame, two light inner rings and,
// below and to the right, a soft shadow 4 pixels wide.  It applies to the
// menus that open while the active window carries the property
// "XPWndProp_MenuXP" = 1.
#include <QImage>
#include <QList>
#include <QObject>

// One pixel of the shadow: where it lies and how close to the menu it is
// (k = 0 far .. 3 near).  The shadow darkens what lies beneath to
// 93 - 5k percent.
struct ShadowPixel {
  int x = 0;
  int y = 0;
  int k = 0;
};

// The shadow pixels of a menu window W x H (shadow margins included), the
// bottom strip first, then the right strip.
QList<ShadowPixel> MenuShadowPixels(int width, int height);
// Darkens the shadow pixels of `source` into `target` (same size W x H).
void DrawMenuShadow(const QImage& source, QImage& target, int width, int height);
// Draws the frame of a menu W x H whose shadow margins are 4 pixels: the
// outer frame and the two inner rings.
void DrawMenuFrame(QPainter& painter, int width, int height);

// The version class of the system the menus are drawn for.  Fixed here
// below 8, so menus get the shadow and the 4-pixel margins.
int GetWindowsVersionClass();

// The application-wide filter that gives menus the flat look.
class MenuLook : public QObject {
  Q_OBJECT
 public:
  // Adds one use; the first installs the filter on the application.
  static void InstallMenuHook();
  // Removes one use; the last removes the filter.
  static void RemoveMenuHook();
  static int UseCount();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
