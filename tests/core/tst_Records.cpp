// Byte layout of the file records against hand-made images and the readers'
// refusal of bad values (the start values are in tst_StartValues).
#include <QChar>
#include <QLatin1String>
#include <QStringLiteral>
#include <QTest>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/ParamRecords.h"
#include "core/RecordIO.h"
#include "core/SampleRecords.h"
#include "foundation/TextCodec.h"

namespace {

// Hand-made little-endian images: each value is placed at its offset byte by
// byte, independently of the writer.
class Image {
 public:
  // The bytes start as zero, so an offset that no Put reaches is expected to be zero in the record
  // too.
  explicit Image(int size) : bytes_(size, '\0') {}
  // The type of the value decides how many bytes are written, so a bare integer literal takes
  // four. Smaller fields need the type spelled out: Put<uint16_t>(458, 1) fills two bytes,
  // Put(458, 1) would run on into 460 and 461.
  template <typename T>
  Image& Put(int offset, T value) {
    using U = std::conditional_t<sizeof(T) == 1, uint8_t,
              std::conditional_t<sizeof(T) == 2, uint16_t,
              std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
    // bit_cast takes the bit pattern as it is, so a float or double is stored by its bits and not
    // converted to an integer.
    U raw = std::bit_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i) {
      // Lowest byte first: 0x01020304 at offset 431 becomes 04 03 02 01 in bytes 431 to 434,
      // whatever the byte order of the machine.
      bytes_[offset + static_cast<int>(i)] = static_cast<char>(raw & 0xFF);
      if constexpr (sizeof(U) > 1) raw = static_cast<U>(raw >> 8);
    }
    return *this;
  }
  // No terminator is added. The zero after the text comes from the fill of the constructor, so the
  // text must be shorter than its field if the field is to end in a zero byte.
  Image& PutText(int offset, const QByteArray& text) {
    for (int i = 0; i < text.size(); ++i) bytes_[offset + i] = text[i];
    return *this;
  }
  const QByteArray& Bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
};

// Gives the stored form of a record, which the tests compare with an Image or feed back through
// Read.
template <typename T>
QByteArray Write(const T& record) {
  ByteWriter w;
  WriteRecord(w, record);
  return w.Data();
}

// False means either that the reader refused the bytes or that it left some unread. In the second
// case the record has already taken the new values, so an untouched target can be expected only
// after a real refusal.
template <typename T>
bool Read(const QByteArray& bytes, T& record) {
  ByteReader in(bytes);
  const bool ok = ReadRecord(in, record);
  if (ok && in.Pos() != bytes.size()) return false;  // read exactly its size
  return ok;
}

// Every record takes exactly its stored size, and a file cut short anywhere
// inside it is refused without touching the target (the written bytes of
// `filled` are read back into a record that starts as `target`).
template <typename T, typename Compare>
void CheckSizeAndTruncation(const char* name, const T& filled, int size, Compare same) {
  // The QVERIFY2 checks return from this helper alone. A failure is recorded for the running test,
  // but the calling slot goes on with its next record, which is why the record's name is part of
  // the message.
  const QByteArray bytes = Write(filled);
  QVERIFY2(bytes.size() == size, name);
  T whole;
  QVERIFY2(Read(bytes, whole), name);
  // Writing the record again catches a field that the reader accepts but drops or puts in the
  // wrong place.
  QVERIFY2(Write(whole) == bytes, name);
  // The lengths run from 0 to size - 1, so empty input is among the refused cases.
  for (int length = 0; length < size; ++length) {
    T target;
    const QByteArray cut = bytes.left(length);
    ByteReader in(cut);
    QVERIFY2(!ReadRecord(in, target), qPrintable(QStringLiteral("%1 cut at %2").arg(QLatin1String(name)).arg(length)));
    // A fresh target is made for each length and compared with a newly constructed record, so a
    // change left by one cut cannot hide behind another.
    QVERIFY2(same(target, T()), qPrintable(QStringLiteral("%1 changed at %2").arg(QLatin1String(name)).arg(length)));
  }
}

// Two records count as equal here when their stored bytes agree. Members that are not stored, or
// are written as zero like DataList, play no part.
template <typename T>
bool SameBytes(const T& a, const T& b) { return Write(a) == Write(b); }

// A sample record with a distinct value in every field.
SAMPLE_PARAMS MakeSample() {
  // The fractions used are sums of powers of two, such as 0.125 and 0.75, so float holds them
  // exactly and the bytes can be compared without rounding. SampleImage repeats these values by
  // hand: a change here needs the same change there.
  SAMPLE_PARAMS s;
  s.SetNo(QStringLiteral("Std.3"));
  s.SetName(QStringLiteral("STD - 4"));
  for (int c = 0; c < 3; ++c) {
    s.IF[c] = 100.5f + c;
    s.RefIF[c] = 200.25f + c;
    s.Conc[c] = 1.5f + c;
    s.Element[c] = static_cast<float>(2 + c);
    s.SD[c] = 0.125f + c;
    s.RSD[c] = 3.75f + c;
    s.Factor[c] = 1.0f + c;
    // The value names its own place: channel 2, reading 19 gives 2019.5. Swapped indexes or a
    // wrong stride would show up as a wrong number.
    for (int r = 0; r < 20; ++r) s.Reading[c][r] = static_cast<float>(1000 * c + r) + 0.5f;
    s.Unit[c] = static_cast<uint16_t>(1 + c);
  }
  s.Measured = 1;
  // Four different bytes, so a wrong byte order cannot go unnoticed.
  s.SeqNo = 0x01020304;
  s.Area = 2;
  s.Disk = 4;
  s.Cup = 0xBEEF;
  s.AutoDilute = 1;
  s.DiluteMultiple = 100;
  s.Amount = 0.25f;
  s.Volume = 50.0f;
  s.Type = 1;
  for (int k = 0; k < 5; ++k) s.BlankFlag[k] = static_cast<uint8_t>(k % 2);
  return s;
}

