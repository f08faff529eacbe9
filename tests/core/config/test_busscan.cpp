// The bus scan's rules: the range it accepts, the probe it sends, which
// replies count as a module, and the time it says is left.
#include "core/common/boxnumber.h"
#include "core/config/busscan.h"
#include "core/protocol/requests.h"
#include "core/config/foundmodules.h"
#include "core/protocol/crc16.h"
#include "core/protocol/linetiming.h"
#include "testfiles.h"

#include <QTest>

using namespace kx;

class TestBusScan : public QObject {
    Q_OBJECT
private slots:
    void range_data();
    void range();
    void probe();
    void whatCountsAsAModule_data();
    void whatCountsAsAModule();
    void timeLeft();
};

void TestBusScan::range_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("count"); // 0: refused
    QTest::addColumn<QString>("message");
    const QString firstRange = BoxRangeMessage(QStringLiteral("起始地址"), 1, 247, true);
    const QString lastRange = BoxRangeMessage(QStringLiteral("结束地址"), 1, 247, true);
    QTest::newRow("designed") << "1" << "247" << 247 << QString();
    QTest::newRow("one address, blanks around") << " 5 " << "5" << 1 << QString();
    QTest::newRow("first 0") << "0" << "10" << 0 << firstRange;
    QTest::newRow("last 248") << "1" << "248" << 0 << lastRange;
    QTest::newRow("no number") << "abc" << "10" << 0 << firstRange;
    QTest::newRow("empty") << "1" << "" << 0 << lastRange;
    QTest::newRow("fraction") << "1.5" << "10" << 0 << firstRange;
    QTest::newRow("first above last") << "9" << "5" << 0
                                      << QStringLiteral("起始地址（9）大于结束地址（5），请检查后再扫描。");
}

void TestBusScan::range()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, count);
    QFETCH(QString, message);
    const Result<ScanRange> range = ParseScanRange(first, last);
    QCOMPARE(range.ok(), count > 0);
    QCOMPARE(range.refusal(), message);
    if (range)
        QCOMPARE(range->count(), count);
}

void TestBusScan::probe()
{
    // The designed temperature read of sensor 1 of channel 1.
    const Request probe = ProbeRequest(9);
    QCOMPARE(probe.frame, WithCrc(Hex("09 03 01 01 00 01")));
    QCOMPARE(probe.replyLength, 7);
    // Its deadline is the line's time for 8 + 7 bytes and the module's
    // answer time: at 9600 baud 16 + 100 ms; an address where nothing
    // answers costs twice that, the quiet line before the next probe.
    QCOMPARE(ReplyDeadlineMs(probe.waitMs, probe.replyLength, 9600), 116u);
    QCOMPARE(ScanSilentAddressMs(9600), 232u);
    // 247 silent addresses at 9600 baud take 57.3 s.
    QVERIFY(247 * ScanSilentAddressMs(9600) < 60000);
}

void TestBusScan::whatCountsAsAModule_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("answer"); // empty: no module
    QTest::newRow("good reply") << WithCrc(Hex("09 03 02 07 D0")) << "正常";
    QTest::newRow("exception reply") << WithCrc(Hex("09 83 02")) << "异常应答 02";
    QTest::newRow("nothing") << QByteArray() << QString();
    QTest::newRow("garbage") << Hex("5A C3 11 90 02 7E 44") << QString();
    QTest::newRow("CRC fails") << Hex("09 03 02 07 D0 00 00") << QString();
    QTest::newRow("another module's reply") << WithCrc(Hex("05 03 02 07 D0")) << QString();
    QTest::newRow("another module's exception") << WithCrc(Hex("05 83 02")) << QString();
    QTest::newRow("wrong byte count") << WithCrc(Hex("09 03 04 07 D0")) << QString();
    QTest::newRow("cut short") << WithCrc(Hex("09 03 02 07 D0")).left(5) << QString();
}

void TestBusScan::whatCountsAsAModule()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, answer);
    const ReplyVerdict verdict = CheckReply(ProbeRequest(9).expected(), reply);
    QCOMPARE(ModulePresent(verdict), !answer.isEmpty());
    if (!ModulePresent(verdict))
        return;
    FoundModulesModel table;
    table.add({9, verdict, 21});
    QCOMPARE(table.headerData(FoundModulesModel::Address, Qt::Horizontal).toString(), QStringLiteral("设备地址"));
    QCOMPARE(table.headerData(FoundModulesModel::Elapsed, Qt::Horizontal).toString(), QStringLiteral("用时(ms)"));
    QCOMPARE(table.index(0, FoundModulesModel::Address).data().toString(), QStringLiteral("9"));
    QCOMPARE(table.index(0, FoundModulesModel::Answer).data().toString(), answer);
    QCOMPARE(table.index(0, FoundModulesModel::Elapsed).data().toString(), QStringLiteral("21"));
}

void TestBusScan::timeLeft()
{
    // Before the first address: at the cost of a silent one.
    QCOMPARE(ScanTimeLeftMs(0, 247, 0, 9600), qint64(247) * 232);
    // Then at the mean cost of those done.
    QCOMPARE(ScanTimeLeftMs(10, 237, 2000, 9600), qint64(237) * 200);
    QCOMPARE(ScanTimeLeftMs(247, 0, 57000, 9600), qint64(0));
    QCOMPARE(ScanProgressText(17, 53001), QStringLiteral("地址 17，剩余约 54 秒"));
    QCOMPARE(ScanProgressText(247, 0), QStringLiteral("地址 247，剩余约 0 秒"));
}

QTEST_GUILESS_MAIN(TestBusScan)
#include "test_busscan.moc"
