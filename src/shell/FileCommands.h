#pragma once
// The program's one set of data-file and curve-file commands, and their
// binding to the page slots, the File menu, the start-up and the close.
#include "shell/CurveFileCommands.h"
#include "shell/DataFileCommands.h"

class EmergencyFileWriter;
class Session;

struct StartupHooks;

DataFileCommands& SampleFileCommands();
CurveFileCommands& StandardsFileCommands();
// The emergency copy of the sample page's data (started by the workstation
// entry, never by tests that build windows).
EmergencyFileWriter& SampleEmergencyFile();

// Binds the sample page's Save, Save As and Open, the standards page's Save
// and Open curve and the File menu's emergency-file open, and gives the
// start-up its data-file reader.
void InstallFileCommands(StartupHooks& hooks);

// The windows' side of reading files (the main window's hosts); null gives
// back the hosts that only refit the curves.
void SetFileHosts(IDataFileHost* dataHost, ICurveFileHost* curveHost);

// For the close: the results are saved, the name of their file, and the
// silent rewrite of that file (only with right 6 of the session's user).
bool SampleResultsSaved();
QString SampleDataFileName();
bool RewriteSampleDataFile(const Session& session);
