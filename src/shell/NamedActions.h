#pragma once
// The named actions under a window, found in one walk of its tree instead
// of one walk for each name looked up: binding the menus and tool bars
// looks up some sixty names, and each walk went through every widget of
// the pages first.  A name held by exactly one action when the index was
// made gives that action; any other name (held by several, or given since)
// is looked up as QObject::findChild looks it up.  Made where the actions
// are bound and dropped after it: an action deleted meanwhile would be
// left in it.
#include <QHash>
#include <QString>

class QAction;
class QObject;

class NamedActions {
 public:
  explicit NamedActions(const QObject& root);

  QAction* Find(const QString& name) const;

 private:
  const QObject& root_;
  // Null for a name held by several actions.
  QHash<QString, QAction*> unique_;
};
