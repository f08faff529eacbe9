// The check every reply passes before it is decoded, as one table of cases.
#include "core/protocol/crc16.h"
#include "core/protocol/frames.h"
#include "core/protocol/replycheck.h"

#include "testfiles.h"

#include <QTest>

using namespace kx;

// The case table stores the request kind and the expected status as columns, which pass through
// QVariant and so need both types registered.
Q_DECLARE_METATYPE(kx::RequestKind)
Q_DECLARE_METATYPE(kx::ReplyStatus)

namespace {
// A read of `count` registers of channel 4 of module 2, and its good reply.
QByteArray TemperatureRequestFrame(int count)
{
    return TemperatureReadFrame({2, 3, 4, 1, quint8(count)});
}
// Builds a reply with a valid CRC around any address and byte count, so that a case fails only for
// the field it changes. Register k holds 07 and then k. A negative `statedCount` means the byte
// count that fits the data.
QByteArray TemperatureReply(int address, int count, int statedCount = -1)
{
    QByteArray reply;
    reply.append(char(address));
    reply.append('\x03');
    // The byte count field has one byte and keeps only the low eight bits: 160 registers are 320
    // bytes, hex 140, and the field carries 40.
    reply.append(char(statedCount < 0 ? (2 * count) & 0xFF : statedCount));
    for (int k = 0; k < count; ++k) {
        reply.append(char(0x07));
        reply.append(char(k));
    }
    return WithCrc(reply);
}
} // namespace

class TestReplyCheck : public QObject {
    Q_OBJECT
private slots:
    void check_data();
    void check();
    void exceptionIsSeenAtFiveBytes();
    void names_data();
    void names();
};

