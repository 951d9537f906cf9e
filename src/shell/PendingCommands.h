#pragma once
// Commands of the menus and the tool bar whose routine is not built yet.
//
// None of them may look usable and then do nothing: each is disabled, its
// tip saying it is not available yet.  This is the one list of them; the
// change that builds a routine removes its line.
//
// The page commands (Start, Auto, Stop, Save, Open, Print, Preview, Export,
// Real time ...) are not listed: their controls follow the page-command
// slots, and a slot counts only once the page has registered the operation
// (SetPageOperation, PageCommands.h).
#include <QStringList>

class QAction;
class QObject;

// Object names of the pending commands' actions.
const QStringList& PendingCommandNames();
bool CommandPending(const QAction* action);

// The tip of a command that is not available yet.
QString NotAvailableText();

// Disables every pending command found among the children of `window` and
// gives it the tip.  The main window calls it last in its construction.
void DisablePendingCommands(QObject* window);
