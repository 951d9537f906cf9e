#pragma once
// What the document manager asks of the desktop: open a file or a link
// with its handler, show a file in its folder, move a file to the trash.
// The program uses the desktop's service; tests install a recording one.
#include <QString>

class IShellOperations {
 public:
  virtual ~IShellOperations() = default;
  // Opens a file, a folder or a link (web or mail address).
  virtual void Open(const QString& target) = 0;
  // Shows the file in its folder, selected where the file manager can.
  virtual void ShowInFolder(const QString& path) = 0;
  // Moves the file to the trash; true when it is there.
  virtual bool MoveToTrash(const QString& path) = 0;
};

// The service in use: the one installed, else the desktop's.
IShellOperations& ShellOperations();
// Installs `service` (not owned); nullptr returns to the desktop's.
void SetShellOperations(IShellOperations* service);
