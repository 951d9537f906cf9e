// The printer-setup dialog: the options form of a caller, the moved OK row,
// the caption, OnClose, and the program's printer taking the choice.
#include <QComboBox>
#include <QLatin1String>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>

#include "widgets/ApplicationPrinter.h"
#include "widgets/ModalDialogs.h"
#include "widgets/TVtPrintDlgEx.h"

// Drives the printer-setup dialog without a user: a function given to SetModalRunner stands in for
// the modal loop, reads or sets the controls, clicks OK or Cancel and returns the result that
// Execute reports as true or false. In the geometry cases control goes from OnDlgShow, where the
// caller may hand over a frame, a height and a title, to the runner and then to OnClose, which
// deletes the frame. The test functions share the one printer of ApplicationPrinter, so its page
// is put back after each of them.
class tst_TVtPrintDlgEx : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    // The hook has to be in the environment before the first call of ApplicationPrinter, which is
    // the next statement.
    qputenv("QELTO_PRINT_PDF", dir_.filePath(QStringLiteral("hook.pdf")).toUtf8());
    ApplicationPrinter();
  }
  // Runs after a failed test function too. The runners capture locals of the test by reference, so
  // none may stay installed once its function has returned.
  void cleanup() {
    SetModalRunner({});
    ApplicationPrinter().setPageSize(QPageSize(QPageSize::A4));
    ApplicationPrinter().setPageOrientation(QPageLayout::Portrait);
  }

  // Handlers of every shape, answered by OK or Cancel.
  void dialogGeometryFollowsTheHandler() {
    // Frame and height vary independently: a frame may come with height 0, and a height of 40
    // without a frame.
    struct Case {
      const char* name;
      bool returnFrame;
      int frameHeight;
      const char* title;  // null: left as it came
      bool ok;
    };
    const Case cases[] = {
        {"frame of 216", true, 216, "Print", true},
        {"frame of 216, cancelled", true, 216, "Print", false},
        {"frame, height 0", true, 0, "Print", true},
        {"no frame, height 40", false, 40, "Print", false},
        {"title left as it came", true, 216, nullptr, true},
        {"no frame, nothing", false, 0, nullptr, true},
    };
    for (const Case& c : cases) {
      TVtPrintDlgEx dialog(nullptr);
      const int baseHeight = dialog.height();
      const QRect ok0 = dialog.OKBtn->geometry();
      const QRect cancel0 = dialog.CancelBtn->geometry();
      const QString caption0 = dialog.windowTitle();
      // Turns null by itself when the widget is deleted, which is how the test sees after Execute
      // that the frame is gone.
      QPointer<QWidget> frame;
      QPointer<QPushButton> narrow;  // on the OK row, another size
      QPointer<QPushButton> above;   // OK's size, another row
      int frameTopSeen = -1;
      int widthSeen = -1;
      QWidget* windowSeen = nullptr;
      dialog.OnDlgShow = [&](QObject* sender, QWidget* hDlgWnd, QString& title, QWidget*& out, int frameTop,
                             int& frameHeight, int dlgWidth) {
        QCOMPARE(sender, &dialog);
        QCOMPARE(title, caption0);
        QVERIFY(!out);
        QCOMPARE(frameHeight, 0);
        windowSeen = hDlgWnd;
        frameTopSeen = frameTop;
        widthSeen = dlgWidth;
        narrow = new QPushButton(hDlgWnd);
        narrow->setGeometry(ok0.x() - 100, ok0.y(), 60, ok0.height());
        above = new QPushButton(hDlgWnd);
        above->setGeometry(10, ok0.y() - 40, ok0.width(), ok0.height());
        if (c.returnFrame) {
          // Made without a parent; the runner checks that the dialog has adopted it by the time it
          // is shown.
          frame = new QWidget();
          out = frame;
        }
        frameHeight = c.frameHeight;
        if (c.title) title = QLatin1String(c.title);
      };
      int closes = 0;
      dialog.OnClose = [&] {
        ++closes;
        // With no frame this deletes null, which does nothing.
        delete frame;
      };
      struct Seen {
        QRect ok, cancel, frame, narrow, above;
        int height = 0;
        QString title;
        bool frameChild = false, frameBehind = false;
      } seen;
      // The geometry is copied while the dialog is up, because OnClose has deleted the frame by
      // the time Execute returns.
      SetModalRunner([&](QDialog& shown) {
        seen.ok = dialog.OKBtn->geometry();
        seen.cancel = dialog.CancelBtn->geometry();
        seen.narrow = narrow->geometry();
        seen.above = above->geometry();
        seen.height = shown.height();
        seen.title = shown.windowTitle();
        if (frame) {
          seen.frame = frame->geometry();
          // isVisibleTo asks whether the frame would show along with the dialog, so the answer
          // does not depend on the dialog being on screen.
          seen.frameChild = frame->parentWidget() == &shown && frame->isVisibleTo(&shown);
          // Qt keeps sibling widgets in stacking order, lowest first, so a smaller index means the
          // frame lies behind the OK button.
          seen.frameBehind = shown.children().indexOf(frame) < shown.children().indexOf(dialog.OKBtn);
        }
        (c.ok ? dialog.OKBtn : dialog.CancelBtn)->click();
        return shown.result();
      });
      QCOMPARE(dialog.Execute(), c.ok);
      QVERIFY2(closes == 1, c.name);
      QVERIFY2(frame.isNull(), c.name);
      QVERIFY2(windowSeen == &dialog, c.name);
      QVERIFY2(frameTopSeen == ok0.top(), c.name);
      QVERIFY2(widthSeen == dialog.width(), c.name);
      QVERIFY2(seen.title == (c.title ? QLatin1String(c.title) : caption0), c.name);
      // The extra 10 comes only with a height: 40 gives 50 even without a frame, and 0 gives 0
      // even with one.
      const int grow = c.frameHeight > 0 ? c.frameHeight + 10 : 0;
      QVERIFY2(seen.height == baseHeight + grow, c.name);
      const int rowTop = c.frameHeight > 0 ? ok0.top() + c.frameHeight + 10 : ok0.top();
      QVERIFY2(seen.ok == QRect(ok0.x(), rowTop, ok0.width(), ok0.height()), c.name);
      QVERIFY2(seen.cancel == QRect(cancel0.x(), rowTop, cancel0.width(), cancel0.height()), c.name);
      // Only OK and Cancel move down. A button that shares just OK's row, or just its size, stays
      // where the handler put it.
      QVERIFY2(seen.narrow == QRect(ok0.x() - 100, ok0.y(), 60, ok0.height()), c.name);
      QVERIFY2(seen.above == QRect(10, ok0.y() - 40, ok0.width(), ok0.height()), c.name);
      if (c.returnFrame) {
        QVERIFY2(seen.frameChild && seen.frameBehind, c.name);
        // The frame fills the whole grown dialog, not only the added strip: with 216 it is
        // baseHeight + 226 high.
        QVERIFY2(seen.frame == QRect(0, 0, dialog.width(), seen.height), c.name);
      }
    }
    // With 216: OK and Cancel at FrameTop + 226 and the dialog 226 taller
    // (covered by the first case; the arithmetic spelt out once).
    TVtPrintDlgEx dialog(nullptr);
    const int top = dialog.OKBtn->y();
    const int height = dialog.height();
    dialog.OnDlgShow = [](QObject*, QWidget*, QString&, QWidget*&, int, int& h, int) { h = 216; };
    SetModalRunner([&](QDialog&) {
      return dialog.OKBtn->y() == top + 226 && dialog.CancelBtn->y() == top + 226 && dialog.height() == height + 226
                 ? int(QDialog::Rejected)
                 : 99;
    });
    QVERIFY(!dialog.Execute());
  }

  void okMakesTheChoiceTheProgramsPrinter() {
    QPrinter& printer = ApplicationPrinter();
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
    // Touches the controls alone. Both runs below use it, so the button clicked is the only
    // difference between them.
    auto choose = [](TVtPrintDlgEx& d) {
      d.PrinterBox->setCurrentIndex(d.PrinterBox->findText(TVtPrintDlgEx::PdfPrinterName()));
      d.PaperBox->setCurrentIndex(d.PaperBox->findText(QPageSize::name(QPageSize::A5)));
      d.LandscapeBtn->setChecked(true);
    };
    {
      // Cancel leaves the printer as it was.
      TVtPrintDlgEx dialog(nullptr);
      SetModalRunner([&](QDialog&) {
        choose(dialog);
        dialog.CancelBtn->click();
        return dialog.result();
      });
      QVERIFY(!dialog.Execute());
      QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
      QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
    }
    TVtPrintDlgEx dialog(nullptr);
    // findText gives -1 for a missing entry, and choose would then clear the box instead of
    // picking the PDF printer.
    QVERIFY(dialog.PrinterBox->findText(TVtPrintDlgEx::PdfPrinterName()) >= 0);
    SetModalRunner([&](QDialog&) {
      choose(dialog);
      dialog.OKBtn->click();
      return dialog.result();
    });
    QVERIFY(dialog.Execute());
    // The reference was taken before either dialog opened, so these checks show that OK changed
    // the existing printer object.
    QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A5);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // The next dialog opens on the printer's settings.
    TVtPrintDlgEx again(nullptr);
    // Read without Execute: the constructor alone has to fill the controls from the printer.
    QCOMPARE(again.PaperBox->currentText(), QPageSize::name(QPageSize::A5));
    QVERIFY(again.LandscapeBtn->isChecked());
  }
};

QTEST_MAIN(tst_TVtPrintDlgEx)
#include "tst_TVtPrintDlgEx.moc"
