// Clipboard and bitmap-file output of the chart.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSize>
#include <QStringLiteral>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "controls/TMyPlot.h"
#include "foundation/Constants.h"

// Draws charts into bitmap files and onto the clipboard, then checks success, size and the corner
// pixels that show a bevel or border. The file tests work in a QTemporaryDir, which deletes itself
// with its contents, and look for leftovers after a failure. The current directory, program folder
// and station variable belong to the whole process, so a test that changes them puts them back.
class PlotOutputTest : public QObject {
  Q_OBJECT
 private slots:
  void saveToBitmapFile_data();
  void saveToBitmapFile();
  void stationFolderNotMadeThroughALink();
  void clipboardImageHasNoBevel();
  void clipboardKeepsBorder();
};

void PlotOutputTest::saveToBitmapFile_data() {
  QTest::addColumn<QString>("relative");  // "" marks a bare file name
  QTest::addColumn<bool>("ok");
  QTest::newRow("existing folder") << "plot.bmp" << true;
  QTest::newRow("one missing level is created") << "new/plot.bmp" << true;
  // Only the last folder of the path is created; with two levels missing the save fails and makes
  // neither.
  QTest::newRow("missing parent fails") << "missing/new/plot.bmp" << false;
  QTest::newRow("bare name fails") << "" << false;
}

void PlotOutputTest::saveToBitmapFile() {
  QFETCH(QString, relative);
  QFETCH(bool, ok);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  TMyPlot plot;
  plot.resize(320, 180);
  plot.SetBevelOuter(bvRaised);
  const QString path = relative.isEmpty() ? QStringLiteral("qelto-bare-name-test.bmp") : dir.filePath(relative);
  const QString cwd = QDir::currentPath();
  QDir::setCurrent(dir.path());  // a bare name must not land here either
  const bool saved = plot.SaveToBitmapFile(path);
  // Put back before the first check, because a failed QCOMPARE leaves the function at once and the
  // temporary folder is then deleted.
  QDir::setCurrent(cwd);
  QCOMPARE(saved, ok);
  const QString written = relative.isEmpty() ? dir.filePath(path) : path;
  QCOMPARE(QFileInfo::exists(written), ok);
  if (!ok) {
    // An empty listing rules out both a partial file and a folder made on the way.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    return;
  }
  QImage image;
  QVERIFY(image.load(written, "BMP"));
  QCOMPARE(image.size(), QSize(320, 180));
  QCOMPARE(image.pixelColor(0, 0), ToQColor(clBtnHighlight));  // bevels stay in files
  // Saving draws on another canvas for a while; afterwards the plot must draw on itself again.
  QCOMPARE(plot.DCanvas(), static_cast<QPaintDevice*>(&plot));
}

// In the station the missing folder is made without following a link on
// the way to it: nothing is made outside the station.
void PlotOutputTest::stationFolderNotMadeThroughALink() {
  QTemporaryDir dir;
  const QString station = dir.filePath("station");
  const QString outside = dir.filePath("outside");
  QVERIFY(QDir().mkpath(station) && QDir().mkpath(outside) && QDir().mkpath(dir.filePath("tree/Software/Qelto")));
  // The link's target exists, so a plain mkdir of Pictures/new would succeed and make the folder
  // in outside.
  QVERIFY(QFile::link(outside, station + "/Pictures"));
  qputenv("QELTO_STATION_DIR", QFile::encodeName(station));
  SetProgramFolder(dir.filePath("tree/Software/Qelto"));
  // A guard, since a failed QVERIFY returns early.
  const auto restore = qScopeGuard([] {
    SetProgramFolder(QString());
    qunsetenv("QELTO_STATION_DIR");
  });
  TMyPlot plot;
  plot.resize(320, 180);
  QString error;
  QVERIFY(!plot.SaveToBitmapFile(station + "/Pictures/new/plot.bmp", &error));
  // The message names the link itself, not the file asked for.
  QVERIFY2(error.contains(station + "/Pictures is a symbolic link"), qPrintable(error));
  QCOMPARE(QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void PlotOutputTest::clipboardImageHasNoBevel() {
  TMyPlot plot;
  plot.SetBevelOuter(bvLowered);
  plot.SetBevelInner(bvRaised);
  plot.CopyToClipboard();
  const QImage copied = QGuiApplication::clipboard()->image();
  QCOMPARE(copied.size(), QSize(400, 200));
  // A lowered outer bevel would put the shadow colour here, as the screen picture below does.
  QCOMPARE(copied.pixelColor(0, 0), ToQColor(clBtnFace));
  QCOMPARE(copied.pixelColor(1, 1), ToQColor(clBtnFace));
  QCOMPARE(plot.BevelOuter(), bvLowered);
  QCOMPARE(plot.BevelInner(), bvRaised);
  QCOMPARE(plot.DCanvas(), static_cast<QPaintDevice*>(&plot));
  // On screen each bevel is one pixel wide: the outer one shows at (0, 0), the inner one at (1,
  // 1).
  const QImage screen = plot.grab().toImage();
  QCOMPARE(screen.pixelColor(0, 0), ToQColor(clBtnShadow));
  QCOMPARE(screen.pixelColor(1, 1), ToQColor(clBtnHighlight));
}

// Unlike the bevels, the single border is part of the copied picture.
void PlotOutputTest::clipboardKeepsBorder() {
  TMyPlot plot;
  plot.SetBorderStyle(bsSingle);
  plot.CopyToClipboard();
  const QImage copied = QGuiApplication::clipboard()->image();
  QCOMPARE(copied.pixelColor(0, 0), ToQColor(clBtnShadow));
}

QTEST_MAIN(PlotOutputTest)
#include "tst_PlotOutput.moc"
