// Every query over the pseudo-terminal to the simulator: the replies fill
// the program-wide records with what the simulator reports, including what
// earlier commands set there (heater, stirrer, furnace height, lamp
// information, lamp currents, high voltage, gases); the read-back frames
// on request and periodically; the state the commands leave in the
// simulator.
#include <QLatin1String>
#include <QStringLiteral>
#include <QTest>
#include <functional>
#include <optional>

#include "LinkFixture.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "link/ReplyParser.h"
#include "link/TSAComm32.h"
#include "support/FreshState.h"
#include "support/LinkTestAccess.h"

namespace {

using Action = std::function<int(TVtComm32&, TSAComm32&)>;
using Reading = std::function<QString(const Status& status, Method& method)>;

// One row of the query table. everyQuery sends simLines to the simulator, runs exchange over the
// link, then renders the records with read and compares the text with expected, so a row needs no
// test code of its own.
struct QueryCase {
  // Becomes the row name in the test output, and everyQuery also branches on its text: "34 channel
  // without lamp" and tags starting with "read-backs" are checked differently, so renaming one of
  // those changes how it is checked.
  const char* tag;
  // The simulator lives as long as the test class, so what these lines set stays in force for the
  // rows after this one too.
  QStringList simLines;  // control lines before the exchange
  Action exchange;       // sends and waits; 0 when every reply came with status 0
  Reading read;          // the records and the method's report numbers, as text
  QString expected;
};

// Sends and waits for the reply; the first non-zero result ends it.  Every
// reply comes: the wait (2 s of real time at the test's scale) only has to
// outlast a loaded machine.
int X(TVtComm32& c, int sendResult) { return sendResult != 0 ? sendResult : LinkTestAccess::WaitReply(c, 20); }

// Fixed number of decimals, so a float that is not exact still gives a stable text: 12.34f with
// one decimal becomes "12.3".
QString N(double v, int decimals = 2) { return QString::number(v, 'f', decimals); }

// Built on the first call and kept for the rest of the run, so references into it stay valid. The
// order of the rows matters: they share one simulator, and some rows expect what an earlier row
// left there.
const std::vector<QueryCase>& QueryCases() {
  static const std::vector<QueryCase> cases = {
      {"38 link check", {}, [](TVtComm32& c, TSAComm32&) { return X(c, LinkTestAccess::Commands(c).CheckLink(2)); },
       [](const Status& st, Method&) {
         return QStringLiteral("%1 %2").arg(st.InstrumentStatus.InjectorSensorsPresent.load()).arg(
             st.InstrumentStatus.AuxiliaryPowerOn.load());
       },
       "1 1"},
      {"39 serial number 1705", {"model 1705"},
       [](TVtComm32& c, TSAComm32&) { return X(c, LinkTestAccess::Commands(c).ReadSerialNumber(2)); },
       [](const Status& st, Method& method) {
         // Joins the two number bytes, high byte first: 1705 arrives as 6 and 169, and 6 * 256 +
         // 169 = 1705. The text before it comes from the method's report information, so one reply
         // is checked in both places.
         return method.ReportInfo.GetInstNum() + ' ' + QString::number((st.SerialBytes[1] << 8) | st.SerialBytes[2]);
       },
       "36A1705-07-0009 1705"},
      {"39 serial number 1700", {"model 1700"},
       [](TVtComm32& c, TSAComm32&) { return X(c, LinkTestAccess::Commands(c).ReadSerialNumber(2)); },
       [](const Status&, Method& method) { return method.ReportInfo.GetInstNum(); }, "36A1700-07-0009"},
      {"40 version", {}, [](TVtComm32& c, TSAComm32&) { return X(c, LinkTestAccess::Commands(c).ReadVersion(2)); },
       [](const Status& st, Method&) {
         return QString::number(st.InstrumentStatus.ModelNo.load()) + ' ' +
                N(st.InstrumentStatus.FirmwareVersion.load(), 1);
       },
       "10 2.3"},
      {"35 analog voltages", {}, [](TVtComm32& c, TSAComm32&) { return X(c, LinkTestAccess::Commands(c).ReadAnalogVoltages(2)); },
       [](const Status& st, Method&) {
         const INSTRUMENT_STATUS& s = st.InstrumentStatus;
         return N(s.Analog5V.load()) + ' ' + N(s.Analog12V.load()) + ' ' + N(s.AnalogMinus12V.load());
       },
       "5.00 12.00 -12.00"},
      {"36 digital voltages", {}, [](TVtComm32& c, TSAComm32&) { return X(c, LinkTestAccess::Commands(c).ReadDigitalVoltages(2)); },
       [](const Status& st, Method&) {
         const INSTRUMENT_STATUS& s = st.InstrumentStatus;
         return N(s.Digital5V.load()) + ' ' + N(s.Digital400V.load(), 0) + ' ' + N(s.Digital12V.load());
       },
       "5.00 400 12.00"},
      {"37 DAC and ADC test", {}, [](TVtComm32& c, TSAComm32&) { return X(c, LinkTestAccess::Commands(c).TestDacAdc(2)); },
       [](const Status& st, Method&) { return QString::number(st.InstrumentStatus.DacAdcOk.load()); }, "1"},
      {"41 temperature and humidity", {},
       [](TVtComm32& c, TSAComm32&) { return X(c, LinkTestAccess::Commands(c).ReadTemperatureHumidity(2)); },
       [](const Status& st, Method&) {
         return N(st.InstrumentStatus.AmbientTemperature.load(), 1) + ' ' + N(st.InstrumentStatus.Humidity.load(), 0);
       },
       "25.0 55"},
      {"45 heater after heater on", {},
       [](TVtComm32& c, TSAComm32&) {
         // The switch command must be answered with 0 before the state is asked for; otherwise its
         // result is returned and the query is not sent.
         const int r = X(c, LinkTestAccess::Commands(c).HeaterOn());
         return r ? r : X(c, LinkTestAccess::Commands(c).ReadHeaterState(2));
       },
       [](const Status& st, Method&) { return QString::number(st.HeaterOn.load()); }, "1"},
      {"45 heater after heater off", {},
       [](TVtComm32& c, TSAComm32&) {
         // The row before left the heater on, so the 0 expected here has to replace a 1 in the
         // record and cannot pass on a start value.
         const int r = X(c, LinkTestAccess::Commands(c).HeaterOff());
         return r ? r : X(c, LinkTestAccess::Commands(c).ReadHeaterState(2));
       },
       [](const Status& st, Method&) { return QString::number(st.HeaterOn.load()); }, "0"},
      {"82 injector levels", {}, [](TVtComm32& c, TSAComm32&) { return X(c, LinkTestAccess::Commands(c).ReadInjectorLevels(2)); },
       [](const Status& st, Method&) {
         return QStringLiteral("%1 %2").arg(st.LevelFlags.InjectorWasteAbnormal.load()).arg(
             st.LevelFlags.InjectorCarrierAbnormal.load());
       },
       "0 0"},
      {"147 stirrer after stir on", {},
       [](TVtComm32& c, TSAComm32&) {
         const int r = X(c, LinkTestAccess::Commands(c).StirOn());
         return r ? r : X(c, LinkTestAccess::Commands(c).ReadStirrerState(2));
       },
       [](const Status& st, Method&) { return QString::number(st.InstrumentReadings.StirrerOn.load()); }, "1"},
      {"148 flow path", {}, [](TVtComm32& c, TSAComm32&) { return X(c, LinkTestAccess::Commands(c).CheckFlowPath(2)); },
       [](const Status& st, Method&) { return QString::number(st.InstrumentReadings.FlowPathReplied.load()); }, "1"},
      {"149 furnace height set and moved", {},
       [](TVtComm32& c, TSAComm32&) {
         // Setting the height and moving to it are two commands. The read-back comes after both
         // and gives 12.3, which is 12.34 at one decimal.
         int r = X(c, LinkTestAccess::Commands(c).SetFurnaceHeight(12.34f));
         if (!r) r = X(c, LinkTestAccess::Commands(c).AdjustFurnaceHeight(2));
         return r ? r : X(c, LinkTestAccess::Commands(c).ReadFurnaceHeight(2));
       },
       [](const Status& st, Method&) { return N(st.InstrumentReadings.FurnaceHeight.load(), 1); }, "12.3"},
      {"149 furnace height set only", {},
       [](TVtComm32& c, TSAComm32&) {
         // Sets 5.0 but sends no AdjustFurnaceHeight, so the height read back is still the 12.3
         // the row before moved to. This row therefore has to stay behind that one.
         int r = X(c, LinkTestAccess::Commands(c).SetFurnaceHeight(5.0f));
         return r ? r : X(c, LinkTestAccess::Commands(c).ReadFurnaceHeight(2));
       },
       [](const Status& st, Method&) { return N(st.InstrumentReadings.FurnaceHeight.load(), 1); }, "12.3"},
      {"150 bottle pressure", {"pressure 25"},
       [](TVtComm32& c, TSAComm32&) { return X(c, LinkTestAccess::Commands(c).ReadBottlePressure(2)); },
       [](const Status& st, Method&) { return N(st.InstrumentReadings.BottlePressure.load(), 0); }, "25"},
      {"151 liquid levels", {"levels 0x09"},
       [](TVtComm32& c, TSAComm32&) { return X(c, LinkTestAccess::Commands(c).ReadLiquidLevels(2)); },
       [](const Status& st, Method&) {
         const LEVEL_FLAGS& l = st.LevelFlags;
         // The control value 0x09 has two bits set, and two of the five flags come out as 1: water
         // and second waste, hence "100 01".
         return QStringLiteral("%1%2%3 %4%5")
             .arg(l.WaterAbnormal.load())
             .arg(l.CarrierAbnormal.load())
             .arg(l.ReducerAbnormal.load())
             .arg(l.FirstWasteAbnormal.load())
             .arg(l.SecondWasteAbnormal.load());
       },
       "100 01"},
      {"34 lamp of channel B", {},
       [](TVtComm32& c, TSAComm32&) {
         // Each request asks for one item of the lamp information, so the record is filled piece
         // by piece. The loop ends at the first item that fails and hands its result on.
         for (int item : {0, 4, 5, 8, 9, 10, 12, 14})
           if (const int r = X(c, LinkTestAccess::Commands(c).ReadLampInfo(2, item))) return r;
         return 0;
       },
       [](const Status& st, Method&) {
         // Channels count from 1 in the commands and from 0 in the records: channel 2 is
         // LampInfo[1].
         const LAMP_INFO& l = st.LampInfo[1];
         return QStringLiteral("%1 %2 %3 %4/%5 %6 V %7 %8")
             .arg(l.GetLampNo(), l.GetProductionDate())
             .arg(st.ReportedElement[1].load())
             .arg(l.RecommendedMainCurrent.load())
             .arg(l.RecommendedAuxCurrent.load())
             .arg(l.RecommendedHighVoltage.load())
             .arg(l.Life.load())
             .arg(l.UsedTime.load());
       },
       "05-11-0041 2024-04-10 8 60/30 280 V 1500 121"},
      {"8 then 34 written lamp information", {},
       [](TVtComm32& c, TSAComm32&) {
         // The item number decides how the three values are read: 14 takes the used time 777, 5 a
         // date as year, month and day, and 0 the parts of the lamp number, 7, 8 and 1234, which
         // come back as "07-08-1234".
         int r = X(c, LinkTestAccess::Commands(c).WriteLampInfo(3, 14, 777, 0, 0));
         if (!r) r = X(c, LinkTestAccess::Commands(c).WriteLampInfo(3, 5, 2025, 12, 31));
         if (!r) r = X(c, LinkTestAccess::Commands(c).WriteLampInfo(3, 0, 7, 8, 1234));
         for (int item : {0, 5, 14})
           if (!r) r = X(c, LinkTestAccess::Commands(c).ReadLampInfo(3, item));
         return r;
       },
       [](const Status& st, Method&) {
         const LAMP_INFO& l = st.LampInfo[2];
         return l.GetLampNo() + ' ' + l.GetProductionDate() + ' ' + QString::number(l.UsedTime.load());
       },
       "07-08-1234 2025-12-31 777"},
      {"34 channel without lamp", {"lamp 1:0"},
       [](TVtComm32& c, TSAComm32&) { return X(c, LinkTestAccess::Commands(c).ReadLampInfo(1, 4)); },
       [](const Status&, Method&) { return QString(); }, ""},
      {"read-backs follow currents, voltage and gases", {},
       [](TVtComm32& c, TSAComm32&) {
         // The values go in as three pairs. The read-back lists the first of each pair, then the
         // second of each, all times ten: 50, 40, 30 give 500, 400, 300, and 25, 20, 15 give 250,
         // 200, 150.
         int r = X(c, LinkTestAccess::Commands(c).SetLampCurrents(50, 25, 40, 20, 30, 15));
         // The last two arguments are what the row checks: 180 comes back unscaled as the atomizer
         // temperature, and 300 as 3000 in the high voltage read-back.
         if (!r) r = X(c, LinkTestAccess::Commands(c).SetFurnaceAndHighVoltage(100, 180, 300));
         if (!r) r = X(c, LinkTestAccess::Commands(c).SetGasFlows(500, 700));
         return r;
       },
       [](const Status& st, Method&) {
         QStringList v;
         for (int i = 0; i < 6; ++i) v << QString::number(LinkTestAccess::LampCurrentReadback(st, i));
         // The arg calls bind to the literal before the + is applied, so the joined currents are
         // not part of the pattern being filled in.
         return v.join(',') + QStringLiteral(" %1 %2 %3,%4")
                                  .arg(LinkTestAccess::HighVoltageReadback(st))
                                  .arg(LinkTestAccess::AtomizerTemperature(st))
                                  .arg(LinkTestAccess::GasFlowReadback(st, 0))
                                  .arg(LinkTestAccess::GasFlowReadback(st, 1));
       },
       "500,400,300,250,200,150 3000 180 500,700"},
      {"read-backs with the lamps off", {},
       [](TVtComm32& c, TSAComm32&) { return X(c, LinkTestAccess::Commands(c).LampsOff()); },
       [](const Status& st, Method&) {
         // The row before left six non-zero currents in these records, so the zeros can only come
         // from a newer read-back frame.
         QStringList v;
         for (int i = 0; i < 6; ++i) v << QString::number(LinkTestAccess::LampCurrentReadback(st, i));
         return v.join(',');
       },
       "0,0,0,0,0,0"},
      {"accessory pressure and module state", {},
       [](TVtComm32& c, TSAComm32&) {
         // Two accessory queries, then the link check. The query 50, 41 is the one that refreshes
         // Module[0]; its flag is 0 here as no two-pump run has been started yet.
         int r = X(c, LinkTestAccess::AccessorySend(c, 40, 33, {}, 0));
         if (!r) r = X(c, LinkTestAccess::AccessorySend(c, 50, 41, {}, 0));
         return r ? r : X(c, LinkTestAccess::Commands(c).Accessory().CheckLink());
       },
       [](const Status& st, Method&) {
         return N(st.AccessoryStatus.Pressure33.load(), 0) + ' ' +
                QString::number(st.AccessoryStatus.Module[0].Flag0.load());
       },
       "0 0"},
  };
  return cases;
}

}  // namespace

