// The program's printer with the PDF hook: it counts as installed, has no
// unprintable margin, and what is printed on it lands in the file.
#include <QFile>
#include <QIODevice>
#include <QPoint>
#include <QTest>

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "support/ScriptedPresenter.h"
#include "widgets/ApplicationPrinter.h"

class tst_ApplicationPrinter : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString pdf_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    pdf_ = dir_.filePath("out.pdf");
    // Before the program's printer is first asked for.
    qputenv("QELTO_PRINT_PDF", pdf_.toLocal8Bit());
  }

  void pdfHookIsAnInstalledPrinter() {
    ScriptedPresenter presenter;
    QVERIFY(CheckPrinter());
    QVERIFY(presenter.Texts().isEmpty());
    QPrinter& printer = ApplicationPrinter();
    QCOMPARE(&printer, &ApplicationPrinter());
    QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
    QCOMPARE(printer.outputFileName(), pdf_);
    QCOMPARE(PrinterPhysicalOffset(), QPoint(0, 0));
    {
      QPainter painter;
      QVERIFY(painter.begin(&printer));
      painter.drawText(100, 100, "Hook page one");
      QVERIFY(printer.newPage());
      painter.drawText(100, 100, "Hook page two");
      painter.end();
    }
    QFile file(pdf_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page>") +
                 bytes.count("/Type /Page "),
             2);
  }
};

QTEST_MAIN(tst_ApplicationPrinter)
#include "tst_ApplicationPrinter.moc"
