// The standards' rows and the edits that take rows away: the run's place
// follows an edit of the standards, a deleted sample blank takes the
// samples' choice of it along, and a question names what goes.
#include <QStringList>
#include <QTest>

#include <memory>

#include "core/Calibration.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/RowEdits.h"
#include "core/StandardRows.h"
#include "core/StdListKeeper.h"

namespace {

// A run that measured the carrier blank and standards 0..2 and goes on with
// standard 3; two samples wait.  Standard i has concentration 10 + i, the
// samples -1 and -2.
void RunAtFourthStandard(Method& method, Measurement& m) {
  SAMPLE_PARAMS blank;
  blank.Measured = 1;
  m.StdBlankList.Add(blank);
  for (int i = 0; i < 4; ++i) {
    CONC_PARAMS row;
    for (double& c : row.Conc) c = 10 + i;
    m.ConcList.Add(row);
  }
  UpdateStdList(method, m);
  for (int i = 0; i < 3; ++i) m.StdList.GetItems(i)->Measured = 1;
  for (int k = 1; k <= 2; ++k) {
    SAMPLE_PARAMS sample;
    sample.Conc[0] = -k;
    m.UnkList.Add(sample);
  }
  RenumberAllSamples(m);
  m.CurrentSampleNo = m.StdList.GetItems(3)->SeqNo;
  m.Run.CurrentListType = 1;
  m.CurrentStdIndex = 3;
}

// Standards 0..2 of concentration i, measured with the signal 20 i + `offset`.
void MeasuredStandards(Method& method, Measurement& m, float offset) {
  for (int i = 0; i < 3; ++i) {
    CONC_PARAMS row;
    for (double& c : row.Conc) c = i;
    m.ConcList.Add(row);
  }
  UpdateStdList(method, m);
  for (int i = 0; i < 3; ++i) {
    SAMPLE_PARAMS* s = m.StdList.GetItems(i);
    s->Measured = 1;
    for (float& v : s->IF) v = 20.0f * i + offset;
  }
}

enum class Edit { Delete, Insert };

}  // namespace

Q_DECLARE_METATYPE(Edit)

class StandardRowsTest : public QObject {
  Q_OBJECT
 private slots:
  void runPlaceFollowsTheEdit_data() {
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("standard");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("asked");  // "" none
    QTest::addColumn<QList<float>>("standards");  // channel A, in order
    QTest::addColumn<float>("next");  // the concentration of the row measured next
    QTest::addColumn<int>("stdIndex");
    QTest::newRow("delete a passed standard") << Edit::Delete << 1 << true << QStringLiteral("standards Std.1 ")
                                              << QList<float>{10, 12, 13} << 13.0f << 2;
    QTest::newRow("delete a passed standard, No") << Edit::Delete << 1 << false << QStringLiteral("standards Std.1 ")
                                                  << QList<float>{10, 11, 12, 13} << 13.0f << 3;
    QTest::newRow("delete the next standard") << Edit::Delete << 3 << true << QString() << QList<float>{10, 11, 12}
                                              << -1.0f << 3;
    QTest::newRow("insert before a passed standard") << Edit::Insert << 1 << true << QString()
                                                     << QList<float>{10, 7, 11, 12, 13} << 13.0f << 4;
    QTest::newRow("insert before the next standard") << Edit::Insert << 3 << true << QString()
                                                     << QList<float>{10, 11, 12, 7, 13} << 7.0f << 3;
  }
  void runPlaceFollowsTheEdit() {
    QFETCH(Edit, edit);
    QFETCH(int, standard);
    QFETCH(bool, yes);
    QFETCH(QString, asked);
    QFETCH(QList<float>, standards);
    QFETCH(float, next);
    QFETCH(int, stdIndex);
    auto method = std::make_unique<Method>();
    auto m = std::make_unique<Measurement>();
    RunAtFourthStandard(*method, *m);
    QStringList questions;
    const AnalystQuestion ask = [&](const QString& q) {
      questions << q;
      return yes;
    };
    if (edit == Edit::Delete) {
      QCOMPARE(DeleteStandardRows(*method, *m, {standard}, ask), yes);
    } else {
      CONC_PARAMS row;
      for (double& c : row.Conc) c = 7;
      InsertStandardRow(*method, *m, standard, row);
    }
    QCOMPARE(questions.size(), asked.isEmpty() ? 0 : 1);
    if (!asked.isEmpty()) QVERIFY2(questions.first().contains(asked), qPrintable(questions.first()));
    QList<float> concs;
    QList<float> rows;
    for (int i = 0; i < m->StdList.Count(); ++i) concs << m->StdList.GetItems(i)->Conc[0];
    for (int i = 0; i < m->ConcList.Count(); ++i) rows << float(m->ConcList.GetItems(i)->Conc[0]);
    QCOMPARE(concs, standards);
    QCOMPARE(rows, standards);
    QCOMPARE(m->StdDeleteList.Count(), m->StdList.Count());
    const SAMPLE_PARAMS* following = FindSampleByKey(*m, m->CurrentSampleNo);
    QVERIFY(following);
    QCOMPARE(following->Conc[0], next);
    QCOMPARE(m->CurrentStdIndex, stdIndex);
    // The measured standards are still measured and numbered in order.
    for (int i = 0; i < m->StdList.Count(); ++i)
      QCOMPARE(m->StdList.GetItems(i)->SeqNo, m->StdBlankList.Count() + i);
  }

