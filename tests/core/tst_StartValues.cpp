// The start values of the workstation's state and of its records: what a
// new Method, Measurement, Session, Status and a new record hold before
// anything was loaded or measured, one row per value.
#include <QList>
#include <QStringLiteral>
#include <QTest>
#include <QVariant>

#include <iterator>
#include <type_traits>

#include "core/ParamRecords.h"
#include "core/SampleRecords.h"
#include "core/Status.h"
#include "foundation/Constants.h"
#include "support/FreshState.h"

namespace {

// One row: the value a fresh object holds against the start value, the
// start value taken as the field's own type.
template <typename T>
void Row(const char* name, const T& actual, const std::type_identity_t<T>& expected) {
  // Only `actual` decides T, because std::type_identity_t keeps `expected` out of the deduction. A
  // plain 20 or 0.01 is converted to the field's type before it is wrapped, so both variants carry
  // the same type.
  QTest::newRow(name) << QVariant::fromValue(actual) << QVariant::fromValue(expected);
}

// Every element of an array field, and as many copies of one value.
template <typename T, size_t N>
QList<T> All(const T (&values)[N]) {
  // A raw array can't be handed over by value, so its elements are copied into a list, which a
  // QVariant can hold and compare element by element.
  return QList<T>(std::begin(values), std::end(values));
}
// The array is passed only for its length and element type. T is deduced from both arguments, so
// they must agree exactly: a float array needs 1.0f, not 1. Parentheses build N copies, where
// braces would ask for a list of the two arguments.
template <typename T, size_t N>
QList<T> Each(const T (&)[N], T value) {
  return QList<T>(qsizetype(N), value);
}

}  // namespace

