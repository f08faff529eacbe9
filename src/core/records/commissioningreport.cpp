/*
 * Builds the commissioning report as a flat list of blocks, in the order they are to appear, and
 * keeps the last complete read of each channel for it. CommissioningReport writes the title and
 * the session facts, then calls the Add functions, which append to the same list, so the order of
 * the calls is the order of the report. LastCompleteReads is fed reading by reading and later
 * poured into a Readings store, from which the verdicts, limits, summaries and values are taken.
 * Serial numbers come separately, from the read-back records by channel.
 */
#include "core/records/commissioningreport.h"

#include "core/acquisition/limitcheck.h"
#include "core/serials/serialcheck.h"

namespace kx {

namespace {

// The values of a channel, ten sensors a row: "21# 23.69"; a sensor never
// read "—".
constexpr int kValuesPerRow = 10;

ReportBlock Text(const QString& text)
{
    return ReportBlock{ReportBlock::Kind::Text, text, {}, {}};
}

ReportBlock Table(const QString& of, const QStringList& header, const QList<QStringList>& rows)
{
    return ReportBlock{ReportBlock::Kind::Table, of, header, rows};
}

ReportBlock Heading(const QString& text)
{
    return ReportBlock{ReportBlock::Kind::Heading, text, {}, {}};
}

QString ChannelName(int channel)
{
    return QStringLiteral("通道%1").arg(channel);
}

QString Given(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("（未填写）") : text;
}

void AddValues(QList<ReportBlock>& blocks, int channel, const Readings& readings, const QString& decimalPoint)
{
    // A channel without a valid update time gets one sentence in place of a table full of dashes.
    if (!readings.summary(channel).updated.isValid()) {
        blocks.append(Text(QStringLiteral("本次运行尚无该通道的完整读数。")));
        return;
    }
    QList<QStringList> rows;
    for (int k = 0; k < readings.sensors(); ++k) {
        // A new row opens at k = 0, 10, 20 and so on, so rows.last() below has a row to append to
        // from the first sensor on. With 25 sensors the rows hold 10, 10 and 5 values.
        if (k % kValuesPerRow == 0)
            rows.append(QStringList());
        // Sensors count from 0 in the store and from 1 in the report: k = 20 is shown as 21#.
        const SensorCell cell = readings.cell(channel, k);
        const QString value = cell.hasValue ? ReadingText(cell.raw, decimalPoint) : QStringLiteral("—");
        rows.last().append(QStringLiteral("%1# %2").arg(k + 1).arg(value));
    }
    const QString of = QStringLiteral("各传感器最后读数（℃）");
    blocks.append(Text(of + QStringLiteral("：")));
    blocks.append(Table(ChannelName(channel) + QLatin1Char(' ') + of, {}, rows));
}

void AddSerials(QList<ReportBlock>& blocks, int channel, const ReadBackRecord* record)
{
    // A null record means that no read-back is held for the channel; an existing record with an
    // empty list is another case, reported below with a count of 0 and no table.
    if (!record) {
        blocks.append(Text(QStringLiteral("序列号：本次运行未读回该通道的序列号。")));
        return;
    }
    const QList<SerialCheck> checks = CheckSerials(record->serials);
    int bad = 0;
    int duplicated = 0;
    int empty = 0;
    QList<QStringList> rows;
    for (int i = 0; i < checks.size(); ++i) {
        const SerialCheck& check = checks.at(i);
        // Each comparison adds 0 or 1. The bad and empty counts exclude each other, but duplicates
        // are counted apart from the state, so one position can add to two counts and the sums
        // need not match the total. Each position with a twin counts: two equal serials give 2, if
        // each check names the other.
        bad += check.state == SerialState::BadCrc || check.state == SerialState::Unreadable;
        empty += check.state == SerialState::Empty;
        duplicated += !check.sameAs.isEmpty();
        rows.append({QStringLiteral("%1#").arg(i + 1), record->serials.at(i), SerialStateText(check.state),
                     DuplicateText(check.sameAs)});
    }
    // Address and channel are those stored with the read-back; the address may differ from the
    // device address at the head of the report, which belongs to the temperatures.
    blocks.append(Text(QStringLiteral("序列号（设备地址%1，通道%2，%3读回，共%4个；校验错误%5个，重复%6个，空%7个）：")
                           .arg(record->address)
                           .arg(record->channel)
                           .arg(record->time.toString(QStringLiteral("HH:mm:ss")))
                           .arg(checks.size())
                           .arg(bad)
                           .arg(duplicated)
                           .arg(empty)));
    if (!rows.isEmpty())
        blocks.append(Table(ChannelName(channel) + QStringLiteral(" 序列号"),
                            {QStringLiteral("位置"), QStringLiteral("序列号"), QStringLiteral("CRC校验"),
                             QStringLiteral("重复")},
                            rows));
}

void AddVerdicts(QList<ReportBlock>& blocks, const ReportFacts& facts, const Readings& readings)
{
    const int configured = readings.sensors();
    QList<QStringList> rows;
    for (int channel = 1; channel <= facts.shownChannels; ++channel) {
        const ChannelSummary s = readings.summary(channel);
        // The fault column adds unwired and unrecognised sensors, the same sum ChannelVerdict
        // uses, so the number in the row agrees with the one in its verdict.
        rows.append({ChannelName(channel), QString::number(configured), QString::number(s.read),
                     QString::number(s.normal), QString::number(s.notWired + s.notRecognised),
                     QString::number(s.noReading), ChannelVerdict(s, configured)});
    }
    blocks.append(Heading(QStringLiteral("调试结论")));
    blocks.append(Table(QStringLiteral("调试结论"),
                        {QStringLiteral("通道"), QStringLiteral("配置传感器"), QStringLiteral("已读"),
                         QStringLiteral("正常"), QStringLiteral("故障"), QStringLiteral("无读数"),
                         QStringLiteral("结论")},
                        rows));
}

void AddLimits(QList<ReportBlock>& blocks, const ReportFacts& facts, const Readings& readings)
{
    blocks.append(Heading(QStringLiteral("报警限值")));
    blocks.append(Text(QStringLiteral("报警限值：%1").arg(LimitsText(facts.limits, facts.shownChannels,
                                                               facts.decimalPoint))));
    // Without limits the section ends after the line that states them; the sentence that no sensor
    // is beyond them would otherwise claim a check that was not made.
    if (facts.limits.isEmpty())
        return;
    const QList<LimitFinding> beyond = SensorsBeyondLimits(readings, facts.shownChannels, facts.limits);
    if (beyond.isEmpty()) {
        blocks.append(Text(QStringLiteral("没有超出报警限值的传感器。")));
        return;
    }
    QList<QStringList> rows;
    for (const LimitFinding& f : beyond)
        rows.append({ChannelName(f.value.channel), QStringLiteral("%1#").arg(f.value.sensor),
                     HundredthsText(f.value.hundredths, facts.decimalPoint), LimitStateText(f.state)});
    blocks.append(Text(QStringLiteral("超出报警限值的传感器（%1个）：").arg(beyond.size())));
    blocks.append(Table(QStringLiteral("超限传感器"),
                        {QStringLiteral("通道"), QStringLiteral("位置"), QStringLiteral("温度（℃）"),
                         QStringLiteral("超限")},
                        rows));
}

} // namespace

// The order of the tests matters: a channel with nothing read is told apart first, so it is not
// listed as failing with all its sensors unread. Example with 40 configured: 37 read, of which 34
// normal, 2 not wired and 1 without a reading, gives 2 faulty, 1 without reading and 40 - 37 = 3
// unread. Parts that are 0 are left out.
QString ChannelVerdict(const ChannelSummary& summary, int configured)
{
    if (summary.read == 0)
        return QStringLiteral("未读取");
    if (summary.normal >= configured)
        return QStringLiteral("合格");
    QStringList wrong;
    if (const int faulty = summary.notWired + summary.notRecognised; faulty > 0)
        wrong << QStringLiteral("故障%1个").arg(faulty);
    if (summary.noReading > 0)
        wrong << QStringLiteral("无读数%1个").arg(summary.noReading);
    if (const int unread = configured - summary.read; unread > 0)
        wrong << QStringLiteral("未读%1个").arg(unread);
    return QStringLiteral("不合格：") + wrong.join(QStringLiteral("，"));
}

void LastCompleteReads::record(const ChannelReading& reading)
{
    // Completeness is judged by the number of registers, not by their values, so a full reply with
    // faulty sensors counts. A shorter one is dropped and the earlier read stays; a complete one
    // replaces it. With a sensor count of 0 nothing is kept, since even an empty reply would pass
    // the first test.
    if (reading.registers.size() >= m_sensors && m_sensors > 0)
        m_reads[reading.channel] = reading;
}

void LastCompleteReads::fill(Readings& readings) const
{
    // The map yields the channels in ascending order, one reading each. Channels without a
    // complete read are not touched in the target store.
    for (const ChannelReading& reading : m_reads)
        readings.record(reading);
}

QList<ReportBlock> CommissioningReport(const ReportFacts& facts, const Readings& readings,
                                       const QMap<int, ReadBackRecord>& readBacks)
{
    QList<ReportBlock> blocks;
    blocks.append(ReportBlock{ReportBlock::Kind::Title, QStringLiteral("KX7300E温度采集模块调试报告"), {}, {}});
    blocks.append(Text(QStringLiteral("现场：%1").arg(Given(facts.details.site))));
    blocks.append(Text(QStringLiteral("安装位置：%1").arg(Given(facts.details.installation))));
    blocks.append(Text(QStringLiteral("调试人员：%1").arg(Given(facts.details.technician))));
    blocks.append(Text(QStringLiteral("生成时间：%1").arg(facts.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))));
    blocks.append(Text(QStringLiteral("软件版本：%1").arg(facts.toolVersion)));
    blocks.append(Text(QStringLiteral("串口：COM%1，波特率：%2").arg(facts.comm.PortNumber).arg(facts.comm.BaudRate)));
    blocks.append(Text(QStringLiteral("设备地址：%1").arg(facts.deviceAddress)));
    const ModuleSettings& module = facts.module;
    blocks.append(Text(QStringLiteral("模块设置：默认地址%1，通道数%2，每通道传感器数%3，模块数%4")
                           .arg(module.DefaultAddress)
                           .arg(module.ChannelCount)
                           .arg(module.SensorsPerChannel)
                           .arg(module.ModuleCount)));
    AddVerdicts(blocks, facts, readings);
    AddLimits(blocks, facts, readings);

