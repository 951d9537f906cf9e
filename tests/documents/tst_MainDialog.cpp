// The main dialog offscreen: pages and page buttons, what pages keep, the
// drag band, Esc, the painted banner and title, the lists in the boxes.
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPoint>
#include <QSize>
#include <QStringLiteral>
#include <QTest>

#include "DocumentsFixture.h"
#include "documents/CChildAddDlg.h"
#include "documents/CChildHelpDlg.h"
#include "documents/CChildViewDlg.h"
#include "documents/CComboBoxXP.h"
#include "documents/ClumiscribeDlg.h"
#include "documents/SkinButton.h"
#include "support/ScriptedPresenter.h"

// Drives a ClumiscribeDlg through simulated clicks and keys and then reads back its pages, its
// drag counter and the image of its background. Each slot builds its own DocumentsFixture,
// ScriptedPresenter and dialog, in that order, so no state passes from one slot to the next. The
// fixture has to come first, because the boxes are already filled when the dialog's constructor
// returns. An empty list of presenter texts means that no message was shown.
class TestMainDialog : public QObject {
  Q_OBJECT

 private slots:
  void pageButtonsSwitchPersistentPages() {
    DocumentsFixture fx;
    ScriptedPresenter presenter;
    ClumiscribeDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.size(), QSize(855, 666));
    QWidget* pages[] = {dlg.AddPage(), dlg.SearchPage(), dlg.HelpPage()};
    SkinButton* buttons[] = {dlg.AddPageButton(), dlg.SearchPageButton(), dlg.HelpPageButton()};
    const auto expectShown = [&](int shown) {
      for (int i = 0; i < 3; ++i) {
        QCOMPARE(pages[i]->isVisible(), i == shown);
        QCOMPARE(buttons[i]->isEnabled(), i != shown);
      }
    };
    expectShown(0);  // the add page first
    dlg.AddPage()->KeywordsEdit()->setText(QStringLiteral("kept text"));
    dlg.SearchPage()->CategoryBox()->setCurrentIndex(2);
    // Starting from page 0, this order makes each of the six possible changes between two pages
    // once: 0-1, 1-2, 2-0, 0-2, 2-1 and 1-0. It ends on the add page, where it began.
    for (int target : {1, 2, 0, 2, 1, 0}) {
      QTest::mouseClick(buttons[target], Qt::LeftButton);
      expectShown(target);
    }
    QCOMPARE(dlg.AddPage()->KeywordsEdit()->text(), QStringLiteral("kept text"));
    QCOMPARE(dlg.SearchPage()->CategoryBox()->currentIndex(), 2);
    // Every page's boxes were filled from the lists: "未选择" and the names.
    QCOMPARE(dlg.AddPage()->CategoryBox()->count(), 1 + dlg.Lists().categoryIds.Size());
    QCOMPARE(dlg.AddPage()->ElementBox()->itemText(0), QStringLiteral("未选择"));
    // Shows that the lists were really read: with empty lists the count check above would hold as
    // 1 = 1 + 0.
    QVERIFY(dlg.Lists().elementIds.Size() > 0);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("资源管理"));
    // The mark by which the menu look recognises a window; tst_OwnerDrawn sets the same property
    // by hand.
    QCOMPARE(dlg.property("XPWndProp_MenuXP").toInt(), 1);
    QVERIFY(QFileInfo(fx.Backup()).isDir());
    QVERIFY(presenter.Texts().isEmpty());
    QTest::mouseClick(dlg.ExitButton(), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
  }

  void dragBandAndEsc() {
    DocumentsFixture fx;
    ScriptedPresenter presenter;
    ClumiscribeDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Row 31 is the first one below the drag band and row 30 the last one inside it, so this pair
    // of clicks pins the edge. The count goes up on the press.
    QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(400, 31));
    QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(400, 31));
    QCOMPARE(dlg.DragStarts(), 0);
    QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(400, 30));
    QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(400, 30));
    QCOMPARE(dlg.DragStarts(), 1);
    QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(400, 0));
    QCOMPARE(dlg.DragStarts(), 2);

    // Esc on every page and on the dialog leaves everything as it is.
    for (SkinButton* button : {dlg.SearchPageButton(), dlg.HelpPageButton(), dlg.AddPageButton()}) {
      QTest::mouseClick(button, Qt::LeftButton);
      QWidget* page = dlg.AddPage()->isVisible()      ? static_cast<QWidget*>(dlg.AddPage())
                      : dlg.SearchPage()->isVisible() ? static_cast<QWidget*>(dlg.SearchPage())
                                                      : static_cast<QWidget*>(dlg.HelpPage());
      // The key goes where a user's key would go, to the focused child, or to the page itself if
      // it has none. The dialog then gets its own Esc, since a child may use up the first one.
      QWidget* target = page->focusWidget() ? page->focusWidget() : page;
      QTest::keyClick(target, Qt::Key_Escape);
      QTest::keyClick(&dlg, Qt::Key_Escape);
      QVERIFY(dlg.isVisible());
      QVERIFY(page->isVisible());
    }
    dlg.AddPage()->KeywordsEdit()->setFocus();
    QTest::keyClick(dlg.AddPage()->KeywordsEdit(), Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
    // QDialog::Rejected is 0 as well, so this rules out an accepted close, while the visibility
    // check rules out a rejected one.
    QCOMPARE(dlg.result(), 0);
  }

  void bannerAndTitleArePainted() {
    DocumentsFixture fx;
    ScriptedPresenter presenter;
    ClumiscribeDlg dlg;
    const QImage image = dlg.RenderBackground();
    QCOMPARE(image.pixelColor(5, 150), QColor(242, 242, 242));
    QCOMPARE(image.pixelColor(5, 141), QColor(242, 242, 242));
    // The banner: a horizontal band, the same colour across each row.
    QVERIFY(image.pixelColor(5, 100) != QColor(242, 242, 242));
    QCOMPARE(image.pixelColor(5, 100), image.pixelColor(600, 100));
    QCOMPARE(image.pixelColor(0, 139), image.pixelColor(854, 139));
    QVERIFY(image.pixelColor(5, 10) != image.pixelColor(5, 130));
    // The title starts at (width / 2 - 40, 3) in a 20-pixel font.
    const int left = dlg.width() / 2 - 40;
    int textPixels = 0, outside = 0;
    const QColor band = image.pixelColor(left - 5, 12);
    // Without text a banner row has one colour across, so a pixel that differs from column 5 of
    // its own row belongs to the title. The scan reaches 40 pixels left of the title's start to
    // catch text drawn too early.
    for (int y = 0; y < 40; ++y)
      for (int x = left - 40; x < left + 140; ++x)
        if (image.pixelColor(x, y) != image.pixelColor(5, y)) {
          if (x >= left && y >= 3 && y < 3 + 28) ++textPixels;  // one line of a 20-pixel font
          else ++outside;
        }
    QVERIFY(textPixels > 50);
    QCOMPARE(outside, 0);
    QVERIFY(band.isValid());
  }

  void noDatabaseOffersOnlyNothingChosen() {
    // With false the fixture comes without a database file, so the one entry left in a box is the
    // "nothing chosen" one.
    DocumentsFixture fx(false);
    ScriptedPresenter presenter;
    ClumiscribeDlg dlg;
    QCOMPARE(dlg.AddPage()->CategoryBox()->count(), 1);
    QCOMPARE(dlg.SearchPage()->ElementBox()->count(), 1);
    QVERIFY(presenter.Texts().isEmpty());
    // SQLite creates a missing file on a plain open, so this shows that filling the lists left no
    // empty database behind.
    QVERIFY(!QFile::exists(fx.Database()));
  }
};

QTEST_MAIN(TestMainDialog)
#include "tst_MainDialog.moc"
