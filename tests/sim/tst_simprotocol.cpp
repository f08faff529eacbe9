// The module's answers, byte for byte, without a terminal in between.

#include "simtesthelpers.h"

#include "crc.h"
#include "module.h"
#include "sensors.h"

#include <QtTest>

using namespace kxsim;
using simtest::frame;
using simtest::hex;
using simtest::reg;
using simtest::serialBytes;

Q_DECLARE_METATYPE(kxsim::LineSetup)

namespace {

// Builds the value of --sensors, one count per channel in channel order, such as
// "5,3,40,40,40,40,40,40,40,160".
QString sensorsArg(const std::array<int, 10>& counts)
{
    QStringList parts;
    for (int n : counts)
        parts << QString::number(n);
    return parts.join(QLatin1Char(','));
}

} // namespace

// Each test builds its own Line from command line options and hands complete request frames to
// Line::handle, whose return value is the whole reply or an empty array for silence. What a
// request stores stays in that Line, so requests within one test build on each other, while each
// data row starts afresh. Tests that care about stored serials also look into the Module directly,
// so that a correct reply alone is not enough.
class TestSimProtocol : public QObject {
    Q_OBJECT

private slots:
    void temperatureRead_data();
    void temperatureRead();
    void driftingTemperaturesStayPlausible();
    void searchStoresTheSensorsOnTheBus();
    void readIn_data();
    void readIn();
    void write_data();
    void write();
    void writtenSerialDecidesTheReading();
    void readAddress_data();
    void readAddress();
    void noAnswer_data();
    void noAnswer();
    void generatedSerialsLookLikeRealSensors();
    void optionsShapeTheLine();
};

// Module 1, --fixed: channel 1 has 5 sensors, channel 2 has 3 with sensor 2
// off the bus and sensor 3 unreadable, channel 10 has 160, the rest 40.
static LineSetup fixedLine()
{
    return simtest::setupFor({"--fixed", "--sensors", sensorsArg({5, 3, 40, 40, 40, 40, 40, 40, 40, 160}),
        "--not-wired", "2:2", "--not-recognised", "2:3"});
}

void TestSimProtocol::temperatureRead_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply"); // without CRC

    const QByteArray ch4 = hex("010304") + reg(fixedTemperature(1, 4, 1)) + reg(fixedTemperature(1, 4, 2));
    // Register 0x0001 has channel 0 in its high byte, and no such channel exists. An exception
    // reply carries the function code with its top bit set, here 03 as 83, then the exception
    // code.
    QTest::newRow("known frame, channel 0: exception") << hex("01 03 00 01 00 02 95 CB") << hex("01 83 02");
    QTest::newRow("channel 11: exception") << frame("01 03 0B 01 00 02") << hex("01 83 02");
    QTest::newRow("channel 4 sensors 1-2") << frame("01 03 04 01 00 02") << ch4;
    QTest::newRow("start 0 counts as 1") << frame("01 03 04 00 00 02") << ch4;
    // Registers count hundredths of a degree: 0x07DB is 2011, or 20.11, and 0x07E5 is 2021, or
    // 20.21. Literal bytes keep this row independent of fixedTemperature, which the other rows use
    // on both sides.
    QTest::newRow("formula by hand: 20.11, 20.21") << frame("01 03 04 01 00 02") << hex("01 03 04 07 DB 07 E5");
    // 0xFC23 is 64547, and 64547 - 65536 = -989, or -9.89 degrees; 0xFC2D gives -9.79.
    QTest::newRow("below zero: 65536 + t") << frame("01 03 01 01 00 02") << hex("01 03 04 FC 23 FC 2D");
    // Channel 1 has five sensors, so the read covers position 5, which has one, and position 6,
    // which has none.
    QTest::newRow("past the wired sensors: FFFF")
        << frame("01 03 01 05 00 02") << hex("01 03 04") + reg(fixedTemperature(1, 1, 5)) + hex("FF FF");
    // BA D2 marks a sensor that is off the bus and B4 92 one that cannot be read. Such a position
    // takes up its register like any other, and the reply is no exception.
    QTest::newRow("not wired, not recognised")
        << frame("01 03 02 01 00 03") << hex("01 03 06") + reg(fixedTemperature(1, 2, 1)) + hex("BA D2 B4 92");
    // 0xA0 is position 160, the last one; the second register asked for would be position 161.
    QTest::newRow("past position 160: FFFF")
        << frame("01 03 0A A0 00 02") << hex("01 03 04") + reg(fixedTemperature(1, 10, 160)) + hex("FF FF");
    // 320 is 0x140, of which one byte holds 0x40. A reader must therefore take the length from the
    // quantity it asked for: 3 + 320 + 2 = 325 bytes.
    QByteArray full = hex("01 03 40"); // 2 x 160 bytes: the byte count keeps its low byte
    for (int position = 1; position <= 160; ++position)
        full += reg(fixedTemperature(1, 10, position));
    QTest::newRow("160 registers, 325 bytes") << frame("01 03 0A 01 00 A0") << full;
    // A quantity of zero is answered with a byte count of 0 and no data, not with an exception.
    QTest::newRow("no registers asked") << frame("01 03 04 01 00 00") << hex("01 03 00");
    // The quantity bytes 01 00 are 256, the first value that no longer fits the low byte alone.
    QTest::newRow("quantity above 255: exception 03") << frame("01 03 04 01 01 00") << hex("01 83 03");
    QTest::newRow("unknown function: exception 01") << frame("01 04 04 01 00 02") << hex("01 84 01");
    QTest::newRow("unknown 0x22 sub-function: exception 01") << frame("01 22 05 01 00 02") << hex("01 A2 01");
}

