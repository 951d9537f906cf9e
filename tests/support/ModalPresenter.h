#pragma once
// A scripted presenter whose message boxes are real modal dialogs: each box
// is a QMessageBox run with exec(), so a nested event loop runs while it is
// up, the dialog takes the focus from the widget that asked, and deferred
// deletions and queued work run inside that loop, as they do in the
// program.  A timer answers the box once it is shown and active, with the
// queued answer (or the first button, as the ScriptedPresenter does).
//
// A handler that shows a box from inside a widget's own event (a line
// edit's textEdited, a key press, a timer of a dialog) and whose widget is
// deleted meanwhile fails here, under ASan, as it does in the program;
// the plain ScriptedPresenter answers at once and cannot show it.
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "ScriptedPresenter.h"

class ModalPresenter : public ScriptedPresenter {
 public:
  // Boxes shown so far, counted when their nested loop has ended.
  int BoxesRun() const { return boxesRun_; }

  int MessageBox(const QString& text, const QString& caption, unsigned style) override {
    const int answer = ScriptedPresenter::MessageBox(text, caption, style);
    QMessageBox box;
    box.setText(text);
    box.setWindowTitle(caption);
    box.setStandardButtons(QMessageBox::Ok);
    // The answer comes once the box is up and active and the events its
    // showing caused (focus changes, closed editors, deferred deletions)
    // had a few turns of the nested loop; a box that cannot become active
    // is answered after a bounded number of turns.
    int turns = 0;
    QPointer<QMessageBox> guard(&box);
    QTimer answerTimer;
    answerTimer.setInterval(0);
    QObject::connect(&answerTimer, &QTimer::timeout, &box, [&] {
      ++turns;
      const bool active = guard && guard->isVisible() && QApplication::activeModalWidget() == guard;
      if ((active && turns >= kSettleTurns) || turns >= kMaxTurns) {
        answerTimer.stop();
        if (guard) guard->done(answer);
      }
    });
    answerTimer.start();
    box.exec();
    ++boxesRun_;
    return answer;
  }

 private:
  static constexpr int kSettleTurns = 5;
  static constexpr int kMaxTurns = 500;
  int boxesRun_ = 0;
};
