/*
 * Indexes a window's actions by name and answers lookups from that index first.
 */
#include "shell/NamedActions.h"

#include <QAction>

NamedActions::NamedActions(const QObject& root) : root_(root) {
  for (QAction* action : root.findChildren<QAction*>()) {
    const QString name = action->objectName();
    if (name.isEmpty()) continue;
    const auto found = unique_.constFind(name);
    // A third action of one name meets null here and leaves it null.
    if (found == unique_.cend())
      unique_.insert(name, action);
    else if (found.value() != action)
      unique_[name] = nullptr;
  }
}

QAction* NamedActions::Find(const QString& name) const {
  if (QAction* action = unique_.value(name)) return action;
  return root_.findChild<QAction*>(name);
}