// Runs the commands against one simulator, one link and one set of records, made once in
// initTestCase and not per case, so state carries over from row to row and from one test function
// to the next. QObject has to stay the first base class, as moc requires.
class TestQueriesEndToEnd : public QObject, public PerCaseState {
  Q_OBJECT

 private slots:
  void initTestCase() {
    NewState();
    // The first argument is the time scale: the 20 that X passes to WaitReply comes to 2 s of real
    // time at 0.1.
    fixture_ = std::make_unique<LinkFixture>(0.1, QStringList{});
    // The link must have its records before Start, since replies are written into them.
    fixture_->UseState(*state_);
    QVERIFY(fixture_->Start());
    accessory_ = std::make_unique<TSAComm32>(&fixture_->Link());
  }
  // Taken down in reverse order: the accessory object holds a pointer to the fixture's link, and
  // the fixture uses the state.
  void cleanupTestCase() {
    accessory_.reset();
    fixture_.reset();
    FreeState();
  }

  void everyQuery_data() {
    QTest::addColumn<int>("index");
    // Only the index travels through the data table, which spares registering QueryCase as a meta
    // type; everyQuery looks the row up again.
    for (size_t i = 0; i < QueryCases().size(); ++i) QTest::newRow(QueryCases()[i].tag) << int(i);
  }
  void everyQuery() {
    QFETCH(int, index);
    const QueryCase& q = QueryCases()[size_t(index)];
    for (const QString& line : q.simLines) QVERIFY2(fixture_->Sim().Control(line), qPrintable(line));
    const int result = q.exchange(fixture_->Link(), *accessory_);
    // Here the failure is the expected outcome: the exchange must end with 18, and read and
    // expected are not used.
    if (QString(q.tag) == QLatin1String("34 channel without lamp")) {
      QCOMPARE(result, 18);
      // Puts a lamp back on channel 1, because the rows and test functions that follow use the
      // same simulator.
      QVERIFY(fixture_->Sim().Control(QStringLiteral("lamp 1:3")));
      return;
    }
    QCOMPARE(result, 0);
    // The replies to these commands do not bring the values; a separate read-back frame does. It
    // is requested here and arrives some time later, so the comparison is repeated until it holds
    // or times out. The other rows compare once, as their reply is already in when exchange
    // returns.
    if (QString(q.tag).startsWith(QLatin1String("read-backs"))) {
      QVERIFY(fixture_->Sim().Control(QStringLiteral("readback")));
      QTRY_COMPARE(q.read(fixture_->Status(), *method_), q.expected);
      return;
    }
    QCOMPARE(q.read(fixture_->Status(), *method_), q.expected);
  }

