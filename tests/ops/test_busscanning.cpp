// The bus scan on a memory line: one probe at a time, the modules found,
// and how a scan ends (done, stopped, the port lost).
#include "memoryline.h"
#include "ops/busscan.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace kx;

Q_DECLARE_METATYPE(kx::BusScan::End)

namespace {

// A bus with modules at `present`; each probe is answered with one register.
struct ScanRig {
    MemoryLine line;
    BusScan scan{line.link};
    QSet<int> present;
    QList<int> found;
    std::optional<std::pair<BusScan::End, int>> end;

    ScanRig()
    {
        line.port.answer = [this](const QByteArray& request) {
            if (present.contains(quint8(request.at(0))))
                line.replyLater(ReplyTo(request));
        };
        QObject::connect(&scan, &BusScan::found, &scan, [this](const FoundModule& m) { found << m.address; });
        QObject::connect(&scan, &BusScan::finished, &scan, [this](BusScan::End how, int last) {
            end = {how, last};
            emit line.events.happened();
        });
    }
    [[nodiscard]] bool waitEnd() { return line.waitUntil([this] { return end.has_value(); }, 20000); }
    QList<int> probed() const
    {
        QList<int> addresses;
        for (const QByteArray& f : line.port.written)
            addresses << quint8(f.at(0));
        return addresses;
    }
};

} // namespace

class TestBusScanning : public QObject {
    Q_OBJECT
private slots:
    void everyAddressOnceAndTheModulesFound();
    void endsEarly_data();
    void endsEarly();
};

void TestBusScanning::everyAddressOnceAndTheModulesFound()
{
    ScanRig rig;
    rig.present = {2, 4};
    QVERIFY(rig.scan.start({1, 5}));
    QVERIFY(!rig.scan.start({1, 5})); // one scan at a time
    QVERIFY(rig.waitEnd());
    QCOMPARE(rig.end->first, BusScan::End::Done);
    QCOMPARE(rig.end->second, 5);
    QCOMPARE(rig.found, (QList<int>{2, 4}));
    QCOMPARE(rig.probed(), (QList<int>{1, 2, 3, 4, 5}));
    for (int k = 0; k < 5; ++k)
        QCOMPARE(rig.line.port.written[k], ProbeRequest(quint8(k + 1)).frame);
    QVERIFY(!rig.scan.running());
    QVERIFY(rig.line.link.idle());
}

void TestBusScanning::endsEarly_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<BusScan::End>("end");
    QTest::newRow("stopped") << "stop" << BusScan::End::Stopped;
    QTest::newRow("adapter pulled out") << "unplug" << BusScan::End::PortClosed;
    QTest::newRow("program closing") << "cancel" << BusScan::End::Closing;
}

// While the probe of address 3 is out: stop() ends the scan once its verdict
// is in; a lost port or the program closing ends it at once. No probe follows.
void TestBusScanning::endsEarly()
{
    QFETCH(QString, how);
    QFETCH(BusScan::End, end);
    ScanRig rig;
    rig.present = {1, 3};
    QObject::connect(&rig.scan, &BusScan::probeWritten, &rig.scan, [&](const LinkExchange& e) {
        if (quint8(e.request.frame.at(0)) != 3)
            return;
        if (how == QLatin1String("stop"))
            rig.scan.stop();
        else if (how == QLatin1String("unplug"))
            rig.line.port.unplug();
        else
            rig.line.link.cancelAll();
    });
    QVERIFY(rig.scan.start({1, 10}));
    QVERIFY(rig.waitEnd());
    QCOMPARE(rig.end->first, end);
    QCOMPARE(rig.end->second, 3);
    QCOMPARE(rig.probed(), (QList<int>{1, 2, 3}));
    // Stopped: the probe out had its answer, and it counts.
    QCOMPARE(rig.found, how == QLatin1String("stop") ? (QList<int>{1, 3}) : (QList<int>{1}));
    QVERIFY(!rig.scan.running());
}

QTEST_GUILESS_MAIN(TestBusScanning)
#include "test_busscanning.moc"