void TestSimProtocol::temperatureRead()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    Line line(fixedLine());
    // Compared as spaced hex text, so that a failure prints readable bytes.
    QCOMPARE(line.handle(request, 0).toHex(' '), withCrc(reply).toHex(' '));
}

void TestSimProtocol::driftingTemperaturesStayPlausible()
{
    Line line(simtest::setupFor({}));
    // 0x28 asks for 40 registers, all the sensors of channel 1, which makes 3 + 80 + 2 = 85 reply
    // bytes.
    const QByteArray request = frame("01 03 01 01 00 28");
    for (qint64 now : {0, 30000, 600000}) {
        const QByteArray reply = line.handle(request, now);
        const QByteArray later = line.handle(request, now + 1000);
        QCOMPARE(reply.size(), 85);
        for (int k = 0; k < 40; ++k) {
            const int r = quint8(reply.at(3 + 2 * k)) << 8 | quint8(reply.at(4 + 2 * k));
            // Values above 40000 are negative temperatures: 65036 becomes -500. The marker BA D2
            // is 47826 and becomes -17710, so a sensor that is off the bus fails the range check
            // below.
            const int t = r > 40000 ? r - 65536 : r;
            QVERIFY2(t > -500 && t < 3500, qPrintable(QString::number(t)));
            const int r2 = quint8(later.at(3 + 2 * k)) << 8 | quint8(later.at(4 + 2 * k));
            // Over a step of 1000 in the time passed to handle, a reading may move by 10 at most,
            // a tenth of a degree.
            QVERIFY2(qAbs((r2 > 40000 ? r2 - 65536 : r2) - t) <= 10, "drifts slowly");
        }
    }
    // Without --fixed a few sensors misbehave by default.
    QCOMPARE(line.handle(frame("01 03 03 07 00 01"), 0), withCrc(hex("01 03 02 BA D2")));
    // 05 0D is channel 5, position 13; the read before it is channel 3, position 7.
    // optionsShapeTheLine checks the same two sensors once explicit marks are given.
    QCOMPARE(line.handle(frame("01 03 05 0D 00 01"), 0), withCrc(hex("01 03 02 B4 92")));
}