// The data function builds fresh objects and stores pairs of values; the test function then runs
// once per pair, so one wrong start value fails its own row and leaves the others to be checked.
class StartValuesTest : public QObject {
  Q_OBJECT
 private slots:
  // Row copies each value into the table, so the objects built here may go out of scope before
  // startValues() runs.
  void startValues_data() {
    // Both columns are QVariant because the rows hold different types: numbers, strings and lists
    // share one table.
    QTest::addColumn<QVariant>("actual");
    QTest::addColumn<QVariant>("expected");

    // The state objects.
    const FreshState state;
    // The names bind by position, not by name, so the order must match FreshState's members. They
    // refer to `state`, which has to outlive them.
    const auto& [method, measurement, session] = state;
    Row("Method FilamentBrightness", method.FilamentBrightness, uint16_t{248});
    Row("Method CapturePointSpacing", method.CapturePointSpacing, 20);
    // The temporary Status lives to the end of this statement, and load() has taken a plain value
    // out of it by then.
    Row("Status InstrumentGeneration", Status().InstrumentGeneration.load(), uint8_t{1});
    Row("Measurement LiveRingIndex", measurement.Live().NewestSlot(), -1);
    Row("Measurement DoubleBeamMode", measurement.DoubleBeamMode.load(), uint8_t{1});
    Row("Method FilterParams.FilterType", method.FilterParams.FilterType.load(), 2);
    Row("Session CurrentUserInfo.Rights", session.CurrentUserInfo.Rights, 0u);
    Row("Method ReportInfo InstNum", method.ReportInfo.GetInstNum(), QStringLiteral("36K2405-07-0009"));
    Row("Method CurveEquationTexts[0]", method.CurveEquationTexts[0], QStringLiteral("1st [IF]=K1[C]+K0"));
    Row("Method CurveEquationTexts[3]", method.CurveEquationTexts[3],
        QStringLiteral("3rd [C]=K3[IF]^3+K2[IF]^2+K1[IF]+K0"));
    Row("Method SavedLampParams.HV", method.SavedLampParams.HV, 200);
    Row("Method SavedChannelParams.Element[2]", method.SavedChannelParams.Element[2], uint16_t{11});
    Row("Method SavedStockParams.Unit[0]", method.SavedStockParams.Unit[0], 1);
    Row("Measurement StdBlankList count", measurement.StdBlankList.Count(), 0);

    // A sample record.
    const SAMPLE_PARAMS s;
    Row("SAMPLE_PARAMS No", s.GetNo(), QString());
    Row("SAMPLE_PARAMS Name", s.GetName(), QString());
    // The explicit length copies all 51 bytes. Without it the copy would end at the first zero and
    // leftovers behind an empty name would go unnoticed.
    Row("SAMPLE_PARAMS Name bytes", QByteArray(s.Name, 51), QByteArray(51, '\0'));
    Row("SAMPLE_PARAMS SeqNo", s.SeqNo, -1);
    Row("SAMPLE_PARAMS DiluteMultiple", s.DiluteMultiple, uint16_t{1});
    Row("SAMPLE_PARAMS Amount", s.Amount, 1.0f);
    Row("SAMPLE_PARAMS Volume", s.Volume, 1.0f);
    Row("SAMPLE_PARAMS Type", s.Type, uint16_t{0});
    Row("SAMPLE_PARAMS Measured", s.Measured, uint8_t{0});
    Row("SAMPLE_PARAMS Cup", s.Cup, uint16_t{0});
    Row("SAMPLE_PARAMS AutoDilute", s.AutoDilute, uint8_t{0});
    Row("SAMPLE_PARAMS Factor", All(s.Factor), Each(s.Factor, 1.0f));
    Row("SAMPLE_PARAMS IF", All(s.IF), Each(s.IF, 0.0f));
    Row("SAMPLE_PARAMS Conc", All(s.Conc), Each(s.Conc, 0.0f));
    // The cast gives the constant the array's element type, which Each needs to deduce a single T.
    Row("SAMPLE_PARAMS Element", All(s.Element), Each(s.Element, float(NoElement)));
    Row("SAMPLE_PARAMS SD", All(s.SD), Each(s.SD, 0.0f));
    Row("SAMPLE_PARAMS RSD", All(s.RSD), Each(s.RSD, 0.0f));
    Row("SAMPLE_PARAMS Unit", All(s.Unit), Each(s.Unit, uint16_t{0}));
    // Reading has two dimensions and All takes one, so each of the three inner arrays gets its own
    // row.
    for (int c = 0; c < 3; ++c)
      Row(qPrintable(QStringLiteral("SAMPLE_PARAMS Reading[%1]").arg(c)), All(s.Reading[c]),
          Each(s.Reading[c], 0.0f));
    Row("SAMPLE_PARAMS BlankFlag", All(s.BlankFlag), Each(s.BlankFlag, uint8_t{0}));
    // A missing list yields -1 and an empty one 0, so the row also proves that the list exists.
    Row("SAMPLE_PARAMS DataList count", s.DataList ? s.DataList->Count() : -1, 0);

    // The parameter records.
    const REPORT_INFO r;
    Row("REPORT_INFO ReportNum", r.GetReportNum(), QString());
    Row("REPORT_INFO InstNum", r.GetInstNum(), QStringLiteral("36K2405-07-0009"));
    Row("REPORT_INFO SampNum", r.GetSampNum(), QStringLiteral("00-0000-00-0000"));
    Row("REPORT_INFO Temperature", r.Temperature, 25.0f);
    Row("REPORT_INFO Humidity", r.Humidity, 60.0f);
    Row("REPORT_INFO IsPrintOptInfo", r.IsPrintOptInfo, uint8_t{1});
    const PUMP_PARAMS p;
    Row("PUMP_PARAMS PumpCount", p.PumpCount, uint8_t{1});
    Row("PUMP_PARAMS RunTime", p.RunTime, 60);
    Row("PUMP_PARAMS FlushFlow", p.FlushFlow, 1.0f);
    Row("PUMP_PARAMS MaxPressure", p.MaxPressure, 3000);
    Row("PUMP_PARAMS MinPressure", p.MinPressure, 300);
    Row("PUMP_PARAMS PressureUnit", p.PressureUnit, QStringLiteral("psi"));
    const FILTER_PARAMS f;
    Row("FILTER_PARAMS FilterType", f.FilterType.load(), 2);
    Row("FILTER_PARAMS Filter", f.Filter.load(), 0.01);
    const USER_PARAMS u;
    Row("USER_PARAMS Rights", u.Rights, 0u);
    const SA_SAMPLE_PARAMS sa;
    Row("SA_SAMPLE_PARAMS Name", sa.GetName(), QStringLiteral("Sample1"));
    Row("SA_SAMPLE_PARAMS Value", sa.Value, 0);
  }
  void startValues() {
    QFETCH(QVariant, actual);
    QFETCH(QVariant, expected);
    // Variants of different numeric types can compare equal, such as an int 1 and an unsigned 1,
    // so the types are compared before the values.
    QCOMPARE(actual.metaType(), expected.metaType());
    QCOMPARE(actual, expected);
  }
};

QTEST_GUILESS_MAIN(StartValuesTest)
#include "tst_StartValues.moc"
