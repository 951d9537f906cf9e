#pragma once
// A shell service for tests: records what the page asked for and answers
// the trash request as told (or really moves the file, with a temporary
// XDG_DATA_HOME).
#include <QFile>
#include <QStringList>

#include "documents/IShellOperations.h"

class RecordingShell : public IShellOperations {
 public:
  RecordingShell() { SetShellOperations(this); }
  ~RecordingShell() override { SetShellOperations(nullptr); }

  void Open(const QString& target) override { calls << QStringLiteral("open ") + target; }
  void ShowInFolder(const QString& path) override { calls << QStringLiteral("show ") + path; }
  bool MoveToTrash(const QString& path) override {
    calls << QStringLiteral("trash ") + path;
    return QFile::exists(path) && QFile::moveToTrash(path);
  }

  QStringList calls;
};