void TestSimProtocol::searchStoresTheSensorsOnTheBus()
{
    // Channel 1: four sensors, the second off the bus; channel 2: none.
    Line line(simtest::setupFor(
        {"--fixed", "--sensors", sensorsArg({4, 0, 1, 40, 40, 40, 40, 40, 40, 7}), "--not-wired", "1:2"}));
    const Module& module = line.modules().first();
    // Indexed from 0, while positions count from 1: wired[1] is sensor 2, the one off the bus.
    const QVector<Sensor>& wired = module.sensors(1);

    // Commissioned: position k holds sensor k, the one off the bus too.
    QCOMPARE(line.handle(frame("01 22 02 01 00 02"), 0),
        withCrc(hex("01 22 02") + serialBytes(wired[0].serial) + serialBytes(wired[1].serial)));
    QCOMPARE(line.handle(frame("01 03 01 01 00 05"), 0),
        withCrc(hex("01 03 0A") + reg(fixedTemperature(1, 1, 1)) + hex("BA D2") + reg(fixedTemperature(1, 1, 3))
            + reg(fixedTemperature(1, 1, 4)) + hex("FF FF")));

    // The request names the first channel, 01, and after another 01 the number of channels to
    // search. The reply has no byte count: one byte per channel follows 0C, here the three sensors
    // found.
    QCOMPARE(line.handle(hex("01 06 0C 01 01 01 1B 0A"), 0), withCrc(hex("01 06 0C 03")));
    const QByteArray empty(8, char(0xFF));
    // The search packs what it finds: sensors 1, 3 and 4 now sit at positions 1 to 3, and position
    // 4, filled before, is empty again.
    QCOMPARE(line.handle(frame("01 22 02 01 00 05"), 0),
        withCrc(hex("01 22 02") + serialBytes(wired[0].serial) + serialBytes(wired[2].serial)
            + serialBytes(wired[3].serial) + empty + empty));
    // Fixed temperatures follow the position, not the sensor: position 2 now holds sensor 3 and
    // reads as fixedTemperature(1, 1, 2).
    QCOMPARE(line.handle(frame("01 03 01 01 00 04"), 0),
        withCrc(hex("01 03 08") + reg(fixedTemperature(1, 1, 1)) + reg(fixedTemperature(1, 1, 2))
            + reg(fixedTemperature(1, 1, 3)) + hex("FF FF")));

    // Several channels at once; channels past 10 count 0.
    QCOMPARE(line.handle(frame("01 06 0C 01 01 03"), 0), withCrc(hex("01 06 0C 03 00 01")));
    QCOMPARE(line.handle(frame("01 06 0C 0A 01 02"), 0), withCrc(hex("01 06 0C 07 00")));
    // Searching zero channels is valid and returns the bare header.
    QCOMPARE(line.handle(frame("01 06 0C 01 01 00"), 0), withCrc(hex("01 06 0C")));
    // Reading serials from channel 11 is an exception, whereas a search that runs past channel 10
    // merely counts 0 there.
    QCOMPARE(line.handle(frame("01 22 02 0B 00 01"), 0), withCrc(hex("01 A2 02")));
}

void TestSimProtocol::readIn_data()
{
    QTest::addColumn<QString>("sensors"); // on channel 1
    QTest::addColumn<QStringList>("extra"); // more options
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("family"); // byte 3 of the reply
    QTest::addColumn<int>("storedAt"); // position that gets the serial, 0: none

    const QStringList none;
    // After 22 01 the request carries the channel and then the position that is to get the serial.
    QTest::newRow("one sensor, known frame") << "1" << none << hex("01 22 01 01 01 04 A9 A2") << 0x28 << 1;
    QTest::newRow("one sensor, position 160") << "1" << none << frame("01 22 01 01 A0 04") << 0x28 << 160;
    // Positions run from 1 to 160. For 0 or 161 (0xA1) the sensor is there, yet byte 3 is 00 and
    // nothing is stored.
    QTest::newRow("one sensor, position 0") << "1" << none << frame("01 22 01 01 00 04") << 0x00 << 0;
    QTest::newRow("one sensor, position 161") << "1" << none << frame("01 22 01 01 A1 04") << 0x00 << 0;
    QTest::newRow("no sensor") << "0" << none << frame("01 22 01 01 05 04") << 0x00 << 0;
    // With more than one sensor on the bus there is no single serial to read, which FF in byte 3
    // reports; 00 stands for the other failures.
    QTest::newRow("several sensors") << "3" << none << frame("01 22 01 01 05 04") << 0xFF << 0;
    // Only sensors on the bus count, so the second one is alone there and goes to position 5.
    QTest::newRow("two wired, one off the bus")
        << "2" << QStringList{"--not-wired", "1:1"} << frame("01 22 01 01 05 04") << 0x28 << 5;
}

