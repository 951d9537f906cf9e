#pragma once
// A presenter for tests: answers come from queues, everything shown is kept.
// An unexpected box (no answer queued) answers its first button and is
// recorded like any other, so a test can assert on it.
#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <mutex>

#include "foundation/Presenter.h"

class ScriptedPresenter : public IPresenter {
 public:
  struct Shown {
    QString text;
    QString caption;
    unsigned style = 0;
    int answer = 0;
  };

  ScriptedPresenter() { SetPresenter(this); }
  ~ScriptedPresenter() override { SetPresenter(nullptr); }

  void QueueAnswer(int id) { std::lock_guard l(m_); answers_.enqueue(id); }
  void QueueOpenFile(const QString& path) { std::lock_guard l(m_); openFiles_.enqueue(path); }
  // A save dialog's answer: the name and the filter chosen (counted from 1;
  // 0 keeps the request's first filter).
  void QueueSaveFile(const QString& path, int filter = 0) {
    std::lock_guard l(m_);
    saveFiles_.enqueue(path);
    saveFilters_.enqueue(filter);
  }
  void QueuePrint(bool accept) { std::lock_guard l(m_); prints_.enqueue(accept); }

  QList<Shown> Messages() const { std::lock_guard l(m_); return shown_; }
  QStringList Texts() const {
    std::lock_guard l(m_);
    QStringList t;
    for (const auto& s : shown_) t << s.text;
    return t;
  }
  QList<FileDialogRequest> FileRequests() const { std::lock_guard l(m_); return fileRequests_; }
  void Clear() { std::lock_guard l(m_); shown_.clear(); fileRequests_.clear(); }

  int MessageBox(const QString& text, const QString& caption, unsigned style) override {
    std::lock_guard l(m_);
    int answer;
    if (!answers_.isEmpty()) {
      answer = answers_.dequeue();
    } else {
      switch (style & 0x0F) {
        case MB_OKCANCEL: answer = IDOK; break;
        case MB_YESNOCANCEL: case MB_YESNO: answer = IDYES; break;
        default: answer = IDOK; break;
      }
    }
    shown_.append({text, caption, style, answer});
    return answer;
  }
  QString GetOpenFileName(const FileDialogRequest& r) override {
    std::lock_guard l(m_);
    fileRequests_.append(r);
    return openFiles_.isEmpty() ? QString() : openFiles_.dequeue();
  }
  QString GetSaveFileName(const FileDialogRequest& r, int* chosenFilter) override {
    std::lock_guard l(m_);
    fileRequests_.append(r);
    if (saveFiles_.isEmpty()) return QString();
    const int filter = saveFilters_.dequeue();
    if (chosenFilter) *chosenFilter = filter > 0 ? filter : r.filterIndex;
    return saveFiles_.dequeue();
  }
  bool PrintDialog(QPrinter*) override {
    std::lock_guard l(m_);
    return prints_.isEmpty() ? false : prints_.dequeue();
  }

 private:
  mutable std::mutex m_;
  QQueue<int> answers_;
  QQueue<QString> openFiles_, saveFiles_;
  QQueue<int> saveFilters_;
  QQueue<bool> prints_;
  QList<Shown> shown_;
  QList<FileDialogRequest> fileRequests_;
};
