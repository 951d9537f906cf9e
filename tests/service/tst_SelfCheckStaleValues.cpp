// The module tests of the self-diagnosis wizard when the instrument goes on
// answering but its values stop coming: the read-backs stopped, or the live
// stream stopped, at the start of the module tests.  The status and the
// live acquisition still hold the last values from before; no item whose
// values did not come after its command gets "Normal" or "Abnormal", on
// its pane or in the report: it says "not tested (no new reading)", and no
// value is printed for it.
#include <QLatin1String>
#include <QStringList>
#include <QStringLiteral>
#include <QTest>

#include <QLabel>
#include <QLineSeries>
#include <QTableWidget>

#include "SelfFormFixture.h"

namespace {

const QString kNoReading = QStringLiteral("not tested (no new reading)");

// What a row names as stale: "pane NAME" (a label of the wizard),
// "lamp cells" (the current table's cells of the channels), or "report
// TEXT" (a line of the report, CR LF added).
bool Holds(TSelfForm& form, const QString& what, QString* shown) {
  if (what.startsWith(QLatin1String("pane "))) {
    const auto* label = form.findChild<QLabel*>(what.mid(5));
    *shown = label ? label->text() : QStringLiteral("(no such pane)");
    return label && label->text() == kNoReading;
  }
  if (what == QLatin1String("lamp cells")) {
    const QTableWidget* table = Widgets(form).lvLamp1;
    for (int k = 0; k < 5; ++k)
      for (int c = 1; c <= 3; ++c)
        if (table->item(k, c)->text() != kNoReading) {
          *shown = table->item(k, c)->text();
          return false;
        }
    return true;
  }
  const QString report = form.ReportText();
  const QString line = what.mid(7);
  // What the report has under the same label.
  *shown = report.mid(report.indexOf(line.left(line.indexOf(u':') + 1)), line.size() + 40);
  return report.contains(line + QStringLiteral("\r\n"));
}

}  // namespace

class tst_SelfCheckStaleValues : public QObject {
  Q_OBJECT

 private slots:
  void valuesStopped_data();
  void valuesStopped();
};

void tst_SelfCheckStaleValues::valuesStopped_data() {
  QTest::addColumn<int>("test");
  QTest::addColumn<QString>("stopped");  // "read-backs" or "stream"
  QTest::addColumn<QStringList>("stale");
  QTest::addColumn<QStringList>("absent");  // report texts that must not appear

  QTest::newRow("light source, read-backs")
      << 1 << "read-backs"
      << QStringList{"lamp cells", "pane strLampChangeState",
                     "report +Exchange lamp function:  not tested (no new reading)"}
      << QStringList{"40.0,40.0", "60.0,60.0"};
  QTest::newRow("atomizer, read-backs")
      << 2 << "read-backs"
      << QStringList{"pane strHeatState1", "pane strHeatState2",
                     "report +Temperature control when switch off : not tested (no new reading)",
                     "report +Temperature control when switch on: not tested (no new reading)",
                     "report +Temperature Control at 100°C: not tested (no new reading)",
                     "report +Temperature Control at 200°C: not tested (no new reading)"}
      << QStringList{"  + 0"};
  QTest::newRow("optics, stream")
      << 3 << "stream"
      << QStringList{"pane lbMotorAInitState", "pane lbMotorBInitState", "pane lbMotorCInitState",
                     "pane lbLightState", "report +Channel A initialization: not tested (no new reading)"}
      << QStringList{};
  // No voltage read: no list of voltages.
  QTest::newRow("signal, read-backs")
      << 4 << "read-backs"
      << QStringList{"report +Negative high voltage:  not tested (no new reading)",
                     "report +Negative high voltage: not tested (no new reading)"}
      << QStringList{"280.00", "  + ?,"};
  QTest::newRow("signal, stream")
      << 4 << "stream"
      << QStringList{"report +The fluorescent intensity for furnace height:\r\n" +
                     QStringList(9, QStringLiteral("  + not tested (no new reading)")).join(QStringLiteral("\r\n"))}
      << QStringList{"1.00,1.00,1.00"};
}

void tst_SelfCheckStaleValues::valuesStopped() {
  QFETCH(int, test);
  QFETCH(QString, stopped);
  QFETCH(QStringList, stale);
  QFETCH(QStringList, absent);

  // The settling waits skip; the read-backs come after each skip, the
  // stream every 200 ms, until they stop.
  SelfFormFixture f(0.2, SelfFormFixture::Skipping);
  QVERIFY(f.Start({"stream-ms 200", "stream on"}));
  // Values that would pass every check, from before the module tests.
  QVERIFY(f.sim.Control("atomizer-rate 50"));
  QVERIFY(f.WaitReadbacks());
  QVERIFY(SimInstrument::WaitFor([&] { return f.measurement.Live().NewestSlot() >= 0; }));
  TSelfForm& form = f.Open();
  form.Record().ChannelMode = 6;
  f.Tick({test});
  // Stopped at the start of the module tests; the instrument still answers
  // every command.
  if (stopped == QLatin1String("stream")) {
    QVERIFY(f.sim.Control("stream off"));
  } else {
    QVERIFY(f.sim.Control("readback-ms 0"));
    f.readbacksOnSkip = false;
  }
  form.RunModuleTests();
  QCOMPARE(form.Record().Results.Run[test], SelfTestRun::Completed);
  for (const QString& what : stale) {
    QString shown;
    QVERIFY2(Holds(form, what, &shown), qPrintable(what + QStringLiteral(" -- shows: ") + shown));
  }
  const QString report = form.ReportText();
  for (const QString& text : absent) QVERIFY2(!report.contains(text), qPrintable(text));
}

QTEST_MAIN(tst_SelfCheckStaleValues)
#include "tst_SelfCheckStaleValues.moc"
