#include "app/TestScript.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "core/Measurement.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "foundation/TestHookPresenter.h"

// QtGui's own entry to its shortcut map, the one a test's key click goes
// through: the key reaches the shortcuts as one typed on the keyboard would.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {

// A key pressed and released in `window`: its shortcut when one takes it,
// else the widget with the focus gets it.
void TypeKey(QWidget* window, QKeyCombination combination) {
  // Shortcuts answer keys of the active window, as the keyboard gives them.
  if (QApplication::activeWindow() != window) {
    window->activateWindow();
    QApplication::setActiveWindow(window);
  }
  QWidget* receiver = QApplication::focusWidget();
  if (!receiver || receiver->window() != window) receiver = window;
  const int key = static_cast<int>(combination.key());
  const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
  if (qt_sendShortcutOverrideEvent(receiver, 0, key, modifiers, QString(), false, 1)) {
    std::fprintf(stderr, "Qelto script key: a shortcut took it\n");
    return;
  }
  std::fprintf(stderr, "Qelto script key: no shortcut took it\n");
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(receiver, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(receiver, &release);
}

constexpr int kTickMs = 20;
// While a line waits for a whole run to end the script looks less often:
// the run is the program's own work, and a benchmark of it should count
// as little of the script's as it can.  The end of a run is no passing
// state, so a later look misses nothing.
constexpr int kRunEndTickMs = 250;
// How long a line may wait for its widget to appear or become enabled.
constexpr qint64 kFindGraceMs = 5000;
constexpr int kScriptErrorExit = 3;

// Higher is better: shown and usable first.
int Usability(QObject* o) {
  if (auto* w = qobject_cast<QWidget*>(o)) return (w->isVisible() ? 2 : 0) + (w->isEnabled() ? 1 : 0);
  if (auto* a = qobject_cast<QAction*>(o)) return (a->isVisible() ? 2 : 0) + (a->isEnabled() ? 1 : 0);
  return 0;
}

QObject* Best(const QList<QObject*>& candidates) {
  QObject* best = nullptr;
  for (QObject* o : candidates)
    if (!best || Usability(o) > Usability(best)) best = o;
  return best;
}

QList<QObject*> Named(QObject* root, const QString& name) {
  QList<QObject*> found;
  if (root->objectName() == name) found << root;
  found += root->findChildren<QObject*>(name);
  return found;
}

// The object at "A/B/C": the open modal dialog is searched first, then
// every window.
// What "report" writes: the header captions of an item view ("headers"),
// else the object's property as text.
QString ReportedValue(QObject* target, const QString& property) {
  if (property == QLatin1String("headers") || property == QLatin1String("firstrow")) {
    auto* view = qobject_cast<QAbstractItemView*>(target);
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model) return QString();
    QStringList texts;
    for (int c = 0; c < model->columnCount(); ++c)
      texts << (property == QLatin1String("headers") ? model->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                                                     : model->index(0, c).data())
                   .toString();
    return texts.join(u'|');
  }
  const QVariant value = target->property(property.toLatin1().constData());
  if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  return value.toString();
}

QObject* Find(const QString& path) {
  const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
  if (parts.isEmpty()) return nullptr;
  QList<QObject*> roots;
  if (QWidget* modal = QApplication::activeModalWidget()) roots << modal;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!roots.contains(w)) roots << w;
  for (QObject* root : roots) {
    QObject* at = Best(Named(root, parts[0]));
    for (int i = 1; at && i < parts.size(); ++i) at = Best(at->findChildren<QObject*>(parts[i]));
    if (at) return at;
  }
  return nullptr;
}

bool Usable(QObject* o) {
  if (auto* w = qobject_cast<QWidget*>(o)) return w->isVisible() && w->isEnabled();
  if (auto* a = qobject_cast<QAction*>(o)) return a->isEnabled();
  return false;
}

// True while a command of the window thread to the instrument (or the
// accessory, which shares the line) awaits its reply.  The window stays
// responsive meanwhile, and a second command started from it is refused
// with an error box.
bool WindowAwaitsReply(Instrument& instrument) { return instrument.Link().ExchangeOpenOnThisThread(); }

// True when `target` lies in the dialog that is open modally now.
bool InOpenDialog(QObject* target) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return false;
  auto* widget = qobject_cast<QWidget*>(target);
  if (!widget) widget = qobject_cast<QWidget*>(target->parent());
  return widget && widget->window() == modal;
}

bool VisibleWindow(const QString& name) {
  QObject* o = Find(name);
  auto* w = qobject_cast<QWidget*>(o);
  return w && w->isVisible();
}

}  // namespace

