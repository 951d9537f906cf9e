// The busy window: its size and place, its text, its progress bar and its
// animation.
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMap>
#include <QPlainTextEdit>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>

#include <initializer_list>

#include "widgets/TManualWarnForm.h"

namespace {
// Events of one type that the window and some of its parts receive, by the
// receiver's name.
struct EventCount : QObject {
  explicit EventCount(QEvent::Type type) : type(type) {}
  // Watches the window and its parts of these names; false if one is missing.
  bool Watch(QWidget& form, std::initializer_list<const char*> parts) {
    for (const char* name : parts) {
      QWidget* widget = form.findChild<QWidget*>(QString::fromLatin1(name));
      if (!widget) return false;
      widget->installEventFilter(this);
    }
    form.installEventFilter(this);
    return true;
  }
  int Total() const {
    int total = 0;
    for (int n : count) total += n;
    return total;
  }
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == type) ++count[object->objectName()];
    return false;
  }
  const QEvent::Type type;
  QMap<QString, int> count;
};

// Shows the window with a text and handles its first events; false if it
// was never exposed.
bool ShowAndSettle(TManualWarnForm& form) {
  form.ShowText(QStringLiteral("Washing flow..."));
  if (!QTest::qWaitForWindowExposed(&form)) return false;
  QCoreApplication::processEvents();
  return true;
}

// Waits until the animation has moved on `frames` times; false if it stood.
bool WaitForFrames(TManualWarnForm& form, int frames) {
  for (int i = 0; i < frames; ++i) {
    const int shown = form.AnimationFrame();
    if (!QTest::qWaitFor([&] { return form.AnimationFrame() != shown; })) return false;
  }
  return true;
}
}  // namespace

class tst_ManualWarnForm : public QObject {
  Q_OBJECT
 private slots:
  void layout() {
    TManualWarnForm form;
    QCOMPARE(form.size(), QSize(267, 182));
    QVERIFY(form.isHidden());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(form.pos(), QPoint(area.left() + (area.width() - 267) / 2, area.top() + (area.height() - 182) / 3));
    auto* text = form.findChild<QPlainTextEdit*>(QStringLiteral("WarningText"));
    QVERIFY(text);
    QCOMPARE(text->font().pointSize(), 11);
    QCOMPARE(form.Text(), QStringLiteral("Please Wait..."));
    QCOMPARE(form.Progress(), -1);
  }

  void secondTextReplacesFirst() {
    TManualWarnForm form;
    form.ShowText(QStringLiteral("First carrier liq...."));
    QVERIFY(form.isVisible());
    form.ShowText(QStringLiteral("Sampling..."));
    QCOMPARE(form.Text(), QStringLiteral("Sampling..."));
  }

  void progress() {
    TManualWarnForm form;
    const struct {
      double fraction;
      int percent;
    } cases[] = {{0, 0}, {0.999, 99}, {1, 100}, {0.5, 50}, {1.5, 100}, {-0.2, 0}};
    for (const auto& c : cases) {
      form.SetProgress(c.fraction);
      QCOMPARE(form.Progress(), c.percent);
    }
  }

  void animates() {
    TManualWarnForm form;
    form.ShowText(QStringLiteral("Washing flow..."));
    const int first = form.AnimationFrame();
    QTRY_VERIFY(form.AnimationFrame() != first);
  }

  // A new frame repaints the animation's own area: the window's layout is
  // not asked again (the pictures were drawn anew and laid out ten times a
  // second before).
  void animationLeavesTheLayoutAlone() {
    TManualWarnForm form;
    QVERIFY(ShowAndSettle(form));
    EventCount requests(QEvent::LayoutRequest);
    QVERIFY(requests.Watch(form, {"RzPanel1"}));
    QVERIFY(WaitForFrames(form, 3));
    QCoreApplication::processEvents();
    QCOMPARE(requests.Total(), 0);
  }

  // A new frame paints the animation alone: neither the panel around it nor
  // the window is painted again behind it.
  void framePaintsTheAnimationAlone() {
    TManualWarnForm form;
    QVERIFY(ShowAndSettle(form));
    EventCount paints(QEvent::Paint);
    QVERIFY(paints.Watch(form, {"RzPanel1", "RzAnimator1"}));
    QVERIFY(WaitForFrames(form, 3));
    QTRY_VERIFY(paints.count.value(QStringLiteral("RzAnimator1")) >= 2);
    QCOMPARE(paints.count.value(QStringLiteral("RzPanel1")), 0);
    QCOMPARE(paints.count.value(QStringLiteral("ManualWarnForm")), 0);
  }

  // Hidden, the window's animation sleeps; shown again, it goes on.
  void hiddenWindowDoesNotAnimate() {
    TManualWarnForm form;
    form.ShowText(QStringLiteral("Washing flow..."));
    const int first = form.AnimationFrame();
    QTRY_VERIFY(form.AnimationFrame() != first);
    form.hide();
    auto* timer = form.findChild<QTimer*>();
    QVERIFY(timer);
    QVERIFY(!timer->isActive());
    form.show();
    QVERIFY(timer->isActive());
    const int shown = form.AnimationFrame();
    QTRY_VERIFY(form.AnimationFrame() != shown);
  }
};

QTEST_MAIN(tst_ManualWarnForm)
#include "tst_ManualWarnForm.moc"
