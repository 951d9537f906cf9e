#pragma once
// The background pictures of the launcher's borderless windows, and
// their placement: a
// Chinese-locale picture and an English one, drawn here in the window's size.
#include <QPixmap>
#include <QSize>

class QWidget;

// The picture for `localeId` (2052: the Chinese one, else the English one).
QPixmap LauncherBackground(const QSize& size, int localeId);
// Moves `window` to the centre of the primary screen.
void CentreOnScreen(QWidget& window);
