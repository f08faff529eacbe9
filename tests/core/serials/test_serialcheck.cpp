// The checks of listed serial numbers: the one-wire CRC-8 in byte 7 and the
// same serial number at two positions.
#include "core/serials/serialcheck.h"
#include "simprocess.h"
#include "testfiles.h"

#include <QTest>

using namespace kx;

namespace {
// Good serial numbers: the example of the one-wire ROM layout and two of
// the family 0x28.
const QString kGood1 = QStringLiteral("02 1C B8 01 00 00 00 A2");
// Byte 7, here 59, is the CRC of bytes 0 to 6. Change any byte of these numbers and the rows that
// expect 正确 fail.
const QString kGood2 = QStringLiteral("28 FF 4C 1A 00 16 02 59");
const QString kGood3 = QStringLiteral("28 01 02 03 04 00 00 BC");

// Each check as the report words it: "正确", "CRC错误 与2#重复", ...
QStringList Words(const QList<SerialCheck>& checks)
{
    QStringList words;
    for (const SerialCheck& check : checks) {
        // An empty text means that no other position holds this number, and then the state stands
        // alone without a trailing blank.
        const QString duplicate = DuplicateText(check.sameAs);
        words << (duplicate.isEmpty() ? SerialStateText(check.state)
                                      : SerialStateText(check.state) + QLatin1Char(' ') + duplicate);
    }
    return words;
}
} // namespace

class TestSerialCheck : public QObject {
    Q_OBJECT
private slots:
    void crc8_data();
    void crc8();
    void checks_data();
    void checks();
    void simulatorSerialsPass();
};

void TestSerialCheck::crc8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("crc");
    // The CRC starts from 0, so no bytes at all leave 0.
    QTest::newRow("nothing") << QByteArray() << 0x00;
    QTest::newRow("one byte 0x01") << Hex("01") << 0x5E;
    // The bits go in lowest first: 80 shifts down to 01 in seven steps, and the eighth shifts the
    // one out and leaves 8C.
    QTest::newRow("one byte 0x80") << Hex("80") << 0x8C;
    QTest::newRow("ROM example, bytes 0 to 6") << Hex("02 1C B8 01 00 00 00") << 0xA2;
    // Run over all eight bytes, the CRC cancels itself out to 0 when byte 7 is right.
    QTest::newRow("a whole good serial number") << Hex("02 1C B8 01 00 00 00 A2") << 0x00;
    QTest::newRow("family 0x28") << Hex("28 FF 4C 1A 00 16 02") << 0x59;
}

void TestSerialCheck::crc8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, crc);
    QCOMPARE(int(OneWireCrc8(bytes)), crc);
}

void TestSerialCheck::checks_data()
{
    QTest::addColumn<QStringList>("serials");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("good CRC") << QStringList{kGood1, kGood2, kGood3} << QStringList{"正确", "正确", "正确"};
    // The first number has A3 in place of A2; the second keeps A2 but has byte 6 changed. Either
    // way the two no longer agree.
    QTest::newRow("bad CRC: byte 7, and a byte it covers")
        << QStringList{"02 1C B8 01 00 00 00 A3", "02 1C B8 01 00 00 01 A2"} << QStringList{"CRC错误", "CRC错误"};
    // Positions count from 1, and each one names all the others with its number but not itself.
    QTest::newRow("duplicate, and one of three")
        << QStringList{kGood1, kGood2, kGood1, kGood3, kGood1}
        << QStringList{"正确 与3#、5#重复", "正确", "正确 与1#、5#重复", "正确", "正确 与1#、3#重复"};
    // The two checks are independent: a wrong CRC does not keep the duplicate from being told.
    QTest::newRow("duplicate with a bad CRC")
        << QStringList{"28 00 00 00 01 00 00 00", "28 00 00 00 01 00 00 00"}
        << QStringList{"CRC错误 与2#重复", "CRC错误 与1#重复"};
    // All 00 would pass the CRC, since the CRC of seven zeros is 0, so emptiness has to be decided
    // before it. Repeated empties name no partners.
    QTest::newRow("empty entries are no duplicates")
        << QStringList{"", kGood2, "FF FF FF FF FF FF FF FF", "00 00 00 00 00 00 00 00", "", "FF FF FF FF FF FF FF FF"}
        << QStringList{"空", "正确", "空", "空", "空", "空"};
    // Seven bytes, nine bytes, a G that is no hex digit, and a first byte with one digit.
    QTest::newRow("unreadable")
        << QStringList{"28 FF 4C 1A 00 16 02", "28 FF 4C 1A 00 16 02 9B 00", "28 FF 4C 1A 00 16 02 9G", "2 FF 4C 1A 00 16 02 9B"}
        << QStringList{"格式错误", "格式错误", "格式错误", "格式错误"};
    // Duplicates are found whatever the case of the letters, so "28 ff" and "28 FF" count as the
    // same number.
    QTest::newRow("lower case reads the same")
        << QStringList{"28 ff 4c 1a 00 16 02 59", kGood2} << QStringList{"正确 与2#重复", "正确 与1#重复"};
}

void TestSerialCheck::checks()
{
    QFETCH(QStringList, serials);
    QFETCH(QStringList, words);
    QCOMPARE(Words(CheckSerials(serials)), words);
}

// The simulated module's serial numbers carry their CRC as real sensors do.
void TestSerialCheck::simulatorSerialsPass()
{
    // The path of the simulator comes from the build as KX_SIM_PATH, so the program has to be
    // there before this test runs.
    const QStringList lines = SimProcess::listSerials(QStringLiteral(KX_SIM_PATH), {"--sensors", "160"});
    QCOMPARE(lines.size(), 10 * 160);
    // Fields 3 to 10 of each line are the eight bytes; joined by blanks again they have the form
    // that CheckSerials reads.
    QStringList serials;
    for (const QString& line : lines)
        serials << line.split(QLatin1Char(' ')).mid(3, 8).join(QLatin1Char(' '));
    // All 1600 numbers go through one call, so a repeat across two channels would be noticed as
    // well.
    for (const SerialCheck& check : CheckSerials(serials)) {
        QCOMPARE(check.state, SerialState::Good);
        QVERIFY(check.sameAs.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestSerialCheck)
#include "test_serialcheck.moc"
