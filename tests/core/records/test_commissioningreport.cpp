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
};

// Channel 1 read twice, the second reply cut short after sensor 2, so
// sensors 3 and 4 keep values the last complete pass did not refresh; its
// serial numbers read back with a bad CRC, a duplicate and an empty
// position. Channel 2 never read, nothing read back.
void TestCommissioningReport::content()
{
    Readings readings(4);
    readings.record(ChannelReading{1, 1, {2000, 2001, 2002, kRegisterNotWired}, kMade.addSecs(-60)});
    readings.passStarted();
    readings.blank(1);
    readings.record(ChannelReading{1, 1, {2100, 2101}, kMade.addSecs(-30)});
    readings.passFinished(true);

    const QString good = QStringLiteral("28 FF 4C 1A 00 16 02 59");
    QMap<int, ReadBackRecord> readBacks;
    readBacks[1] = ReadBackRecord{3, 1, {good, "28 FF 4C 1A 00 16 02 9B", good, "FF FF FF FF FF FF FF FF"},
                                  kMade.addSecs(-10)};

    ReportFacts facts;
    facts.made = kMade;
    facts.toolVersion = QStringLiteral("1.0.0");
    facts.comm = CommSettings{5, 19200};
    facts.module = ModuleSettings{1, 2, 4, 1};
    facts.deviceAddress = 3;
    facts.shownChannels = 2;
    facts.chartCaption = QStringLiteral("趋势图：通道1 最低、通道1 平均、通道1 最高");

    const QStringList expected{
        "T:KX7300E温度采集模块调试报告",
        "t:生成时间：2026-12-15 12:30:05",
        "t:软件版本：1.0.0",
        "t:串口：COM5，波特率：19200",
        "t:设备地址：3",
        "t:模块设置：默认地址1，通道数2，每通道传感器数4，模块数1",
        "H:通道1",
        "|通道|已读|正常|未接线|未识别|无读数|最低|最高|平均|更新时间|故障位置",
        "|通道1|4|3|1|0|0|20.02|21.01|20.68|12:29:35|4#",
        "t:各传感器最后读数（℃）：",
        "|1# 21.00|2# 21.01|3# 20.02*|4# 未接线*",
        "t:* 上次完整读取未刷新的值。",
        "t:序列号（设备地址3，通道1，12:29:55读回，共4个；校验错误1个，重复2个，空1个）：",
        "|位置|序列号|CRC校验|重复",
        "|1#|28 FF 4C 1A 00 16 02 59|正确|与3#重复",
        "|2#|28 FF 4C 1A 00 16 02 9B|CRC错误|",
        "|3#|28 FF 4C 1A 00 16 02 59|正确|与1#重复",
        "|4#|FF FF FF FF FF FF FF FF|空|",
        "H:通道2",
        "|通道|已读|正常|未接线|未识别|无读数|最低|最高|平均|更新时间|故障位置",
        "|通道2|0|0|0|0|0|||||",
        "t:各传感器最后读数（℃）：",
        "|1# —|2# —|3# —|4# —",
        "t:序列号：本次运行未读回该通道的序列号。",
        "H:趋势图",
        "C:趋势图：通道1 最低、通道1 平均、通道1 最高",
    };
    QCOMPARE(Lines(CommissioningReport(facts, readings, readBacks)), expected);
    QCOMPARE(ReportFileName(kMade), QStringLiteral("调试报告_20261215_123005.pdf"));
}

QTEST_GUILESS_MAIN(TestCommissioningReport)
#include "test_commissioningreport.moc"
