// The accessory's replies as the speciation dialogs meet them, with the
// instrument's periodic read-backs coming meanwhile: an unanswered, a busy
// and a late reply never make an exchange done, not even the exchange of
// the same command asked again while the late reply is on its way.
#include <QTest>

#include "../support/ReplyFloor.h"
#include "LinkFixture.h"
#include "support/LinkTestAccess.h"

namespace {
constexpr double kAccessoryScale = 0.25;

ExchangeResult Cooling(TVtComm32& link) {
  return link.Exchange([](LinkCommands& c) { return c.Accessory().PeltierOn(); }, {.seconds = 2});
}
ExchangeResult Stirring(TVtComm32& link) {
  return link.Exchange([](LinkCommands& c) { return c.Accessory().StirOn(); }, {.seconds = 2});
}
}  // namespace

class TestAccessoryReplies : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // Read-backs every 50 ms of program time.
    fixture_ = std::make_unique<LinkFixture>(kAccessoryScale,
                                             QStringList{QStringLiteral("--no-stream"), QStringLiteral("--readback-ms=50")});
    QVERIFY(fixture_->Start());
    QVERIFY(SimInstrument::WaitFor([this] { return fixture_->Status().ReadbackFramesReceived[2].load() > 0; }));
  }
  void cleanup() {
    fixture_.reset();
    Clock::SetTimeScale(1.0);
  }

  void replies_data() {
    QTest::addColumn<QStringList>("rules");  // simulator rules for the cooling command
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("status");
    QTest::newRow("unanswered") << QStringList{"silent 40/4:1"} << int(LinkError::NoReply) << -1;
    QTest::newRow("busy") << QStringList{"busy 40/4:1"} << int(LinkError::None) << 1;
    QTest::newRow("refused") << QStringList{"status 40/4:18"} << int(LinkError::None) << 18;
    QTest::newRow("late") << QStringList{"delay 40/4:3000"} << int(LinkError::NoReply) << -1;
  }
  // The cooling exchange fails as its reply says; the stirring command
  // after it is answered and done.
  void replies() {
    QFETCH(QStringList, rules);
    QFETCH(int, error);
    QFETCH(int, status);
    const ReplyFloor noFloor(0);
    for (const QString& rule : rules) QVERIFY(fixture_->Sim().Control(rule));
    const ExchangeResult r = Cooling(fixture_->Link());
    QVERIFY(!r.Done());
    QCOMPARE(int(r.error), error);
    if (error == int(LinkError::None)) QCOMPARE(r.status, status);
    QVERIFY(fixture_->Sim().Control("clear"));
    QVERIFY(Stirring(fixture_->Link()).Done());
  }

  // Cooling asked, its reply late; cooling asked again and that reply
  // lost: the late reply of the first must not pass the second as done.
  // The second fails as unclear, and so does a third while the second's
  // reply may still come; after that cooling is answered as before.
  void lateReplyOfTheSameCommandIsNotTheReply() {
    const ReplyFloor noFloor(0);
    TVtComm32& link = fixture_->Link();
    QVERIFY(fixture_->Sim().Control("delay 40/4:3000"));
    QCOMPARE(Cooling(link).error, LinkError::NoReply);
    QVERIFY(fixture_->Sim().Control("clear"));
    QVERIFY(fixture_->Sim().Control("silent 40/4:1"));
    const ExchangeResult again = Cooling(link);  // the first one's reply comes during this wait
    QCOMPARE(again.error, LinkError::Unclear);
    QCOMPARE(Cooling(link).error, LinkError::Unclear);
    QTRY_COMPARE_WITH_TIMEOUT(LinkTestAccess::RepliesOwed(link), 0, 60000);
    QVERIFY(Cooling(link).Done());
  }

 private:
  std::unique_ptr<LinkFixture> fixture_;
};

QTEST_MAIN(TestAccessoryReplies)
#include "tst_AccessoryReplies.moc"
