#pragma once
// Closing the workstation: every close attempt ends the link's current
// exchange and a running measurement and rewrites the current data file when
// its results are unsaved; the user confirms the exit (message 27), is asked
// to save results that are still unsaved (message 28: Cancel keeps the
// program open) and, on instrument generations 1 and 2, may have the
// instrument washed and emptied by the power-off cleaning before the window
// closes.  While a long operation holds the link, the main window asks the
// two questions first (AskToClose) and stops nothing until they are
// confirmed; the close query after the operation's end asks them no more.
//
// A close request that arrives while a close sequence runs (the cleaning
// keeps the event loop running for minutes) is ignored.
//
// What the sequence needs of the windows goes to an ICloseHost that the
// main window provides.  GUI thread only.
#include <QString>

class ExchangeStop;
class LongOperation;
class TManualWarnForm;

class ICloseHost {
 public:
  virtual ~ICloseHost() = default;
  // Tells the keep-alive thread to end and waits until it has ended.
  virtual void StopKeepAlive() {}
  // Returns once the keep-alive thread is in no round of exchanges; with
  // ExitRequested set it begins none.
  virtual void QuietKeepAlive() {}
  // Stops the main window's instrument polling timer.
  virtual void DisableTestTimer() {}
  // The sample page's saved flag, the name of its current data file (empty
  // for new results) and the rewrite of that file to its own name.
  virtual bool SampleResultsSaved() { return true; }
  virtual QString SampleDataFileName() { return QString(); }
  virtual bool WriteSampleDataFile() { return false; }
  // False after a Save As that could not write its new name: the close then
  // asks (ConfirmDropResults) instead of rewriting the old file.
  virtual bool SampleRewriteAllowed() { return true; }
  // The unsaved-results question of New and Open (message 28): true when
  // the results may go (saved, nothing measured, saved now, or No).
  virtual bool ConfirmDropResults() { return true; }
  // The close is confirmed and the sample page's results are saved: the
  // emergency copy of this run is stale and goes now (a later failure of
  // the shutdown, such as settings that cannot be written to a full
  // folder, must not leave it to be offered at the next start).
  virtual void ForgetEmergencyCopy() {}
  // Brings the auto sampler's needle to its rest position; `stop` (a long
  // operation's) cuts its waits.
  virtual void ResetSamplerNeedle(const ExchangeStop* stop = nullptr) { (void)stop; }
  // The sample page's run stops at its next check.
  virtual void RequestSampleStop() {}
};

class Instrument;
class TVtComm32;

class Measurement;
class Session;
class CloseSequence {
 public:
  // Talks to `instrument`.
  CloseSequence(Instrument& instrument, Measurement& measurement, Session& session, ICloseHost* host = nullptr);

  // The close query: true when the window may close.  While another close
  // query runs, returns false at once and changes nothing; after a
  // confirmed exit, returns true at once and changes nothing.
  bool CloseQuery();
  // The close's questions alone (the exit, unsaved results; a named data
  // file rewritten first, as at every close attempt), for a close while a
  // long operation runs: nothing is stopped or sent.  True when the
  // analyst confirmed; the CloseQuery after the operation's end then asks
  // them no more.  False at once while a close query runs.
  bool AskToClose();
  // "Wash before exit?" with the line that says what No leaves running.
  static QString WashQuestionText();
  static QString NoWashWarningText();
  // True while a close query runs.
  bool InProgress() const { return inProgress_; }

  // The power-off cleaning, a long operation with a Stop; each failing step
  // writes its run-log line and the sequence goes on.  Needs a connected
  // link.
  void PowerOffCleaning();

  // The busy notice while the cleaning runs (null otherwise).
  TManualWarnForm* Notice() const { return notice_; }

 private:
  // Sends with `send` and, when it went out, waits `seconds` for the reply;
  // a failure writes "<prefix> <failText>" to the run log unless the text
  // is empty.  True on success.
  template <typename Send>
  bool Step(LongOperation& operation, Send send, int seconds, const char* failText);
  bool RewriteNeeded();
  // The exit question and the unsaved-results question; true when both let
  // the program close.
  bool AskQuestions();
  TVtComm32& Link() const;

  Instrument& instrument_;
  ICloseHost* host_;
  ICloseHost defaultHost_;
  bool inProgress_ = false;
  bool confirmed_ = false;
  bool questionsAnswered_ = false;
  TManualWarnForm* notice_ = nullptr;
  Measurement& measurement_;
  Session& session_;
};
