// The content of the commissioning report: the facts of the session, per
// channel its summary, last values and serial numbers with their checks.
#include "core/records/commissioningreport.h"

#include <QTest>

using namespace kx;

namespace {

const QDateTime kMade(QDate(2026, 12, 15), QTime(12, 30, 5));

// Every block as one line: "T:" title, "H:" heading, "t:" text, "|" table
// rows (cells joined by "|", the header first), "C:" chart.
QStringList Lines(const QList<ReportBlock>& blocks)
{
    QStringList lines;
    for (const ReportBlock& b : blocks) {
        switch (b.kind) {
        case ReportBlock::Kind::Title: lines << "T:" + b.text; break;
        case ReportBlock::Kind::Heading: lines << "H:" + b.text; break;
        case ReportBlock::Kind::Text: lines << "t:" + b.text; break;
        case ReportBlock::Kind::Chart: lines << "C:" + b.text; break;
        case ReportBlock::Kind::Table:
            if (!b.header.isEmpty())
                lines << "|" + b.header.join('|');
            for (const QStringList& row : b.rows)
                lines << "|" + row.join('|');
            break;
        }
    }
    return lines;
}

} // namespace

class TestCommissioningReport : public QObject {
    Q_OBJECT
private slots:
    void content();
    void sensorsBeyondTheLimits();
    void verdicts_data();
    void verdicts();
    void detailsFile();
};

// Channel 1 read in full, then cut short after sensor 2 while a pass went
// on: the report takes the full read. Its serial numbers were read back with
// a bad CRC, a duplicate and an empty position. Channel 2 read in full with
// a sensor without a valid reading; channel 3 never read in full.
void TestCommissioningReport::content()
{
    LastCompleteReads reads(4);
    reads.record(ChannelReading{3, 1, {2000, 2001, 2002, kRegisterNotWired}, kMade.addSecs(-60)});
    reads.record(ChannelReading{3, 1, {2100, 2101}, kMade.addSecs(-30)});
    reads.record(ChannelReading{3, 2, {0, kRegisterNoReading, 150, 250}, kMade.addSecs(-20)});
    reads.record(ChannelReading{3, 3, {1000}, kMade.addSecs(-10)});
    Readings readings(4);
    reads.fill(readings);

    const QString good = QStringLiteral("28 FF 4C 1A 00 16 02 59");
    QMap<int, ReadBackRecord> readBacks;
    readBacks[1] = ReadBackRecord{3, 1, {good, "28 FF 4C 1A 00 16 02 9B", good, "FF FF FF FF FF FF FF FF"},
                                  kMade.addSecs(-10)};

    ReportFacts facts;
    facts.made = kMade;
    facts.toolVersion = QStringLiteral("1.0.0");
    facts.comm = CommSettings{5, 19200};
    facts.module = ModuleSettings{1, 3, 4, 1};
    facts.deviceAddress = 3;
    facts.shownChannels = 3;
    facts.chartCaption = QStringLiteral("趋势图：通道1 最低、通道1 平均、通道1 最高");
    facts.details = ReportDetails{QStringLiteral("东郊粮库"), QStringLiteral("3号仓"), QString()};

    const QString summaryHeader = "|通道|已读|正常|未接线|未识别|无读数|最低|最高|平均|更新时间|故障位置";
    const QStringList expected{
        "T:KX7300E温度采集模块调试报告",
        "t:现场：东郊粮库",
        "t:安装位置：3号仓",
        "t:调试人员：（未填写）",
        "t:生成时间：2026-12-15 12:30:05",
        "t:软件版本：1.0.0",
        "t:串口：COM5，波特率：19200",
        "t:设备地址：3",
        "t:模块设置：默认地址1，通道数3，每通道传感器数4，模块数1",
        "H:调试结论",
        "|通道|配置传感器|已读|正常|故障|无读数|结论",
        "|通道1|4|4|3|1|0|不合格：故障1个",
        "|通道2|4|4|3|0|1|不合格：无读数1个",
        "|通道3|4|0|0|0|0|未读取",
        "H:报警限值",
        "t:报警限值：未设置",
        "H:通道1",
        summaryHeader,
        "|通道1|4|3|1|0|0|20.00|20.02|20.01|12:29:05|4#",
        "t:各传感器最后读数（℃）：",
        "|1# 20.00|2# 20.01|3# 20.02|4# 未接线",
        "t:序列号（设备地址3，通道1，12:29:55读回，共4个；校验错误1个，重复2个，空1个）：",
        "|位置|序列号|CRC校验|重复",
        "|1#|28 FF 4C 1A 00 16 02 59|正确|与3#重复",
        "|2#|28 FF 4C 1A 00 16 02 9B|CRC错误|",
        "|3#|28 FF 4C 1A 00 16 02 59|正确|与1#重复",
        "|4#|FF FF FF FF FF FF FF FF|空|",
        "H:通道2",
        summaryHeader,
        "|通道2|4|3|0|0|1|0.00|2.50|1.33|12:29:45|",
        "t:各传感器最后读数（℃）：",
        "|1# 0.00|2# 无读数|3# 1.50|4# 2.50",
        "t:序列号：本次运行未读回该通道的序列号。",
        "H:通道3",
        summaryHeader,
        "|通道3|0|0|0|0|0|||||",
        "t:本次运行尚无该通道的完整读数。",
        "t:序列号：本次运行未读回该通道的序列号。",
        "H:趋势图",
        "C:趋势图：通道1 最低、通道1 平均、通道1 最高",
    };
    QCOMPARE(Lines(CommissioningReport(facts, readings, readBacks)), expected);
    QCOMPARE(ReportFileName(kMade), QStringLiteral("调试报告_20261215_123005.pdf"));
}

