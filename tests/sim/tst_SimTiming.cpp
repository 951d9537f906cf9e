// Plausible timing: each sampler, liquid-path and optics reply comes after
// the step's duration and before the workstation gives up waiting for it;
// the fault rules still apply on top; without the option replies are
// immediate.  Time runs at 0.05 (a 20-s push ends after 1 s).
#include <QElapsedTimer>
#include <QLatin1String>
#include <QStringLiteral>
#include <QTest>

#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

#include "../support/SimProcess.h"
#include "SimLine.h"


namespace {

constexpr double kTimingScale = 0.05;

int64_t RealNs(double programMs) { return int64_t(programMs * 1e6 * kTimingScale); }

}  // namespace

class TestSimTiming : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    sim_ = std::make_unique<SimProcess>(QStringLiteral(QELTO_SIM_PATH), kTimingScale,
                                        QStringList{QStringLiteral("--no-stream"),
                                                    QStringLiteral("--timing=plausible")});
    QVERIFY(sim_->Start());
    line_ = std::make_unique<SimLine>(sim_->PtyPath());
    QVERIFY(line_->Ok());
  }
  void cleanupTestCase() {
    line_.reset();
    sim_.reset();
  }

  void replyAfterTheStepBeforeTheWait_data();
  void replyAfterTheStepBeforeTheWait();
  void silentStillDrops();
  void instantWithoutTheOption();
  void clockSocketMovesTimeBeforeItAnswers();

 private:
  // Sends `f`; the real nanoseconds until its reply, -1 when none came
  // within `timeoutMs`.
  int64_t Elapsed(const SimLine::Frame& f, int timeoutMs) {
    const int before = line_->CountReplies(f[2]);
    const int64_t sent = line_->Send(f);
    SimLine::ReplyFrame reply{};
    if (!line_->WaitReply(f[2], before, timeoutMs, &reply)) return -1;
    return reply.atNs - sent;
  }

  // The program milliseconds the simulator gave the last step of `command`
  // since its lines were cleared ("STEP" lines; 0 when it took none).
  int PlannedMs(int command) {
    if (!sim_->Control(QStringLiteral("stats"))) return -1;
    int ms = 0;
    const QString prefix = QStringLiteral("STEP %1 ").arg(command);
    for (const QString& l : sim_->Lines())
      if (l.startsWith(prefix)) ms = l.mid(prefix.size()).toInt();
    return ms;
  }

  std::unique_ptr<SimProcess> sim_;
  std::unique_ptr<SimLine> line_;
};

// The volumes are 1.0, 1.6 and 1.0 mL: an intake takes 0.5 s plus the
// volume at 0.4 mL/s.  The wait is the one the measurement run gives the
// step (the first try of a retried wait).
void TestSimTiming::replyAfterTheStepBeforeTheWait_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<QList<int>>("data");
  QTest::addColumn<int>("durationMs");  // program ms
  QTest::addColumn<int>("waitS");       // program s
  QTest::newRow("49 vial position") << 49 << QList<int>{1, 1, 2, 3} << 2000 << 5;
  QTest::newRow("50 injector valve") << 50 << QList<int>{1, 0, 0, 0, 0, 40} << 0 << 3;
  QTest::newRow("66 needle to carrier") << 66 << QList<int>{1, 0, 0, 0, 0, 0, 0, 10} << 1500 << 10;
  QTest::newRow("68 needle to vial") << 68 << QList<int>{1, 1, 3, 2, 0, 0, 0, 10} << 1800 << 10;
  QTest::newRow("83 needle reset") << 83 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0xFF} << 1200 << 5;
  QTest::newRow("65 needle wash") << 65 << QList<int>{0, 0, 0, 0, 0, 0, 0, 15} << 3000 << 20;
  QTest::newRow("116 first carrier") << 116 << QList<int>{0, 0, 0, 0, 0, 0, 0, 30} << 3000 << 30;
  QTest::newRow("117 sample") << 117 << QList<int>{0, 0, 0, 0, 0, 0, 0, 30} << 3000 << 50;
  QTest::newRow("118 second carrier") << 118 << QList<int>{0, 0, 0, 0, 0, 0, 0, 30} << 4500 << 30;
  QTest::newRow("119 push ends") << 119 << QList<int>{0, 0, 0, 0, 0, 0, 0, 30} << 20000 << 40;
  QTest::newRow("120 measurement wash") << 120 << QList<int>{0, 0, 0, 0, 0, 0, 0, 30} << 4000 << 30;
  QTest::newRow("178 reference light") << 178 << QList<int>{0, 1, 0, 0, 0, 0, 0, 8} << 1000 << 3;
  QTest::newRow("178 sample light") << 178 << QList<int>{0, 0, 0, 0, 0, 0, 0, 8} << 1000 << 3;
  QTest::newRow("179 optical path") << 179 << QList<int>{0xFF, 0, 0, 0, 0, 0, 0, 20} << 1200 << 20;
  QTest::newRow("113 stirring") << 113 << QList<int>{1} << 0 << 5;
  QTest::newRow("127 valve") << 127 << QList<int>{9, 1} << 0 << 3;
  QTest::newRow("97 motor speed") << 97 << QList<int>{0, 1, 0, 1} << 0 << 3;
  QTest::newRow("102 valve times") << 102 << QList<int>{1, 0, 1, 0, 10, 0, 20} << 0 << 3;
  QTest::newRow("106 sampling mode") << 106 << QList<int>{0, 1, 0} << 0 << 3;
  QTest::newRow("99 volumes") << 99 << QList<int>{0, 0x03, 0xE8, 0x06, 0x40, 0x03, 0xE8} << 0 << 3;
}

