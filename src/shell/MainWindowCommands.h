#pragma once
// Binds the main window's instrument and service commands: takes the
// instrument switches of the tool bar, finds the menu items by name, adds
// the items of these commands that the menus do not have yet, and connects
// them to InstrumentCommands and ServiceCommands.  It lives as a child of
// the main window.
#include <QObject>
#include <memory>

#include "shell/InstrumentCommands.h"
#include "shell/ServiceCommands.h"

class QAction;
class QMenu;
class QTimer;
class NamedActions;
class TMainForm;
struct InstrumentSwitches;
struct MainPages;

class MainWindowCommands : public QObject {
  Q_OBJECT
 public:
  // `pages`: the pages and windows the commands open or update; `tick`:
  // the window's status tick, paused while the port dialog runs.
  MainWindowCommands(TMainForm& window, const InstrumentSwitches& switches, MainPages& pages, QTimer* tick);
  ~MainWindowCommands() override;

  InstrumentCommands& Instrument() { return *instrument_; }
  ServiceCommands& Service() { return *service_; }

  // File menu "Exit(&X)": closes the main window (which asks first).
  void ExitItemClick();

  // The items these commands added or found, by their names.
  QAction* Item(const char* name) const;

 private:
  QAction* AddItem(const NamedActions& items, QMenu* menu, const char* name, const QString& caption);

  TMainForm& window_;
  std::unique_ptr<IInstrumentHost> instrumentHost_;
  std::unique_ptr<IServiceHost> serviceHost_;
  std::unique_ptr<InstrumentCommands> instrument_;
  std::unique_ptr<ServiceCommands> service_;
};
