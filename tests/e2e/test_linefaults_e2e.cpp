// The line faults a module or an adapter brings, end to end against the
// simulator: an operator's request during a pass, a reply that runs into a
// duplicate, stray bytes after every reply, a late reply next to the right
// one, a silent module in a round, a late whole reply, an echoing adapter.
// No wrong value reaches a box or a listing, nothing is written while the
// module sends, and the verdicts say what came.
#include "core/acquisition/temperaturedecode.h"
#include "core/monitor/linkmonitor.h"
#include "core/monitor/traffictext.h"
#include "core/protocol/frames.h"
#include "core/protocol/linetiming.h"
#include "core/serials/observationtext.h"
#include "link/linkmaster.h"
#include "linkrecords.h"
#include "sensors.h"
#include "simtool.h"
#include "testfiles.h"
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/acquisition/displaygrid.h"
#include "ui/serials/observationwindow.h"
#include "ui/shell/statusview.h"

#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

using namespace kx;

namespace {

constexpr int kTimeoutMs = 20000;

QString Fixed(int address, int channel, int position)
{
    return TemperatureText(kxsim::temperatureRegister(kxsim::fixedTemperature(address, channel, position)),
                           QLocale::system().decimalPoint());
}

struct Line : SimTool {
    using SimTool::SimTool;
    QList<LinkRecord> records;

    bool start(const QStringList& args)
    {
        if (!SimTool::start(QStringList{"--fixed"} + args))
            return false;
        QObject::connect(tool.link(), &LinkMaster::recorded, [this](const LinkRecord& r) { records.append(r); });
        return true;
    }
    QString result() { return tool.status()->linkResultText(); }
    QStringList replyResults() const
    {
        QStringList results;
        for (const LinkRecord& r : RecordsOf(records, LinkRecord::Type::Reply))
            results << RecordResult(r);
        return results;
    }
    // The group holds, box by box, module `address`'s values of `channel`.
    bool holds(int group, int address, int channel)
    {
        for (int k = 0; k < tool.sensors(); ++k)
            if (tool.grid()->box(group, k)->text() != Fixed(address, channel, k + 1))
                return false;
        return true;
    }
    bool blank(int group)
    {
        for (int k = 0; k < tool.sensors(); ++k)
            if (!tool.grid()->box(group, k)->text().isEmpty())
                return false;
        return true;
    }
    // Every group holds its own channel's values of module 1, or is blank.
    bool noWrongValue()
    {
        for (int g = 1; g <= tool.channels(); ++g)
            if (!holds(g, 1, g) && !blank(g)) {
                qWarning("group %d holds what is not its channel's", g);
                printTrace();
                return false;
            }
        return true;
    }
    // What the line carried, on the wall clock, as warnings for a failure:
    // the link's records (a reply with its elapsed time, its first bytes and
    // its verdict) and the simulator's notes and transmissions (from its
    // first byte to its last).
    void printTrace() const
    {
        for (const LinkRecord& r : records) {
            const QString elapsed = RecordElapsed(r);
            qWarning("tool %s %s%s %d bytes %s %s", qPrintable(RecordTime(r)), qPrintable(RecordDirection(r)),
                     qPrintable(elapsed.isEmpty() ? QString() : ' ' + elapsed + "ms"), int(r.bytes.size()),
                     qPrintable(HexBytes(r.bytes.left(6))), qPrintable(RecordResult(r)));
        }
        for (const QString& line : sim.logLines()) {
            // SECONDS WALL TX @SECONDS BYTES; SECONDS WALL RX|NOTE TEXT
            const QDateTime wall = QDateTime::fromString(line.section(' ', 1, 1), Qt::ISODateWithMs);
            const QString at = wall.toString(QStringLiteral("hh:mm:ss.zzz"));
            if (line.section(' ', 2, 2) == QLatin1String("TX")) {
                const double sinceFirst = line.section(' ', 0, 0).toDouble() - line.section(' ', 3, 3).mid(1).toDouble();
                const QDateTime first = wall.addMSecs(-qRound(sinceFirst * 1000));
                qWarning("sim %s-%s TX %s", qPrintable(first.toString(QStringLiteral("hh:mm:ss.zzz"))), qPrintable(at),
                         qPrintable(line.section(' ', 4).left(17)));
            } else {
                qWarning("sim %s %s", qPrintable(at), qPrintable(line.section(' ', 2).left(90)));
            }
        }
    }
    int collisions() const
    {
        int n = 0;
        for (const QString& line : sim.logLines())
            if (line.contains(QLatin1String("NOTE collision"))) {
                qWarning("%s", qPrintable(line));
                ++n;
            }
        return n;
    }
};

} // namespace

