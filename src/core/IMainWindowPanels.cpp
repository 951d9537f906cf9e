/*
 * Keeps one panels pointer it does not own; while that is null, callers get a shared do-nothing
 * object.
 */
#include "core/IMainWindowPanels.h"

namespace {
IMainWindowPanels*& Installed() {
  static IMainWindowPanels* panels = nullptr;
  return panels;
}
}  // namespace

IMainWindowPanels& MainWindowPanels() {
  static IMainWindowPanels none;
  IMainWindowPanels* panels = Installed();
  return panels ? *panels : none;
}

void SetMainWindowPanels(IMainWindowPanels* panels) { Installed() = panels; }
