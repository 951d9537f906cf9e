// The chart library's loader in a process that does not link the library
// and a program folder without it: it answers the reason every time and
// every chart call is harmless.
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "foundation/Constants.h"
#include "widgets/ChartLibrary.h"

class tst_ChartLibrary : public QObject {
  Q_OBJECT

  QTemporaryDir folder_;

 private slots:
  void initTestCase() {
    QVERIFY(folder_.isValid());
    SetProgramFolder(folder_.path());
  }
  void cleanupTestCase() { SetProgramFolder(QString()); }

  void missingLibraryIsReportedAndChartsAreNotMade() {
    for (int attempt = 0; attempt < 2; ++attempt) {
      QString why;
      QVERIFY(!ChartLibrary::Load(&why));
      QVERIFY2(why.startsWith(QStringLiteral("the chart library cannot be loaded: ")), qPrintable(why));
      QVERIFY2(why.contains(QStringLiteral("libQeltoCharts.so")), qPrintable(why));
    }
    QWidget parent;
    ChartSpec spec;
    spec.series = {{QStringLiteral("A"), QStringLiteral("A"), QColor()}};
    const ChartParts parts = ChartLibrary::MakeChart(spec, &parent);
    QVERIFY(!parts.chart && !parts.view && !parts.viewWidget);
    QVERIFY(parts.series.isEmpty());
    QVERIFY(parent.children().isEmpty());
    // What the windows do with the parts they got: nothing happens.
    ChartLibrary::Append(parts.series.value(0), 1, 2);
    ChartLibrary::Append(parts.series.value(0), QList<QPointF>{{1, 2}});
    ChartLibrary::ShowSeries(parts.chart, parts.series.value(0), false);
    ChartLibrary::FitValueAxis(parts.chart, {parts.series.value(0)});
    ChartLibrary::SetHorizontalRange(parts.series.value(0), 0, 1);
  }
};

QTEST_MAIN(tst_ChartLibrary)
#include "tst_ChartLibrary.moc"
