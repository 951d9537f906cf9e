// The staged program writes the word-processor export through the export
// library beside it, which it loads on the first export; a folder without
// that library gets the export's error box and no file, and the program
// goes on.
#include <QFile>
#include <QStringLiteral>
#include <QTest>

#include "support/ExportReadBack.h"
#include "support/ScriptedProgram.h"
#include "support/SimProcess.h"

namespace {

constexpr double kScale = 0.1;
// The start-up (its initialisation box answered, as an analyst would),
// two exports from the report page (the dialog's first filter: the
// word-processor file), then the exit.
const char kExportTwice[] =
    "wait-window ASCInitForm\n"
    "click ASCInitForm/btnStart\n"
    "wait-startup\n"
    "trigger ReportBtn\n"
    "answer-file first.odt\n"
    "trigger ExportItem\n"
    "answer-file second.odt\n"
    "trigger ExportItem\n"
    "quit\n";

}  // namespace

class tst_ExportLibrary : public QObject {
  Q_OBJECT

  scripted::RunsFolder base_;

 private slots:
  void initTestCase() { QVERIFY2(base_.Ready(QStringLiteral("libQeltoExport.so")), "build the Qelto target first"); }

  void exportsThroughTheLibraryBesideTheProgram_data() {
    QTest::addColumn<bool>("library");
    QTest::newRow("beside the program") << true;
    QTest::newRow("missing") << false;
  }
  void exportsThroughTheLibraryBesideTheProgram() {
    QFETCH(bool, library);
    SimProcess sim(QStringLiteral(QELTO_SIM_PATH), kScale);
    QVERIFY(sim.Start());
    const QString folder =
        scripted::MakeFolder(base_.path(), QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'),
                             sim.PtyPath(), kExportTwice);
    if (!library) QVERIFY(QFile::remove(folder + QStringLiteral("/libQeltoExport.so")));
    const scripted::Run run = scripted::RunProgram(sim, folder, kScale);
    const QString log = run.log.join(u'\n');
    QVERIFY2(run.exitCode == 0, qPrintable(log));
    QVERIFY2(run.log.filter(QStringLiteral("script-error")).isEmpty(), qPrintable(log));
    QCOMPARE(run.log.filter(QStringLiteral("save\t")).size(), 2);
    const QStringList errors = run.log.filter(QStringLiteral("Word-processor file cannot be created"));
    for (const char* name : {"first.odt", "second.odt"}) {
      const QString path = folder + u'/' + QLatin1String(name);
      if (library) {
        // The package carries the part only the library adds.
        QVERIFY2(ZipPart(path, "styles.xml").contains("style:page-layout"), name);
        QVERIFY2(ZipPart(path, "META-INF/manifest.xml").contains("manifest:full-path=\"styles.xml\""), name);
      } else {
        QVERIFY2(!QFile::exists(path), name);
      }
    }
    QCOMPARE(errors.size(), library ? 0 : 2);
  }
};

QTEST_MAIN(tst_ExportLibrary)
#include "tst_ExportLibrary.moc"