class TestLineFaults : public QObject {
    Q_OBJECT
private slots:
    void operatorRequestDuringPassIsAnswered_data();
    void operatorRequestDuringPassIsAnswered();
    void nothingIsWrittenWhileADuplicateComes();
    void strayBytesAfterEveryReplyAreOneRowEach();
    void lateReplyNextToTheRightOneIsNotTaken();
    void silentModuleInARoundLeavesNoOtherModulesValues();
    void lateWholeReplyIsATimeout();
    void echoingAdapterWorks();
};

void TestLineFaults::operatorRequestDuringPassIsAnswered_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("shown"); // in the observation window, or txtCurrentAdd for the address
    QTest::newRow("读序列号") << "cmdReadSensorID" << "\"";
    QTest::newRow("自动搜索") << "cmdAutoSearch" << "发现传感器个数为：40";
    QTest::newRow("读取地址") << "cmdReadAdd" << "1";
}

void TestLineFaults::operatorRequestDuringPassIsAnswered()
{
    QFETCH(QString, button);
    QFETCH(QString, shown);
    Line line("1,10,40,1", 9600);
    QVERIFY(line.start({"--sensors", "40"}));
    line.tool.setText("TXTsensorID", "40");
    line.tool.setText("txtSearchNum", "1");

    // The click comes while a channel's reply is on its way.
    line.tool.press("cmdOnceDo1");
    QVERIFY(line.sim.waitForReplies(2, kTimeoutMs));
    line.tool.press(button);
    QVERIFY(line.tool.settle(kTimeoutMs));

    if (button == QLatin1String("cmdReadAdd"))
        QCOMPARE(line.tool.box("txtCurrentAdd")->text(), shown);
    else
        QVERIFY2(line.tool.observation()->text().text().contains(shown),
                 qPrintable(line.tool.observation()->text().text()));
    // The pass finished its channels: one request each, and every group
    // after the click holds its own values.
    QCOMPARE(line.sim.requests().size(), 11);
    for (int g = 2; g <= 10; ++g)
        QVERIFY2(line.holds(g, 1, g), qPrintable(QString::number(g)));
    QCOMPARE(line.replyResults().count(QStringLiteral("正常")), 11);
}

void TestLineFaults::nothingIsWrittenWhileADuplicateComes()
{
    Line line("1,10,40,1", 19200);
    // Every reply is sent twice, the copy right behind it.
    QVERIFY(line.start({"--sensors", "40", "--fault", "duplicate,fc=3"}));
    QVERIFY(line.tool.click("cmdOnceDo1", kTimeoutMs));
    QCOMPARE(line.collisions(), 0);
    QCOMPARE(line.sim.requests().size(), 10);
    // A reply that runs straight into its copy cannot be told from a late
    // one followed by the right one: it is not taken. A copy that comes
    // only after the line fell quiet behind the reply is stray bytes, and
    // the reply stands.
    QVERIFY(line.noWrongValue());
    const QStringList results = line.replyResults();
    QCOMPARE(results.size(), 10);
    for (int ch = 1; ch <= 10; ++ch) {
        const QString& result = results.at(ch - 1);
        QVERIFY2(result == QStringLiteral("重复应答") ? line.blank(ch)
                 : result == QStringLiteral("正常") && line.holds(ch, 1, ch),
                 qPrintable(QStringLiteral("%1: %2").arg(ch).arg(result)));
    }
    QVERIFY(results.contains(QStringLiteral("重复应答")));
}

void TestLineFaults::strayBytesAfterEveryReplyAreOneRowEach()
{
    Line line("1,10,40,1", 9600);
    QVERIFY(line.start({"--sensors", "40", "--fault", "extra:3,fc=3"}));
    QVERIFY(line.tool.click("cmdOnceDo1", kTimeoutMs));
    // The replies stand, and the bytes behind each are one stray frame.
    for (int g = 1; g <= 10; ++g)
        QVERIFY2(line.holds(g, 1, g), qPrintable(QString::number(g)));
    LinkMonitor& monitor = line.tool.window().linkMonitor();
    QTRY_COMPARE_WITH_TIMEOUT(monitor.stats().strayBytes(), qint64(30), kTimeoutMs);
    const QList<LinkRecord> stray = RecordsOf(line.records, LinkRecord::Type::Stray);
    QCOMPARE(stray.size(), 10);
    for (const LinkRecord& r : stray)
        QCOMPARE(r.bytes, QByteArray(3, '\xA5'));
    QCOMPARE(line.collisions(), 0);
}

