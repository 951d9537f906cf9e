#pragma once
// The desktop's shell operations: "xdg-open" (started detached when it is
// on the PATH, else nothing happens), the file manager's ShowItems over
// D-Bus (else the folder opened with "xdg-open"), and the trash.
#include "IShellOperations.h"

class DesktopShell : public IShellOperations {
 public:
  void Open(const QString& target) override;
  void ShowInFolder(const QString& path) override;
  bool MoveToTrash(const QString& path) override;
};
