// Frames as the link writes and reads them: bytes, checksum, value
// encodings, reassembly from the byte stream and the matching of replies.
#include <QTest>

#include "PtyPair.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "link/FrameAssembler.h"
#include "link/FrameDispatcher.h"
#include "link/LinkFrame.h"
#include "link/TVtComm32.h"
#include "platform/SerialPortNames.h"
#include "support/FrameBytes.h"
#include "support/LinkTestAccess.h"

namespace {

// A frame from its bytes 0-10; the checksum is added.
LinkFrame Frame(const char* text) {
  // Text of fewer than 11 bytes leaves the rest of the frame at 0; bytes past the eleventh are
  // ignored.
  const QByteArray b = Hex(text);
  LinkFrame f{};
  for (int i = 0; i < 11 && i < b.size(); ++i) f[i] = static_cast<uint8_t>(b[i]);
  // Comes last because the checksum is worked out from the bytes already in the frame.
  f[11] = FrameChecksum(f.data());
  return f;
}

}  // namespace

// The cases that send share one pseudo-terminal and compare what arrives at its far side byte for
// byte. The cases for reassembly and reply matching hand bytes or frames straight to the assembler
// or dispatcher and need no port.
class TestLinkFrame : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this first and runs no case when it fails, so none works on a pseudo-terminal
  // that did not open.
  void initTestCase() { QVERIFY(pty_.Ok()); }

  // An expected frame is 01 FF, the command, eight data bytes and the checksum. In these rows the
  // checksum is the low byte of the sum from the command to byte 10: 05 + 07 + 09 + FF is 114 hex,
  // so 14 goes out.
  void sendCommandBytes_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("len");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("two bytes, filler, checksum 14")
        << 5 << Hex("07 09") << 2 << Hex("01 FF 05 07 09 00 00 00 00 00 FF 14");
    // With len 8 the caller's last byte takes the place of the FF filler in byte 10. Here it is 0,
    // so the sum stays 26; a filler put there by mistake would give 25.
    QTest::newRow("len 8 keeps the caller's byte 7, even 0")
        << 38 << Hex("00 00 00 00 00 00 00 00") << 8 << Hex("01 FF 26 00 00 00 00 00 00 00 00 26");
    QTest::newRow("len 8 time byte") << 38 << Hex("00 00 00 00 00 00 00 02") << 8
                                     << Hex("01 FF 26 00 00 00 00 00 00 00 02 28");
    // Eight bytes are supplied but only seven asked for: the 08 stays behind and byte 10 is FF. 09
    // + 1C + FF is 124 hex, hence 24.
    QTest::newRow("len 7 gets the filler") << 9 << Hex("01 02 03 04 05 06 07 08") << 7
                                           << Hex("01 FF 09 01 02 03 04 05 06 07 FF 24");
    QTest::newRow("stop") << 0 << Hex("00 01 01 01") << 4 << Hex("01 FF 00 00 01 01 01 00 00 00 FF 02");
  }
  void sendCommandBytes() {
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QFETCH(int, len);
    QFETCH(QByteArray, expected);
    TVtComm32 link;
    QVERIFY(Open(link));
    QCOMPARE(LinkTestAccess::SendCommand(link, command, reinterpret_cast<const uint8_t*>(data.constData()), len), 0);
    QCOMPARE(pty_.Read().toHex(' '), expected.toHex(' '));
    QCOMPARE(link.LastCommand.load(), command);
    // A send sets the status back to -1, which stands for "no reply yet"; nothing answers on this
    // pseudo-terminal, so it stays there.
    QCOMPARE(link.ReplyStatus.load(), -1);
    const LinkFrame tx = link.TxFrame();
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(tx.data()), 12).toHex(' '), expected.toHex(' '));
  }

  void initializerListSender() {
    TVtComm32 link;
    QVERIFY(Open(link));
    QCOMPARE(LinkTestAccess::SendCommand(link, 5, {7, 9}, 2), 0);
    QCOMPARE(pty_.Read().toHex(' '), QByteArray("01 ff 05 07 09 00 00 00 00 00 ff 14"));
    // Bytes asked for beyond those supplied go out as 0.
    QCOMPARE(LinkTestAccess::SendCommand(link, 5, {7}, 3), 0);
    QCOMPARE(pty_.Read().toHex(' '), QByteArray("01 ff 05 07 00 00 00 00 00 00 ff 0b"));
  }

  // Without a connection each call returns 4 before it touches anything: no bytes go out, and the
  // last frame and the reply status stay as they were.
  void notConnectedWritesNothing() {
    TVtComm32 link;
    QVERIFY(Open(link));
    QCOMPARE(LinkTestAccess::SendCommand(link, 5, {7, 9}, 2), 0);
    // Takes the bytes of the good send off the line, so that the empty read further down speaks
    // for the refused calls alone.
    pty_.Read();
    // A value other than the -1 a send would leave, so that a refused call that resets the status
    // is noticed. Command 6 differs from the 5 sent before for the same reason: a replaced frame
    // would show.
    link.ReplyStatus = 0;
    const LinkFrame before = link.TxFrame();
    LinkTestAccess::SetConnected(link, false);
    QCOMPARE(LinkTestAccess::SendCommand(link, 6, {1}, 1), 4);
    QCOMPARE(LinkTestAccess::WriteFrame(link, 1, 255, 6, 0, 0, 0, 0, 0, 0, 0, 0), 4);
    QCOMPARE(LinkTestAccess::WaitReplyRetry(link, 1, 2), 4);
    QCOMPARE(LinkTestAccess::WaitReply(link, 1), 4);
    QVERIFY(pty_.Read(50).isEmpty());
    QVERIFY(link.TxFrame() == before);
    QCOMPARE(link.ReplyStatus.load(), 0);
  }

  void refusedBeforeSending() {
    TVtComm32 link;
    QVERIFY(Open(link));
    // The hook is asked ahead of the write; false makes the send return 5 with nothing on the
    // line.
    link.BeforeSend = [](TVtComm32&) { return false; };
    QCOMPARE(LinkTestAccess::SendCommand(link, 5, {7, 9}, 2), 5);
    QVERIFY(pty_.Read(50).isEmpty());
  }

  void writeFailsOnClosedPort() {
    TVtComm32 link;
    QVERIFY(Open(link));
    link.Close();
    // Result 1 is a failed write, unlike the 4 of an unconnected link: by then the frame has been
    // built and stored.
    QCOMPARE(LinkTestAccess::SendCommand(link, 5, {7, 9}, 2), 1);
    // The frame stays for a re-send.
    QCOMPARE(link.TxFrame()[2], uint8_t(5));
  }

  void resendWritesTheLastFrameAgain() {
    TVtComm32 link;
    QVERIFY(Open(link));
    QCOMPARE(LinkTestAccess::SendCommand(link, 5, {7, 9}, 2), 0);
    pty_.Read();
    // The abort flag and a status of 3 are set by hand, so that the checks below prove the re-send
    // clears both and not just that they were clear already.
    LinkTestAccess::SetAbortRequested(link, true);
    link.ReplyStatus = 3;
    QCOMPARE(LinkTestAccess::Resend(link), 0);
    QCOMPARE(pty_.Read().toHex(' '), QByteArray("01 ff 05 07 09 00 00 00 00 00 ff 14"));
    QVERIFY(!LinkTestAccess::AbortRequested(link));
    QCOMPARE(link.ReplyStatus.load(), -1);
  }

  // The product is cut toward zero, then its low 16 bits are kept. 0.57 * 100 falls just below 57
  // in a double, so it gives 56; 70000 leaves 4464.
  void scaledValues_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("expected");
    QTest::newRow("truncated, not rounded") << 0.57 << 100.0 << 56;
    QTest::newRow("furnace height") << 12.34 << 10.0 << 123;
    QTest::newRow("flow") << 1.0 << 1000.0 << 1000;
    QTest::newRow("fraction") << 1.0 << 10000.0 << 10000;
    QTest::newRow("low 16 bits") << 70000.0 << 1.0 << 70000 - 65536;
    // -59 as an unsigned 16-bit value is 65536 - 59 = 65477.
    QTest::newRow("negative toward zero") << -0.59 << 100.0 << 65536 - 59;
  }
  void scaledValues() {
    QFETCH(double, value);
    QFETCH(double, factor);
    QFETCH(int, expected);
    QCOMPARE(int(ScaledU16(value, factor)), expected);
  }

  // Without a mapping COMn stands for /dev/ttyS(n-1), with n from 1 to 256; a mapped name takes
  // its own path. A name that does not fit as a whole gives an empty path.
  void portNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("default first") << "COM1" << "/dev/ttyS0";
    QTest::newRow("default last") << "COM256" << "/dev/ttyS255";
    QTest::newRow("mapped") << "COM2" << "/dev/ttyUSB0";
    QTest::newRow("beyond range") << "COM257" << "";
    QTest::newRow("zero") << "COM0" << "";
    QTest::newRow("not a port name") << "/etc/passwd" << "";
    QTest::newRow("trailing text") << "COM1x" << "";
  }
  void portNames() {
    QFETCH(QString, name);
    QFETCH(QString, path);
    // The mapping is shared by the whole process, so it is put back for the cases that follow.
    const auto saved = SerialPortNames::Mapping();
    SerialPortNames::SetMapping({{"COM2", "/dev/ttyUSB0"}, {"bogus", "/dev/null"}});
    QCOMPARE(SerialPortNames::DevicePath(name), path);
    SerialPortNames::SetMapping(saved);
  }

  void openRefusesWhatIsNoTerminal() {
    TVtComm32 link;
    const auto saved = SerialPortNames::Mapping();
    // The null device can be opened like a file but has no terminal settings, so Open must refuse
    // it and leave the link inactive.
    SerialPortNames::SetMapping({{"COM8", "/dev/null"}});
    link.SetPortA("COM8");
    QVERIFY(!link.Open());
    QVERIFY(!link.Active());
    SerialPortNames::SetMapping(saved);
  }

  // ---- Reassembly ----

  void assembler_data() {
    // Each row lists the chunks as separate reads and the frames that must come out of them, in
    // order.
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QStringList>("frames");
    const QByteArray a = FromInstrument("01 26 00 00 01 01 00 00 00 00");
    const QByteArray b = FromInstrument("AA 00 03 E8 07 D0 0B B8 00 00");
    const QByteArray c = FromInstrument("28 28 1D 00 00 00 00 00 00 00");
    const QString ha = a.toHex(' '), hb = b.toHex(' '), hc = c.toHex(' ');
    QByteArray bad = b;
    // XOR with a non-zero value always changes the byte, so this checksum is wrong whatever b
    // holds.
    bad[11] = char(bad[11] ^ 0x5A);
    QTest::newRow("whole") << QList<QByteArray>{a} << QStringList{ha};
    QTest::newRow("split 5 + 7") << QList<QByteArray>{a.left(5), a.mid(5)} << QStringList{ha};
    QTest::newRow("byte by byte") << [&] {
      QList<QByteArray> l;
      for (char ch : c) l << QByteArray(1, ch);
      return l;
    }() << QStringList{hc};
    QTest::newRow("three in one read") << QList<QByteArray>{a + b + c} << QStringList{ha, hb, hc};
    QTest::newRow("one and a half, then the rest")
        << QList<QByteArray>{a + b.left(6), b.mid(6)} << QStringList{ha, hb};
    QTest::newRow("garbage before") << QList<QByteArray>{Hex("10 35 5A 00 01") + a} << QStringList{ha};
    QTest::newRow("start byte with a wrong source")
        << QList<QByteArray>{Hex("FF 02") + a} << QStringList{ha};
    QTest::newRow("wrong checksum dropped, next taken")
        << QList<QByteArray>{bad + c} << QStringList{hc};
    QTest::newRow("long garbage run then a frame")
        << QList<QByteArray>{QByteArray(300, char(0x55)), a} << QStringList{ha};
    // 250 + 6 = 256 bytes arrive in the first read, and the frame's other six only in the second.
    QTest::newRow("frame across the buffer end")
        << QList<QByteArray>{QByteArray(250, char(0x11)) + a.left(6), a.mid(6)} << QStringList{ha};
  }
  void assembler() {
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QStringList, frames);
    // One assembler takes all reads of a row, since the part of a frame left by one read has to be
    // kept for the next.
    FrameAssembler assembler;
    QStringList got;
    for (const QByteArray& r : reads)
      assembler.Feed(reinterpret_cast<const uint8_t*>(r.constData()), size_t(r.size()),
                     [&](const LinkFrame& f) {
                       got << QByteArray(reinterpret_cast<const char*>(f.data()), 12).toHex(' ');
                     });
    QCOMPARE(got, frames);
    // Twelve or more bytes left over would mean that a whole frame's worth was never worked
    // through.
    QVERIFY(assembler.Queued() < 12);
  }

  // ---- Matching of replies ----

  void replyMatching_data() {
    // A main reply has its command in byte 2 and its status in byte 3: 26 hex is 38, and 12 hex is
    // 18. An accessory reply has the sub-command in byte 3 (1D hex is 29) and the status in byte
    // 4.
    QTest::addColumn<int>("lastCommand");
    QTest::addColumn<int>("lastSubCommand");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("parsed");
    QTest::newRow("echo matches") << 38 << 0 << "FF 01 26 00 00 01 01 00 00 00 00" << 0 << true;
    QTest::newRow("not available, still parsed")
        << 38 << 0 << "FF 01 26 12 00 01 01 00 00 00 00" << 18 << true;
    QTest::newRow("status 5: no data") << 38 << 0 << "FF 01 26 05 00 01 01 00 00 00 00" << 5 << false;
    // The last command was 5, so a reply to 38 must not end that wait, yet its data are still
    // taken.
    QTest::newRow("late reply: data, no status")
        << 5 << 0 << "FF 01 26 00 00 01 01 00 00 00 00" << -1 << true;
    QTest::newRow("accessory echo") << 40 << 29 << "FF 28 28 1D 00 00 00 00 00 00 00" << 0 << false;
    QTest::newRow("accessory busy") << 40 << 29 << "FF 28 28 1D 01 00 00 00 00 00 00" << 1 << false;
    QTest::newRow("accessory other echo")
        << 40 << 30 << "FF 28 28 1D 00 00 00 00 00 00 00" << -1 << false;
    QTest::newRow("stream leaves the status") << 38 << 0 << "FF AA 00 03 E8 07 D0 0B B8 00 00" << -1
                                              << false;
  }
  void replyMatching() {
    QFETCH(int, lastCommand);
    QFETCH(int, lastSubCommand);
    QFETCH(QString, reply);
    QFETCH(int, status);
    QFETCH(bool, parsed);
    TVtComm32 link;
    link.LastCommand = lastCommand;
    link.LastSubCommand = lastSubCommand;
    link.ReplyStatus = -1;
    Status records;
    Method method;
    Measurement measurement;
    std::atomic<bool> monitoring{false};
    FrameDispatcher dispatcher(method, measurement, records, monitoring);
    bool handled = false;
    // 99 is a value no row uses, so a handler that never ran cannot be mistaken for one that saw
    // -1.
    int statusSeenByParser = 99;
    dispatcher.SetMainReplyHandler(38, [&](const LinkFrame&) {
      handled = true;
      statusSeenByParser = link.ReplyStatus.load();
    });
    int observed = 0;
    dispatcher.AddObserver([&](const LinkFrame&) { ++observed; });
    const LinkFrame f = Frame(reply.toLatin1().constData());
    QVERIFY(IsFrameChecksumValid(f));
    dispatcher.Dispatch(link, f);
    QCOMPARE(link.ReplyStatus.load(), status);
    QCOMPARE(handled, parsed);
    // The data are in place before a waiting sender sees the status.
    if (handled) QCOMPARE(statusSeenByParser, -1);
    // Observers hear of the frame once whether or not it matched, and it is kept as the last
    // received one.
    QCOMPARE(observed, 1);
    QVERIFY(link.RxFrame() == f);
  }

  // No handler is set here: the dispatcher itself deals with the reply to 38, fills the Status and
  // switches on the flag it was given by reference.
  void linkCheckReplySwitchesMonitoringOn() {
    TVtComm32 link;
    link.LastCommand = 38;
    Status status;
    Method method;
    Measurement measurement;
    std::atomic<bool> monitoring{false};
    FrameDispatcher dispatcher(method, measurement, status, monitoring);
    dispatcher.Dispatch(link, Frame("FF 01 26 00 00 01 00 00 00 00 00"));
    QVERIFY(monitoring.load());
    QCOMPARE(int(status.InstrumentStatus.InjectorSensorsPresent.load()), 1);
    QCOMPARE(int(status.InstrumentStatus.AuxiliaryPowerOn.load()), 0);
  }

 private:
  // Maps COM9 to the pseudo-terminal and marks the link connected by hand, as no connect runs
  // here; without that mark each send would return 4. The closing read drops bytes still waiting
  // on the shared terminal.
  bool Open(TVtComm32& link) {
    SerialPortNames::SetMapping({{"COM9", pty_.SlavePath()}});
    link.SetPortA("COM9");
    if (!link.Open()) return false;
    LinkTestAccess::SetConnected(link, true);
    pty_.Read(1);
    return true;
  }

  PtyPair pty_;
};

QTEST_GUILESS_MAIN(TestLinkFrame)
#include "tst_LinkFrame.moc"
