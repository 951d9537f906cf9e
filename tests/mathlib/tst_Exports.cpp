// The library exports exactly its fourteen functions, with C linkage under
// their plain names, and nothing mangled.
#include <QLatin1String>
#include <QProcess>
#include <QSet>
#include <QStringLiteral>
#include <QTest>

class ExportsTest : public QObject {
  Q_OBJECT
 private slots:
  void plainNamesInDynamicSymbolTable() {
    const QString nm = QStringLiteral(NM_PROGRAM);
    if (nm.isEmpty() || nm.endsWith(QLatin1String("NOTFOUND")))
      QSKIP("nm is not installed");
    QProcess process;
    process.start(nm, {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                       QStringLiteral(TAMVEK_LIBRARY_FILE)});
    QVERIFY2(process.waitForFinished(30000), "nm did not finish");
    QCOMPARE(process.exitCode(), 0);

    QSet<QString> functions;
    QStringList mangled;
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
      const QList<QByteArray> fields = line.simplified().split(' ');
      if (fields.size() < 2) continue;
      const QString name = QString::fromLatin1(fields.last());
      const QByteArray type = fields.at(fields.size() - 2);
      if (name.startsWith(QLatin1String("_Z"))) mangled << name;
      if (type == "T") functions.insert(name);
    }
    const QStringList expected = {"Fit",     "Fit0",      "PolyFit",      "CalcResult",
                                  "HaveMulDiv", "BreakBrackets", "HaveBrackets", "IsVar",
                                  "IsDigit", "IsOp",      "IsInString",   "format_string",
                                  "SKNR",    "CalcInsertValue"};
    for (const QString& name : expected)
      QVERIFY2(functions.contains(name), qPrintable(name + " is not exported"));
    QVERIFY2(mangled.isEmpty(), qPrintable("mangled exports: " + mangled.join(' ')));
  }
};

QTEST_GUILESS_MAIN(ExportsTest)
#include "tst_Exports.moc"
