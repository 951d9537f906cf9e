#pragma once
// Collects what one logging category logs while an object of this class
// lives: the category's debug output is switched on by a filter rule (as
// QT_LOGGING_RULES would), and its lines go to a message handler instead of
// the console.  Lines of other categories pass to the handler that was
// installed before.  Any thread may log meanwhile.
#include <QByteArray>
#include <QLoggingCategory>
#include <QMessageLogContext>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

class CategoryLog {
 public:
  explicit CategoryLog(const char* category) {
    {
      QMutexLocker lock(&State().mutex);
      State().category = category;
      State().lines.clear();
    }
    QLoggingCategory::setFilterRules(QString::fromLatin1(category) + QStringLiteral(".debug=true"));
    State().previous = qInstallMessageHandler(Capture);
  }
  ~CategoryLog() {
    qInstallMessageHandler(State().previous);
    QLoggingCategory::setFilterRules(QString());
  }
  CategoryLog(const CategoryLog&) = delete;
  CategoryLog& operator=(const CategoryLog&) = delete;

  QStringList Lines() const {
    QMutexLocker lock(&State().mutex);
    return State().lines;
  }
  // True when a line begins with `beginning`.
  bool Has(const QString& beginning) const {
    for (const QString& line : Lines())
      if (line.startsWith(beginning)) return true;
    return false;
  }
  // The lines, for a failure text.
  QString Text() const { return QStringLiteral("--- logged:\n") + Lines().join(QLatin1Char('\n')); }

 private:
  struct Shared {
    QMutex mutex;
    QByteArray category;
    QStringList lines;
    QtMessageHandler previous = nullptr;
  };
  static Shared& State() {
    static Shared state;
    return state;
  }
  static void Capture(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    Shared& s = State();
    {
      QMutexLocker lock(&s.mutex);
      if (context.category && s.category == context.category) {
        s.lines << text;
        return;
      }
    }
    if (s.previous) s.previous(type, context, text);
  }
};