void TestScript::StartFromEnvironment(Instrument& instrument, Measurement& measurement, QWidget& mainWindow,
                                      std::function<bool()> startupDone, TestHookPresenter* log) {
  const QString path = qEnvironmentVariable("QELTO_TEST_SCRIPT");
  if (path.isEmpty()) return;
  if (!log) {
    std::fprintf(stderr, "Qelto: QELTO_TEST_SCRIPT needs QELTO_PRESENTER_LOG\n");
    std::_Exit(kScriptErrorExit);
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    log->AppendLine(QStringLiteral("script-error\t0\t%1\tcannot read the script").arg(path));
    std::_Exit(kScriptErrorExit);
  }
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  auto* script = new TestScript(instrument, measurement, lines, QFileInfo(path).absolutePath(), log, mainWindow,
                                std::move(startupDone));
  script->Start();
}

TestScript::TestScript(Instrument& instrument, Measurement& measurement, const QStringList& lines,
                       const QString& folder, TestHookPresenter* log, QWidget& mainWindow,
                       std::function<bool()> startupDone)
    : QObject(&mainWindow),
      instrument_(instrument),
      measurement_(measurement),
      lines_(lines),
      folder_(folder),
      log_(log),
      mainWindow_(&mainWindow),
      startupDone_(std::move(startupDone)), timer_(new QTimer(this)) {
  timer_->setInterval(kTickMs);
  connect(timer_, &QTimer::timeout, this, &TestScript::Tick);
  clock_.start();
}

void TestScript::Start() { timer_->start(); }

void TestScript::Tick() {
  // A posted action must have begun before the next line runs.
  if (pending_ > 0) return;
  while (next_ < lines_.size()) {
    const QString line = lines_[next_].trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) {
      ++next_;
      continue;
    }
    const Outcome outcome = RunLine(line);
    const bool runEndWait = outcome == Outcome::Again && line == QLatin1String("wait-run-end");
    timer_->setInterval(runEndWait ? kRunEndTickMs : kTickMs);
    switch (outcome) {
      case Outcome::Next:
        // A trace for whoever reads a failed run's output.
        std::fprintf(stderr, "Qelto script %d: %s\n", next_ + 1, qPrintable(line));
        ++next_;
        retrySince_ = -1;
        return;
      case Outcome::Again:
        return;
      case Outcome::Failed:
        Fail(lastReason_);
        return;
    }
  }
  timer_->stop();
}

TestScript::Outcome TestScript::RunLine(const QString& line) {
  const int space = line.indexOf(u' ');
  const QString command = space < 0 ? line : line.left(space);
  const QString rest = space < 0 ? QString() : line.mid(space + 1).trimmed();

  if (command == QLatin1String("answer-file")) {
    if (rest.isEmpty()) {
      lastReason_ = QStringLiteral("no path");
      return Outcome::Failed;
    }
    log_->QueueFileAnswer(QDir(folder_).absoluteFilePath(rest));
    return Outcome::Next;
  }
  if (command == QLatin1String("wait-window")) {
    if (rest.isEmpty()) {
      lastReason_ = QStringLiteral("no name");
      return Outcome::Failed;
    }
    return VisibleWindow(rest) ? Outcome::Next : Outcome::Again;
  }
  if (command == QLatin1String("wait-enabled")) {
    if (rest.isEmpty()) {
      lastReason_ = QStringLiteral("no name");
      return Outcome::Failed;
    }
    QObject* target = Find(rest);
    return target && Usable(target) ? Outcome::Next : Outcome::Again;
  }
  if (command == QLatin1String("wait-file")) {
    if (rest.isEmpty()) {
      lastReason_ = QStringLiteral("no path");
      return Outcome::Failed;
    }
    return QFileInfo::exists(QDir(folder_).absoluteFilePath(rest)) ? Outcome::Next : Outcome::Again;
  }
  if (command == QLatin1String("report")) {
    const int gap = rest.lastIndexOf(u' ');
    if (gap < 0) {
      lastReason_ = QStringLiteral("report needs a name and a property");
      return Outcome::Failed;
    }
    const QString name = rest.left(gap);
    const QString property = rest.mid(gap + 1);
    QObject* target = Find(name);
    if (!target) return Retry(QStringLiteral("no such object"));
    log_->AppendLine(QStringLiteral("report\t%1\t%2\t%3").arg(name, property, ReportedValue(target, property)));
    return Outcome::Next;
  }
  if (command == QLatin1String("wait-until")) return WaitUntil(rest);
  if (command == QLatin1String("wait-startup"))
    return !startupDone_ || startupDone_() ? Outcome::Next : Outcome::Again;
  if (command == QLatin1String("wait-link-free"))
    return instrument_.Operations().Active() ? Outcome::Again : Outcome::Next;
  if (command == QLatin1String("wait-idle"))
    return pending_ == 0 && !instrument_.Operations().Active() ? Outcome::Next : Outcome::Again;
  if (command == QLatin1String("wait-run-end"))
    return pending_ == 0 && running_ == 0 && measurement_.Measuring.load() == 0 ? Outcome::Next : Outcome::Again;
  if (command == QLatin1String("pause")) {
    bool ok = false;
    const int ms = rest.toInt(&ok);
    if (!ok || ms < 0) {
      lastReason_ = QStringLiteral("not a number");
      return Outcome::Failed;
    }
    if (pauseUntil_ < 0) pauseUntil_ = clock_.elapsed() + ms;
    if (clock_.elapsed() < pauseUntil_) return Outcome::Again;
    pauseUntil_ = -1;
    return Outcome::Next;
  }
  if (command == QLatin1String("key")) {
    const QKeySequence sequence(rest);
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown) {
      lastReason_ = QStringLiteral("not a key");
      return Outcome::Failed;
    }
    QWidget* window = QApplication::activeModalWidget();
    if (!window) window = mainWindow_;
    if (!window) {
      lastReason_ = QStringLiteral("no window");
      return Outcome::Failed;
    }
    // As a trigger: the main window's keys wait for its last command's reply.
    if (window == mainWindow_ && WindowAwaitsReply(instrument_)) return Outcome::Again;
    Post(window, [window, combination = sequence[0]] { TypeKey(window, combination); });
    return Outcome::Next;
  }
  if (command == QLatin1String("quit")) {
    if (mainWindow_) Post(mainWindow_, [w = mainWindow_] { if (w) w->close(); });
    return Outcome::Next;
  }
  if (command == QLatin1String("trigger") || command == QLatin1String("click")) {
    if (rest.isEmpty()) {
      lastReason_ = QStringLiteral("no name");
      return Outcome::Failed;
    }
    return Act(command, rest, QString());
  }
  if (command == QLatin1String("set")) {
    const int gap = rest.indexOf(u' ');
    if (gap < 0) {
      lastReason_ = QStringLiteral("set needs a name and a value");
      return Outcome::Failed;
    }
    return Act(command, rest.left(gap), rest.mid(gap + 1).trimmed());
  }
  lastReason_ = QStringLiteral("unknown command");
  return Outcome::Failed;
}

