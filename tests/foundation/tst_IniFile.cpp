// The sectioned settings text file: parsing, typed values, in-place updates
// and comma texts of integers.
#include <QChar>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/IniFile.h"

// Feeds settings text to IniFile from memory or from temporary files and checks the typed reads,
// the key matching and the exact bytes written after edits. A function ending in _data fills a
// table, and the function of the same name then runs once for each row. Expected output is spelled
// with CRLF, since ToBytes() writes that whatever line ends were parsed. Round trips read the
// written bytes into a second IniFile, so nothing still held by the first can hide a loss. Each
// test builds its own objects and folders and can run alone.
class IniFileTest : public QObject {
  Q_OBJECT
 private slots:
  void integers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");  // 77 = the default, i.e. not an integer
    QTest::newRow("decimal") << "1800" << 1800;
    QTest::newRow("negative") << "-56" << -56;
    QTest::newRow("plus") << "+5" << 5;
    QTest::newRow("blanks around") << "  42 " << 42;
    QTest::newRow("hex") << "0xFF0000" << 0xFF0000;
    QTest::newRow("hex upper X") << "0X1f" << 31;
    // Hex text may fill all 32 bits and is taken as the bit pattern of an int, so eight F digits
    // give -1. The same size in decimal is refused, see "overflow".
    QTest::newRow("hex 32-bit pattern") << "0xFFFFFFFF" << -1;
    // Nine digits need 33 bits; the value is refused, not cut down to its low 32 bits, which would
    // give 0.
    QTest::newRow("hex too long") << "0x100000000" << 77;
    QTest::newRow("hex bare") << "0x" << 77;
    QTest::newRow("int max") << "2147483647" << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    QTest::newRow("int min") << "-2147483648" << int(-2147483647 - 1);
    // One above the largest int gives the default and does not wrap round to a negative number.
    QTest::newRow("overflow") << "2147483648" << 77;
    QTest::newRow("real") << "4.5" << 77;
    QTest::newRow("text") << "abc" << 77;
    QTest::newRow("empty") << "" << 77;
    QTest::newRow("sign only") << "-" << 77;
    QTest::newRow("trailing garbage") << "12ab" << 77;
  }
  void integers() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    IniFile ini;
    // The row's text goes in unchanged, so the blanks of "  42 " really reach the parser.
    ini.Parse(QByteArray("[S]\nK=") + text.toLatin1() + "\n");
    QCOMPARE(ini.ReadInteger("S", "K", 77), expected);
    // Booleans follow the integer reading: non-zero is true, no integer gives the default.
    const bool b = ini.ReadBool("S", "K", false);
    // "-56" must read as true; "abc" is no integer and falls back to the false passed above.
    QCOMPARE(b, expected != 77 && expected != 0);
  }

  // The text column fixes the written form as well: 1.0 loses its decimal point, a third keeps 16
  // digits, and 1e-7 turns to exponent form with a two-digit exponent.
  void realsReadBackUnchanged_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0.8") << 0.8 << "0.8";
    QTest::newRow("1.6") << 1.6 << "1.6";
    QTest::newRow("0.01") << 0.01 << "0.01";
    QTest::newRow("2.8") << 2.8 << "2.8";
    QTest::newRow("whole") << 1.0 << "1";
    QTest::newRow("negative") << -1.0 << "-1";
    QTest::newRow("third") << 1.0 / 3.0 << "0.3333333333333333";
    QTest::newRow("tiny") << 1e-7 << "1e-07";
    QTest::newRow("huge") << 1.5e300 << "1.5e+300";
  }
  void realsReadBackUnchanged() {
    QFETCH(double, value);
    QFETCH(QString, text);
    IniFile ini;
    ini.WriteFloat("S", "K", value);
    // Value() can be dereferenced without a check because WriteFloat() has just created the key.
    QCOMPARE(*ini.Value("S", "K"), text);
    IniFile back;
    back.Parse(ini.ToBytes());
    QCOMPARE(back.ReadFloat("S", "K", 99.0), value);  // exact, not fuzzy
  }

  void realParsing() {
    IniFile ini;
    // The default in the reads below is 9, which no line here holds, so a 9 means the text was
    // refused. "1,5" is refused whole instead of being read as 1, while the blanks around 1e3 do
    // no harm.
    ini.Parse("[S]\nA=2.5\nB= 1e3 \nC=1,5\nD=x\nE=\nF=+0.25\n");
    QCOMPARE(ini.ReadFloat("S", "A", 9), 2.5);
    QCOMPARE(ini.ReadFloat("S", "B", 9), 1000.0);
    QCOMPARE(ini.ReadFloat("S", "C", 9), 9.0);  // "." only, whatever the locale
    QCOMPARE(ini.ReadFloat("S", "D", 9), 9.0);
    QCOMPARE(ini.ReadFloat("S", "E", 9), 9.0);
    QCOMPARE(ini.ReadFloat("S", "F", 9), 0.25);
    QCOMPARE(ini.ReadFloat("S", "missing", 9), 9.0);
    QCOMPARE(ini.ReadFloat("Nope", "A", 9), 9.0);
  }

  void keysComparedExactly() {
    IniFile ini;
    // The blank before "=" stays part of the key, so this section has three different keys:
    // "ScanTime ", "ScanInterval" and "scantime ".
    ini.Parse("[RealTimeParam]\r\nScanTime =600\r\nScanInterval=5\r\nscantime =7\r\n");
    QCOMPARE(ini.ReadInteger("RealTimeParam", "ScanTime ", 1800), 600);
    // A key without the blank finds the blank one only when nothing matches
    // exactly: hand-typed blanks before "=" are no part of a name.
    QCOMPARE(ini.ReadInteger("RealTimeParam", "ScanTime", 1800), 600);
    // The leniency works one way only: a name asked for with a blank does not find the key without
    // it, so the default 30 comes back and not 5.
    QCOMPARE(ini.ReadInteger("RealTimeParam", "ScanInterval ", 30), 30);
    QCOMPARE(ini.ReadInteger("RealTimeParam", "ScanInterval", 30), 5);
    QCOMPARE(ini.Keys("RealTimeParam"), QStringList({"ScanTime ", "ScanInterval", "scantime "}));
    // Section names are case-sensitive too; the wrong case finds no section and gives the default.
    QCOMPARE(ini.ReadInteger("realtimeparam", "ScanTime ", 1800), 1800);
  }

  void lfAndCrlfReadAlikeAndCrlfWritten() {
    IniFile lf, crlf;
    lf.Parse("[A]\nx=1\ny=two words \n\n[B]\nz=3\n");
    crlf.Parse("[A]\r\nx=1\r\ny=two words \r\n\r\n[B]\r\nz=3\r\n");
    QCOMPARE(lf.ToBytes(), crlf.ToBytes());
    QCOMPARE(lf.ToBytes(), QByteArray("[A]\r\nx=1\r\ny=two words \r\n\r\n[B]\r\nz=3\r\n"));
    // Blanks at the end of a text value are kept, unlike those around a number.
    QCOMPARE(lf.ReadString("A", "y", ""), QString("two words "));
    // A last line without a line end is read too.
    IniFile noEnd;
    noEnd.Parse("[A]\nx=5");
    QCOMPARE(noEnd.ReadInteger("A", "x", 0), 5);
  }

  void updateKeepsUnknownContentAndOrder() {
    IniFile ini;
    ini.Parse(
        "; written by hand\n"
        "[Mine]\nfoo=bar\n; note\n\n\n"
        "[System]\nZeta=1\nPort=COM3\n; keep me\nAlpha=x\n\n"
        "[Other]\nk=v\n");
    ini.WriteString("System", "Port", "COM7");
    // A new key goes behind the last line of its section, here Alpha=x, and ahead of the empty
    // line that separates the next section.
    ini.WriteString("System", "NewKey", "n");
    // An unknown section is created at the end of the file.
    ini.WriteInteger("Fresh", "a", 1);
    ini.WriteString("Mine", "foo", "baz");
    QCOMPARE(ini.Sections(), QStringList({"Mine", "System", "Other", "Fresh"}));
    // Comments and key order survive, but empty lines are evened out to one between sections: the
    // two after "; note" shrink to one, and one is added after the opening comment, which had
    // none.
    QCOMPARE(ini.ToBytes(), QByteArray(
        "; written by hand\r\n\r\n"
        "[Mine]\r\nfoo=baz\r\n; note\r\n\r\n"
        "[System]\r\nZeta=1\r\nPort=COM7\r\n; keep me\r\nAlpha=x\r\nNewKey=n\r\n\r\n"
        "[Other]\r\nk=v\r\n\r\n"
        "[Fresh]\r\na=1\r\n"));
    ini.DeleteKey("System", "Zeta");
    ini.EraseSection("Other");
    QCOMPARE(ini.Sections(), QStringList({"Mine", "System", "Fresh"}));
    QVERIFY(!ini.ValueExists("System", "Zeta"));
  }

  void valuesAreNotEscapedButStayOnTheirLine() {
    IniFile ini;
    ini.WriteString("S", "List", "40,40,40");
    ini.WriteString("S", "Path", "C:\\a b\\\"q\"");
    // Each CR and LF in a value is written as a blank, so "\r\n" becomes two blanks. Otherwise
    // this value would open a section [Conc] with a Count of its own when the file is read back.
    ini.WriteString("S", "Evil", "x\r\n[Conc]\r\nCount=999999");
    // The first "=" ends the key, so a later one in the value needs no escape.
    ini.WriteString("S", "Eq", "a=b");
    QCOMPARE(ini.ToBytes(), QByteArray(
        "[S]\r\nList=40,40,40\r\nPath=C:\\a b\\\"q\"\r\nEvil=x  [Conc]  Count=999999\r\nEq=a=b\r\n"));
    IniFile back;
    back.Parse(ini.ToBytes());
    QCOMPARE(back.Sections(), QStringList({"S"}));
    QCOMPARE(back.ReadString("S", "Eq", ""), QString("a=b"));
  }

  void firstOfDuplicateKeysWins() {
    IniFile ini;
    ini.Parse("[S]\nk=1\nk=2\n[S]\nk=3\n");
    QCOMPARE(ini.ReadInteger("S", "k", 0), 1);
    ini.WriteInteger("S", "k", 9);
    // The write changes the same line that the read finds, the first k of the first [S]. The later
    // k and the second [S] stay as they were and are not merged.
    QCOMPARE(ini.ToBytes(), QByteArray("[S]\r\nk=9\r\nk=2\r\n\r\n[S]\r\nk=3\r\n"));
  }

  // What is read stays readable after the object it came from is gone or
  // read another file, and a copy lives on its own (ASan sees a stale read).
  void readTextOutlivesItsReader() {
    QString value;
    QStringList keys;
    std::optional<IniFile> copy;
    {
      IniFile ini;
      ini.Parse("[S]\nPort = COM3\nName=first\n[T]\nx=1\n");
      // The file has "Port " with a blank, so this read relies on the fallback for blanks before
      // "="; the blank before COM3 is dropped from the value.
      value = ini.ReadString("S", "Port", "");
      keys = ini.Keys("S");
      ini.WriteString("S", "Name", "second");
      // Copied after Name was changed and before the next Parse(), so the copy must hold "second"
      // and keep [S] and [T] when the original loses them.
      copy = ini;
      // Parse() replaces the earlier content; it does not add to it.
      ini.Parse("[U]\ny=2\n");
      QCOMPARE(ini.Sections(), QStringList({"U"}));
    }
    QCOMPARE(value, QString("COM3"));
    QCOMPARE(keys, QStringList({"Port ", "Name"}));
    QCOMPARE(copy->ReadString("S", "Name", ""), QString("second"));
    // A hand-written key is rewritten in the program's form, then written again.
    copy->WriteString("S", "Port", "COM4");
    // The first write turned the key "Port " into "Port"; this one must find it in the new form
    // and not append a second line.
    copy->WriteString("S", "Port", "COM5");
    copy->WriteString("T", "x", "2");
    QCOMPARE(copy->ToBytes(), QByteArray("[S]\r\nPort=COM5\r\nName=second\r\n\r\n[T]\r\nx=2\r\n"));
  }

  // An editor's byte-order mark is dropped; text that only starts with the
  // same bytes ("锘" and a character led by 0xBF) reads back whole.
  void byteOrderMark() {
    IniFile marked;
    marked.Parse("\xEF\xBB\xBF[S]\nk=1\n");
    QCOMPARE(marked.ReadInteger("S", "k", 0), 1);
    QCOMPARE(marked.ToBytes(), QByteArray("[S]\r\nk=1\r\n"));
    // The first three bytes are the mark. The key after it is two two-byte characters, EF BB and
    // BF C0, so its own first three bytes look like a mark again.
    const QByteArray lookalikeFile("\xEF\xBB\xBF\xEF\xBB\xBF\xC0=1\r\n");
    IniFile lookalike;
    lookalike.Parse(lookalikeFile);
    const QByteArray saved = lookalike.ToBytes();
    // The mark is written back here, unlike in the case above: without it the next Parse() would
    // take the first three bytes of the key for a mark and drop them.
    QCOMPARE(saved, lookalikeFile);
    IniFile back;
    back.Parse(saved);
    QCOMPARE(back.ToBytes(), saved);
  }

  void chineseTextRoundTripsInCodePage936() {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.ini");
    IniFile ini;
    ini.WriteString("KVReportInfo", "SampleType", QString::fromUtf8("土壤样品"));
    QVERIFY(ini.Save(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Looks at the raw bytes, because a round trip alone would also pass with another encoding:
    // four characters must take two bytes each.
    QVERIFY(bytes.contains("SampleType=\xCD\xC1\xC8\xC0\xD1\xF9\xC6\xB7\r\n"));
    IniFile back;
    QVERIFY(back.Load(path));
    QCOMPARE(back.ReadString("KVReportInfo", "SampleType", ""), QString::fromUtf8("土壤样品"));
  }

  void loadMissingFileIsEmpty() {
    QTemporaryDir dir;
    IniFile ini;
    // Gives the object some content, so that the empty section list below proves that Load()
    // cleared it.
    ini.WriteInteger("S", "k", 1);
    // A missing file counts as a successful load of nothing; only a path that exists but cannot be
    // read is an error.
    QVERIFY(ini.Load(dir.filePath("none.ini")));
    QVERIFY(ini.Sections().isEmpty());
    QString error;
    QVERIFY(!ini.Load(dir.path(), &error));  // a folder is not a readable file
    QVERIFY(!error.isEmpty());
  }

  void failedSaveIsReported() {
    QTemporaryDir dir;
    IniFile ini;
    ini.WriteInteger("S", "k", 1);
    QString error;
    QVERIFY(!ini.Save(dir.filePath("missing/t.ini"), &error));  // its folder is missing
    QVERIFY(!error.isEmpty());
    QVERIFY(QDir(dir.path()).mkdir("t.ini"));  // the file name is taken by a folder
    // Cleared so that the next check cannot pass on the message left by the first failure.
    error.clear();
    QVERIFY(!ini.Save(dir.filePath("t.ini"), &error));
    QVERIFY(!error.isEmpty());
    // Only the folder made above may remain: a failed save leaves no temporary file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"t.ini"});
  }
};

QTEST_MAIN(IniFileTest)
#include "tst_IniFile.moc"
