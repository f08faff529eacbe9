// The tool against a simulated module that answers wrongly on request: no
// faulty reply reaches a box or a listing, and the link monitor names each
// fault in its rows and counters.
#include "core/acquisition/temperaturedecode.h"
#include "core/monitor/linkmonitor.h"
#include "core/monitor/traffictext.h"
#include "core/serials/observationtext.h"
#include "link/linkmaster.h"
#include "linkrecords.h"
#include "sensors.h"
#include "simtool.h"
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/acquisition/displaygrid.h"
#include "ui/serials/observationwindow.h"
#include "ui/shell/controls.h"
#include "ui/shell/statusview.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>

using namespace kx;

namespace {

constexpr int kTimeoutMs = 10000;

// What a box shows for a sensor of module 1 started with --fixed.
QString Expected(int channel, int position)
{
    const quint16 raw = kxsim::temperatureRegister(kxsim::fixedTemperature(1, channel, position));
    return TemperatureText(raw, QLocale::system().decimalPoint());
}

struct Line : SimTool {
    using SimTool::SimTool;
    QList<LinkRecord> records;
    int decoded = 0;

    bool start(const QStringList& faults, int sensors = 40)
    {
        QStringList args{"--fixed", "--sensors", QString::number(sensors)};
        for (const QString& fault : faults)
            args << "--fault" << fault;
        if (!SimTool::start(args))
            return false;
        QObject::connect(tool.link(), &LinkMaster::recorded,
                         [this](const LinkRecord& r) { records.append(r); });
        QObject::connect(tool.window().acquisition(), &AcquisitionController::readingDecoded,
                         [this](const ChannelReading&) { ++decoded; });
        return true;
    }
    LinkMonitor& monitor() { return tool.window().linkMonitor(); }
    QString result() { return tool.status()->linkResultText(); }

    // Every box of the group holds the channel's value in black (`whole`),
    // or is a red blank.
    bool shows(int group, bool whole)
    {
        for (int k = 0; k < tool.sensors(); ++k) {
            QLineEdit* box = tool.grid()->box(group, k);
            const bool ok = whole ? box->text() == Expected(group, k + 1) && TextColor(box) == QColor(Qt::black)
                                  : box->text().isEmpty() && TextColor(box) == QColor(Qt::red);
            if (!ok) {
                qWarning("group %d box %d: '%s'", group, k, qPrintable(box->text()));
                return false;
            }
        }
        return true;
    }
    QStringList replyResults() const
    {
        QStringList results;
        for (const LinkRecord& r : RecordsOf(records, LinkRecord::Type::Reply))
            results << RecordResult(r);
        return results;
    }
};

} // namespace

class TestFaultsEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void passNamesEveryFault();
    void lateReplyIsNotTakenForTheNextChannel();
    void nothingIsSentIntoAReplyStillComing();
    void serialNumberAndAddressRequestsNameTheirFault();
};

void TestFaultsEndToEnd::passNamesEveryFault()
{
    Line line("1,7,40,1", 9600);
    // The bytes beyond a reply come last: after the last channel no request
    // can take them for the beginning of its reply.
    QVERIFY(line.start({"corrupt:40,fc=3,channel=2", "short:40,fc=3,channel=3", "no-answer,fc=3,channel=4",
                        "exception:2,fc=3,channel=5", "extra:5,fc=3,channel=7"}));
    QVERIFY(line.tool.click("cmdOnceDo1"));

    // No wrong value in any box: the groups of good replies are filled, the
    // others stay as the pass left them.
    for (int g : {1, 6, 7})
        QVERIFY2(line.shows(g, true), qPrintable(QString::number(g)));
    for (int g : {2, 3, 4, 5})
        QVERIFY2(line.shows(g, false), qPrintable(QString::number(g)));
    QCOMPARE(line.decoded, 3);
    QCOMPARE(line.sim.requests().size(), 7);

    QCOMPARE(line.replyResults(), (QStringList{"正常", "CRC 校验错误", "长度不符", "超时", "异常应答 02", "正常", "正常"}));
    // The five bytes after channel 7's reply are stray bytes.
    QTRY_COMPARE_WITH_TIMEOUT(line.monitor().stats().strayBytes(), qint64(5), kTimeoutMs);
    line.monitor().flush();
    const TrafficModel& t = line.monitor().traffic();
    QStringList strayData;
    for (int r = 0; r < t.rowCount(); ++r)
        if (t.text(r, TrafficModel::Result) == StrayResultText())
            strayData << t.text(r, TrafficModel::Data);
    QCOMPARE(strayData.join(QLatin1Char(' ')), QStringLiteral("A5 A5 A5 A5 A5"));

    const LinkStatsModel& stats = line.monitor().stats();
    QCOMPARE(stats.rowCount(), 7);
    for (int ch = 1; ch <= 7; ++ch)
        QCOMPARE(stats.counters(LinkStatsModel::ChannelKey(1, ch)).requests, 1);
    for (int ch : {1, 6, 7})
        QCOMPARE(stats.counters(LinkStatsModel::ChannelKey(1, ch)).ok, 1);
    QCOMPARE(stats.counters(LinkStatsModel::ChannelKey(1, 2)).crcErrors, 1);
    QCOMPARE(stats.counters(LinkStatsModel::ChannelKey(1, 3)).otherErrors, 1);
    QCOMPARE(stats.counters(LinkStatsModel::ChannelKey(1, 4)).timeouts, 1);
    QCOMPARE(stats.counters(LinkStatsModel::ChannelKey(1, 5)).otherErrors, 1);
}