TestScript::Outcome TestScript::WaitUntil(const QString& rest) {
  // MS NAME PROP OP VALUE: VALUE is the rest of the line, and may be empty.
  const QStringList parts = rest.split(u' ');
  bool ok = false;
  const int ms = parts.value(0).toInt(&ok);
  const QString op = parts.value(3);
  if (parts.size() < 4 || !ok || ms <= 0 || (op != QLatin1String("=") && op != QLatin1String("!="))) {
    lastReason_ = QStringLiteral("wait-until takes MS NAME PROPERTY = or != VALUE");
    return Outcome::Failed;
  }
  const QString& name = parts[1];
  const QString& property = parts[2];
  const QString value = parts.mid(4).join(u' ');
  QObject* target = Find(name);
  const QString now = target ? ReportedValue(target, property) : QString();
  if (target && (now == value) == (op == QLatin1String("="))) return Outcome::Next;
  if (retrySince_ < 0) retrySince_ = clock_.elapsed();
  if (clock_.elapsed() - retrySince_ <= ms) return Outcome::Again;
  lastReason_ = target ? QStringLiteral("after %1 ms %2 %3 is \"%4\", not %5 \"%6\"")
                             .arg(QString::number(ms), name, property, now, op, value)
                       : QStringLiteral("after %1 ms no such object").arg(ms);
  return Outcome::Failed;
}

TestScript::Outcome TestScript::Retry(const QString& reason) {
  if (retrySince_ < 0) retrySince_ = clock_.elapsed();
  lastReason_ = reason;
  return clock_.elapsed() - retrySince_ > kFindGraceMs ? Outcome::Failed : Outcome::Again;
}

