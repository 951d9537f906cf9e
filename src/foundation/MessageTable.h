#pragma once
// The numbered user messages of the workstation and the routines that show
// them.  Every box goes through PresentMessage (foundation/Presenter.h) and the
// routines answer with the pressed button: IDOK 1, IDCANCEL 2, IDYES 6,
// IDNO 7.  They may be called from any thread; a worker waits for the answer.
#include <QString>
#include <array>

inline constexpr int MessageCount = 248;

// Texts of codes 0..247 (resource strings _error00 .. _error247), UTF-8.
// Code 11 holds one "%s" for the port name; no other entry takes an argument.
extern const std::array<const char*, MessageCount> MessageTable;

// The message-box style of a code: buttons | icon | default button
// (MB_* of foundation/Presenter.h).  Codes outside 0..247 give MB_ICONSTOP.
unsigned MessageStyle(int code);

// The text of a code as it is shown: code 11 with `argument` in place of its
// "%s" (the argument is inserted as it stands, never read as a format);
// every other code as it stands.  A code outside 0..247 gives a text that
// names the unknown code.
QString MessageText(int code, const QString& argument = QString());

// Shows message `code` with its own style, captioned with the application
// title, and returns the pressed button.  A code outside 0..247 shows an
// error box naming the code and returns IDCANCEL, so that no caller takes it
// for a confirmation.
int ShowMessageByCode(int code, const QString& argument = QString());

// Shows `text` with `style`, captioned with the application title; returns
// the pressed button.
int ShowMessageText(const QString& text, unsigned style);

// `text` captioned "Error" with OK and the warning icon.
void ShowError(const QString& text);

// `text` captioned "Error" with OK and the stop icon: an entry or a command
// that was not taken.
void ShowStopError(const QString& text);

// `text` captioned "Information" with OK and the information icon.
void ShowInfo(const QString& text);

class QObject;

// ShowError once control is back in the event loop, for handlers that run
// inside a widget's own event (an editor's textEdited or textChanged, a key
// press): a modal box there runs a nested loop while the widget is still in
// its handler, and whatever the loop does to the widget (an item view closing
// and deleting its editor when the box takes the focus) returns into it.
// The box belongs to `context`: it is dropped when `context` is gone first,
// and a text already waiting for the same `context` is not queued twice.
void PostError(QObject* context, const QString& text);
