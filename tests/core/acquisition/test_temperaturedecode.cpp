/*
 * Checks how the registers of a read reply become temperature texts, along with the arithmetic
 * around such a read: reply deadline, silence between frames and tick counter. Single registers go
 * through TemperatureText; whole replies, built by Reply and partly cut short, go through
 * IsShownTemperatureReply and TemperatureTexts. QTest runs each test that has a _data method once
 * for every row of it.
 */
#include "core/acquisition/temperaturedecode.h"
#include "core/acquisition/cyclecounter.h"
#include "core/protocol/linetiming.h"
#include "core/protocol/crc16.h"
#include "core/protocol/frames.h"

#include <QTest>

using namespace kx;

namespace {
// A read-registers reply with these register values, CRC included.
QByteArray Reply(const QList<quint16>& registers)
{
    QByteArray reply("\x01\x03", 2);
    // The count has to fit one byte, so the list may hold at most 127 registers; the longest here
    // is 60, giving 120.
    reply.append(char(2 * registers.size()));
    for (quint16 r : registers) {
        reply.append(char(r >> 8));
        reply.append(char(r & 0xFF));
    }
    return WithCrc(reply);
}

// Gives 1, 101, 201 and so on. With up to 60 registers the values end at 5901, so none meets a
// code that is shown as words.
QList<quint16> Rising(int count)
{
    QList<quint16> registers;
    for (int k = 0; k < count; ++k)
        registers << quint16(100 * k + 1);
    return registers;
}
} // namespace

class TestTemperatureDecode : public QObject {
    Q_OBJECT
private slots:
    void registerText_data();
    void registerText();
    void separatorIsTheCallers();
    void replyShapes_data();
    void replyShapes();
    void valuesGoInRegisterOrder();
    void deadline_data();
    void deadline();
    void frameGap();
    void counterStartsAgainPast65535();
};

// Up to 40000 a value is plain hundredths; from 40001 on, 65536 is taken off, so 40001 becomes
// -25535 and reads -255.35. Three codes are exempt: 0xFFFF reads 0.00, not -0.01, and 0xBAD2 and
// 0xB492 give words. Their neighbours 0xFFFE and 0xBAD3 are ordinary negatives.
void TestTemperatureDecode::registerText_data()
{
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("text");
    QTest::newRow("no reading") << 0xFFFF << "0.00";
    QTest::newRow("zero") << 0 << "0.00";
    QTest::newRow("hundredths") << 5 << "0.05";
    QTest::newRow("room") << 2512 << "25.12";
    QTest::newRow("above two's complement") << 32768 << "327.68";
    QTest::newRow("largest positive") << 40000 << "400.00";
    QTest::newRow("smallest negative") << 40001 << "-255.35";
    QTest::newRow("minus two") << 65336 << "-2.00";
    QTest::newRow("just below zero") << 0xFFFE << "-0.02";
    QTest::newRow("not wired") << 0xBAD2 << QStringLiteral("未接线");
    QTest::newRow("not recognised") << 0xB492 << QStringLiteral("未识别");
    QTest::newRow("next to not wired") << 0xBAD3 << "-177.09";
}

void TestTemperatureDecode::registerText()
{
    QFETCH(int, raw);
    QFETCH(QString, text);
    QCOMPARE(TemperatureText(quint16(raw), QStringLiteral(".")), text);
}

void TestTemperatureDecode::separatorIsTheCallers()
{
    QCOMPARE(TemperatureText(2512, QStringLiteral(",")), QStringLiteral("25,12"));
    QCOMPARE(TemperatureText(0xFFFE, QStringLiteral(",")), QStringLiteral("-0,02"));
    QCOMPARE(TemperatureText(0xBAD2, QStringLiteral(",")), QStringLiteral("未接线"));
}

