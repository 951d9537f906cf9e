#include "core/IMainWindowPanels.h"

namespace {
IMainWindowPanels*& InstalledPanels() {
  static IMainWindowPanels* panels = nullptr;
  return panels;
}
}  // namespace

IMainWindowPanels& MainWindowPanels() {
  static IMainWindowPanels none;
  IMainWindowPanels* panels = InstalledPanels();
  return panels ? *panels : none;
}

void SetMainWindowPanels(IMainWindowPanels* panels) { InstalledPanels() = panels; }
