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

#include "widgets/TManualWarnForm.h"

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
    form.ShowText(QStringLiteral("Washing flow..."));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    struct LayoutRequests : QObject {
      int count = 0;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) ++count;
        return false;
      }
    } requests;
    QWidget* panel = form.findChild<QWidget*>(QStringLiteral("RzPanel1"));
    QVERIFY(panel);
    panel->installEventFilter(&requests);
    form.installEventFilter(&requests);
    for (int frames = 0; frames < 3; ++frames) {
      const int shown = form.AnimationFrame();
      QTRY_VERIFY(form.AnimationFrame() != shown);
    }
    QCoreApplication::processEvents();
    QCOMPARE(requests.count, 0);
  }

  // A new frame paints the animation alone: neither the panel around it nor
  // the window is painted again behind it.
  void framePaintsTheAnimationAlone() {
    TManualWarnForm form;
    form.ShowText(QStringLiteral("Washing flow..."));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    struct Paints : QObject {
      QMap<QString, int> count;
      bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count[object->objectName()];
        return false;
      }
    } paints;
    for (auto* name : {"RzPanel1", "RzAnimator1"}) {
      QWidget* widget = form.findChild<QWidget*>(QString::fromLatin1(name));
      QVERIFY(widget);
      widget->installEventFilter(&paints);
    }
    form.installEventFilter(&paints);
    for (int frames = 0; frames < 3; ++frames) {
      const int shown = form.AnimationFrame();
      QTRY_VERIFY(form.AnimationFrame() != shown);
    }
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