  // Periodic read-backs: they keep coming while the option is set.
  void periodicReadbacks() {
    TVtComm32& c = fixture_->Link();
    // The row "read-backs with the lamps off" leaves the lamps off and the currents reading 0, so
    // they are switched on before currents are set.
    QCOMPARE(X(c, LinkTestAccess::Commands(c).LampsOn()), 0);
    QCOMPARE(X(c, LinkTestAccess::Commands(c).SetLampCurrents(61, 31, 62, 32, 63, 33)), 0);
    QVERIFY(fixture_->Sim().Control(QStringLiteral("readback-ms 200")));
    // Index 2 is the first value of the third pair: 63 reads back as 630.
    QTRY_COMPARE(LinkTestAccess::LampCurrentReadback(fixture_->Status(), 2).load(), uint16_t(630));
    // Changed only after one frame has been seen. No further frame is requested, so 2500 can
    // arrive only if the periodic frames go on.
    QCOMPARE(X(c, LinkTestAccess::Commands(c).SetFurnaceAndHighVoltage(100, 180, 250)), 0);
    QTRY_COMPARE(LinkTestAccess::HighVoltageReadback(fixture_->Status()).load(), uint16_t(2500));
    // Stops the periodic frames so that they do not run on into the next test function.
    QVERIFY(fixture_->Sim().Control(QStringLiteral("readback-ms 0")));
  }