void TestSimProtocol::readIn()
{
    QFETCH(QString, sensors);
    QFETCH(QStringList, extra);
    QFETCH(QByteArray, request);
    QFETCH(int, family);
    QFETCH(int, storedAt);
    // The memory has to start blank: the loop at the end takes every position other than storedAt
    // to be empty.
    Line line(simtest::setupFor(
        QStringList{"--fixed", "--blank-memory", "--sensors", sensors + ",40,40,40,40,40,40,40,40,40"} + extra));
    const Module& module = line.modules().first();

    const QByteArray reply = line.handle(request, 0);
    // Three header bytes, eight for the serial and two of CRC; the length is the same when nothing
    // was read.
    QCOMPARE(reply.size(), 13);
    QCOMPARE(reply.left(3), hex("01 22 01"));
    QCOMPARE(int(quint8(reply.at(3))), family);
    QVERIFY(hasValidCrc(reply));
    if (storedAt > 0) {
        // The last sensor is the one on the bus in each row that stores something: either it is
        // the only one, or the first is off the bus.
        const Sensor& onBus = module.sensors(1).last();
        QCOMPARE(reply.mid(3, 8), serialBytes(onBus.serial));
        QCOMPARE(module.stored(1, storedAt), onBus.serial);
    }
    for (int position = 1; position <= kMemorySize; ++position) {
        if (position != storedAt)
            QCOMPARE(module.stored(1, position), kEmptySerial);
    }
}

void TestSimProtocol::write_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply"); // without CRC
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("position"); // 0: nothing stored

    // The request holds channel, position and the eight serial bytes. The reply has a status byte,
    // 28 when stored and 00 when refused, and then repeats the serial in both cases.
    QTest::newRow("known frame") << hex("01 22 0C 01 01 28 FF 12 34 56 00 00 AB F4 27")
                                 << hex("01 22 0C 28 28 FF 12 34 56 00 00 AB") << 1 << 1;
    QTest::newRow("position 160") << frame("01 22 0C 0A A0 28 01 02 03 04 00 00 05")
                                  << hex("01 22 0C 28 28 01 02 03 04 00 00 05") << 10 << 160;
    QTest::newRow("position 0") << frame("01 22 0C 01 00 28 FF 12 34 56 00 00 AB")
                                << hex("01 22 0C 00 28 FF 12 34 56 00 00 AB") << 1 << 0;
    QTest::newRow("position 161") << frame("01 22 0C 01 A1 28 FF 12 34 56 00 00 AB")
                                  << hex("01 22 0C 00 28 FF 12 34 56 00 00 AB") << 1 << 0;
    QTest::newRow("channel 11") << frame("01 22 0C 0B 01 28 FF 12 34 56 00 00 AB")
                                << hex("01 22 0C 00 28 FF 12 34 56 00 00 AB") << 11 << 0;
}

void TestSimProtocol::write()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(int, channel);
    QFETCH(int, position);
    Line line(simtest::setupFor({"--fixed", "--blank-memory"}));
    const Module& module = line.modules().first();

    QCOMPARE(line.handle(request, 0).toHex(' '), withCrc(reply).toHex(' '));
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        for (int pos = 1; pos <= kMemorySize; ++pos) {
            // Position 0 in the data matches no pos, since pos starts at 1; for the refused writes
            // the whole memory must therefore still be blank.
            const bool target = ch == channel && pos == position;
            const QByteArray stored = serialBytes(module.stored(ch, pos));
            // The serial starts at byte 5 of the request, after address, function, sub-function,
            // channel and position. Checking every channel and position also catches a write that
            // lands in the wrong place.
            QCOMPARE(stored, target ? request.mid(5, 8) : QByteArray(8, char(0xFF)));
        }
    }
}