// The report lists every sensor of the shown channels beyond its limits from
// the last complete reads; a sensor without a valid reading is not among
// them, not even below a lower limit above 0.
void TestCommissioningReport::sensorsBeyondTheLimits()
{
    LastCompleteReads reads(3);
    reads.record(ChannelReading{1, 1, {2000, 3601, kRegisterNoReading}, kMade});
    reads.record(ChannelReading{1, 2, {65536 - 650, 3125, kRegisterNotWired}, kMade});
    reads.record(ChannelReading{1, 3, {5000, 5000, 5000}, kMade});
    Readings readings(3);
    reads.fill(readings);
    ReportFacts facts;
    facts.shownChannels = 2;
    facts.limits.all = {35.0, 1.0};
    facts.limits.channels.insert(2, LimitPair{30.0, std::nullopt});
    const QStringList lines = Lines(CommissioningReport(facts, readings, {}));
    const qsizetype at = lines.indexOf("H:报警限值");
    QVERIFY(at > 0);
    QCOMPARE(lines.mid(at, 7), QStringList({"H:报警限值", "t:报警限值：上限 35.00 ℃，下限 1.00 ℃；通道2 上限 30.00 ℃",
                                            "t:超出报警限值的传感器（3个）：", "|通道|位置|温度（℃）|超限",
                                            "|通道1|2#|36.01|超上限", "|通道2|1#|-6.50|超下限",
                                            "|通道2|2#|31.25|超上限"}));
    QCOMPARE(lines.value(at + 7), QStringLiteral("H:通道1"));

    facts.limits.all = {60.0, -10.0};
    facts.limits.channels.clear();
    QVERIFY(Lines(CommissioningReport(facts, readings, {})).contains("t:没有超出报警限值的传感器。"));
}

void TestCommissioningReport::verdicts_data()
{
    QTest::addColumn<int>("read");
    QTest::addColumn<int>("normal");
    QTest::addColumn<int>("notWired");
    QTest::addColumn<int>("noReading");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("all normal") << 40 << 40 << 0 << 0 << "合格";
    QTest::newRow("nothing read") << 0 << 0 << 0 << 0 << "未读取";
    QTest::newRow("everything wrong at once") << 38 << 35 << 2 << 1 << "不合格：故障2个，无读数1个，未读2个";
    QTest::newRow("a short read") << 30 << 30 << 0 << 0 << "不合格：未读10个";
}

void TestCommissioningReport::verdicts()
{
    QFETCH(int, read);
    QFETCH(int, normal);
    QFETCH(int, notWired);
    QFETCH(int, noReading);
    QFETCH(QString, verdict);
    ChannelSummary summary;
    summary.read = read;
    summary.normal = normal;
    summary.notWired = notWired;
    summary.noReading = noReading;
    QCOMPARE(ChannelVerdict(summary, 40), verdict);
}

// The details go to their file and back, whatever the operator typed.
void TestCommissioningReport::detailsFile()
{
    const ReportDetails details{QStringLiteral(" 东郊粮库 "), QStringLiteral("3号仓\n北"), QStringLiteral("王工")};
    const QByteArray bytes = ReportDetailsBytes(details);
    QCOMPARE(bytes, QByteArray("东郊粮库\r\n3号仓 北\r\n王工\r\n"));
    QCOMPARE(ParseReportDetails(bytes), (ReportDetails{"东郊粮库", "3号仓 北", "王工"}));
    QCOMPARE(ParseReportDetails("only the site"), (ReportDetails{"only the site", "", ""}));
    QCOMPARE(ParseReportDetails(QByteArray()), ReportDetails{});
}

QTEST_MAIN(TestCommissioningReport)
#include "test_commissioningreport.moc"
