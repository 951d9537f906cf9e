#pragma once
// Starting the control installer Brimtallow from the launcher's folder.
#include <QString>

// The folder of the launcher's own program file (tests may set another).
QString LauncherFolder();
void SetLauncherFolder(const QString& folder);

// Runs "<launcher folder>/Brimtallow <argument>" and waits for it without a
// time limit; true when a process was started (and has ended), false when
// none could be started.  Its exit code is not read.
bool RunControlInstaller(const QString& argument);
