#pragma once
// The application title: the caption of the main window and of every message
// box shown by the message routines.  Start-up sets it from _AppTitle; until
// then it is _AppTitle as well.  Safe to read from any thread.
#include <QString>

QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
