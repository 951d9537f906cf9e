#pragma once
// Layout helpers shared by the pages whose frames sit on a scrolling area
// at positions remembered in the settings.
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>
#include <climits>
#include <cstdint>

namespace PageLayout {

// The screen size the layouts compute with: the primary screen's, unless a
// test fixed a virtual one (an empty size restores the real screen).
inline QSize& ScreenSizeOverride() {
  static QSize size;
  return size;
}
inline void SetScreenSize(const QSize& size) { ScreenSizeOverride() = size; }
inline QSize ScreenSize() {
  if (!ScreenSizeOverride().isEmpty()) return ScreenSizeOverride();
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize(1024, 768);
}

// A stored position, or `fallback` when none was stored (or it lies far
// outside any screen).
inline int Position(int32_t stored, int fallback) {
  if (stored == INT32_MAX || stored < -100000 || stored > 100000) return fallback;
  return stored;
}

// Fills `page` with a scrolling area (object name "ScrollBox") whose
// content widget the frames are placed on; returns the content widget.
inline QWidget* AddScrollBox(QWidget* page, QScrollArea** scrollBox) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  *scrollBox = new QScrollArea(page);
  (*scrollBox)->setObjectName(QStringLiteral("ScrollBox"));
  (*scrollBox)->setWidgetResizable(false);
  auto* content = new QWidget();
  (*scrollBox)->setWidget(content);
  layout->addWidget(*scrollBox);
  return content;
}

}  // namespace PageLayout