TestScript::Outcome TestScript::Act(const QString& command, const QString& name, const QString& value) {
  QObject* target = Find(name);
  if (!target) return Retry(QStringLiteral("no such object"));
  if (!Usable(target)) return Retry(QStringLiteral("not shown or not enabled"));
  // An analyst goes on in the main window once it has its last reply, as a
  // quick script would not: a dialog shown meanwhile is answered at once,
  // and a Stop is pressed at once (the tool bar's and the flow circuit's
  // are made to end an open exchange).
  const QString last = name.section(u'/', -1);
  const bool stop = last == QLatin1String("StopBtn") || last == QLatin1String("StopButton");
  if (WindowAwaitsReply(instrument_) && !InOpenDialog(target) && !stop) {
    retrySince_ = -1;
    return Outcome::Again;
  }

  if (command != QLatin1String("set")) {
    if (auto* a = qobject_cast<QAction*>(target)) {
      Post(a, [a] { a->trigger(); });
      return Outcome::Next;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(target)) {
      Post(b, [b] { b->click(); });
      return Outcome::Next;
    }
    lastReason_ = QStringLiteral("neither an action nor a button");
    return Outcome::Failed;
  }

  if (auto* box = qobject_cast<QComboBox*>(target)) {
    const int index = box->findText(value);
    if (index < 0) return Retry(QStringLiteral("no item \"%1\"").arg(value));
    // As a choice with the mouse: "activated" comes even for the item
    // already shown.
    Post(box, [box, index] {
      box->setCurrentIndex(index);
      emit box->activated(index);
      emit box->textActivated(box->itemText(index));
    });
    return Outcome::Next;
  }
  if (auto* check = qobject_cast<QCheckBox*>(target)) {
    const bool on = value != QLatin1String("0") && value.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    Post(check, [check, on] {
      if (check->isChecked() != on) check->click();
    });
    return Outcome::Next;
  }
  if (auto* list = qobject_cast<QListWidget*>(target)) {
    const QList<QListWidgetItem*> items = list->findItems(value, Qt::MatchExactly);
    if (items.isEmpty() || !(items[0]->flags() & Qt::ItemIsEnabled)) return Retry(QStringLiteral("no enabled item \"%1\"").arg(value));
    QListWidgetItem* item = items[0];
    Post(list, [item] { item->setCheckState(Qt::Checked); });
    return Outcome::Next;
  }
  if (auto* tabs = qobject_cast<QTabWidget*>(target)) {
    int index = -1;
    for (int i = 0; i < tabs->count() && index < 0; ++i)
      if (tabs->tabText(i).trimmed() == value && tabs->isTabEnabled(i)) index = i;
    if (index < 0) return Retry(QStringLiteral("no enabled tab \"%1\"").arg(value));
    Post(tabs, [tabs, index] { tabs->setCurrentIndex(index); });
    return Outcome::Next;
  }
  bool ok = false;
  if (auto* spin = qobject_cast<QSpinBox*>(target)) {
    const int n = value.toInt(&ok);
    if (!ok) {
      lastReason_ = QStringLiteral("not a number");
      return Outcome::Failed;
    }
    Post(spin, [spin, n] { spin->setValue(n); });
    return Outcome::Next;
  }
  if (auto* spin = qobject_cast<QDoubleSpinBox*>(target)) {
    const double x = value.toDouble(&ok);
    if (!ok) {
      lastReason_ = QStringLiteral("not a number");
      return Outcome::Failed;
    }
    Post(spin, [spin, x] { spin->setValue(x); });
    return Outcome::Next;
  }
  if (auto* slider = qobject_cast<QAbstractSlider*>(target)) {
    const int n = value.toInt(&ok);
    if (!ok) {
      lastReason_ = QStringLiteral("not a number");
      return Outcome::Failed;
    }
    Post(slider, [slider, n] { slider->setValue(n); });
    return Outcome::Next;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(target)) {
    Post(edit, [edit, value] {
      edit->setText(value);
      emit edit->textEdited(value);
      emit edit->editingFinished();
    });
    return Outcome::Next;
  }
  if (auto* view = qobject_cast<QAbstractItemView*>(target)) {
    // "ROW,COLUMN": the cell becomes the current and selected one, as a
    // click on it makes it.
    const QStringList at = value.split(u',');
    bool rowOk = false;
    bool columnOk = false;
    const int row = at.value(0).trimmed().toInt(&rowOk);
    const int column = at.value(1).trimmed().toInt(&columnOk);
    if (at.size() != 2 || !rowOk || !columnOk) {
      lastReason_ = QStringLiteral("an item view takes ROW,COLUMN");
      return Outcome::Failed;
    }
    if (!view->model() || !view->model()->index(row, column).isValid())
      return Retry(QStringLiteral("no cell %1").arg(value));
    Post(view, [view, row, column] {
      const QModelIndex cell = view->model()->index(row, column);
      view->setCurrentIndex(cell);
      if (view->selectionModel()) view->selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect);
    });
    return Outcome::Next;
  }
  lastReason_ = QStringLiteral("cannot be set");
  return Outcome::Failed;
}

void TestScript::Post(QObject* target, std::function<void()> action) {
  ++pending_;
  QPointer<QObject> guard(target);
  QTimer::singleShot(0, this, [this, guard, action = std::move(action)] {
    --pending_;
    if (!guard) return;
    ++running_;
    action();
    --running_;
  });
}

void TestScript::Fail(const QString& reason) {
  timer_->stop();
  const QString line = next_ < lines_.size() ? lines_[next_].trimmed() : QString();
  log_->AppendLine(QStringLiteral("script-error\t%1\t%2\t%3").arg(next_ + 1).arg(line, reason));
  std::fprintf(stderr, "Qelto: script line %d failed: %s (%s)\n", next_ + 1, qPrintable(line), qPrintable(reason));
  std::fflush(stderr);
  std::_Exit(kScriptErrorExit);
}