void TestLineFaults::lateReplyNextToTheRightOneIsNotTaken()
{
    Line line("1,6,40,1", 9600);
    // Channel 4 answers so late that its reply comes just after channel 5's
    // request went out, the right reply behind it.
    const int deadline = int(ReplyDeadlineMs(kPassChannelWaitMs, RegisterReplyLength(40), 9600));
    const int late = 2 * deadline - 14;
    QVERIFY(line.start({"--sensors", "40", "--fault", QStringLiteral("late:%1,fc=3,channel=4,count=1").arg(late)}));
    QVERIFY(line.tool.click("cmdOnceDo1", kTimeoutMs));
    QVERIFY(line.noWrongValue());
    QVERIFY(line.blank(4));
    for (int g : {1, 2, 3, 6})
        QVERIFY2(line.holds(g, 1, g), qPrintable(QString::number(g)));
    const QStringList results = line.replyResults();
    QCOMPARE(results.value(3), QStringLiteral("超时"));
    QVERIFY2(results.value(4) != QStringLiteral("正常") || line.holds(5, 1, 5), qPrintable(results.join(' ')));
}

void TestLineFaults::silentModuleInARoundLeavesNoOtherModulesValues()
{
    Line line("1,10,4,2", 9600);
    QVERIFY(WriteFileBytes(line.tool.filePath("ModList.set"), "1,5,9\r\n"));
    QVERIFY(line.start({"--sensors", "4", "--module", "1", "--module", "5"}));
    line.tool.window().acquisition()->setAllModules(true);
    line.tool.setText("txtStationID", "5");
    QVERIFY(line.tool.click("cmdOnceDo1", kTimeoutMs));
    for (int g = 1; g <= 10; ++g)
        QVERIFY2(line.holds(g, 5, g), qPrintable(QString::number(g)));

    // The grid's module does not answer: none of its groups keeps module
    // 5's values.
    line.tool.setText("txtStationID", "9");
    QVERIFY(line.tool.click("cmdOnceDo1", kTimeoutMs));
    for (int g = 1; g <= 10; ++g)
        QVERIFY2(line.blank(g), qPrintable(QString::number(g)));
}

void TestLineFaults::lateWholeReplyIsATimeout()
{
    Line line("1,10,40,1", 9600);
    // The reply starts 40 ms before the deadline and ends after it.
    const int deadline = int(ReplyDeadlineMs(kSingleReadWaitMs, RegisterReplyLength(40), 9600));
    const int late = deadline - 40 - 18;
    QVERIFY(line.start({"--sensors", "40", "--fault", QStringLiteral("late:%1,fc=3,count=1").arg(late)}));
    line.tool.setText("txtChannel", "1");
    QVERIFY(line.tool.click("comDoOnce", kTimeoutMs));
    QCOMPARE(line.result(), QStringLiteral("超时 (收到 85/85 字节)"));
    QVERIFY(line.blank(1));
}

void TestLineFaults::echoingAdapterWorks()
{
    Line line("1,10,40,1", 9600);
    // A search of 3 channels: an 8-byte request and an 8-byte reply.
    QVERIFY(line.start({"--sensors", "40", "--fault", "echo"}));
    line.tool.setText("txtSearchAdd", "1");
    line.tool.setText("txtSearchChannel", "1");
    line.tool.setText("txtSearchNum", "3");
    QVERIFY(line.tool.click("cmdAutoSearch", kTimeoutMs));
    const QString listed = line.tool.observation()->text().text();
    QCOMPARE(listed.count(QStringLiteral("发现传感器个数为：40")), 3);
    QCOMPARE(RecordsOf(line.records, LinkRecord::Type::Echo).size(), 1);
    QCOMPARE(line.replyResults(), QStringList{QStringLiteral("正常")});

    // And the temperature pass through the same adapter.
    QVERIFY(line.tool.click("cmdOnceDo1", kTimeoutMs));
    for (int g = 1; g <= 10; ++g)
        QVERIFY2(line.holds(g, 1, g), qPrintable(QString::number(g)));
}

QTEST_MAIN(TestLineFaults)
#include "test_linefaults_e2e.moc"
