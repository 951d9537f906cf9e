#pragma once
// Brimtallow: registers or unregisters the fingerprint control by calling the
// control library's own entry points.  The library is taken from the
// installer's own folder, never from the working folder.
#include <QString>
#include <QStringList>

// The control library beside the installer.
QString ControlLibraryPath();

// Loads `library`, calls DllRegisterServer / DllUnregisterServer and unloads
// it; false when the library cannot be loaded, lacks the entry point or the
// entry point reports failure (a negative result).
bool RegisterControl(const QString& library);
bool UnregisterControl(const QString& library);

// The program: only the first argument counts, compared in lower case with
// "-u", "-i" and "-r" ("-r": unregister, then register whatever that gave).
// Failures show their box.  Returns 1 when the argument was one of the three,
// else 0.
int RunInstaller(const QStringList& arguments, const QString& library);
