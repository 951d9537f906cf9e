#pragma once
// Layout helpers shared by the pages whose frames sit on a scrolling area
// at positions remembered in the settings.
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <climits>
#include <cstdint>

namespace PageLayout {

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
