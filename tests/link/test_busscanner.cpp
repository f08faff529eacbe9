// The bus scanner on a memory line: which addresses it finds, that every
// address is asked once in turn (again when another request replaced its
// probe), and how a scan ends early.
#include "answeringport.h"
#include "core/protocol/crc16.h"
#include "link/busscanner.h"
#include "link/eventwait.h"
#include "link/transaction.h"
#include "silentlinkview.h"
#include "testfiles.h"

#include <QTest>
#include <QTimer>

#include <functional>

using namespace kx;

namespace {

// A line with a module at 2 and one at 4 that answer, one at 3 that answers
// with an exception, garbage at 5 and a reply from the wrong address at 6.
struct Line {
    AnsweringPort port;
    SilentLinkView view;
    Transaction transaction{port, view};
    BusScanner scanner{transaction};
    QList<FoundModule> found;
    QList<int> asked; // the address of every probe written
    std::function<void(int address)> written; // after each probe is written

    Line()
    {
        port.setCommPort(4);
        port.setPortOpen(true);
        port.answer = [this](const QByteArray& request) {
            const int address = quint8(request.at(0));
            asked.append(address);
            switch (address) {
            case 2:
            case 4: port.injectLater(WithCrc(request.left(1) + Hex("03 02 07 D0"))); break;
            case 3: port.injectLater(WithCrc(Hex("03 83 02"))); break;
            case 5: port.injectLater(Hex("5A C3 11 90 02 7E 44")); break;
            case 6: port.injectLater(WithCrc(Hex("07 03 02 07 D0"))); break;
            default: break;
            }
            if (written)
                written(address);
        };
        QObject::connect(&scanner, &BusScanner::found, [this](const FoundModule& m) { found.append(m); });
    }
    QList<int> foundAddresses() const
    {
        QList<int> addresses;
        for (const FoundModule& m : found)
            addresses.append(m.address);
        return addresses;
    }
};

} // namespace

class TestBusScanner : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { EventWait::resetAbort(); }
    void findsOnlyCheckedReplies();
    void probeReplacedByAnotherRequestIsSentAgain();
    void endsEarly_data();
    void endsEarly();
};

void TestBusScanner::findsOnlyCheckedReplies()
{
    Line line;
    QList<int> probed;
    QObject::connect(&line.scanner, &BusScanner::probing, [&](int address, int done, qint64) {
        QCOMPARE(done, int(probed.size()));
        probed.append(address);
    });
    QCOMPARE(line.scanner.run({1, 7}), BusScanner::End::Done);
    QVERIFY(!line.scanner.running());
    QCOMPARE(line.asked, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(probed, line.asked);
    QCOMPARE(line.port.written.first(), ScanProbeFrame(1));
    QCOMPARE(line.foundAddresses(), (QList<int>{2, 3, 4}));
    QCOMPARE(line.found[0].verdict.status, ReplyStatus::Ok);
    QCOMPARE(line.found[1].verdict.status, ReplyStatus::Exception);
    QCOMPARE(line.found[1].verdict.exceptionCode, quint8(2));
    QVERIFY(line.found[0].elapsedMs >= 0);
}

void TestBusScanner::probeReplacedByAnotherRequestIsSentAgain()
{
    Line line;
    // While the probe of 2 waits for its reply, another request goes out.
    bool replaced = false;
    line.written = [&](int address) {
        if (address != 2 || replaced)
            return;
        replaced = true;
        QTimer::singleShot(0, &line.transaction, [&] {
            line.transaction.transmit({ReadAddressFrame(), RequestKind::ReadAddress, kAddressReplyLength, 50,
                                       Transaction::Delivery::Caller});
        });
    };
    QCOMPARE(line.scanner.run({1, 3}), BusScanner::End::Done);
    QCOMPARE(line.asked, (QList<int>{1, 2, 250, 2, 3}));
    QCOMPARE(line.foundAddresses(), (QList<int>{2, 3}));
}

void TestBusScanner::endsEarly_data()
{
    QTest::addColumn<int>("how"); // the end the scan is brought to at address 3
    QTest::addColumn<QList<int>>("found");
    // A stop waits for the verdict on the probe that is out; so does the
    // loss of the port (the memory line still hands over the reply on its
    // way). A program that closes waits for nothing.
    QTest::newRow("stopped") << int(BusScanner::End::Stopped) << QList<int>{2, 3};
    QTest::newRow("port lost") << int(BusScanner::End::PortClosed) << QList<int>{2, 3};
    QTest::newRow("program closing") << int(BusScanner::End::Closing) << QList<int>{2};
}

void TestBusScanner::endsEarly()
{
    QFETCH(int, how);
    QFETCH(QList<int>, found);
    Line line;
    line.written = [&](int address) {
        if (address != 3)
            return;
        // While its probe is out.
        QTimer::singleShot(0, &line.port, [&] {
            switch (BusScanner::End(how)) {
            case BusScanner::End::Stopped: line.scanner.stop(); break;
            case BusScanner::End::PortClosed: line.port.unplug(); break;
            default: EventWait::abortAll(); break;
            }
        });
    };
    QCOMPARE(int(line.scanner.run({1, 247})), how);
    QVERIFY(!line.scanner.running());
    // Nothing is asked after the address where it ended.
    QCOMPARE(line.asked, (QList<int>{1, 2, 3}));
    QCOMPARE(line.foundAddresses(), found);
}

QTEST_GUILESS_MAIN(TestBusScanner)
#include "test_busscanner.moc"