  // What the commands leave in the simulator: valves, auto-sampler position,
  // furnace, accessory valves, pump and gradient program.
  void commandsKeepTheirState() {
    TVtComm32& c = fixture_->Link();
    TSAComm32& sa = *accessory_;
    // These valves count from 1: 3 and 11 show as the third and eleventh entries of the state
    // line. The accessory's valves count from 0, so its valve 2 is the third entry there.
    QCOMPARE(X(c, LinkTestAccess::Commands(c).SwitchValve(3, 1)), 0);
    QCOMPARE(X(c, LinkTestAccess::Commands(c).SwitchValve(11, 1)), 0);
    // The position is sent counting from 0 and reported counting from 1: 4 shows as vial=5.
    QCOMPARE(X(c, LinkTestAccess::Commands(c).SetVialPosition(0, 4, 0, 0)), 0);
    QCOMPARE(X(c, LinkTestAccess::Commands(c).MoveNeedle(1, 12, 0, 1, 5)), 0);
    QCOMPARE(X(c, LinkTestAccess::Commands(c).IgniteOn()), 0);
    // The volumes are reported times 1000: 0.5, 1.25 and 2.0 show as 500, 1250 and 2000.
    QCOMPARE(X(c, LinkTestAccess::Commands(c).SetVolumes(1, 0.5, 1.25, 2.0)), 0);
    QCOMPARE(X(c, LinkTestAccess::Commands(c).TakeSample(6)), 0);
    QCOMPARE(X(c, LinkTestAccess::Commands(c).Accessory().SetValve(2, 1)), 0);
    QCOMPARE(X(c, LinkTestAccess::Commands(c).Accessory().SetFlowRate(1.0f, 1.0f, 0.0f)), 0);
    QCOMPARE(X(c, LinkTestAccess::Commands(c).Accessory().SendPumpCommand30(0, 0)), 0);
    QCOMPARE(X(c, LinkTestAccess::Commands(c).Accessory().BeginGradient(2, 0)), 0);
    // The rows go between BeginGradient, which announces two of them, and EndGradient.
    // WriteGradientRow is called without X, and its own return value is the result checked.
    QCOMPARE(sa.WriteGradientRow(0, 60, 50, 50, 0, 0, 1.0f, 0, 0), 0);
    QCOMPARE(sa.WriteGradientRow(1, 120, 20, 80, 0, 0, 1.0f, 0, 0), 0);
    QCOMPARE(X(c, LinkTestAccess::Commands(c).Accessory().EndGradient(2)), 0);
    // Drops the lines collected so far, so the STATE line found below is the answer to this
    // request.
    fixture_->Sim().ClearLines();
    QVERIFY(fixture_->Sim().Control(QStringLiteral("state")));
    // Stays empty when no STATE line came, and then the first part looked for below fails.
    QString state;
    for (const QString& line : fixture_->Sim().Lines())
      if (line.startsWith(QLatin1String("STATE "))) state = line;
    // The spaces around a part make it match a whole field: " vial=5 " does not match vial=50. The
    // accessory valves end in a comma instead, as only the first three are checked.
    for (const char* part : {" ignite=1 ", " valves=0,0,1,0,0,0,0,0,0,0,1 ", " vial=5 ", " needle=1,12 ",
                             " volumes=500,1250,2000 ", " step=117 ", " sa.valves=0,0,1,",
                             " sa.flow=1000,10000,0 ", " sa.pump=1 ", " sa.gradient=2/2 ",
                             " sa.gradientdone=1"})
      QVERIFY2(state.contains(QLatin1String(part)), qPrintable(state + " lacks" + part));
    // The two-pump run shows in module 50's state until the pump stops.
    QCOMPARE(X(c, LinkTestAccess::Commands(c).Accessory().StartTwoPumpRun()), 0);
    QCOMPARE(X(c, LinkTestAccess::AccessorySend(c, 50, 41, {}, 0)), 0);
    QCOMPARE(fixture_->Status().AccessoryStatus.Module[0].Flag0.load(), uint8_t(1));
    QCOMPARE(X(c, LinkTestAccess::Commands(c).Accessory().StopPump()), 0);
    // The flag in the record changes with the reply to this query, so it has to be asked for again
    // after the pump was stopped.
    QCOMPARE(X(c, LinkTestAccess::AccessorySend(c, 50, 41, {}, 0)), 0);
    QCOMPARE(fixture_->Status().AccessoryStatus.Module[0].Flag0.load(), uint8_t(0));
  }

 private:
  // Declared before accessory_, so that it is also destroyed after it: accessory_ points to the
  // link in here.
  std::unique_ptr<LinkFixture> fixture_;
  std::unique_ptr<TSAComm32> accessory_;
};

// No window is needed, but the application object still provides the event loop that the repeated
// comparisons run while they wait.
QTEST_GUILESS_MAIN(TestQueriesEndToEnd)
#include "tst_QueriesEndToEnd.moc"