    // The header is the same for each channel, so it is built once. It and the rows below run over
    // the same column numbers, which keeps titles and values aligned.
    QStringList header;
    for (int column = 0; column < SummaryColumnCount; ++column)
        header << SummaryHeader(column);
    for (int channel = 1; channel <= facts.shownChannels; ++channel) {
        blocks.append(Heading(ChannelName(channel)));
        const ChannelSummary summary = readings.summary(channel);
        QStringList row;
        for (int column = 0; column < SummaryColumnCount; ++column)
            row << SummaryText(channel, summary, column, facts.decimalPoint);
        blocks.append(Table(ChannelName(channel), header, {row}));
        AddValues(blocks, channel, readings, facts.decimalPoint);
        const auto record = readBacks.constFind(channel);
        // The pointer leads into the caller's map, which is not changed during the call, so the
        // record is not copied. A channel missing from the map becomes null, which AddSerials
        // expects.
        AddSerials(blocks, channel, record == readBacks.constEnd() ? nullptr : &*record);
    }
    blocks.append(Heading(QStringLiteral("趋势图")));
    // Only the caption goes in here; the block holds no picture, and whoever draws the report must
    // supply the chart.
    blocks.append(ReportBlock{ReportBlock::Kind::Chart, facts.chartCaption, {}, {}});
    return blocks;
}

QString ReportFileName(const QDateTime& made)
{
    // The time is written without colons, which Windows does not allow in file names, and from
    // year to second, so names sort by time.
    return QStringLiteral("调试报告_%1.pdf").arg(made.toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

} // namespace kx
