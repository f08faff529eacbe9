#include "core/records/commissioningreport.h"

#include "core/serials/serialcheck.h"

namespace kx {

namespace {

// The last values of a channel, ten sensors a row: "21# 23.69"; a value the
// last complete pass did not refresh is marked "*", a sensor never read "—".
constexpr int kValuesPerRow = 10;

ReportBlock Text(const QString& text)
{
    return ReportBlock{ReportBlock::Kind::Text, text, {}, {}};
}

ReportBlock Table(const QStringList& header, const QList<QStringList>& rows)
{
    return ReportBlock{ReportBlock::Kind::Table, {}, header, rows};
}

void AddValues(QList<ReportBlock>& blocks, int channel, const Readings& readings, const QString& decimalPoint)
{
    QList<QStringList> rows;
    bool stale = false;
    for (int k = 0; k < readings.sensors(); ++k) {
        if (k % kValuesPerRow == 0)
            rows.append(QStringList());
        const SensorCell cell = readings.cell(channel, k);
        QString value = cell.hasValue ? ReadingText(cell.raw, decimalPoint) : QStringLiteral("—");
        if (cell.hasValue && cell.stale) {
            value += QLatin1Char('*');
            stale = true;
        }
        rows.last().append(QStringLiteral("%1# %2").arg(k + 1).arg(value));
    }
    blocks.append(Text(QStringLiteral("各传感器最后读数（℃）：")));
    blocks.append(Table({}, rows));
    if (stale)
        blocks.append(Text(QStringLiteral("* 上次完整读取未刷新的值。")));
}

void AddSerials(QList<ReportBlock>& blocks, const ReadBackRecord* record)
{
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
        bad += check.state == SerialState::BadCrc || check.state == SerialState::Unreadable;
        empty += check.state == SerialState::Empty;
        duplicated += !check.sameAs.isEmpty();
        rows.append({QStringLiteral("%1#").arg(i + 1), record->serials.at(i), SerialStateText(check.state),
                     DuplicateText(check.sameAs)});
    }
    blocks.append(Text(QStringLiteral("序列号（设备地址%1，通道%2，%3读回，共%4个；校验错误%5个，重复%6个，空%7个）：")
                           .arg(record->address)
                           .arg(record->channel)
                           .arg(record->time.toString(QStringLiteral("HH:mm:ss")))
                           .arg(checks.size())
                           .arg(bad)
                           .arg(duplicated)
                           .arg(empty)));
    if (!rows.isEmpty())
        blocks.append(Table({QStringLiteral("位置"), QStringLiteral("序列号"), QStringLiteral("CRC校验"),
                             QStringLiteral("重复")},
                            rows));
}

} // namespace

QList<ReportBlock> CommissioningReport(const ReportFacts& facts, const Readings& readings,
                                       const QMap<int, ReadBackRecord>& readBacks)
{
    QList<ReportBlock> blocks;
    blocks.append(ReportBlock{ReportBlock::Kind::Title, QStringLiteral("KX7300E温度采集模块调试报告"), {}, {}});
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

    QStringList header;
    for (int column = 0; column < SummaryColumnCount; ++column)
        header << SummaryHeader(column);
    for (int channel = 1; channel <= facts.shownChannels; ++channel) {
        blocks.append(ReportBlock{ReportBlock::Kind::Heading, QStringLiteral("通道%1").arg(channel), {}, {}});
        const ChannelSummary summary = readings.summary(channel);
        QStringList row;
        for (int column = 0; column < SummaryColumnCount; ++column)
            row << SummaryText(channel, summary, column, facts.decimalPoint);
        blocks.append(Table(header, {row}));
        AddValues(blocks, channel, readings, facts.decimalPoint);
        const auto record = readBacks.constFind(channel);
        AddSerials(blocks, record == readBacks.constEnd() ? nullptr : &*record);
    }
    blocks.append(ReportBlock{ReportBlock::Kind::Heading, QStringLiteral("趋势图"), {}, {}});
    blocks.append(ReportBlock{ReportBlock::Kind::Chart, facts.chartCaption, {}, {}});
    return blocks;
}

QString ReportFileName(const QDateTime& made)
{
    return QStringLiteral("调试报告_%1.pdf").arg(made.toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

} // namespace kx
