/*
 * Creates the vertical bar of page buttons and its style sheet. One table drives the build: each
 * row makes an action, puts it in the exclusive group and stores it in the returned record. The
 * widths are evened out once all the buttons exist.
 */
#include "shell/MainModuleBar.h"

#include <QAction>
#include <QActionGroup>
#include <QColor>
#include <QToolBar>
#include <algorithm>

#include "shell/ShellImages.h"

MainModuleBar BuildMainModuleBar(QWidget* window, QWidget* place, const std::function<void()>& clicked) {
  MainModuleBar modules;
  QToolBar* const bar = modules.Bar = new QToolBar(place);
  // ModuleBarStyleSheet selects the bar by this name, so the two must change together.
  bar->setObjectName(QStringLiteral("ModuleBar"));
  bar->setOrientation(Qt::Vertical);
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setIconSize(QSize(40, 40));
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  QActionGroup* const group = modules.Group = new QActionGroup(window);
  group->setObjectName(QStringLiteral("ModuleGroup"));
  group->setExclusive(true);
  struct Module { QAction** action; const char* name; const char* caption; };
  const Module buttons[] = {
      {&modules.InstBtn, "InstBtn", "Initial settings"},      {&modules.SetupBtn, "SetupBtn", "Set parameters"},
      {&modules.SampleBtn, "SampleBtn", "Sample measurements"}, {&modules.StdBtn, "StdBtn", "Standard curves"},
      {&modules.ReportBtn, "ReportBtn", "Test results"},
  };
  // Counts the rows to pick each button's picture, 0 for InstBtn up to 4 for ReportBtn, so the
  // table must keep the order of the pictures.
  int index = 0;
  for (const Module& m : buttons) {
    // The hot picture while the pointer is over the button and while it is down.
    QAction* a = bar->addAction(ModuleButtonImage(index), QString::fromLatin1(m.caption));
    a->setObjectName(QString::fromLatin1(m.name));
    a->setCheckable(true);
    group->addAction(a);
    if (QWidget* button = bar->widgetForAction(a)) {
      button->setObjectName(QString::fromLatin1(m.name) + QStringLiteral("Button"));
      button->setMinimumSize(157, 46);
    }
    // `triggered` fires on a user's click but not on setChecked, so code can press a button down
    // without calling `clicked`. The callback is not told which button it was; the group's checked
    // action tells.
    QObject::connect(a, &QAction::triggered, window, clicked);
    *m.action = a;
    ++index;
  }
  // One width for all module buttons, so their pictures line up.
  int width = 157;
  // The widest size hint wins, with 157 as the floor: hints of 150, 171 and 163 would make every
  // button 171 wide.
  for (QAction* a : group->actions())
    if (QWidget* button = bar->widgetForAction(a)) width = std::max(width, button->sizeHint().width());
  for (QAction* a : group->actions())
    if (QWidget* button = bar->widgetForAction(a)) button->setFixedWidth(width);
  // Hidden only after the measuring, so its caption still counts towards the common width.
  modules.InstBtn->setVisible(false);
  return modules;
}

// The colour goes in as #rrggbb, so (240, 240, 240) becomes #f0f0f0 and any transparency is
// dropped.
QString ModuleBarStyleSheet(const QColor& color) {
  // Hot buttons write their caption in pure blue; a pressed button shows a
  // sunken frame.
  return QStringLiteral("QToolBar#ModuleBar { background: %1; border: none; }"
                        "QToolBar#ModuleBar QToolButton { text-align: left; border: 1px solid transparent; }"
                        "QToolBar#ModuleBar QToolButton:hover { color: #0000ff; }"
                        "QToolBar#ModuleBar QToolButton:checked, QToolBar#ModuleBar QToolButton:pressed {"
                        " border-top: 1px solid palette(dark); border-left: 1px solid palette(dark);"
                        " border-bottom: 1px solid palette(light); border-right: 1px solid palette(light);"
                        " padding-left: 1px; padding-top: 1px; }")
      .arg(color.name());
}
