// The link monitor's model: the texts of a row, the ring of the last
// frames, batched appends, pause, the statistics and the CSV.
#include "core/monitor/linkmonitor.h"
#include "core/monitor/traffictext.h"
#include "core/protocol/crc16.h"
#include "core/protocol/frames.h"

#include <QDateTime>
#include <QSignalSpy>
#include "testfiles.h"

#include <QTest>

using namespace kx;

// The rows of descriptions_data() carry a RequestKind, and QFETCH takes it back out of a QVariant,
// so the type has to be known to Qt's meta-type system. The macro stands at global scope and
// therefore needs the qualified name.
Q_DECLARE_METATYPE(kx::RequestKind)

namespace {
// Builds a sent frame as the link would report it. The time is a fixed local one, 13:04:05.067, so
// that the row and CSV tests can compare against literal text.
LinkRecord Request(RequestKind kind, const QByteArray& frame, quint64 serial = 1)
{
    LinkRecord r;
    r.type = LinkRecord::Type::Request;
    r.kind = kind;
    r.time = QDateTime(QDate(2024, 5, 6), QTime(13, 4, 5, 67)).toMSecsSinceEpoch();
    r.serial = serial;
    // For a sent frame both fields hold the same bytes. Reply() later replaces only the second,
    // and the request that stays is what lets a reply's row name the channel, which the reply's
    // own bytes do not carry.
    r.request = frame;
    r.bytes = frame;
    return r;
}

// Starts from Request(), so the reply keeps the request's kind, time, serial and frame. The
// verdict comes from the real CheckReply() and not from the caller, so it always fits the bytes
// given; `length` is the whole expected reply, 9 bytes for two registers.
LinkRecord Reply(RequestKind kind, const QByteArray& frame, int length, const QByteArray& bytes, int elapsedMs)
{
    LinkRecord r = Request(kind, frame);
    r.type = LinkRecord::Type::Reply;
    r.bytes = bytes;
    r.verdict = CheckReply(ExpectedReplyFor(kind, frame, length), bytes);
    // With no bytes there is no answer time: -1 replaces whatever the caller passed, and the row's
    // last column stays empty.
    r.elapsedMs = bytes.isEmpty() ? -1 : elapsedMs;
    return r;
}

// Bytes that belong to no request: kind, request frame and verdict keep their defaults. The time
// differs from Request()'s, so a row that showed the wrong record's time would fail.
LinkRecord Stray(const QByteArray& bytes)
{
    LinkRecord r;
    r.type = LinkRecord::Type::Stray;
    r.time = QDateTime(QDate(2024, 5, 6), QTime(13, 4, 6, 5)).toMSecsSinceEpoch();
    r.bytes = bytes;
    return r;
}

// Reads `count` registers of a channel of module 1, from register 1 on with function 3.
QByteArray ReadFrame(int channel, int count = 40)
{
    return TemperatureReadFrame({1, 3, quint8(channel), 1, quint8(count)});
}
} // namespace

// Qt Test runs a function once for each row that the function of the same name ending in _data
// adds. Each test makes its own LinkMonitor, so no test depends on the rows or counts of another.
class TestLinkMonitor : public QObject {
    Q_OBJECT
private slots:
    void descriptions_data();
    void descriptions();
    void rowTexts();
    void appendsComeInBatches();
    void keepsTheLastFrames();
    void pauseHoldsTheTable();
    void statisticsCountEachVerdict();
    void csvIsUtf8WithCrLf();
};

void TestLinkMonitor::descriptions_data()
{
    QTest::addColumn<RequestKind>("kind");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("text");
    QTest::newRow("temperature") << RequestKind::Temperature << ReadFrame(4) << "读温度 设备1 通道4 1–40#";
    // A count of 1 gives a single number and no range: start 5, count 1 reads "5#", while start 1,
    // count 40 reads "1–40#".
    QTest::newRow("one register") << RequestKind::Temperature << TemperatureReadFrame({2, 3, 7, 5, 1})
                                  << "读温度 设备2 通道7 5#";
    // A probe is an ordinary temperature read on the line, so only the kind can tell the two
    // apart; the bytes supply the module's address.
    QTest::newRow("probe") << RequestKind::Probe << TemperatureReadFrame({9, 3, 1, 1, 1}) << "扫描 设备9";
    QTest::newRow("search") << RequestKind::Search << SearchFrame(1, 1, 10) << "搜索 通道1–10";
    QTest::newRow("search one") << RequestKind::Search << SearchFrame(1, 3, 1) << "搜索 通道3";
    QTest::newRow("read-back") << RequestKind::ReadBack << ReadBackFrame(1, 1, 20) << "回读序列号 通道1 共20";
    QTest::newRow("read-in") << RequestKind::ManualRead << ManualReadFrame(1, 1, 5) << "读入 通道1 5#";
    QTest::newRow("write") << RequestKind::WriteSerial << WriteSerialFrame(1, 1, 3, {}) << "写序列号 通道1 3#";
    QTest::newRow("address") << RequestKind::ReadAddress << ReadAddressFrame() << "读地址";
    // For a kind without a text of its own the function code, the frame's second byte, is shown in
    // hex.
    QTest::newRow("other") << RequestKind::Other << WithCrc(Hex("01 04 00 00 00 01")) << "请求 功能码 04";
}

