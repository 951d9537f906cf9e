#pragma once
// Test tooling of the real programs, switched on by environment variables
// (never set in normal use):
//
//   QELTO_PRESENTER_LOG=<file>   every message box is appended to <file> as
//                                one line "message\t<style>\t<text>" (line
//                                breaks of the text written as "\n") and
//                                answered without showing anything; file
//                                dialogs answer Cancel, print dialogs No.
//   QELTO_SCRIPTED_ANSWERS=6,7   answers of the boxes that offer a choice, in
//                                order (IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7);
//                                a box with OK alone answers OK and takes
//                                none; when they run out a box answers its
//                                first button.
//   QELTO_SAVE_ANSWERS=<path>|<filter>;...
//                                answers of the save dialogs, in order: the
//                                chosen name and the chosen filter (counted
//                                from 1; left out: the dialog's first one);
//                                each is logged as "save\t<filter>\t<path>".
//                                When they run out a save dialog answers
//                                Cancel.
// The workstation adds QELTO_QUIT_AFTER_MS (app/QuitAfterHook.h) and
// QELTO_TEST_SCRIPT (app/TestScript.h), whose "answer-file" lines queue file
// answers here.
#include <QFile>
#include <QQueue>
#include <QString>
#include <mutex>

#include "foundation/Presenter.h"

class TestHookPresenter : public IPresenter {
 public:
  // The presenter of the environment, or null when QELTO_PRESENTER_LOG is
  // not set.
  static TestHookPresenter* FromEnvironment();

  explicit TestHookPresenter(const QString& logFile);

  int MessageBox(const QString& text, const QString& caption, unsigned style) override;
  QString GetOpenFileName(const FileDialogRequest& request) override;
  QString GetSaveFileName(const FileDialogRequest& request, int* chosenFilter) override;
  bool PrintDialog(QPrinter* printer) override;

  void AppendLine(const QString& line);
  // The next file dialog, open or save, returns `path` (before the answers
  // of QELTO_SAVE_ANSWERS); it is logged as "open\t<path>" or
  // "save\t<filter>\t<path>", the save dialog's filter being its first one.
  void QueueFileAnswer(const QString& path);

 private:
  std::mutex mutex_;
  QString logFile_;
  QQueue<int> answers_;
  struct SaveAnswer {
    QString path;
    int filter = 0;
  };
  QQueue<SaveAnswer> saveAnswers_;
  QQueue<QString> fileAnswers_;
};