QByteArray SampleImage() {
  // The fields follow each other without padding: two texts of 51 bytes, then from 102 seven
  // groups of three floats, from 186 the 3 x 20 readings, from 426 the remaining fields. The last
  // blank flag is at 464, hence 465 bytes.
  Image im(465);
  im.PutText(0, "Std.3").PutText(51, "STD - 4");
  for (int c = 0; c < 3; ++c) {
    im.Put(102 + 4 * c, 100.5f + c);
    im.Put(114 + 4 * c, 200.25f + c);
    im.Put(126 + 4 * c, 1.5f + c);
    im.Put(138 + 4 * c, static_cast<float>(2 + c));
    im.Put(150 + 4 * c, 0.125f + c);
    im.Put(162 + 4 * c, 3.75f + c);
    im.Put(174 + 4 * c, 1.0f + c);
    // A channel's 20 readings take 80 bytes, so channel 1 starts at 266 and channel 2 at 346.
    for (int r = 0; r < 20; ++r) im.Put(186 + 80 * c + 4 * r, static_cast<float>(1000 * c + r) + 0.5f);
    // The three units lie behind the amounts at 452, 454 and 456, directly before the type at 458,
    // although they are filled in this loop over the channels.
    im.Put(452 + 2 * c, static_cast<uint16_t>(1 + c));
  }
  // 426..429: DataList, zero in a file
  im.Put<uint8_t>(430, 1);
  // An odd offset for a four-byte value: the stored layout is packed, so it cannot be taken from
  // the alignment the compiler would choose.
  im.Put<int32_t>(431, 0x01020304);
  im.Put<uint16_t>(435, 2).Put<uint16_t>(437, 4).Put<uint16_t>(439, 0xBEEF);
  im.Put<uint8_t>(441, 1).Put<uint16_t>(442, 100);
  im.Put(444, 0.25f).Put(448, 50.0f);
  im.Put<uint16_t>(458, 1);
  for (int k = 0; k < 5; ++k) im.Put<uint8_t>(460 + k, static_cast<uint8_t>(k % 2));
  return im.Bytes();
}