  // A standard inserted among measured ones has no reading: the curves stay
  // those of the measured standards until it is measured.
  void insertedStandardStaysOutOfTheFit() {
    auto method = std::make_unique<Method>();
    auto m = std::make_unique<Measurement>();
    MeasuredStandards(*method, *m, 5.0f);
    FitCalibration(*method, *m);
    QCOMPARE(method->CurveCoef[0][1], 0.05);
    CONC_PARAMS row;
    for (double& c : row.Conc) c = 10;
    InsertStandardRow(*method, *m, 1, row);
    FitCalibration(*method, *m);
    QCOMPARE(m->StdList.Count(), 4);
    QCOMPARE(method->CurveCoef[0][1], 0.05);
    QCOMPARE(method->CurveCoef[0][0], -0.25);
  }

  // A corrected concentration of a measured standard stays that standard's:
  // its readings stay, the curves are fitted again and the samples follow.
  void correctedConcentrationRefits() {
    auto method = std::make_unique<Method>();
    auto m = std::make_unique<Measurement>();
    MeasuredStandards(*method, *m, 0.0f);
    SAMPLE_PARAMS sample;
    sample.Measured = 1;
    for (float& v : sample.IF) v = 30.0f;
    m->UnkList.Add(sample);
    FitCalibration(*method, *m);
    m->ConcList.GetItems(2)->Conc[0] = 4;  // was 2
    UpdateStdList(*method, *m);
    QCOMPARE(m->StdList.GetItems(2)->Conc[0], 4.0f);
    QCOMPARE(m->StdList.GetItems(2)->IF[0], 40.0f);
    // Through (0, 0), (20, 1), (40, 4): the least-squares line k0 + k1 * IF.
    QCOMPARE(method->CurveCoef[0][1], 0.1);
    QCOMPARE(m->UnkList.GetItems(0)->Conc[0], float(EvalCurve(*method, 0, 30)));
    QCOMPARE(m->UnkList.GetItems(0)->Conc[1], 1.5f);  // channel B kept its standards
  }

  // A deleted sample blank takes the samples' choice of it along; the
  // question names the measured one, and No keeps everything.
  void sampleBlankGoesWithTheSamplesChoice() {
    for (const bool yes : {false, true}) {
      Measurement m;
      for (int b = 1; b <= 3; ++b) {
        SAMPLE_PARAMS blank;
        blank.SetNo(QStringLiteral("Unk.B%1").arg(b));
        blank.Measured = b == 2 ? 1 : 0;
        m.UnkBlankList.Add(blank);
      }
      SAMPLE_PARAMS sample;
      const uint8_t chosen[SAMPLE_PARAMS::kBlankFlags] = {1, 0, 1, 0, 0};
      std::copy(std::begin(chosen), std::end(chosen), sample.BlankFlag);
      m.UnkList.Add(sample);
      QStringList questions;
      QCOMPARE(DeleteSampleBlanks(m, {1}, [&](const QString& q) {
                 questions << q;
                 return yes;
               }),
               yes);
      QCOMPARE(questions.size(), 1);
      QVERIFY2(questions.first().contains(QStringLiteral("sample blanks Unk.B2 ")), qPrintable(questions.first()));
      QCOMPARE(m.UnkBlankList.Count(), yes ? 2 : 3);
      QCOMPARE(m.UnkBlankList.GetLast()->GetNo(), QStringLiteral("Unk.B3"));
      QCOMPARE(m.UnkBlankList.GetItems(0)->GetNo(), QStringLiteral("Unk.B1"));
      const uint8_t* flags = m.UnkList.GetItems(0)->BlankFlag;
      QCOMPARE(QList<int>(flags, flags + SAMPLE_PARAMS::kBlankFlags),
               yes ? QList<int>({1, 1, 0, 0, 0}) : QList<int>({1, 0, 1, 0, 0}));
    }
  }
};

QTEST_MAIN(StandardRowsTest)
#include "tst_StandardRows.moc"
