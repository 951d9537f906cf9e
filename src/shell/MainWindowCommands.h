#pragma once
// Binds the main window's instrument and service commands: finds the tool
// buttons and menu items by name, adds the items of these commands that the
// menus do not have yet, and connects them to InstrumentCommands and
// ServiceCommands.  It lives as a child of the main window.
#include <QObject>
#include <memory>

#include "shell/InstrumentCommands.h"
#include "shell/ServiceCommands.h"

class QAction;
class QMenu;
class TMainForm;

class MainWindowCommands : public QObject {
  Q_OBJECT
 public:
  explicit MainWindowCommands(TMainForm& window);
  ~MainWindowCommands() override;

  InstrumentCommands& Instrument() { return *instrument_; }
  ServiceCommands& Service() { return *service_; }

  // File menu "Exit(&X)": closes the main window (which asks first).
  void ExitItemClick();

  // The items these commands added or found, by their names.
  QAction* Item(const char* name) const;

 private:
  QAction* AddItem(QMenu* menu, const char* name, const QString& caption);

  TMainForm& window_;
  std::unique_ptr<IInstrumentHost> instrumentHost_;
  std::unique_ptr<IServiceHost> serviceHost_;
  std::unique_ptr<InstrumentCommands> instrument_;
  std::unique_ptr<ServiceCommands> service_;
};