void TestSimProtocol::writtenSerialDecidesTheReading()
{
    Line line(simtest::setupFor({"--fixed", "--sensors", "3"}));
    const Serial sensor2 = line.modules().first().sensors(1).at(1).serial;
    const Serial otherChannel = line.modules().first().sensors(2).at(0).serial;

    // A wired sensor moved to position 9, a sensor of channel 2, an unknown serial.
    QCOMPARE(line.handle(withCrc(hex("01 22 0C 01 09") + serialBytes(sensor2)), 0).at(3), char(0x28));
    line.handle(withCrc(hex("01 22 0C 01 02") + serialBytes(otherChannel)), 0);
    line.handle(frame("01 22 0C 01 03 28 FF 12 34 56 00 00 AB"), 0);
    // Position 2 holds a sensor wired to another channel and position 3 a serial wired nowhere.
    // Both read as off the bus, although channel 1 does have a second and a third sensor.
    QCOMPARE(line.handle(frame("01 03 01 02 00 02"), 0), withCrc(hex("01 03 04 BA D2 BA D2")));
    // Position 9 gives a temperature although only three sensors are wired, because its stored
    // serial is found on the channel. The value is that of position 9, not of sensor 2.
    QCOMPARE(line.handle(frame("01 03 01 09 00 01"), 0), withCrc(hex("01 03 02") + reg(fixedTemperature(1, 1, 9))));
}

void TestSimProtocol::readAddress_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply"); // without CRC; empty: no answer

    const QStringList two{"--fixed", "--module", "7", "--module", "9"};
    // FA addresses a module without knowing its number. The reply keeps FA as its first byte and
    // gives the real address, here the default 1, in byte 3.
    QTest::newRow("wildcard, known frame") << QStringList() << hex("FA 25 02 00 00 01 99 FE") << hex("FA 25 02 01 00");
    QTest::newRow("own address") << QStringList{"--module", "7"} << frame("07 25 02 00 00 01") << hex("07 25 02 07 00");
    QTest::newRow("two modules, wildcard: the first") << two << hex("FA 25 02 00 00 01 99 FE") << hex("FA 25 02 07 00");
    QTest::newRow("two modules, the second by address") << two << frame("09 25 02 00 00 01") << hex("09 25 02 09 00");
    // The first byte of the reply stays FA, but the temperature is that of module 7, which shows
    // who answered.
    QTest::newRow("two modules, wildcard read: the first")
        << two << frame("FA 03 04 01 00 01") << hex("FA 03 02") + reg(fixedTemperature(7, 4, 1));
    QTest::newRow("two modules, read by address")
        << two << frame("09 03 04 01 00 01") << hex("09 03 02") + reg(fixedTemperature(9, 4, 1));
    QTest::newRow("two modules, nobody at 8") << two << frame("08 25 02 00 00 01") << QByteArray();
    QTest::newRow("address 0") << QStringList() << frame("00 25 02 00 00 01") << QByteArray();
    QTest::newRow("other register: exception 02") << QStringList() << frame("FA 25 03 00 00 01") << hex("FA A5 02");
}

void TestSimProtocol::readAddress()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    Line line(simtest::setupFor(args));
    // Silence is compared as an empty array, without withCrc, which would add checksum bytes to
    // it.
    QCOMPARE(line.handle(request, 0).toHex(' '), reply.isEmpty() ? QByteArray() : withCrc(reply).toHex(' '));
}

void TestSimProtocol::noAnswer_data()
{
    QTest::addColumn<QByteArray>("request");
    const QByteArray good = hex("01 03 00 01 00 02 95 CB");
    // Byte 0 is the address, byte 3 the low half of the register, and bytes 6 and 7 are the CRC.
    // Undamaged, this frame gets an exception reply in temperatureRead, so silence here is not the
    // normal answer to channel 0.
    for (int i : {0, 3, 6, 7}) {
        QByteArray bad = good;
        bad[i] = char(bad.at(i) ^ 0x01);
        QTest::addRow("bit flipped in byte %d", i) << bad;
    }
    // MODBUS RTU sends the low byte of the CRC first, so the right bytes in the other order must
    // fail as well.
    QTest::newRow("CRC bytes swapped") << hex("01 03 00 01 00 02 CB 95");
    // Built with hex, not frame, so no CRC is added: the last two bytes, 00 AB, stand where the
    // checksum is expected and do not match.
    QTest::newRow("write cut short") << hex("01 22 0C 01 01 28 FF 12 34 56 00 00 AB");
}

