// The byte stream the file records are written and read with.
#include <QByteArray>
#include <QStringLiteral>
#include <QTest>

#include <utility>

#include "core/ByteStream.h"

class ByteStreamTest : public QObject {
  Q_OBJECT
 private slots:
  // Bytes handed out by Data() stay as they were while the writer goes on
  // (growing, patching a byte), and copies and moves write on their own.
  void byteWriterNeverChangesBytesHandedOut() {
    ByteWriter w;
    w.U32(0x01020304);
    const QByteArray first = w.Data();
    for (int i = 0; i < 5000; ++i) w.U16(static_cast<uint16_t>(i));
    w.SetU8At(0, 0xAA);
    QCOMPARE(first.toHex(), QByteArray("04030201"));
    const QByteArray second = w.Data();
    w.SetU8At(1, 0xBB);
    QCOMPARE(second.size(), 4 + 2 * 5000);
    QCOMPARE(second.left(2).toHex(), QByteArray("aa03"));
    QCOMPARE(second.mid(4 + 2 * 4999, 2).toHex(), QByteArray("8713"));

    ByteWriter copy = w;
    copy.U8(7);
    w.U8(8);
    ByteWriter moved = std::move(copy);
    moved.U8(9);
    copy.U8(1);
    QCOMPARE(w.Data().right(1).toHex(), QByteArray("08"));
    QCOMPARE(moved.Data().right(2).toHex(), QByteArray("0709"));
    QCOMPARE(moved.Data().left(2).toHex(), QByteArray("aabb"));
    QCOMPARE(copy.Data().toHex(), QByteArray("01"));
    QCOMPARE(w.Size(), 4 + 2 * 5000 + 1);
  }

  void byteStreamIsLittleEndianAndBounded() {
    ByteWriter w;
    w.U8(0x12);
    w.I16(-2);
    w.I32(0x01020304);
    w.F64(1.5);
    w.Text(QStringLiteral("ab"), 4);
    QCOMPARE(w.Data().toHex(), QByteArray("12feff04030201000000000000f83f61620000"));
    ByteReader r(w.Data());
    QCOMPARE(r.U8(), 0x12);
    QCOMPARE(r.I16(), -2);
    QCOMPARE(r.I32(), 0x01020304);
    QCOMPARE(r.F64(), 1.5);
    QCOMPARE(r.Text(4), QStringLiteral("ab"));
    QVERIFY(r.Ok());
    QCOMPARE(r.I32(), 0);  // past the end
    QVERIFY(!r.Ok());
  }
};

QTEST_GUILESS_MAIN(ByteStreamTest)
#include "tst_ByteStream.moc"
