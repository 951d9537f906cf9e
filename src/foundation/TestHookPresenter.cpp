/*
 * Answers dialogs from queues instead of asking a user, and logs the answers given. The
 * constructor fills two queues from the environment, and QueueFileAnswer adds paths while the
 * program runs. The dialogs consume them first in, first out, under one mutex, so answers must be
 * queued in the order their dialogs come.
 */
#include "foundation/TestHookPresenter.h"

TestHookPresenter* TestHookPresenter::FromEnvironment() {
  const QString log = qEnvironmentVariable("QELTO_PRESENTER_LOG");
  if (log.isEmpty()) return nullptr;
  return new TestHookPresenter(log);
}

TestHookPresenter::TestHookPresenter(const QString& logFile) : logFile_(logFile) {
  const QStringList answers = qEnvironmentVariable("QELTO_SCRIPTED_ANSWERS").split(u',', Qt::SkipEmptyParts);
  for (const QString& answer : answers) {
    bool ok = false;
    const int id = answer.trimmed().toInt(&ok);
    // An entry that is no number is dropped without holding a place: "6,x,7" queues 6 and 7.
    if (ok) answers_.enqueue(id);
  }
  // "<path>|<filter>" entries separated by ";"; the filter may be left out.
  const QStringList saves = qEnvironmentVariable("QELTO_SAVE_ANSWERS").split(u';', Qt::SkipEmptyParts);
  for (const QString& entry : saves) {
    // Split at the last bar, so a path may hold bars itself: "a|b|2" gives the path "a|b" and
    // filter 2.
    const int bar = entry.lastIndexOf(u'|');
    SaveAnswer answer;
    answer.path = bar >= 0 ? entry.left(bar) : entry;
    if (bar >= 0) answer.filter = entry.mid(bar + 1).trimmed().toInt();
    saveAnswers_.enqueue(answer);
  }
}

// Takes no lock: the dialog methods call it while holding mutex_, which is not recursive, so
// locking here would deadlock them.
void TestHookPresenter::AppendLine(const QString& line) {
  QFile file(logFile_);
  if (!file.open(QIODevice::Append | QIODevice::Text)) return;
  file.write(line.toUtf8());
  file.write("\n");
}

int TestHookPresenter::MessageBox(const QString& text, const QString&, unsigned style) {
  std::lock_guard lock(mutex_);
  int answer = IDOK;
  // A box with OK alone offers no choice and takes no answer: a notice that
  // only sometimes comes (a status check's warning) leaves the answers of
  // the questions in step.
  if ((style & 0x0F) == MB_OK) {
    answer = IDOK;
  } else if (!answers_.isEmpty()) {
    answer = answers_.dequeue();
  } else {
    switch (style & 0x0F) {
      case MB_YESNO: case MB_YESNOCANCEL: answer = IDYES; break;
      default: answer = IDOK; break;
    }
  }
  QString flat = text;
  flat.replace(QLatin1String("\r"), QString()).replace(QLatin1String("\n"), QLatin1String("\\n"));
  // The text goes in with the last arg call, so a "%1" inside it is logged as it stands.
  AppendLine(QStringLiteral("message\t%1\t%2").arg(style).arg(flat));
  return answer;
}

void TestHookPresenter::QueueFileAnswer(const QString& path) {
  std::lock_guard lock(mutex_);
  fileAnswers_.enqueue(path);
}

QString TestHookPresenter::GetOpenFileName(const FileDialogRequest&) {
  std::lock_guard lock(mutex_);
  if (fileAnswers_.isEmpty()) return {};
  const QString path = fileAnswers_.dequeue();
  AppendLine(QStringLiteral("open\t%1").arg(path));
  return path;
}

QString TestHookPresenter::GetSaveFileName(const FileDialogRequest& request, int* chosenFilter) {
  std::lock_guard lock(mutex_);
  SaveAnswer answer;
  if (!fileAnswers_.isEmpty()) {
    answer.path = fileAnswers_.dequeue();
  } else if (!saveAnswers_.isEmpty()) {
    answer = saveAnswers_.dequeue();
  } else {
    return {};
  }
  // A path from fileAnswers_ carries filter 0, as does an entry without a usable number; both fall
  // back to the request's own index.
  const int filter = answer.filter > 0 ? answer.filter : request.filterIndex;
  if (chosenFilter) *chosenFilter = filter;
  AppendLine(QStringLiteral("save\t%1\t%2").arg(filter).arg(answer.path));
  return answer.path;
}
bool TestHookPresenter::PrintDialog(QPrinter*) { return false; }