void TestSimProtocol::noAnswer()
{
    QFETCH(QByteArray, request);
    Line line(simtest::setupFor({}));
    QCOMPARE(line.handle(request, 0), QByteArray());
}

void TestSimProtocol::generatedSerialsLookLikeRealSensors()
{
    const QStringList args{"--module", "1", "--module", "2", "--sensors", "160"};
    QSet<quint64> seen;
    QList<Serial> firstOfSeed;
    for (const char* seed : {"1", "2", "987654321"}) {
        Line line(simtest::setupFor(args + QStringList{"--seed", seed}));
        for (const Module& module : line.modules()) {
            for (int channel = 1; channel <= kChannelCount; ++channel) {
                for (const Sensor& sensor : module.sensors(channel)) {
                    const Serial& s = sensor.serial;
                    QCOMPARE(s[0], quint8(0x28));
                    QCOMPARE(s[5], quint8(0));
                    QCOMPARE(s[6], quint8(0));
                    QVERIFY(s[1] != 0 || s[2] != 0);
                    // The last byte is the 1-Wire checksum of the seven before it.
                    QCOMPARE(onewireCrc8(s.data(), 7), s[7]);
                    seen.insert(serialKey(s));
                }
            }
        }
        firstOfSeed << line.modules().first().sensors(1).first().serial;
        // The same seed gives the same sensors.
        Line again(simtest::setupFor(args + QStringList{"--seed", seed}));
        // One sensor, the last of the last module, stands for the whole set here.
        QCOMPARE(again.modules().last().sensors(10).last().serial, line.modules().last().sensors(10).last().serial);
    }
    // 3 seeds, 2 modules, 10 channels and 160 sensors make 9600. A set drops duplicates, so a
    // serial that occurred twice, even under different seeds, would lower the count.
    QCOMPARE(seen.size(), 3 * 2 * 10 * 160);
    QVERIFY(firstOfSeed[0] != firstOfSeed[1]);

    // Reference values of both checksums.
    const quint8 rom[] = {0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00};
    QCOMPARE(onewireCrc8(rom, 7), quint8(0xA2));
    QCOMPARE(crc16(hex("01")), quint16(0x807E));
    // The MODBUS CRC starts from 0xFFFF, so a run of zeros does not give 0; starting from 0 would.
    QCOMPARE(crc16(QByteArray(6, '\0')), quint16(0x1B00));
}

void TestSimProtocol::optionsShapeTheLine()
{
    // A mark with three numbers is module, channel and sensor; with two it leaves out the module
    // and applies to both. Module 3 gets no counts of its own and keeps the default of 40.
    Line line(simtest::setupFor({"--module", "3", "--module", "5", "--sensors-for", "5:1,2,3,4,5,6,7,8,9,10",
        "--not-wired", "5:2:2", "--not-recognised", "1:1"}));
    const Module& m3 = line.modules().at(0);
    const Module& m5 = line.modules().at(1);
    QCOMPARE(m3.address(), 3);
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        QCOMPARE(m3.sensors(channel).size(), 40);
        // Module 5 was given the counts 1 to 10 in channel order, so each count equals its channel
        // number.
        QCOMPARE(m5.sensors(channel).size(), channel);
    }
    QVERIFY(!m5.sensors(2).at(1).onBus);
    QVERIFY(m3.sensors(2).at(1).onBus);
    QVERIFY(!m3.sensors(1).at(0).recognised && !m5.sensors(1).at(0).recognised);
    // Explicit marks replace the default ones.
    QVERIFY(m3.sensors(3).at(6).onBus);
    QVERIFY(m3.sensors(5).at(12).recognised);
    // A commissioned memory holds sensor k at position k.
    QCOMPARE(m5.stored(10, 10), m5.sensors(10).at(9).serial);
    // Channel 9 has nine sensors, so position 10 is the first one left empty.
    QCOMPARE(m5.stored(9, 10), kEmptySerial);
}

QTEST_GUILESS_MAIN(TestSimProtocol)
#include "tst_simprotocol.moc"
