/*
 * Looks up a window's actions by object name in one fixed list, disables the matches and sets tips
 * saying why.
 */
#include "shell/PendingCommands.h"

#include <QAction>
#include <QObject>

const QStringList& PendingCommandNames() {
  static const QStringList names = {
  };
  return names;
}

bool CommandPending(const QAction* action) {
  return action && PendingCommandNames().contains(action->objectName());
}

QString NotAvailableText() { return QStringLiteral("Not available yet"); }

void DisablePendingCommands(QObject* window) {
  if (!window) return;
  for (QAction* a : window->findChildren<QAction*>()) {
    if (!CommandPending(a)) continue;
    a->setEnabled(false);
    // text() returns a copy, so the menu keeps its mnemonic: "&Scan" gives the tip "Scan: Not
    // available yet".
    a->setToolTip(a->text().remove(QLatin1Char('&')) + QStringLiteral(": ") + NotAvailableText());
    a->setStatusTip(NotAvailableText());
  }
}
