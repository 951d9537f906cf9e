#pragma once
// The page operations the main window installs over its own pages: the
// sample, standards and report pages' arrange, print, preview and export
// commands, the sample page's run and real-time scan, its axes' reset and
// the real-time settings dialog.  Each acts on the page when it is built
// and does nothing otherwise.
class Method;
struct MainPages;
struct PageServices;

void InstallWindowPageOperations(PageServices& services, MainPages& pages, Method& method);
// Takes them out again (the window goes before the services).
void RemoveWindowPageOperations(PageServices& services);
