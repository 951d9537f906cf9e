// The help binding: the default file, context numbers and silent absence.
#include <QStringLiteral>
#include <QTest>

#include "shell/HtmlHelp.h"

// Drives the help binding through a viewer callback set by each test, so the return values and the
// recorded calls show whether a request got through. InitHtmlHelp gives the default file,
// ShowHtmlHelp passes a file and a context number to the viewer, and FreeHtmlHelp ends that. The
// viewer and the default file outlive a test function, so cleanup resets both.
class tst_HtmlHelp : public QObject {
  Q_OBJECT

  struct Call {
    QString file;
    int context;
  };

 private slots:
  void cleanup() {
    FreeHtmlHelp();
    HtmlHelp::SetViewerForTesting({});
  }

  void showsTheGivenOrTheDefaultFile() {
    QList<Call> calls;
    HtmlHelp::SetViewerForTesting([&calls](const QString& file, int context) {
      calls.append({file, context});
      return true;
    });
    QCOMPARE(InitHtmlHelp(QStringLiteral("/q/QeltoHelp.chm")), 1);
    QCOMPARE(HtmlHelp::DefaultFile(), QStringLiteral("/q/QeltoHelp.chm"));
    // An empty file name selects the file given to InitHtmlHelp; a name passed in the call wins
    // for that call.
    QCOMPARE(ShowHtmlHelp(nullptr, HH_HELP_CONTEXT, 77, QString()), 1);
    QCOMPARE(ShowHtmlHelp(nullptr, HH_HELP_CONTEXT, 5, QStringLiteral("/other.chm")), 1);
    QCOMPARE(ShowHtmlHelp(nullptr, 0, 9, QString()), 1);  // another command: no topic
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls[0].file, QStringLiteral("/q/QeltoHelp.chm"));
    QCOMPARE(calls[0].context, 77);
    QCOMPARE(calls[1].file, QStringLiteral("/other.chm"));
    QCOMPARE(calls[2].context, 0);
  }

  void absentViewerIsSilent() {
    HtmlHelp::SetViewerForTesting({});
    QCOMPARE(InitHtmlHelp(QStringLiteral("/q/QeltoHelp.chm")), 0);
    QCOMPARE(ShowHtmlHelp(nullptr, HH_HELP_CONTEXT, 1, QString()), 0);
  }

  void failedStartAndFreedHelpGiveZero() {
    int calls = 0;
    HtmlHelp::SetViewerForTesting([&calls](const QString&, int) {
      ++calls;
      return false;
    });
    InitHtmlHelp(QStringLiteral("/q/QeltoHelp.chm"));
    QCOMPARE(ShowHtmlHelp(nullptr, HH_HELP_CONTEXT, 1, QString()), 0);
    FreeHtmlHelp();
    QCOMPARE(ShowHtmlHelp(nullptr, HH_HELP_CONTEXT, 1, QString()), 0);
    // The one call belongs to the show before FreeHtmlHelp; the show after it returned 0 without
    // reaching the viewer.
    QCOMPARE(calls, 1);
  }
};

QTEST_MAIN(tst_HtmlHelp)
#include "tst_HtmlHelp.moc"