void TestLinkMonitor::descriptions()
{
    QFETCH(RequestKind, kind);
    QFETCH(QByteArray, frame);
    QFETCH(QString, text);
    QCOMPARE(FrameDescription(kind, frame), text);
}

void TestLinkMonitor::rowTexts()
{
    LinkMonitor monitor;
    const QByteArray frame = ReadFrame(4, 2);
    const QByteArray good = WithCrc(Hex("01 03 04 07 D0 07 D1"));
    monitor.record(Request(RequestKind::Temperature, frame));
    monitor.record(Reply(RequestKind::Temperature, frame, 9, good, 52));
    monitor.record(Reply(RequestKind::Temperature, frame, 9, QByteArray(), 0));
    monitor.record(Reply(RequestKind::Temperature, frame, 9, WithCrc(Hex("01 83 02")), 30));
    monitor.record(Stray(Hex("A5 A5")));
    // Records wait in a batch; without this the table would still be empty when the rows are
    // compared.
    monitor.flush();
    const TrafficModel& t = monitor.traffic();
    QCOMPARE(t.rowCount(), 5);
    QCOMPARE(t.columnCount(), 6);
    QStringList headers;
    for (int c = 0; c < t.columnCount(); ++c)
        headers << t.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"时间", "方向", "内容", "数据", "结果", "用时(ms)"}));
    // Collects the display texts of one row through index() and data(), the way a view asks for
    // them.
    const auto row = [&](int r) {
        QStringList texts;
        for (int c = 0; c < t.columnCount(); ++c)
            texts << t.data(t.index(r, c)).toString();
        return texts;
    };
    QCOMPARE(row(0), (QStringList{"13:04:05.067", "发送", "读温度 设备1 通道4 1–2#", HexBytes(frame), "", ""}));
    QCOMPARE(row(1), (QStringList{"13:04:05.067", "接收", "读温度 设备1 通道4 1–2#", HexBytes(good), "正常", "52"}));
    // The reply without bytes is still a row of its own, with a verdict but no time.
    QCOMPARE(row(2)[4], QStringLiteral("超时"));
    QCOMPARE(row(2)[5], QString());
    QCOMPARE(row(3)[4], QStringLiteral("异常应答 02"));
    QCOMPARE(row(4), (QStringList{"13:04:06.005", "接收", "", "A5 A5", "多余字节", ""}));
    QCOMPARE(HexBytes(Hex("0A FF 00")), QStringLiteral("0A FF 00"));
    // A good reply is no fault; an exception reply and stray bytes are, though the stray record
    // has no verdict from CheckReply().
    QVERIFY(!t.data(t.index(1, TrafficModel::Result), TrafficModel::FaultRole).toBool());
    QVERIFY(t.data(t.index(3, TrafficModel::Result), TrafficModel::FaultRole).toBool());
    QVERIFY(t.data(t.index(4, TrafficModel::Result), TrafficModel::FaultRole).toBool());
}

void TestLinkMonitor::appendsComeInBatches()
{
    LinkMonitor monitor;
    QSignalSpy inserted(&monitor.traffic(), &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 500; ++i)
        monitor.record(Stray(Hex("A5")));
    // Nothing reaches the table until the batch is due.
    QCOMPARE(monitor.traffic().rowCount(), 0);
    QCOMPARE(inserted.count(), 0);
    // QTRY_COMPARE processes events while it waits, so the batch arrives here without a flush().
    QTRY_COMPARE(monitor.traffic().rowCount(), 500);
    // All 500 rows come in one insertion; a signal for each record would make an attached view
    // update 500 times.
    QCOMPARE(inserted.count(), 1);
}