void TestReplyCheck::check_data()
{
    QTest::addColumn<RequestKind>("kind");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<ReplyStatus>("status");
    QTest::addColumn<int>("exceptionCode");

    const QByteArray read40 = TemperatureRequestFrame(40);
    const QByteArray good40 = TemperatureReply(2, 40);
    // Adds one case in the column order declared above. `code` matters only for exception replies,
    // since check() compares it for no other status.
    const auto row = [&](const char* name, RequestKind kind, const QByteArray& request, int length,
                         const QByteArray& reply, ReplyStatus status, int code = 0) {
        QTest::newRow(name) << kind << request << length << reply << status << code;
    };
    const RequestKind T = RequestKind::Temperature;

    // 85 bytes are address, function and byte count, 40 registers of two bytes, and the CRC: 3 +
    // 80 + 2.
    row("good reply", T, read40, 85, good40, ReplyStatus::Ok);
    QByteArray flipped = good40;
    flipped[40] = char(~quint8(flipped.at(40))); // one byte flipped on the line
    row("bad CRC", T, read40, 85, flipped, ReplyStatus::CrcError);
    QByteArray badCrcByte = good40;
    // Index 84 is the last byte of the reply, the second of the CRC, so here the data are intact
    // and the CRC itself is wrong.
    badCrcByte[84] = char(quint8(badCrcByte.at(84)) ^ 0x01);
    row("bad CRC byte", T, read40, 85, badCrcByte, ReplyStatus::CrcError);
    // The CRC is valid, so the address alone decides.
    row("wrong address", T, read40, 85, TemperatureReply(3, 40), ReplyStatus::WrongAddress);
    // Cutting to 83 bytes drops the old CRC. It is computed anew after the change, or the case
    // would end as a CRC error and never reach the function code.
    QByteArray otherFunction = good40.left(83);
    otherFunction[1] = 0x04;
    row("wrong function code", T, read40, 85, WithCrc(otherFunction), ReplyStatus::WrongFunction);
    row("exception reply", T, read40, 85, WithCrc(Hex("02 83 02")), ReplyStatus::Exception, 2);
    row("exception reply, other code", T, read40, 85, WithCrc(Hex("02 83 0B")), ReplyStatus::Exception, 0x0B);
    // The address counts before the exception: a refusal from module 5 says nothing about the
    // request to module 2.
    row("exception reply from another address", T, read40, 85, WithCrc(Hex("05 83 02")),
        ReplyStatus::WrongAddress);
    // 86 answers function 06, while a read with 03 can only be refused with 83. So it is not taken
    // as an exception, and its five bytes fail the length check before the function code is looked
    // at.
    row("exception reply of another function", T, read40, 85, WithCrc(Hex("02 86 02")), ReplyStatus::WrongLength);
    row("short", T, read40, 85, good40.left(40), ReplyStatus::WrongLength);
    // One byte too many is refused as well; the check does not cut a reply to size.
    row("long", T, read40, 85, good40 + Hex("A5"), ReplyStatus::WrongLength);
    row("empty", T, read40, 85, QByteArray(), ReplyStatus::Timeout);
    // The field says 82 while 80 data bytes came. The total length and the CRC are right, so only
    // the comparison of the byte count can find this.
    row("byte count that does not fit", T, read40, 85, TemperatureReply(2, 40, 0x52), ReplyStatus::WrongLength);
    // 160 registers: 320 bytes, of which the byte count carries 0x40.
    row("160 registers, byte count 0x40", T, TemperatureRequestFrame(160), 325, TemperatureReply(2, 160),
        ReplyStatus::Ok);
    // 256 data bytes leave 00 in the field, which must not be read as no data: the length is 3 +
    // 256 + 2 = 261.
    row("128 registers, byte count 0x00", T, TemperatureRequestFrame(128), 261, TemperatureReply(2, 128),
        ReplyStatus::Ok);
    // A reply without data is 3 + 0 + 2 = 5 bytes, as long as an exception reply, so length cannot
    // tell the two apart. The high bit of the function code does, as the next case shows.
    row("no register: five bytes expected", T, TemperatureRequestFrame(0), 5, TemperatureReply(2, 0),
        ReplyStatus::Ok);
    row("no register: exception reply", T, TemperatureRequestFrame(0), 5, WithCrc(Hex("02 83 02")),
        ReplyStatus::Exception, 2);

    // The address read goes to 250: any module answers with its own address.
    const QByteArray readAddress = ReadAddressFrame();
    row("wildcard address read", RequestKind::ReadAddress, readAddress, 7, WithCrc(Hex("07 25 02 07 00")),
        ReplyStatus::Ok);
    row("wildcard address read, reply as FA", RequestKind::ReadAddress, readAddress, 7,
        WithCrc(Hex("FA 25 02 07 00")), ReplyStatus::Ok);
    row("address read, six of seven bytes", RequestKind::ReadAddress, readAddress, 7,
        WithCrc(Hex("FA 25 02 07 00")).left(6), ReplyStatus::WrongLength);
    // The wildcard frees only the address; the function code must still be the request's.
    row("address read, wrong function code", RequestKind::ReadAddress, readAddress, 7,
        WithCrc(Hex("FA 06 02 07 00")), ReplyStatus::WrongFunction);

    const QByteArray write = WriteSerialFrame(1, 1, 3, {0x28, 0xFF, 0x12, 0x34, 0x56, 0, 0, 0xAB});
    // Four bytes before the serial number, its eight bytes and the CRC make 14.
    row("write, 14 bytes", RequestKind::WriteSerial, write, kWriteReplyLength,
        WithCrc(Hex("01 22 0C 28 28 FF 12 34 56 00 00 AB")), ReplyStatus::Ok);
    row("write, 13 of 14 bytes", RequestKind::WriteSerial, write, kWriteReplyLength,
        WithCrc(Hex("01 22 0C 28 28 FF 12 34 56 00 00 AB")).left(13), ReplyStatus::WrongLength);
    // Three header bytes, one byte for each of the ten channels, and the CRC make 15.
    row("search of 10 channels", RequestKind::Search, SearchFrame(1, 1, 10), SearchReplyLength(10),
        WithCrc(Hex("01 06 0C 28 28 27 28 28 28 28 27 28 28")), ReplyStatus::Ok);
    row("search, exception", RequestKind::Search, SearchFrame(1, 1, 10), SearchReplyLength(10),
        WithCrc(Hex("01 86 01")), ReplyStatus::Exception, 1);
    row("read-back of one", RequestKind::ReadBack, ReadBackFrame(1, 1, 1), ReadBackReplyLength(1),
        WithCrc(Hex("01 22 02 28 FF 4C 1A 00 16 02 9B")), ReplyStatus::Ok);
    row("read-in", RequestKind::ManualRead, ManualReadFrame(1, 1, 5), kManualReadReplyLength,
        WithCrc(Hex("01 22 01 28 FF 4C 1A 00 16 02 9B")), ReplyStatus::Ok);
}

