#pragma once
// The emergency copy of the current measurement ("QeltoTmp.tmp" in the
// program's folder, the data-file format): rewritten after every stored
// reading and every change of the results, so that a program that was
// killed or lost its power gives back at the next start every row measured
// before.  The start-up offers the copy for restore; an orderly shutdown
// deletes it.
//
// A stored reading is written at once (WriteNow); other changes are
// gathered and written once the event loop turns (Schedule), so a refit
// that recomputes every sample writes the file once.  Writing goes through
// a temporary file and a rename; a failure goes to the log routine and
// changes nothing else: it never stops a run.
//
// A file found at the path that this writer did not write and that was not
// restored (lost data of an earlier program whose restore was declined, or
// never offered) is never overwritten or removed: before the first copy it
// is renamed beside it, to "<name>-<date>-<time>.tmp".
//
// Disabled until Start; GUI thread only.
#include <QObject>
#include <QString>
#include <functional>

class DataFile;
class Measurement;

class EmergencyFileWriter {
 public:
  EmergencyFileWriter(Measurement& measurement, DataFile& file) : file_(file), measurement_(measurement) {}

  // Copies go to `path` from now on.
  void Start(const QString& path);
  // No more copies (the file stays as it is).
  void Stop();
  // The file at the path was read back into the lists (the restore offer):
  // later copies replace it.
  void Adopt() { owned_ = true; }
  bool Active() const { return !path_.isEmpty(); }
  QString Path() const { return path_; }

  // The results changed: the copy is written once the event loop turns.
  void Schedule();
  // A reading was stored: the copy is written now.  True when the copy is
  // up to date (written, removed because nothing was measured, or not
  // active).
  bool WriteNow();

  // Failures of the copy (a line for the run log).
  std::function<void(const QString& line)> Log;
  // The copy began to fail (with the run-log line) or is up to date again
  // (an empty text): for a mark the analyst sees.  Called on a change only.
  std::function<void(const QString& failure)> FailureChanged;
  bool Failing() const { return failing_; }

 private:
  bool MoveLostDataAside(QString* failure);
  void Report(const QString& line) const;
  // WriteNow's result, with FailureChanged on a change.
  bool Outcome(bool ok, const QString& line);

  DataFile& file_;
  QString path_;
  QObject context_;  // ends the scheduled write with the writer
  bool pending_ = false;
  bool owned_ = false;  // the file at the path is this run's copy
  bool failing_ = false;
  Measurement& measurement_;
};