void TestLinkMonitor::keepsTheLastFrames()
{
    // The table holds 100 rows, far fewer than the 250 records that follow.
    LinkMonitor monitor(100);
    QSignalSpy removed(&monitor.traffic(), &QAbstractItemModel::rowsRemoved);
    for (int i = 0; i < 250; ++i) {
        // Each record carries its own index as its only byte, so a row tells which record it is.
        // Below 250 the index fits in one byte.
        LinkRecord r = Stray(QByteArray(1, char(i)));
        monitor.record(r);
        // Flushes after records 29, 59 and so on up to 239, so the table overflows in the middle
        // of a batch as well as between batches. The last ten records wait for the flush after the
        // loop.
        if (i % 30 == 29)
            monitor.flush();
    }
    monitor.flush();
    const TrafficModel& t = monitor.traffic();
    QCOMPARE(t.rowCount(), 100);
    // Of records 0 to 249 the last 100 stay: 250 - 100 = 150 is the oldest, in row 0.
    QCOMPARE(t.record(0).bytes, QByteArray(1, char(150)));
    QCOMPARE(t.record(99).bytes, QByteArray(1, char(249)));
    // Dropped rows must be announced, or attached views would keep indexes to rows that are gone.
    QVERIFY(removed.count() > 0);
    // One batch larger than the table keeps its last rows.
    for (int i = 0; i < 1000; ++i)
        monitor.record(Stray(QByteArray(2, char(i % 256))));
    monitor.flush();
    QCOMPARE(t.rowCount(), 100);
    // The last record has i = 999, and 999 % 256 = 231. Two bytes in each record tell this batch
    // from the one-byte rows before it.
    QCOMPARE(t.record(99).bytes, QByteArray(2, char(999 % 256)));
    QVERIFY(monitor.pendingCount() == 0);
    // Clearing empties the table and the statistics together.
    monitor.clear();
    QCOMPARE(t.rowCount(), 0);
    QCOMPARE(monitor.stats().strayFrames(), 0);
}

void TestLinkMonitor::pauseHoldsTheTable()
{
    LinkMonitor monitor;
    monitor.record(Stray(Hex("01")));
    monitor.flush();
    monitor.setPaused(true);
    monitor.record(Stray(Hex("02")));
    monitor.record(Stray(Hex("03")));
    // Even an explicit flush leaves the table alone during a pause; the two records stay held.
    monitor.flush();
    QCOMPARE(monitor.traffic().rowCount(), 1);
    // The counts go on while the table stands still.
    QCOMPARE(monitor.stats().strayFrames(), 3);
    // Resuming hands over the held records at once and in order, with no further flush().
    monitor.setPaused(false);
    QCOMPARE(monitor.traffic().rowCount(), 3);
    QCOMPARE(monitor.traffic().record(2).bytes, Hex("03"));
}

