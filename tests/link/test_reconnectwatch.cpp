// The watch that opens a lost port again when its device is back, on the
// in-memory port: which device counts as the same one, and when the watch
// gives up or goes on.
#include "link/reconnectwatch.h"
#include "memorycommport.h"

#include <QSignalSpy>
#include <QTest>

using namespace kx;

namespace {

const QString kCom4 = QStringLiteral("mem:COM4");

// COM4 open on the adapter `serial` (none when empty), then pulled out.
struct Unplugged {
    explicit Unplugged(const QString& serial = QString())
    {
        if (!serial.isEmpty())
            port.listed = {SystemPort{kCom4, QStringLiteral("COM4"), QStringLiteral("FTDI"),
                                      QStringLiteral("FT232R USB UART"), serial}};
        port.setCommPort(4);
        if (!port.setPortOpen(true))
            qFatal("COM4 does not open");
        port.unplug();
        watch.start();
    }
    MemoryCommPort port;
    ReconnectWatch watch{port};
};

} // namespace

class TestReconnectWatch : public QObject {
    Q_OBJECT
private slots:
    void whichDeviceIsTheSame_data();
    void whichDeviceIsTheSame();
    void deviceBackButNotFreeIsTriedAgain();
    void stoppedWatchOpensNothing();
    void watchesOnItsOwn();
    void listIsReadOnlyWhenTheDevicesChanged();
};

void TestReconnectWatch::whichDeviceIsTheSame_data()
{
    QTest::addColumn<QString>("serialAtOpen"); // the adapter's serial number, "" for none
    QTest::addColumn<QString>("backAs");       // the device that appears, "" for none
    QTest::addColumn<QString>("serialBack");   // its serial number as listed
    QTest::addColumn<QString>("reopenedOn");   // "" when the port stays closed
    QTest::newRow("same path") << "" << kCom4 << "" << kCom4;
    QTest::newRow("same path, another adapter") << "A1" << kCom4 << "B2" << kCom4;
    QTest::newRow("same serial number, new path") << "A1" << "mem:ttyUSB1" << "A1" << "mem:ttyUSB1";
    QTest::newRow("another serial number, new path") << "A1" << "mem:ttyUSB1" << "B2" << "";
    QTest::newRow("no serial number, new path") << "" << "mem:ttyUSB1" << "" << "";
    QTest::newRow("nothing back") << "A1" << "" << "" << "";
}

void TestReconnectWatch::whichDeviceIsTheSame()
{
    QFETCH(QString, serialAtOpen);
    QFETCH(QString, backAs);
    QFETCH(QString, serialBack);
    QFETCH(QString, reopenedOn);
    Unplugged line(serialAtOpen);
    QCOMPARE(line.watch.serialNumber(), serialAtOpen);
    QSignalSpy reconnected(&line.watch, &ReconnectWatch::reconnected);
    line.port.listed.clear();
    if (!backAs.isEmpty()) {
        line.port.plugIn(backAs);
        line.port.listed = {SystemPort{backAs, QString(), QString(), QString(), serialBack}};
        ++line.port.listStamp; // the system's device list changed
    }
    const int opened = line.port.openedDevices;

    QCOMPARE(line.watch.poll(), !reopenedOn.isEmpty());
    QCOMPARE(line.port.portOpen(), !reopenedOn.isEmpty());
    QCOMPARE(reconnected.count(), reopenedOn.isEmpty() ? 0 : 1);
    QCOMPARE(line.watch.watching(), reopenedOn.isEmpty());
    if (reopenedOn.isEmpty()) {
        QCOMPARE(line.port.openedDevices, opened); // no open tried on a device that is not there
        return;
    }
    QCOMPARE(line.port.lastOpenedDevice, reopenedOn);
    QCOMPARE(line.port.commPort(), 4);
}

void TestReconnectWatch::deviceBackButNotFreeIsTriedAgain()
{
    Unplugged line;
    line.port.busy.insert(4);
    line.port.plugIn(kCom4);
    QVERIFY(!line.watch.poll());
    QVERIFY(line.watch.watching());
    line.port.busy.clear();
    QVERIFY(line.watch.poll());
    QVERIFY(line.port.portOpen());
}

void TestReconnectWatch::stoppedWatchOpensNothing()
{
    Unplugged line;
    line.watch.stop();
    line.port.plugIn(kCom4);
    QVERIFY(!line.watch.poll());
    QVERIFY(!line.port.portOpen());
}

// The watch's own timer looks again and again until the device is back.
void TestReconnectWatch::watchesOnItsOwn()
{
    Unplugged line;
    QSignalSpy reconnected(&line.watch, &ReconnectWatch::reconnected);
    line.port.plugIn(kCom4);
    QVERIFY(reconnected.wait(5 * ReconnectWatch::kPollMs));
    QVERIFY(line.port.portOpen());
    QVERIFY(!line.watch.watching());
}

// Waiting costs a look at the device path: the system's port list (many
// files) is read only once the system's device list has changed, and an
// adapter back under a new name is found at that reading.
void TestReconnectWatch::listIsReadOnlyWhenTheDevicesChanged()
{
    Unplugged line(QStringLiteral("A1"));
    const int before = line.port.listings;
    for (int k = 0; k < 20; ++k)
        QVERIFY(!line.watch.poll());
    QCOMPARE(line.port.listings, before);
    QCOMPARE(line.watch.listings(), 0);

    line.port.plugIn(QStringLiteral("mem:ttyUSB1"));
    line.port.listed = {SystemPort{QStringLiteral("mem:ttyUSB1"), QString(), QString(), QString(), QStringLiteral("A1")}};
    QVERIFY(!line.watch.poll()); // the list is as it was read: the new name is not seen yet
    ++line.port.listStamp;
    QVERIFY(line.watch.poll());
    QCOMPARE(line.watch.listings(), 1);
    QCOMPARE(line.port.lastOpenedDevice, QStringLiteral("mem:ttyUSB1"));
}

QTEST_GUILESS_MAIN(TestReconnectWatch)
#include "test_reconnectwatch.moc"
