#pragma once
// QELTO_TEST_SCRIPT=<file> (test hook, never set in normal use; needs
// QELTO_PRESENTER_LOG): once the main window is shown, the program runs the
// file's lines one at a time from a timer, as an analyst would work the
// windows.  The timer keeps running inside modal dialogs and inside the
// measurement's waits, so a script can answer a dialog that a line opened.
//
//   answer-file PATH   the next file dialog (open or save) returns PATH; a
//                      relative PATH is taken from the script's folder
//   trigger NAME       triggers the action (menu item, tool button) NAME
//   click NAME         clicks the button NAME (an action is triggered)
//   set NAME VALUE     line edit: the text; spin box, slider: the number;
//                      combo box: the item with that text; check box: 1/0;
//                      checkable list: ticks the item with that text;
//                      tab widget: the tab with that caption; item view
//                      (table, tree): "ROW,COLUMN", the current and
//                      selected cell
//   wait-window NAME   waits until a window or widget NAME is visible
//   wait-enabled NAME  waits until the widget or action NAME is shown and
//                      enabled (no time limit: for the end of a long step
//                      that disables it meanwhile)
//   wait-until MS NAME PROP OP VALUE
//                      waits until the property PROP of NAME (read as
//                      "report" reads it) is (OP "=") or is not (OP "!=")
//                      VALUE, the rest of the line (it may be empty: "!="
//                      then waits for any text); after MS real milliseconds
//                      without it the line fails, naming the value seen
//   wait-startup       waits until the start-up (connect, instrument
//                      initialisation, settings sent) has ended
//   wait-file PATH     waits until the file PATH exists (a relative PATH
//                      is taken from the script's folder): the test that
//                      runs the program says "now" by making it
//   wait-run-end       waits until every trigger, click and set of the
//                      script has returned (the Start loop included) and no
//                      measurement runs
//   wait-link-free     waits until no operation holds the instrument's
//                      link (a connect with what it sends after it, an
//                      Apply, a run, a service operation)
//   wait-idle          waits until every trigger, click and set of the
//                      script has returned and no operation holds the
//                      instrument link (a long operation has ended)
//   key KEYS           types the key KEYS ("Shift+F2", "Ctrl+N") in the open
//                      dialog, else the main window: its shortcut takes it
//                      as one typed on the keyboard, else the widget with
//                      the focus; in the main window it waits, as a
//                      trigger does, while a command awaits its reply
//   pause MS           waits MS real milliseconds (for a demonstration)
//   report NAME PROP   appends "report\tNAME\tPROP\tVALUE" to the presenter
//                      log: the property PROP of NAME ("enabled", "text",
//                      "checked", "visible" ...; booleans as 1/0), or for an
//                      item view with PROP "headers" its column captions,
//                      with "firstrow" its first row's texts (a grid whose
//                      first row holds the captions), joined by "|"
//   quit               closes the main window (its questions go to the
//                      presenter log)
//
// NAME is an object name, looked up in the modal dialog that is open first,
// then in every window; "Parent/Child" looks up Child inside Parent.
// A trigger, click or set in a window other than the open dialog waits
// while a command of the window thread awaits the instrument's reply (Stop
// excepted), as an analyst waits for the window to finish its last command.
// Empty lines and lines starting with "#" are skipped.  Triggers, clicks and
// sets run from the event loop, never inside the script's timer, so a
// dialog they open does not stop the script.
//
// A line that fails (unknown command, no such enabled widget within a few
// seconds, no such item) appends "script-error\t<line number>\t<line>\t
// <reason>" to the presenter log and ends the program at once with exit
// code 3.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class Instrument;
class QTimer;
class Measurement;
class QWidget;
class TestHookPresenter;

class TestScript : public QObject {
 public:
  // Starts the script of QELTO_TEST_SCRIPT for the shown main window; does
  // nothing when the variable is unset.
  // `startupDone` tells whether the main window's start-up has ended.
  static void StartFromEnvironment(Instrument& instrument, Measurement& measurement, QWidget& mainWindow,
                                   std::function<bool()> startupDone, TestHookPresenter* log);

  TestScript(Instrument& instrument, Measurement& measurement, const QStringList& lines, const QString& folder,
             TestHookPresenter* log, QWidget& mainWindow, std::function<bool()> startupDone);

  void Start();

 private:
  enum class Outcome { Next, Again, Failed };

  void Tick();
  Outcome RunLine(const QString& line);
  Outcome Act(const QString& command, const QString& name, const QString& value);
  Outcome WaitUntil(const QString& rest);
  Outcome Retry(const QString& reason);
  void Fail(const QString& reason);
  void Post(QObject* target, std::function<void()> action);

  Instrument& instrument_;
  Measurement& measurement_;
  QStringList lines_;
  QString folder_;
  TestHookPresenter* log_;
  QPointer<QWidget> mainWindow_;
  std::function<bool()> startupDone_;
  QTimer* timer_;
  QElapsedTimer clock_;
  int next_ = 0;
  // Actions posted but not yet begun, and begun but not yet returned.
  int pending_ = 0;
  int running_ = 0;
  // Since when the current line has been retried (real milliseconds).
  qint64 retrySince_ = -1;
  // When the pause of the current line ends (real milliseconds).
  qint64 pauseUntil_ = -1;
  QString lastReason_;
};