void TestReplyCheck::check()
{
    QFETCH(RequestKind, kind);
    QFETCH(QByteArray, request);
    QFETCH(int, length);
    QFETCH(QByteArray, reply);
    QFETCH(ReplyStatus, status);
    QFETCH(int, exceptionCode);
    const ReplyVerdict verdict = CheckReply(ExpectedReplyFor(kind, request, length), reply);
    QCOMPARE(verdict.status, status);
    QCOMPARE(verdict.ok(), status == ReplyStatus::Ok);
    // Both lengths are filled in whatever the verdict, so an exception reply reports 5 received
    // and 85 expected.
    QCOMPARE(verdict.received, int(reply.size()));
    QCOMPARE(verdict.expected, length);
    if (status == ReplyStatus::Exception)
        QCOMPARE(int(verdict.exceptionCode), exceptionCode);
}

void TestReplyCheck::exceptionIsSeenAtFiveBytes()
{
    const ExpectedReply expected = ExpectedReplyFor(RequestKind::Temperature, TemperatureRequestFrame(40), 85);
    QVERIFY(IsExceptionReply(expected, WithCrc(Hex("02 83 02"))));
    QVERIFY(IsExceptionReply(expected, WithCrc(Hex("09 83 02")))); // the address is checked later
    // Four bytes do not yet hold the whole CRC, so nothing can be decided.
    QVERIFY(!IsExceptionReply(expected, WithCrc(Hex("02 83 02")).left(4)));
    // The bytes look like an exception, but the CRC does not match.
    QVERIFY(!IsExceptionReply(expected, Hex("02 83 02 00 00")));
    // The start of a normal reply has function 03 without the high bit, so a long reply is not
    // mistaken for an exception after its first five bytes.
    QVERIFY(!IsExceptionReply(expected, TemperatureReply(2, 40).left(5)));
    // A function code with the high bit cannot have an exception reply told from it.
    const ExpectedReply high = ExpectedReplyFor(RequestKind::Temperature, TemperatureReadFrame({2, 0x83, 4, 1, 40}), 85);
    QVERIFY(!IsExceptionReply(high, WithCrc(Hex("02 83 02"))));
}

void TestReplyCheck::names_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("text");
    const QByteArray good = TemperatureReply(2, 40);
    QByteArray flipped = good;
    flipped[10] = char(~quint8(flipped.at(10)));
    // Only the good verdict's text includes the time, although names() passes 52 ms for every row.
    QTest::newRow("good") << good << "正常" << "正常 52 ms";
    QTest::newRow("timeout") << QByteArray() << "超时" << "超时";
    QTest::newRow("crc") << flipped << "CRC 校验错误" << "CRC 校验错误";
    QTest::newRow("address") << TemperatureReply(3, 40) << "地址不符" << "地址不符";
    QByteArray other = good.left(83);
    other[1] = 0x04;
    QTest::newRow("function") << WithCrc(other) << "功能码不符" << "功能码不符";
    // For a wrong length the text adds the bytes received and expected. Where the total is right
    // and the byte count is not, as in the next case, it gives the stated and the fitting count,
    // 82/80.
    QTest::newRow("short") << good.left(40) << "长度不符" << "长度不符 (收到 40/85 字节)";
    QTest::newRow("byte count") << TemperatureReply(2, 40, 0x52) << "长度不符" << "长度不符 (字节数 82/80)";
    QTest::newRow("exception 01") << WithCrc(Hex("02 83 01")) << "异常应答 01" << "异常应答 01 非法功能";
    QTest::newRow("exception 02") << WithCrc(Hex("02 83 02")) << "异常应答 02" << "异常应答 02 非法数据地址";
    QTest::newRow("exception 03") << WithCrc(Hex("02 83 03")) << "异常应答 03" << "异常应答 03 非法数据值";
    QTest::newRow("exception 04") << WithCrc(Hex("02 83 04")) << "异常应答 04" << "异常应答 04 从站设备故障";
    // A code without a known meaning is shown as its number alone, in two hex digits.
    QTest::newRow("exception 0B") << WithCrc(Hex("02 83 0B")) << "异常应答 0B" << "异常应答 0B";
}

void TestReplyCheck::names()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, status);
    QFETCH(QString, text);
    const ReplyVerdict verdict =
        CheckReply(ExpectedReplyFor(RequestKind::Temperature, TemperatureRequestFrame(40), 85), reply);
    QCOMPARE(StatusName(verdict), status);
    QCOMPARE(VerdictText(verdict, 52), text);
}

QTEST_GUILESS_MAIN(TestReplyCheck)
#include "test_replycheck.moc"
