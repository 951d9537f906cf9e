#pragma once
// The binding of the main window's data-file and curve-file commands to the
// page slots, the File menu and the start-up.
#include "shell/CurveFileCommands.h"
#include "shell/DataFileCommands.h"

class EmergencyFileWriter;

struct PageServices;
struct StartupHooks;

// Binds the sample page's Save, Save As and Open (to `data`), the standards
// page's Save and Open curve (to `curves`) and the File menu's
// emergency-file open (in `services`), and gives the start-up its data-file reader and the
// emergency copy's adoption.  The commands outlive the bindings:
// RemoveFileCommands takes them away again.
void InstallFileCommands(DataFileCommands& data, CurveFileCommands& curves, EmergencyFileWriter& emergency,
                         PageServices& services, StartupHooks& hooks);
void RemoveFileCommands(PageServices& services);

// The silent rewrite of the sample page's data file for the close (only
// with right 6 of the session's user).
bool RewriteDataFile(DataFileCommands& data, const Session& session);