// A reply is shown from 6 bytes on and holds (length - 5) / 2 values, capped by maxLength. The
// last two bytes are set aside as the CRC even when the reply was cut before it, so 50 bytes give
// 22 values, not 23.
void TestTemperatureDecode::replyShapes_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("values");
    const QByteArray full = Reply(Rising(40));
    QTest::newRow("empty") << QByteArray() << 40 << false << 0;
    QTest::newRow("exception, 5 bytes") << QByteArray::fromHex("0183023E12") << 40 << false << 0;
    QTest::newRow("6 bytes: shown, nothing decoded") << full.left(6) << 40 << true << 0;
    QTest::newRow("7 bytes: one register") << full.left(7) << 40 << true << 1;
    QTest::newRow("full 85 bytes") << full << 40 << true << 40;
    QTest::newRow("full, MaxLength 20") << full << 20 << true << 20;
    QTest::newRow("cut after 50 bytes") << full.left(50) << 40 << true << 22;
    QTest::newRow("more registers than boxes") << Reply(Rising(60)) << 40 << true << 40;
    QTest::newRow("count 0 reply") << Reply({}) << 40 << false << 0;
}

void TestTemperatureDecode::replyShapes()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, maxLength);
    QFETCH(bool, shown);
    QFETCH(int, values);
    QCOMPARE(IsShownTemperatureReply(reply), shown);
    QCOMPARE(TemperatureTexts(reply, maxLength, QStringLiteral(".")).size(), values);
}

void TestTemperatureDecode::valuesGoInRegisterOrder()
{
    const QStringList texts =
        TemperatureTexts(Reply({2512, 0xBAD2, 0xFFFF, 0xB492, 65336}), 10, QStringLiteral("."));
    QCOMPARE(texts, (QStringList{"25.12", QStringLiteral("未接线"), "0.00", QStringLiteral("未识别"), "-2.00"}));
}

// The result is the larger of the designed time and the computed need, rounded up: 42 registers
// make 97 bytes, 101.04 ms at 9600 baud, so 202 with the module's 100; 41 need 198.96 and keep the
// designed 200.
void TestTemperatureDecode::deadline_data()
{
    QTest::addColumn<int>("designed");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("ms");
    // (8 + 2 * count + 5) bytes of 10 bits, plus 100 ms for the module.
    QTest::newRow("40 at 9600: designed 200") << 200 << 40 << 9600 << 200;
    QTest::newRow("40 at 9600: designed 300") << 300 << 40 << 9600 << 300;
    QTest::newRow("41 at 9600 still fits 200") << 200 << 41 << 9600 << 200;
    QTest::newRow("42 at 9600 needs more") << 200 << 42 << 9600 << 202;
    QTest::newRow("160 at 9600") << 200 << 160 << 9600 << 447;
    QTest::newRow("160 at 4800") << 300 << 160 << 4800 << 794;
    QTest::newRow("160 at 19200") << 300 << 160 << 19200 << 300;
    QTest::newRow("255 at 4800") << 200 << 255 << 4800 << 1190;
}

void TestTemperatureDecode::deadline()
{
    QFETCH(int, designed);
    QFETCH(int, count);
    QFETCH(int, baud);
    QFETCH(int, ms);
    QCOMPARE(ReplyDeadlineMs(quint32(designed), RegisterReplyLength(count), baud), quint32(ms));
}

// The values fit 3.5 characters of 10 bits, rounded up: 35 bits take 7.29 ms at 4800 baud, hence
// 8. At 115200 that would give 1, but the gap stays at 2.
void TestTemperatureDecode::frameGap()
{
    QCOMPARE(FrameGapMs(4800), 8u);
    QCOMPARE(FrameGapMs(9600), 4u);
    QCOMPARE(FrameGapMs(19200), 2u);
    QCOMPARE(FrameGapMs(115200), 2u);
}

void TestTemperatureDecode::counterStartsAgainPast65535()
{
    QCOMPARE(CounterAtTick(1), 1);
    QCOMPARE(CounterAtTick(65535), 65535);
    QCOMPARE(CounterAtTick(65536), 0);
}

QTEST_APPLESS_MAIN(TestTemperatureDecode)
#include "test_temperaturedecode.moc"
