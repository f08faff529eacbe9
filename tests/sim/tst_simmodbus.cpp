// A third-party MODBUS master (libmodbus) reads temperatures from the
// simulator: framing, CRC and exception replies as any master expects them.

#include "simprocess.h"

#include "sensors.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <modbus.h>

// Drives one simulator process, started before the first test and stopped after the last, through
// a real RTU master. Each test opens its own context with connectTo, makes one register read and
// releases the context before it checks anything. The expected values come from the simulator's
// own temperature functions, so the tests compare what crossed the serial link with what the
// simulator computes.
class TestSimModbus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void readRegisters_data();
    void readRegisters();
    void exceptionReply();

private:
    modbus_t* connectTo(int slave);

    // Declared before m_sim and so destroyed after it: the directory outlasts the process object
    // that was given its path.
    QTemporaryDir m_dir;
    SimProcess m_sim;
};

void TestSimModbus::initTestCase()
{
    QString error;
    QVERIFY2(m_sim.start(KX_SIM_PATH, m_dir.path(), 6,
                 {"--fixed", "--module", "1", "--module", "7", "--sensors", "125", "--sensors-for", "7:3"}, &error),
        qPrintable(error));
}

void TestSimModbus::cleanupTestCase()
{
    m_sim.stop();
}

// The caller owns the returned context and must close and free it; nullptr means that it could not
// be created or connected.
modbus_t* TestSimModbus::connectTo(int slave)
{
    modbus_t* ctx = modbus_new_rtu(m_sim.linkPath().toLocal8Bit().constData(), 9600, 'N', 8, 1);
    if (!ctx)
        return nullptr;
    modbus_set_slave(ctx, slave);
    modbus_set_response_timeout(ctx, 1, 0);
    if (modbus_connect(ctx) != 0) {
        modbus_free(ctx);
        return nullptr;
    }
    return ctx;
}

void TestSimModbus::readRegisters_data()
{
    QTest::addColumn<int>("slave");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");

    QTest::newRow("module 1, channel 4, 2 sensors") << 1 << 4 << 1 << 2;
    QTest::newRow("module 1, channel 1, below zero") << 1 << 1 << 1 << 40;
    QTest::newRow("module 1, channel 10, 125 sensors") << 1 << 10 << 1 << 125;
    QTest::newRow("module 7, channel 2, past its 3 sensors") << 7 << 2 << 2 << 5;
}

void TestSimModbus::readRegisters()
{
    QFETCH(int, slave);
    QFETCH(int, channel);
    QFETCH(int, first);
    QFETCH(int, count);
    modbus_t* ctx = connectTo(slave);
    QVERIFY2(ctx, modbus_strerror(errno));
    uint16_t registers[125] = {};
    // The register address is the channel in the high byte and the position in the low byte:
    // channel 4, position 1 is 0x0401.
    const int n = modbus_read_registers(ctx, (channel << 8) | first, count, registers);
    // Saved at once, because closing and freeing may change errno.
    const int readErrno = errno;
    modbus_close(ctx);
    modbus_free(ctx);
    QVERIFY2(n == count, modbus_strerror(readErrno));
    // Mirrors the options in initTestCase. Reading 5 from position 2 on module 7 gives two
    // temperatures, then three no-sensor values for positions 4 to 6.
    const int wired = slave == 7 ? 3 : 125;
    for (int k = 0; k < count; ++k) {
        const int position = first + k;
        const quint16 expected = position <= wired
            ? kxsim::temperatureRegister(kxsim::fixedTemperature(slave, channel, position))
            : kxsim::kRegisterNoSensor;
        QCOMPARE(registers[k], expected);
    }
}

void TestSimModbus::exceptionReply()
{
    modbus_t* ctx = connectTo(1);
    QVERIFY2(ctx, modbus_strerror(errno));
    uint16_t registers[2] = {};
    const int n = modbus_read_registers(ctx, (11 << 8) | 1, 2, registers);
    const int readErrno = errno;
    modbus_close(ctx);
    modbus_free(ctx);
    QCOMPARE(n, -1);
    QCOMPARE(readErrno, int(EMBXILADD));
}

QTEST_GUILESS_MAIN(TestSimModbus)
#include "tst_simmodbus.moc"