// DataList is left out because the two records must not share it; the caller checks it. QCOMPARE
// allows floats a small relative difference, so exactness rests on the byte comparison that the
// caller makes afterwards. A failure here ends this function, not the calling test.
void CompareSamples(const SAMPLE_PARAMS& a, const SAMPLE_PARAMS& b) {
  // The whole field is compared, including the bytes behind the terminator, and not just the text
  // up to the first zero.
  QCOMPARE(QByteArray(a.No, 51), QByteArray(b.No, 51));
  QCOMPARE(QByteArray(a.Name, 51), QByteArray(b.Name, 51));
  for (int c = 0; c < 3; ++c) {
    QCOMPARE(a.IF[c], b.IF[c]);
    QCOMPARE(a.RefIF[c], b.RefIF[c]);
    QCOMPARE(a.Conc[c], b.Conc[c]);
    QCOMPARE(a.Element[c], b.Element[c]);
    QCOMPARE(a.SD[c], b.SD[c]);
    QCOMPARE(a.RSD[c], b.RSD[c]);
    QCOMPARE(a.Factor[c], b.Factor[c]);
    for (int r = 0; r < 20; ++r) QCOMPARE(a.Reading[c][r], b.Reading[c][r]);
    QCOMPARE(a.Unit[c], b.Unit[c]);
  }
  QCOMPARE(a.Measured, b.Measured);
  QCOMPARE(a.SeqNo, b.SeqNo);
  QCOMPARE(a.Area, b.Area);
  QCOMPARE(a.Disk, b.Disk);
  QCOMPARE(a.Cup, b.Cup);
  QCOMPARE(a.AutoDilute, b.AutoDilute);
  QCOMPARE(a.DiluteMultiple, b.DiluteMultiple);
  QCOMPARE(a.Amount, b.Amount);
  QCOMPARE(a.Volume, b.Volume);
  QCOMPARE(a.Type, b.Type);
  for (int k = 0; k < 5; ++k) QCOMPARE(a.BlankFlag[k], b.BlankFlag[k]);
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the slot of the same name. The helper template at the end stands in a plain private section, so
// it is not run as a test.
class RecordsTest : public QObject {
  Q_OBJECT
 private slots:
  void constructedSampleWritesItsStartValues() {
    SAMPLE_PARAMS s;
    QVERIFY(s.DataList);
    // The writer gives a record built by the constructor a fully zeroed
    // DataList field and the start values at their offsets.
    const QByteArray bytes = Write(s);
    QCOMPARE(bytes.size(), 465);
    QCOMPARE(bytes.mid(426, 4), QByteArray(4, '\0'));
    // SeqNo starts at -1, which is FF in each of its four bytes.
    QCOMPARE(bytes.mid(431, 4), QByteArray("\xFF\xFF\xFF\xFF", 4));
  }

  void sampleRoundTripsAgainstImage() {
    const SAMPLE_PARAMS s = MakeSample();
    const QByteArray golden = SampleImage();
    // The writer is checked against the hand-made image first and the reader is then fed that
    // image, so two matching mistakes in writer and reader cannot cancel each other out.
    QCOMPARE(Write(s), golden);

    SAMPLE_PARAMS back;
    // Only the address is kept. The read may release this list, so the pointer is compared later
    // but must not be followed.
    const SampleDataList* constructed = back.DataList.get();
    QVERIFY(Read(golden, back));
    CompareSamples(back, s);
    // The reader gives the record a DataList of its own, never the file's.
    QVERIFY(back.DataList);
    QVERIFY(back.DataList != s.DataList);
    QVERIFY(back.DataList.get() != constructed);
    QCOMPARE(back.DataList->Count(), 0);
    QCOMPARE(Write(back), golden);
  }

  void sampleLastReadingOfEachChannel() {
    // Reading r of channel c at 186 + 80c + 4r: channel C's 20th reading ends
    // right before DataList.
    SAMPLE_PARAMS s;
    s.Reading[0][19] = 1.0f;
    s.Reading[1][0] = 2.0f;
    s.Reading[2][19] = 3.0f;
    const QByteArray bytes = Write(s);
    // One four-byte image serves for the three checks, since each Put at offset 0 overwrites all
    // of its bytes.
    Image im(4);
    QCOMPARE(bytes.mid(186 + 76, 4), im.Put(0, 1.0f).Bytes());
    // Byte 266 is both the end of channel 0 and the start of channel 1; a layout with one reading
    // too few or too many per channel fails here.
    QCOMPARE(bytes.mid(186 + 80, 4), im.Put(0, 2.0f).Bytes());
    QCOMPARE(bytes.mid(186 + 160 + 76, 4), im.Put(0, 3.0f).Bytes());
    QCOMPARE(186 + 160 + 76 + 4, 426);
  }

  void sampleReaderRefusesBadValues_data() {
    // An offset from 0 up says where the value replaces bytes of a valid image. -1 and -2 are
    // codes for the two rows that need a different change, and their value stays empty.
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("value");
    // The length is given because the literal holds a zero byte; without it the array would end
    // after the first byte.
    QTest::newRow("type 2") << 458 << QByteArray("\x02\x00", 2);
    QTest::newRow("solid unit 5") << 452 << QByteArray("\x05\x00", 2);
    QTest::newRow("rack 4") << 435 << QByteArray("\x04\x00", 2);
    QTest::newRow("rack type 5") << 437 << QByteArray("\x05\x00", 2);
    QTest::newRow("element 12") << 142 << Image(4).Put(0, 12.0f).Bytes();
    QTest::newRow("element -1") << 138 << Image(4).Put(0, -1.0f).Bytes();
    // NaN is neither below 0 nor above the highest element, so a check that only looks for values
    // outside the range would let it pass.
    QTest::newRow("element NaN") << 146
                                 << Image(4).Put(0, std::numeric_limits<float>::quiet_NaN()).Bytes();
    QTest::newRow("liquid unit 4") << -1 << QByteArray();
    QTest::newRow("one byte short") << -2 << QByteArray();
  }
  void sampleReaderRefusesBadValues() {
    QFETCH(int, offset);
    QFETCH(QByteArray, value);
    // The image is valid before the change, as the round trip test shows, so a refusal comes from
    // the one thing altered here.
    QByteArray bytes = SampleImage();  // a solid sample, units 1..3
    if (offset >= 0) {
      bytes.replace(offset, value.size(), value);
    } else if (offset == -1) {
      // The image holds a solid sample, so its type has to change together with the unit for the
      // liquid limit to apply.
      bytes.replace(458, 2, QByteArray(2, '\0'));                // liquid
      bytes.replace(452, 2, QByteArray("\x04\x00", 2));          // "ng/g" is not a liquid unit
    } else {
      bytes.chop(1);
    }
    SAMPLE_PARAMS target;
    target.SetName("untouched");
    // This second reference keeps the list alive through the read. Its address therefore cannot be
    // given to a new list, and equal pointers afterwards really mean the same list.
    const auto list = target.DataList;
    QVERIFY(!Read(bytes, target));
    QCOMPARE(target.GetName(), QStringLiteral("untouched"));
    QCOMPARE(target.SeqNo, -1);
    QCOMPARE(target.DataList, list);
  }

  void longChineseNameIsCutAtCharacterBoundary_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kept");
    const QString zhong(QChar(0x4E2D));
    // A field of 51 bytes leaves 50 for text. At two bytes each, 25 characters fill it exactly;
    // after a leading "a", 24 characters reach 49 bytes and the next would need bytes 50 and 51,
    // so it is dropped whole.
    QTest::newRow("30 characters, 60 bytes") << zhong.repeated(30) << zhong.repeated(25);
    QTest::newRow("odd start, limit inside a character") << ("a" + zhong.repeated(30))
                                                         << ("a" + zhong.repeated(24));
    QTest::newRow("50 ASCII bytes fit") << QString(50, 'x') << QString(50, 'x');
    QTest::newRow("51 ASCII bytes") << QString(51, 'x') << QString(50, 'x');
  }
  void longChineseNameIsCutAtCharacterBoundary() {
    QFETCH(QString, name);
    QFETCH(QString, kept);
    SAMPLE_PARAMS s;
    s.SetNo(QStringLiteral("7"));
    s.IF[0] = 42.0f;
    s.SetName(name);
    QCOMPARE(s.GetName(), kept);
    QCOMPARE(s.GetNo(), QStringLiteral("7"));  // neighbours untouched
    QCOMPARE(s.IF[0], 42.0f);
    // In the file the field keeps its zero terminator inside its 51 bytes.
    const QByteArray bytes = Write(s);
    const QByteArray field = bytes.mid(51, 51);
    // This has to hold before the next line: with no zero byte indexOf gives -1, and left(-1)
    // would return the whole field.
    QVERIFY(field.indexOf('\0') >= 0);
    QCOMPARE(TextCodec::FromLocal8(field.left(field.indexOf('\0'))), kept);
  }

  void nameWithoutZeroByteStaysInsideItsField() {
    QByteArray bytes = SampleImage();
    // Reading on to the next zero byte would give 51 N, 51 M and XYZW, 106 characters in place of
    // 51. The zero bytes put at 106 keep such an overrun short.
    bytes.replace(0, 51, QByteArray(51, 'N'));   // No without a zero byte
    bytes.replace(51, 51, QByteArray(51, 'M'));  // Name without a zero byte
    bytes.replace(102, 4, QByteArray("XYZW"));   // printable bytes follow
    bytes.replace(106, 4, QByteArray("\0\0\0\0", 4));
    SAMPLE_PARAMS s;
    QVERIFY(Read(bytes, s));
    QCOMPARE(s.GetNo(), QString(51, 'N'));
    QCOMPARE(s.GetName(), QString(51, 'M'));
    QCOMPARE(Write(s), bytes);  // the bytes of the field survive a round trip
  }

  void smallRecordsRoundTrip() {
    DOUBLE_CHANNEL_DATA_STRUCT p(1.5f, -2.25f, 1e6f);
    QCOMPARE(Write(p), Image(12).Put(0, 1.5f).Put(4, -2.25f).Put(8, 1e6f).Bytes());
    DOUBLE_CHANNEL_DATA_STRUCT pb;
    QVERIFY(Read(Write(p), pb));
    QCOMPARE(pb, p);

    SAMPLE_DOFIT f(1);
    QCOMPARE(Write(f), QByteArray("\x01", 1));
    SAMPLE_DOFIT fb;
    QVERIFY(Read(QByteArray("\x01", 1), fb));
    QCOMPARE(fb.Value, uint8_t{1});
    // The refused value must also leave the flag at 1, which the next line checks.
    QVERIFY(!Read(QByteArray("\x02", 1), fb));  // only 0 and 1 are stored
    QCOMPARE(fb.Value, uint8_t{1});

    CONC_PARAMS c;
    // A constructed record has rack, rack type and cup at 1 and the three concentrations at 0,
    // which the image leaves unwritten. Three words and three doubles make 30 bytes.
    QCOMPARE(Write(c), Image(30).Put<uint16_t>(0, 1).Put<uint16_t>(2, 1).Put<uint16_t>(4, 1).Bytes());
    c.Area = 3;
    c.Disk = 2;
    c.Cup = 55;
    c.Conc[0] = 0.5;
    c.Conc[1] = 8.0;
    c.Conc[2] = -1.25;
    const QByteArray golden = Image(30)
                                  .Put<uint16_t>(0, 3)
                                  .Put<uint16_t>(2, 2)
                                  .Put<uint16_t>(4, 55)
                                  .Put(6, 0.5)
                                  .Put(14, 8.0)
                                  .Put(22, -1.25)
                                  .Bytes();
    QCOMPARE(Write(c), golden);
    CONC_PARAMS cb;
    QVERIFY(Read(golden, cb));
    QCOMPARE(Write(cb), golden);
    QByteArray bad = golden;
    // This is the low byte of Area, so the stored word changes from 3 to 4.
    bad[0] = 4;  // rack 4 does not exist
    QVERIFY(!Read(bad, cb));
  }

  void everyRecordHasItsSizeAndRefusesEveryCut() {
    CheckSizeAndTruncation("sample", MakeSample(), SampleParamsSize, SameBytes<SAMPLE_PARAMS>);
    CheckSizeAndTruncation("point", DOUBLE_CHANNEL_DATA_STRUCT(1, 2, 3), DoubleChannelDataSize,
                           SameBytes<DOUBLE_CHANNEL_DATA_STRUCT>);
    CheckSizeAndTruncation("fit flag", SAMPLE_DOFIT(1), SampleDofitSize, SameBytes<SAMPLE_DOFIT>);
    CONC_PARAMS conc;
    // Cup lies at offset 4. From a cut at 6 bytes on, a reader that stored fields as it went would
    // leave 9 in the target where the start value is 1.
    conc.Cup = 9;
    conc.Conc[2] = 4.5;
    CheckSizeAndTruncation("conc", conc, ConcParamsSize, SameBytes<CONC_PARAMS>);
    LAMP_PARAMS lamp;
    lamp.HV = 300;
    CheckSizeAndTruncation("lamp", lamp, LampParamsSize, SameBytes<LAMP_PARAMS>);
    CHANNEL_PARAMS channel;
    channel.ChannelConfig = 6;
    CheckSizeAndTruncation("channel", channel, ChannelParamsSize, SameBytes<CHANNEL_PARAMS>);
    SAMPLING_PARAMS sampling;
    sampling.WorkMode = 2;
    CheckSizeAndTruncation("sampling", sampling, SamplingParamsSize, SameBytes<SAMPLING_PARAMS>);
    MEASURE_PARAMS measure;
    measure.SampleNum = 12;
    CheckSizeAndTruncation("measure", measure, MeasureParamsSize, SameBytes<MEASURE_PARAMS>);
    ASC_PARAMS asc;
    asc.UnkPos = 7;
    CheckSizeAndTruncation("asc", asc, AscParamsSize, SameBytes<ASC_PARAMS>);
    STOCK_PARAMS stock;
    stock.IsAutoStd = 1;
    CheckSizeAndTruncation("stock", stock, StockParamsSize, SameBytes<STOCK_PARAMS>);

    // The stored part of the system settings, with its texts.
    SYSTEM_PARAMS system;
    // The settings have their own write and read functions, so the template above does not fit and
    // its loop is repeated here.
    system.Port = QStringLiteral("COM3");
    system.LastUser = QStringLiteral("Analyst");
    ByteWriter w;
    WriteSystemSettings(w, system);
    QCOMPARE(w.Size(), SystemSettingsSize);
    // The cuts include 93 bytes, the full length of the older layout without texts. That one must
    // be refused as well, because "COM" at the port position marks the data as the newer layout.
    for (int length = 0; length < SystemSettingsSize; ++length) {
      SYSTEM_PARAMS target;
      // A port that differs from the written COM3 shows whether a refused read has changed the
      // target.
      target.Port = QStringLiteral("COM8");
      const QByteArray cut = w.Data().left(length);
      ByteReader in(cut);
      QVERIFY(!ReadSystemSettings(in, target));
      QCOMPARE(target.Port, QStringLiteral("COM8"));
    }
  }

  // A channel outside 0 to 2 is ignored by Set and answered with 0 by Get, so callers get no error
  // to notice.
  void pointGetSetIgnoreBadChannels() {
    DOUBLE_CHANNEL_DATA_STRUCT p;
    QCOMPARE(p, DOUBLE_CHANNEL_DATA_STRUCT(0, 0, 0));
    p.Set(1, 5.0f);
    p.Set(3, 9.0f);
    p.Set(-1, 9.0f);
    QCOMPARE(p, DOUBLE_CHANNEL_DATA_STRUCT(0, 5.0f, 0));
    QCOMPARE(p.Get(1), 5.0f);
    QCOMPARE(p.Get(3), 0.0f);
    QCOMPARE(p.Get(-1), 0.0f);
  }

  void methodBlockStartValues() {
    // Constructed blocks as they appear in a file.
    QCOMPARE(Write(LAMP_PARAMS{}), Image(48)
                                       .Put<int32_t>(20, 40).Put<int32_t>(24, 40).Put<int32_t>(28, 40)
                                       .Put<int32_t>(32, 40).Put<int32_t>(36, 40).Put<int32_t>(40, 40)
                                       .Put<int32_t>(44, 200)
                                       .Bytes());
    // In order: the configuration word 0x00FF, a zero word, the elements 11, 11, 11, three zero
    // bytes and a last word 0x00FF. The length is needed because of the zero bytes inside.
    QCOMPARE(Write(CHANNEL_PARAMS{}),
             QByteArray("\xFF\x00\x00\x00\x0B\x00\x0B\x00\x0B\x00\x00\x00\x00\xFF\x00", 15));
    QCOMPARE(Write(SAMPLING_PARAMS{}), QByteArray(41, '\0'));
    QCOMPARE(Write(MEASURE_PARAMS{}), QByteArray(45, '\0'));
    QCOMPARE(Write(ASC_PARAMS{}), QByteArray(12, '\0'));
    QCOMPARE(Write(STOCK_PARAMS{}), Image(37)
                                        .Put<int32_t>(1, 1).Put<int32_t>(5, 1).Put<int32_t>(9, 1)
                                        .Put(13, 10.0).Put(21, 10.0).Put(29, 10.0)
                                        .Bytes());
  }

  void methodBlocksRoundTripAgainstImages() {
    LAMP_PARAMS lamp;
    // The values -1 to -5 check that the sign survives and that the five entries keep their order.
    for (int i = 0; i < 5; ++i) lamp.Spare[i] = -i - 1;
    lamp.MainCurrent[2] = 65;
    lamp.AuxCurrent[0] = 15;
    lamp.HV = 280;
    Image lampImage(48);
    for (int i = 0; i < 5; ++i) lampImage.Put<int32_t>(4 * i, -i - 1);
    // Only MainCurrent[2] and AuxCurrent[0] were set above; the 40s around them are start values,
    // so a shifted index shows up.
    lampImage.Put<int32_t>(20, 40).Put<int32_t>(24, 40).Put<int32_t>(28, 65);
    lampImage.Put<int32_t>(32, 15).Put<int32_t>(36, 40).Put<int32_t>(40, 40).Put<int32_t>(44, 280);
    CheckBlock(lamp, lampImage.Bytes());

    CHANNEL_PARAMS ch;
    ch.ChannelConfig = 6;
    ch.SelectionWord = 0x1234;
    ch.Element[0] = 0;
    ch.Element[1] = 8;
    ch.Element[2] = 10;
    ch.SelectionBytes[0] = 1;
    ch.SelectionBytes[1] = 2;
    ch.SelectionBytes[2] = 3;
    ch.SelectionWord2 = 0xABCD;
    CheckBlock(ch, Image(15)
                       .Put<uint16_t>(0, 6).Put<uint16_t>(2, 0x1234)
                       .Put<uint16_t>(4, 0).Put<uint16_t>(6, 8).Put<uint16_t>(8, 10)
                       .Put<uint8_t>(10, 1).Put<uint8_t>(11, 2).Put<uint8_t>(12, 3)
                       .Put<uint16_t>(13, 0xABCD)
                       .Bytes());

    SAMPLING_PARAMS sp;
    sp.WorkMode = 2;
    sp.HClFirsAmt = 1.5;
    sp.HClSecondAmt = 2.5;
    sp.SampleAmt = 0.8;
    sp.IsClena = 1;
    sp.HClCleanAmt = 3.25;
    sp.GasAmt = 400;
    sp.PBGasAmt = 900;
    sp.Temperature = 200;
    CheckBlock(sp, Image(41)
                       .Put<uint16_t>(0, 2).Put(2, 1.5).Put(10, 2.5).Put(18, 0.8)
                       .Put<uint8_t>(26, 1).Put(27, 3.25)
                       .Put<uint16_t>(35, 400).Put<uint16_t>(37, 900).Put<uint16_t>(39, 200)
                       .Bytes());

    MEASURE_PARAMS mp;
    mp.IsASC = 1;
    mp.StdZeroRepeat = 2;
    mp.StdRepeat = 3;
    // 20 is the highest repeat count the reader accepts; the refusal test below uses 21.
    mp.UnkRepeat = 20;
    mp.IsAutoRepeat = 1;
    mp.StdBlankRepeat = 4;
    mp.UnkBlankRepeat = 5;
    mp.RealTimeMin = 6;
    mp.ManualDelayTime = 7;
    mp.PushTime = 8;
    mp.ReadTime = 9;
    mp.DelayTime = 4.5;
    mp.ReadType = 1;
    mp.MeaMethord = 11;
    mp.AutoSave = 12;
    mp.BlankLimit = 5.0;
    mp.ReMeasureBlank = 1;
    mp.SampleNum = 13;
    CheckBlock(mp, Image(45)
                       .Put<uint8_t>(0, 1).Put<uint16_t>(1, 2).Put<uint16_t>(3, 3).Put<uint16_t>(5, 20)
                       .Put<uint8_t>(7, 1).Put<uint16_t>(8, 4).Put<uint16_t>(10, 5).Put<uint16_t>(12, 6)
                       .Put<uint16_t>(14, 7).Put<uint16_t>(16, 8).Put<uint16_t>(18, 9).Put(20, 4.5)
                       .Put<uint16_t>(28, 1).Put<uint16_t>(30, 11).Put<uint16_t>(32, 12).Put(34, 5.0)
                       .Put<uint8_t>(42, 1).Put<uint16_t>(43, 13)
                       .Bytes());

    ASC_PARAMS asc;
    asc.BlankStdPos = 1;
    asc.StdPos = 2;
    asc.AutoStdPos = 3;
    asc.BlankUnkPos1 = 4;
    asc.BlankUnkPos2 = 5;
    // The largest 16-bit value would come back as -1 if the field were treated as signed.
    asc.UnkPos = 0xFFFF;
    CheckBlock(asc, Image(12)
                        .Put<uint16_t>(0, 1).Put<uint16_t>(2, 2).Put<uint16_t>(4, 3)
                        .Put<uint16_t>(6, 4).Put<uint16_t>(8, 5).Put<uint16_t>(10, 0xFFFF)
                        .Bytes());

    STOCK_PARAMS st;
    st.IsAutoStd = 1;
    // Units 0 and 3 are the two ends of the accepted range: the refusal test below uses -1 and 4.
    st.Unit[0] = 0;
    st.Unit[1] = 3;
    st.Unit[2] = 2;
    st.OrigConc[0] = 100.0;
    st.OrigConc[1] = 0.5;
    st.OrigConc[2] = 1e-3;
    CheckBlock(st, Image(37)
                       .Put<uint8_t>(0, 1).Put<int32_t>(1, 0).Put<int32_t>(5, 3).Put<int32_t>(9, 2)
                       .Put(13, 100.0).Put(21, 0.5).Put(29, 1e-3)
                       .Bytes());
  }

  void methodBlockReadersRefuseBadValues_data() {
    QTest::addColumn<QString>("block");
    // -1 stands for cutting off the last byte, and then the value is not used. Other offsets count
    // from the start of the block's stored form.
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("value");
    const QByteArray u16_7("\x07\x00", 2), u16_12("\x0C\x00", 2), u16_21("\x15\x00", 2);
    QTest::newRow("channel config 7") << "channel" << 0 << u16_7;
    QTest::newRow("channel element 12") << "channel" << 8 << u16_12;
    QTest::newRow("work mode 3") << "sampling" << 0 << QByteArray("\x03\x00", 2);
    QTest::newRow("zero standard repeat 21") << "measure" << 1 << u16_21;
    QTest::newRow("standard repeat 21") << "measure" << 3 << u16_21;
    QTest::newRow("sample repeat 21") << "measure" << 5 << u16_21;
    QTest::newRow("carrier blank repeat 21") << "measure" << 8 << u16_21;
    QTest::newRow("sample blank repeat 21") << "measure" << 10 << u16_21;
    // The units start at offset 1 with four bytes each, so 5 is the second unit and 9 in the next
    // row the third.
    QTest::newRow("stock unit 4") << "stock" << 5 << QByteArray("\x04\x00\x00\x00", 4);
    QTest::newRow("stock unit -1") << "stock" << 9 << QByteArray("\xFF\xFF\xFF\xFF", 4);
    QTest::newRow("lamp short") << "lamp" << -1 << QByteArray();
    QTest::newRow("asc short") << "asc" << -1 << QByteArray();
  }
  void methodBlockReadersRefuseBadValues() {
    QFETCH(QString, block);
    QFETCH(int, offset);
    QFETCH(QByteArray, value);
    // The bytes are taken by value, so the change is made on a copy. Each branch passes the stored
    // form of a freshly constructed block.
    auto mangle = [&](QByteArray bytes) {
      if (offset < 0) bytes.chop(1);
      else bytes.replace(offset, value.size(), value);
      return bytes;
    };
    if (block == "channel") {
      CHANNEL_PARAMS t;
      // 3 differs both from the start value 0x00FF in the bytes and from the bad value 7, so
      // storing either one before the refusal would be seen.
      t.ChannelConfig = 3;
      QVERIFY(!Read(mangle(Write(CHANNEL_PARAMS{})), t));
      QCOMPARE(t.ChannelConfig, uint16_t{3});
    } else if (block == "sampling") {
      SAMPLING_PARAMS t;
      QVERIFY(!Read(mangle(Write(SAMPLING_PARAMS{})), t));
    } else if (block == "measure") {
      MEASURE_PARAMS t;
      t.UnkRepeat = 3;
      QVERIFY(!Read(mangle(Write(MEASURE_PARAMS{})), t));
      QCOMPARE(t.UnkRepeat, uint16_t{3});
    } else if (block == "stock") {
      STOCK_PARAMS t;
      QVERIFY(!Read(mangle(Write(STOCK_PARAMS{})), t));
      // The target keeps its start value 1; in the row for offset 5 the refused bytes held 4 for
      // this very unit.
      QCOMPARE(t.Unit[1], 1);
    } else if (block == "lamp") {
      LAMP_PARAMS t;
      t.HV = 1;
      QVERIFY(!Read(mangle(Write(LAMP_PARAMS{})), t));
      QCOMPARE(t.HV, 1);
    } else {
      ASC_PARAMS t;
      QVERIFY(!Read(mangle(Write(ASC_PARAMS{})), t));
    }
  }

  void systemSettingsLayout() {
    SYSTEM_PARAMS s;
    s.IntTime = 0.5;
    s.DataFileOpen = 1;  // never stored
    s.Color[0] = 0x0000FF;
    s.Color[1] = 0xFF0000;
    s.Color[2] = 0x008000;
    s.AutoDraw = 1;
    s.Low[0] = -1.0;
    s.Low[2] = 2.0;
    s.High[1] = 100.0;
    s.PlotBackColor[2] = 15780518;
    s.ShowHorzGrid = 1;
    // Given in small letters on purpose: the image below expects "COM12".
    s.Port = QStringLiteral("com12");  // stored as its logical name
    s.LastUser = QString(QChar(0x738B)) + QStringLiteral("Admin");
    s.ExportStd = 1;
    s.ExportItem[4] = 1;
    s.WizardSave = 1;
    s.UseAsc = 1;
    Image im(133);
    im.Put(0, 0.5).Put<int32_t>(8, 0x0000FF).Put<int32_t>(12, 0xFF0000).Put<int32_t>(16, 0x008000);
    // Low, High and PlotBackColor are arrays of three, so elements left at zero lie between the
    // offsets written here: Low[1] at 29, High[0] at 45, the first two colors at 69 and 73.
    im.Put<uint8_t>(20, 1).Put(21, -1.0).Put(37, 2.0).Put(53, 100.0).Put<int32_t>(77, 15780518);
    im.Put<uint8_t>(81, 1);
    // The port field has 10 bytes and the user name 30, which puts the flags at 123. The name is
    // stored in the local 8-bit encoding, where its first character takes the two bytes CD F5.
    im.PutText(83, "COM12").PutText(93, QByteArray("\xCD\xF5") + "Admin");
    im.Put<uint8_t>(123, 1).Put<uint8_t>(128, 1).Put<uint8_t>(131, 1).Put<uint8_t>(132, 1);
    ByteWriter w;
    WriteSystemSettings(w, s);
    QCOMPARE(w.Data(), im.Bytes());

    SYSTEM_PARAMS back;
    // This flag has no place in the file, so the reader must leave it as it is; the 1 is looked
    // for again after the read.
    back.InjectorSensorFlag = 1;
    ByteReader in(im.Bytes());
    QVERIFY(ReadSystemSettings(in, back));
    QCOMPARE(in.Pos(), 133);
    QCOMPARE(back.Port, QStringLiteral("COM12"));

    // A name its own reader would refuse is never written.
    SYSTEM_PARAMS odd;
    // A stored name that does not begin with "COM" would make the reader take the ten bytes for
    // flags of the older layout. The writer therefore falls back to COM1.
    odd.Port = QStringLiteral("/dev/ttyUSB0");
    ByteWriter ow;
    WriteSystemSettings(ow, odd);
    QCOMPARE(ow.Data().mid(83, 5), QByteArray("COM1\0", 5));
    QCOMPARE(back.LastUser, s.LastUser);
    QCOMPARE(back.DataFileOpen, uint8_t{0});
    QCOMPARE(back.InjectorSensorFlag, uint8_t{1});
    ByteWriter again;
    WriteSystemSettings(again, back);
    QCOMPARE(again.Data(), im.Bytes());
  }

  void systemSettingsOlderLayoutWithoutTexts() {
    // Without "COM" at the port position the ten bytes are the flags.
    Image im(93);
    // Without the 40 bytes of the two texts the flags move from 123 to 83: the fifth export item
    // from 128 to 88 and the last flag from 132 to 92.
    im.Put(0, 1.0).Put<uint8_t>(83, 1).Put<uint8_t>(88, 1).Put<uint8_t>(92, 1);
    SYSTEM_PARAMS s;
    s.Port = QStringLiteral("COM7");
    ByteReader in(im.Bytes());
    QVERIFY(ReadSystemSettings(in, s));
    QCOMPARE(in.Pos(), 93);
    // The older layout has no texts, so the reader sets the start values COM1 and System and does
    // not keep the COM7 that the target held.
    QCOMPARE(s.Port, QStringLiteral("COM1"));
    QCOMPARE(s.LastUser, QStringLiteral("System"));
    QCOMPARE(s.ExportStd, uint8_t{1});
    QCOMPARE(s.ExportItem[4], uint8_t{1});
    QCOMPARE(s.UseAsc, uint8_t{1});
    QCOMPARE(s.ShowWizard, uint8_t{0});

    SYSTEM_PARAMS t;
    t.Port = QStringLiteral("COM7");
    QByteArray shortBytes = im.Bytes();
    shortBytes.chop(1);
    ByteReader shortIn(shortBytes);
    QVERIFY(!ReadSystemSettings(shortIn, t));
    // The start values for the texts must not be set before the whole block has been read, or this
    // would be COM1.
    QCOMPARE(t.Port, QStringLiteral("COM7"));
  }

  void reportInfoTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("19 characters whole") << QString(19, 'r') << QString(19, 'r');
    QTest::newRow("20 keeps 19") << QString(20, 'r') << QString(19, 'r');
    QTest::newRow("30 keeps 19") << QString(30, 'r') << QString(19, 'r');
    // 10 characters need 20 bytes and the limit is 19, so 9 characters with 18 bytes remain.
    QTest::newRow("Chinese never halved") << QString(10, QChar(0x62A5)) << QString(9, QChar(0x62A5));
  }
  void reportInfoTexts() {
    QFETCH(QString, text);
    QFETCH(QString, stored);
    REPORT_INFO r;
    r.SetReportNum(text);
    QCOMPARE(r.GetReportNum(), stored);
    r.SetInstNum(text);
    QCOMPARE(r.GetInstNum(), stored);
    r.SetSampleType(text);
    // This field takes 49 bytes, and the longest row has 30, so each text is expected back whole.
    QCOMPARE(r.GetSampleType(), text.left(49));
  }

  void reportInfoCopiesAndUserNameLimit() {
    REPORT_INFO r;
    REPORT_INFO copy = r;
    // The original is changed after the copy was made; a copy that shared its text would change
    // along with it.
    r.SetInstNum("X");
    QCOMPARE(copy.GetInstNum(), QStringLiteral("36K2405-07-0009"));

    USER_PARAMS u;
    u.SetName(QString(60, 'u'));
    QCOMPARE(u.GetName(), QString(50, 'u'));
  }

  void userRights_data() {
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("held");
    QTest::addColumn<quint32>("mask");
    // Right n is bit n of a 32-bit mask, so right 8 gives 0x100 and 31 the top bit. For 32 and for
    // negative numbers a shift would be undefined in C++, so they have to be sorted out before it.
    QTest::newRow("0") << 0 << true << 0x1u;
    QTest::newRow("8") << 8 << true << 0x100u;
    QTest::newRow("31") << 31 << true << 0x80000000u;
    QTest::newRow("negative") << -1 << false << 0u;
    QTest::newRow("32 has no bit") << 32 << false << 0u;
  }
  void userRights() {
    QFETCH(int, right);
    QFETCH(bool, held);
    QFETCH(quint32, mask);
    USER_PARAMS u;
    u.SetRight(right, true);
    QCOMPARE(u.Rights, mask);
    QCOMPARE(u.HasRight(right), held);
    // Taking the right away must clear the same bit again. For a number without a bit, Rights
    // stays 0 throughout.
    u.SetRight(right, false);
    QCOMPARE(u.Rights, 0u);
  }

 private:
  // Checks the writer against the image and then the reader with the image itself, so neither is
  // tested with the other's output. The block type needs operator==. A failed check returns from
  // here and the calling test goes on with its next block.
  template <typename T>
  void CheckBlock(const T& block, const QByteArray& golden) {
    QCOMPARE(Write(block), golden);
    T back;
    QVERIFY(Read(golden, back));
    QVERIFY(back == block);
  }
};

QTEST_MAIN(RecordsTest)
#include "tst_Records.moc"
