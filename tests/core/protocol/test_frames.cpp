/*
 * Pins down, byte by byte, the CRC, the request frames and their hex text. The CRC is checked
 * first against known values and then as it is stored in a frame, low byte first. The frame
 * builders are then compared with whole literal frames, so a change in field order, width or CRC
 * position shows up here. The tests share no state, and the cases are mostly tables of input and
 * expected output.
 */
#include "core/protocol/crc16.h"
#include "core/protocol/frames.h"

#include "testfiles.h"

#include <QTest>

using namespace kx;

class TestFrames : public QObject {
    Q_OBJECT
private slots:
    void crc16_data();
    void crc16();
    void crcIsStoredLowByteFirst();
    void formatHex_data();
    void formatHex();
    void requestAndReplyLines();
    void requestFrames_data();
    void requestFrames();
};

void TestFrames::crc16_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");

    // The tool's own worked examples.
    QTest::newRow("one byte 01") << Hex("01") << 0x7E << 0x80;
    // The zero bytes still give a CRC other than zero, which shows that the calculation does not
    // start from zero.
    QTest::newRow("six zero bytes") << Hex("00 00 00 00 00 00") << 0x00 << 0x1B;
    QTest::newRow("read 2 registers") << Hex("01 03 00 01 00 02") << 0x95 << 0xCB;
    QTest::newRow("read address via wildcard") << Hex("FA 25 02 00 00 01") << 0x99 << 0xFE;
    QTest::newRow("designed single-channel read") << Hex("02 03 04 01 00 02") << 0x94 << 0xC8;
    // Published MODBUS examples, from outside this project.
    QTest::newRow("read holding registers, slave 0x11") << Hex("11 03 00 6B 00 03") << 0x76 << 0x87;
    QTest::newRow("read 10 holding registers") << Hex("01 03 00 00 00 0A") << 0xC5 << 0xCD;
    QTest::newRow("read input register") << Hex("01 04 00 00 00 01") << 0x31 << 0xCA;
    QTest::newRow("write single register, slave 0x11") << Hex("11 06 00 01 00 03") << 0x9A << 0x9B;
    // 15-byte write frame: the CRC covers bytes 0 to 12.
    QTest::newRow("write serial number") << Hex("01 22 0C 01 01 28 FF 12 34 56 00 00 AB") << 0xF4 << 0x27;
}

void TestFrames::crc16()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, low);
    QFETCH(int, high);
    // The second argument is the index of the last byte covered, not a count: for the single byte
    // 01 it is 0.
    const Crc crc = Crc16(bytes, bytes.size() - 1);
    QCOMPARE(int(crc.CrcLow), low);
    QCOMPARE(int(crc.CrcHigh), high);
}

void TestFrames::crcIsStoredLowByteFirst()
{
    // Bytes after `last` are not covered: the CRC of 01 03 00 01 00 02 is
    // the same whatever stands at indices 6 and 7 before it is stored.
    QByteArray frame = Hex("01 03 00 01 00 02 AA BB");
    // Covers indices 0 to 5 and overwrites AA BB at 6 and 7, so the frame must already have room
    // for the CRC. WithCrc() instead lengthens its input by two bytes.
    StoreCrc(frame, 5);
    QCOMPARE(frame, Hex("01 03 00 01 00 02 95 CB"));
    QCOMPARE(WithCrc(Hex("FA 25 02 00 00 01")), Hex("FA 25 02 00 00 01 99 FE"));
}

void TestFrames::formatHex_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0x00 << "00";
    // Without padding 0A would come out as the single digit "A".
    QTest::newRow("line feed stays two digits") << 0x0A << "0A";
    QTest::newRow("0F") << 0x0F << "0F";
    QTest::newRow("10") << 0x10 << "10";
    QTest::newRow("upper case") << 0xAB << "AB";
    QTest::newRow("FF") << 0xFF << "FF";
}

void TestFrames::formatHex()
{
    QFETCH(int, byte);
    QFETCH(QString, text);
    QCOMPARE(FormatHex(quint8(byte)), text);
}

void TestFrames::requestAndReplyLines()
{
    const QByteArray frame = ReadAddressFrame();
    // A request line ends in a blank and a reply line begins with one. Empty input gives an empty
    // text, not a lone blank.
    QCOMPARE(RequestLine(frame), QStringLiteral("FA 25 02 00 00 01 99 FE "));
    QCOMPARE(ReplyLine(Hex("02 03 50")), QStringLiteral(" 02 03 50"));
    QCOMPARE(RequestLine(Hex("0A")), QStringLiteral("0A "));
    QCOMPARE(RequestLine(QByteArray()), QString());
    QCOMPARE(ReplyLine(QByteArray()), QString());
}

void TestFrames::requestFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("temperature read, 40 registers")
        << TemperatureReadFrame({/*address*/ 2, /*function*/ 3, /*channel*/ 4, /*start*/ 1, /*count*/ 40}) << Hex("02 03 04 01 00 28 15 17");
    QTest::newRow("search one channel") << SearchFrame(1, 1, 1) << Hex("01 06 0C 01 01 01 1B 0A");
    // The count is the last byte before the CRC: 10 is 0A.
    QTest::newRow("search ten channels") << SearchFrame(1, 1, 10) << Hex("01 06 0C 01 01 0A 5A CD");
    // Here the count fills the last two bytes before the CRC, high byte first: 20 is 00 14.
    QTest::newRow("read back 20") << ReadBackFrame(1, 1, 20) << WithCrc(Hex("01 22 02 01 00 14"));
    QTest::newRow("manual read-in") << ManualReadFrame(1, 1, 1) << Hex("01 22 01 01 01 04 A9 A2");
    // Five header bytes, the eight bytes of the serial number in the order given, and two of CRC
    // make 15. The CRC is the one crc16_data() lists for these 13 bytes.
    QTest::newRow("write serial number")
        << WriteSerialFrame(1, 1, 1, {0x28, 0xFF, 0x12, 0x34, 0x56, 0x00, 0x00, 0xAB})
        << Hex("01 22 0C 01 01 28 FF 12 34 56 00 00 AB F4 27");
    QTest::newRow("read address") << ReadAddressFrame() << Hex("FA 25 02 00 00 01 99 FE");
}

void TestFrames::requestFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    // Compared as hex text, so that a failure prints readable bytes.
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
}

QTEST_GUILESS_MAIN(TestFrames)
#include "test_frames.moc"