void TestLinkMonitor::statisticsCountEachVerdict()
{
    LinkMonitor monitor;
    const QByteArray ch4 = ReadFrame(4, 2);
    const QByteArray ch2 = ReadFrame(2, 2);
    const QByteArray good4 = WithCrc(Hex("01 03 04 07 D0 07 D1"));
    QByteArray corrupt = good4;
    // Inverts a data byte, D0 to 2F, and leaves the CRC as it was. Address, function, byte count
    // and length still fit, so only the CRC check can fail.
    corrupt[4] = char(~quint8(corrupt.at(4)));
    for (int ms : {40, 60, 50}) {
        monitor.record(Request(RequestKind::Temperature, ch4));
        monitor.record(Reply(RequestKind::Temperature, ch4, 9, good4, ms));
    }
    monitor.record(Request(RequestKind::Temperature, ch4));
    monitor.record(Reply(RequestKind::Temperature, ch4, 9, corrupt, 55));
    monitor.record(Request(RequestKind::Temperature, ch4));
    monitor.record(Reply(RequestKind::Temperature, ch4, 9, QByteArray(), 0));
    monitor.record(Request(RequestKind::Temperature, ch2));
    // Five of nine bytes make a wrong length, which counts under other errors.
    monitor.record(Reply(RequestKind::Temperature, ch2, 9, good4.left(5), 20));
    // Channel 4 of another module has a row of its own; the scan's probes
    // count apart from the channels.
    const QByteArray module5 = TemperatureReadFrame({5, 3, 4, 1, 2});
    monitor.record(Request(RequestKind::Temperature, module5));
    monitor.record(Reply(RequestKind::Temperature, module5, 9, QByteArray(), 0));
    const QByteArray probe = TemperatureReadFrame({9, 3, 1, 1, 1});
    monitor.record(Request(RequestKind::Probe, probe));
    monitor.record(Reply(RequestKind::Probe, probe, 7, WithCrc(Hex("09 03 02 07 D0")), 12));
    monitor.record(Request(RequestKind::ReadAddress, ReadAddressFrame()));
    // A5 is function 25 with the high bit set, so this is an exception reply of five bytes where
    // seven were expected.
    monitor.record(Reply(RequestKind::ReadAddress, ReadAddressFrame(), 7, WithCrc(Hex("FA A5 01")), 20));
    monitor.record(Stray(Hex("A5 A5 A5")));
    monitor.flush();

    const LinkStatsModel& s = monitor.stats();
    QStringList rows;
    for (int r = 0; r < s.rowCount(); ++r)
        rows << s.headerData(r, Qt::Vertical).toString();
    // Rows are ordered by module and then channel, not by first use: channel 4 was recorded before
    // channel 2. The two collective rows come last.
    QCOMPARE(rows, (QStringList{"设备1 通道 2", "设备1 通道 4", "设备5 通道 4", "其他请求", "总线扫描"}));
    QStringList headers;
    for (int c = 0; c < s.columnCount(); ++c)
        headers << s.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"请求", "正常", "超时", "校验错误", "其他错误", "最短用时(ms)", "平均用时(ms)",
                                   "最长用时(ms)"}));
    QStringList row4;
    for (int c = 0; c < s.columnCount(); ++c)
        row4 << s.data(s.index(1, c)).toString();
    // Five requests: three good, one timeout, one CRC error. The times cover good replies only:
    // (40 + 60 + 50) / 3 = 50, whereas the corrupt reply's 55 ms would have raised the mean and
    // left it no whole number.
    QCOMPARE(row4, (QStringList{"5", "3", "1", "1", "0", "40", "50", "60"}));
    QCOMPARE(s.counters(LinkStatsModel::ChannelKey(5, 4)).timeouts, 1);
    QCOMPARE(s.counters(LinkStatsModel::ChannelKey(1, 4)).timeouts, 1);
    QCOMPARE(s.counters(LinkStatsModel::kBusScan).ok, 1);
    const LinkCounters two = s.counters(LinkStatsModel::ChannelKey(1, 2));
    QCOMPARE(two.requests, 1);
    QCOMPARE(two.otherErrors, 1);
    // Without a good reply there is no shortest time, so the cell is empty and not 0.
    QCOMPARE(s.data(s.index(0, LinkStatsModel::MinMs)).toString(), QString());
    const LinkCounters other = s.counters(LinkStatsModel::kOtherRequests);
    QCOMPARE(other.requests, 1);
    QCOMPARE(other.otherErrors, 1); // the exception reply
    QCOMPARE(s.strayFrames(), 1);
    // One stray record of three bytes: frames and bytes are counted separately.
    QCOMPARE(s.strayBytes(), qint64(3));
}

void TestLinkMonitor::csvIsUtf8WithCrLf()
{
    LinkMonitor monitor;
    const QByteArray frame = ReadFrame(4, 2);
    monitor.record(Request(RequestKind::Temperature, frame));
    monitor.record(Reply(RequestKind::Temperature, frame, 9, QByteArray(), 0));
    monitor.flush();
    const QByteArray csv = monitor.traffic().toCsv();
    const QList<QByteArray> lines = csv.split('\n');
    // The header, the request and the reply each end in CR LF, so splitting at LF leaves an empty
    // fourth piece.
    QCOMPARE(lines.size(), 4); // three lines and the empty end
    QVERIFY(lines.last().isEmpty());
    for (int i = 0; i < 3; ++i)
        QVERIFY(lines[i].endsWith('\r'));
    QCOMPARE(QString::fromUtf8(lines[0]), QStringLiteral("时间,方向,内容,数据,结果,用时(ms)\r"));
    QCOMPARE(QString::fromUtf8(lines[2]),
             QStringLiteral("13:04:05.067,接收,读温度 设备1 通道4 1–2#,,超时,\r"));
    // A field with a comma or a quote is put in quotes, and each quote inside it is doubled.
    QCOMPARE(CsvField(QStringLiteral("a,\"b\"")), QStringLiteral("\"a,\"\"b\"\"\""));
}

QTEST_GUILESS_MAIN(TestLinkMonitor)
#include "test_linkmonitor.moc"
