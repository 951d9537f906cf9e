// A page laid out when first shown: left out of its tab widget's size until
// then, and afterwards laid out as it would have been, with its widgets
// where code and scripts find them.
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QTest>
#include <QWidget>

#include "widgets/LayOutWhenShown.h"

class tst_LayOutWhenShown : public QObject {
  Q_OBJECT

 private slots:
  void hiddenTabIsLaidOutOnFirstShow() {
    QTabWidget tabs;
    tabs.addTab(new QLabel(QStringLiteral("first")), QStringLiteral("A"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Page"));
    auto* layout = new QVBoxLayout(page);
    auto* big = new QPushButton(QStringLiteral("big"), page);
    big->setObjectName(QStringLiteral("Big"));
    big->setMinimumSize(900, 700);
    layout->addWidget(big);
    auto* neverShown = new QLabel(QStringLiteral("hidden"), page);
    neverShown->setObjectName(QStringLiteral("NeverShown"));
    layout->addWidget(neverShown);
    neverShown->hide();
    // A widget the page places itself, outside the layout.
    auto* placed = new QPushButton(QStringLiteral("placed"), page);
    placed->setObjectName(QStringLiteral("Placed"));
    placed->setGeometry(0, 0, 60, 20);
    tabs.addTab(page, QStringLiteral("B"));
    LayOutWhenShown(page);

    // Not measured with the shown tab.
    QVERIFY(tabs.minimumSizeHint().width() < 900);
    tabs.resize(400, 300);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    QVERIFY(tabs.minimumSizeHint().width() < 900);
    QVERIFY(!big->isVisible());
    // Found under the page by name, as before.
    QCOMPARE(page->findChild<QPushButton*>(QStringLiteral("Big")), big);
    QVERIFY(page->isAncestorOf(big) && page->isAncestorOf(neverShown));

    tabs.setCurrentIndex(1);
    QVERIFY(big->isVisible());
    QVERIFY(!neverShown->isVisible());
    // Laid out before it paints: the page's layout holds it at its size.
    QVERIFY(big->width() >= 900 && big->height() >= 700);
    QVERIFY(tabs.minimumSizeHint().width() >= 900);
    // The placed widget stays above the content, where a click finds it.
    QVERIFY(placed->isVisible());
    QCOMPARE(page->childAt(5, 5), static_cast<QWidget*>(placed));
  }

  // A page already shown (the current tab of a shown widget) is left showing.
  void shownPageStaysShown() {
    QTabWidget tabs;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(QStringLiteral("shown"), page);
    layout->addWidget(label);
    tabs.addTab(page, QStringLiteral("A"));
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    LayOutWhenShown(page);
    QVERIFY(label->isVisible());
    LayOutWhenShown(nullptr);
  }
};

QTEST_MAIN(tst_LayOutWhenShown)
#include "tst_LayOutWhenShown.moc"