void TestFaultsEndToEnd::lateReplyIsNotTakenForTheNextChannel()
{
    Line line("1,3,40,1", 9600);
    // Channel 2 answers well after its deadline: its whole, well-formed
    // reply would pass every check as channel 3's if channel 3's request
    // went out before it came.
    QVERIFY(line.start({"late:500,fc=3,channel=2"}));
    QVERIFY(line.tool.click("cmdOnceDo1"));
    QVERIFY(line.shows(1, true));
    QVERIFY(line.shows(2, false));
    QVERIFY(line.shows(3, true));
    QCOMPARE(line.replyResults(), (QStringList{"正常", "超时", "正常"}));
}

void TestFaultsEndToEnd::nothingIsSentIntoAReplyStillComing()
{
    Line line("1,3,80,1", 9600);
    // Channel 1's 165-byte reply comes a byte every 40 ms, over 6 s: longer
    // than the wait for its end and the longest wait for a quiet line of
    // each later channel. A request written meanwhile would be heard by the
    // module and answered once its trickle is out, when the answer could
    // land in a later request's exchange.
    QVERIFY(line.start({"pieces:1:40,fc=3,channel=1,count=1"}, 80));
    QVERIFY(line.tool.click("cmdOnceDo1"));
    QTRY_COMPARE_WITH_TIMEOUT(line.sim.replies().size(), 1, kTimeoutMs);
    QCOMPARE(line.sim.requests().size(), 1); // channels 2 and 3 were not written
    QVERIFY(line.shows(2, false));
    QVERIFY(line.shows(3, false));
    QCOMPARE(line.sim.collisionNotes(), QStringList());

    QVERIFY(line.tool.click("cmdOnceDo1"));
    for (int g = 1; g <= 3; ++g)
        QVERIFY2(line.shows(g, true), qPrintable(QString::number(g)));
    QCOMPARE(line.sim.collisionNotes(), QStringList());
}

void TestFaultsEndToEnd::serialNumberAndAddressRequestsNameTheirFault()
{
    Line line("1,10,40,1", 9600);
    // The address reply's byte 3 is the address: flipped, it would name
    // module 254.
    QVERIFY(line.start({"corrupt:3,fc=0x25", "exception:4,fc=6", "garbage:13,fc=0x22"}));
    ObservationText& window = line.tool.observation()->text();

    QVERIFY(line.tool.click("cmdReadAdd"));
    QTRY_COMPARE_WITH_TIMEOUT(line.result(), QStringLiteral("CRC 校验错误"), kTimeoutMs);
    for (const char* box : {"txtCurrentAdd", "txtStationID", "txtObjStationID", "txtSta"})
        QVERIFY2(line.tool.box(box)->text() != QLatin1String("254"), box);
    QCOMPARE(line.tool.box("txtCurrentAdd")->text(), QStringLiteral("0"));

    line.tool.setText("txtSearchAdd", "1");
    QVERIFY(line.tool.click("cmdAutoSearch"));
    QTRY_COMPARE_WITH_TIMEOUT(line.result(), QStringLiteral("异常应答 04 从站设备故障"), kTimeoutMs);
    QVERIFY(window.text().isEmpty());

    line.tool.setText("txtObjStationID", "1");
    QVERIFY(line.tool.click("cmdAutoInput"));
    QTRY_COMPARE_WITH_TIMEOUT(line.result(), QStringLiteral("CRC 校验错误"), kTimeoutMs);
    QVERIFY(window.text().isEmpty());

    QCOMPARE(line.replyResults(), (QStringList{"CRC 校验错误", "异常应答 04", "CRC 校验错误"}));
    const LinkCounters other = line.monitor().stats().counters(LinkStatsModel::kOtherRequests);
    QCOMPARE(other.requests, 3);
    QCOMPARE(other.crcErrors, 2);
    QCOMPARE(other.otherErrors, 1);
    QCOMPARE(other.ok, 0);
}

QTEST_MAIN(TestFaultsEndToEnd)
#include "test_faults_e2e.moc"
