#pragma once
// The copy of a document into the backup folder, off the GUI thread: a
// worker copies in chunks while the window keeps painting, with a progress
// window (shown once the copy takes a moment) whose Cancel ends the copy.
// A copy that was cancelled or failed leaves no file behind.
#include <QString>

class QWidget;

class BackupCopy {
 public:
  enum class Outcome { Copied, Cancelled, Failed };

  // Copies `from` to `to`, which must not exist yet; the progress window
  // belongs to `owner`.  Both are opened as StationFile opens them (a link
  // in the station is refused); why a copy failed, when known, goes to
  // `reason`.
  static Outcome Run(QWidget* owner, const QString& from, const QString& to, QString* reason = nullptr);
};