void TestSimTiming::replyAfterTheStepBeforeTheWait() {
  QFETCH(int, command);
  QFETCH(QList<int>, data);
  QFETCH(int, durationMs);
  QFETCH(int, waitS);
  // Sets the intake volumes.
  QVERIFY(Elapsed(SimLine::Command(99, {0, 0x03, 0xE8, 0x06, 0x40, 0x03, 0xE8}), 5000) >= 0);

  // No reply comes early; the time the simulator gives the step (its log)
  // ends before the workstation's wait would.
  sim_->ClearLines();
  const int64_t elapsed = Elapsed(SimLine::CommandOf(command, data), 5000);
  QVERIFY2(elapsed >= 0, "no reply");
  QVERIFY2(elapsed >= RealNs(durationMs),
           qPrintable(QStringLiteral("%1 ms, before the step's %2 ms").arg(elapsed / 1e6).arg(RealNs(durationMs) / 1e6)));
  const int planned = PlannedMs(command);
  QVERIFY2(planned >= durationMs && planned < waitS * 1000, qPrintable(QString::number(planned)));
}

// A silent rule drops the sample intake's reply when the intake ends; the
// next intake is answered.
void TestSimTiming::silentStillDrops() {
  QVERIFY(sim_->Control(QStringLiteral("silent 117:1")));
  sim_->ClearLines();
  const int before = line_->CountReplies(117);
  line_->Send(SimLine::Command(117));
  QElapsedTimer timer;
  timer.start();
  bool dropped = false;
  while (!dropped && timer.elapsed() < 5000) {
    QVERIFY(sim_->Control(QStringLiteral("stats")));
    dropped = sim_->Lines().contains(QStringLiteral("DROP 117"));
    if (!dropped) QTest::qWait(20);
  }
  QVERIFY(dropped);
  // The intake itself took place.
  bool took = false;
  for (const QString& l : sim_->Lines()) took = took || l.startsWith(QLatin1String("LIQUID step=sample "));
  QVERIFY(took);
  QCOMPARE(line_->CountReplies(117), before);
  QVERIFY(Elapsed(SimLine::Command(117), 5000) >= RealNs(3000));
}

// "timing instant": the push is answered at once, not after 20 s.
void TestSimTiming::instantWithoutTheOption() {
  QVERIFY(sim_->Control(QStringLiteral("timing instant")));
  sim_->ClearLines();
  QVERIFY(Elapsed(SimLine::Command(119), 5000) >= 0);
  QCOMPARE(PlannedMs(119), 0);
  QVERIFY(sim_->Control(QStringLiteral("timing plausible")));
}

// The clock socket (--clock) of a workstation whose program time skips:
// "advance MS" moves the simulator's time on, and what comes due by then is
// on the line before the answer; lines other than advance and readback are
// refused there and change nothing.
void TestSimTiming::clockSocketMovesTimeBeforeItAnswers() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("clock"));
  SimProcess sim(QStringLiteral(QELTO_SIM_PATH), 1.0,
                 {QStringLiteral("--no-stream"), QStringLiteral("--clock=") + path});
  QVERIFY(sim.Start());
  SimLine line(sim.PtyPath());
  QVERIFY(line.Ok());

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = path.toLocal8Bit();
  std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  QVERIFY(fd >= 0);
  QVERIFY(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
  std::string pending;
  const auto tell = [&](const std::string& text) {
    const std::string out = text + '\n';
    if (::write(fd, out.data(), out.size()) != ssize_t(out.size())) return std::string();
    size_t nl;
    while ((nl = pending.find('\n')) == std::string::npos) {
      char buffer[128];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) return std::string();
      pending.append(buffer, size_t(n));
    }
    const std::string answer = pending.substr(0, nl);
    pending.erase(0, nl + 1);
    return answer;
  };

  for (const char* refused : {"quit", "stream on", "advance", "advance -5", "advance 10x"})
    QCOMPARE(tell(refused), std::string("ERR only advance MS and readback"));
  QVERIFY(sim.Control(QStringLiteral("stats")));  // still there

  // A reply 1000 s late comes with the skips that pass that time.
  QVERIFY(sim.Control(QStringLiteral("delay 38:1000000")));
  line.Send(SimLine::Command(38));
  QVERIFY(sim.Control(QStringLiteral("stats")));  // the command has been read
  QCOMPARE(tell("advance 500000"), std::string("OK advance 500000"));
  QCOMPARE(tell("advance 499000"), std::string("OK advance 499000"));
  QCOMPARE(line.CountReplies(38), 0);
  QCOMPARE(tell("advance 1000"), std::string("OK advance 1000"));
  QVERIFY(line.WaitFor([&] { return line.CountReplies(38) == 1; }, 60000));
  QCOMPARE(tell("readback"), std::string("OK readback"));
  ::close(fd);
}

QTEST_GUILESS_MAIN(TestSimTiming)
#include "tst_SimTiming.moc"
