/*
 * Keeps the last register of each sensor with its time and works out on request what a cell shows.
 * One counter numbers blanks, replies, pass starts, pass ends and stops; cell() finds out what is
 * being read or stale by comparing those numbers, so no clock is involved. Summaries are built
 * from cell() when first asked for and dropped before a change is signalled, so a listener that
 * asks at once gets fresh figures. The functions after the class turn cells and summaries into
 * Chinese text.
 */
#include "core/acquisition/readings.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kx {

// A negative sensor count becomes 0. The slots are sized from m_sensors, which must therefore stay
// declared before them.
Readings::Readings(int sensorsPerChannel, QObject* parent)
    : QObject(parent)
    , m_sensors(std::max(sensorsPerChannel, 0))
    , m_slots(kChannels, QVector<Slot>(m_sensors))
    , m_updated(kChannels)
    , m_summaries(kChannels)
{
}

void Readings::changed(int channel)
{
    m_summaries[channel - 1].reset();
    emit channelChanged(channel);
}

void Readings::blank(int channel)
{
    if (!valid(channel))
        return;
    // The whole group shares one number. The old values stay in place; only the higher blank
    // number says that a read is under way.
    const quint64 seq = ++m_seq;
    for (Slot& slot : m_slots[channel - 1])
        slot.blankSeq = seq;
    changed(channel);
}

void Readings::record(const ChannelReading& reading)
{
    if (!valid(reading.channel) || reading.registers.isEmpty())
        return;
    const quint64 seq = ++m_seq;
    QVector<Slot>& channelSlots = m_slots[reading.channel - 1];
    // A short reply refreshes only the sensors it covers: with 38 registers for 40 sensors the
    // last two keep their old value and number, and if they were blanked they count as being read
    // until a pass ends.
    const int count = std::min(int(reading.registers.size()), m_sensors);
    for (int k = 0; k < count; ++k) {
        Slot& slot = channelSlots[k];
        slot.raw = reading.registers.at(k);
        slot.time = reading.time;
        slot.valueSeq = seq;
    }
    m_updated[reading.channel - 1] = reading.time;
    changed(reading.channel);
}

void Readings::passStarted()
{
    m_openPasses.append(++m_seq);
}

void Readings::passFinished(bool complete)
{
    if (m_openPasses.isEmpty())
        return;
    // Nested passes end innermost first, so the latest start belongs to the pass that ends now.
    const quint64 start = m_openPasses.takeLast();
    m_lastPassEnd = ++m_seq;
    // The later start wins: an inner pass begun at 20 keeps its mark when the outer one, begun at
    // 10, ends after it.
    if (complete)
        m_lastCompleteStart = std::max(m_lastCompleteStart, start);
    // Reads left without an answer end with the pass, so their cells show the old values again and
    // the figures change.
    for (auto& summary : m_summaries)
        summary.reset();
    emit allChanged();
}

void Readings::cycleStopped()
{
    m_cycleStopped = ++m_seq;
    for (auto& summary : m_summaries)
        summary.reset();
    emit allChanged();
}

SensorCell Readings::cell(int channel, int k) const
{
    SensorCell cell;
    if (!valid(channel) || k < 0 || k >= m_sensors)
        return cell;
    const Slot& slot = m_slots[channel - 1][k];
    cell.hasValue = slot.valueSeq != 0;
    cell.raw = slot.raw;
    cell.time = slot.time;
    // A read ends with its value, or with the pass it belonged to; a single
    // read that got no answer counts as under way until a pass ends.
    if (slot.blankSeq > slot.valueSeq && slot.blankSeq > m_lastPassEnd) {
        // The old value and its time go along in the cell, so a caller must look at the state
        // before using them.
        cell.state = CellState::BeingRead;
        return cell;
    }
    if (!cell.hasValue)
        return cell;
    switch (RegisterState(slot.raw)) {
    case SensorState::Normal: cell.state = CellState::Normal; break;
    case SensorState::NotWired: cell.state = CellState::NotWired; break;
    case SensorState::NotRecognised: cell.state = CellState::NotRecognised; break;
    case SensorState::NoReading: cell.state = CellState::NoReading; break;
    }
    // A value numbered 7 is stale once a complete pass begun at 10 has ended; one that arrived in
    // that pass as number 12 is not. An incomplete pass does not move the mark, as it may not have
    // asked this channel.
    cell.stale = slot.valueSeq < std::max(m_lastCompleteStart, m_cycleStopped);
    return cell;
}

ChannelSummary Readings::summary(int channel) const
{
    if (!valid(channel))
        return {};
    // The reference points into the mutable cache, so a const call can fill it for later ones.
    std::optional<ChannelSummary>& cached = m_summaries[channel - 1];
    if (!cached)
        cached = computeSummary(channel);
    return *cached;
}

ChannelSummary Readings::computeSummary(int channel) const
{
    ChannelSummary s;
    s.updated = m_updated[channel - 1];
    qint64 sum = 0;
    for (int k = 0; k < m_sensors; ++k) {
        const SensorCell c = cell(channel, k);
        switch (c.state) {
        case CellState::NotRead:
        case CellState::BeingRead:
            // Leaves the loop step before the count of read sensors goes up, which keeps that
            // count equal to the sum of the four states below.
            continue;
        case CellState::Normal: {
            ++s.normal;
            const int t = RegisterHundredths(c.raw);
            // The first temperature stands in for the missing extreme, so no starting value can
            // slip into the result.
            s.lowest = std::min(s.lowest.value_or(t), t);
            s.highest = std::max(s.highest.value_or(t), t);
            sum += t;
            break;
        }
        case CellState::NotWired:
            ++s.notWired;
            s.faults.append(k + 1);
            break;
        case CellState::NotRecognised:
            ++s.notRecognised;
            s.faults.append(k + 1);
            break;
        case CellState::NoReading:
            // Counted, but not listed among the faults.
            ++s.noReading;
            break;
        }
        ++s.read;
    }
    // Without a temperature the mean stays unset, which also avoids a division by zero. 2512 and
    // 2515 give 2513.5, kept as 2514.
    if (s.normal > 0)
        s.mean = int(std::lround(double(sum) / s.normal));
    return s;
}

QString CellText(const SensorCell& cell, const QString& decimalPoint)
{
    switch (cell.state) {
    case CellState::NotRead:
    case CellState::BeingRead:
        return QString();
    case CellState::Normal:
    case CellState::NotWired:
    case CellState::NotRecognised:
    case CellState::NoReading:
        break;
    }
    // The register is read only past the switch: a cell being read still holds its old one, which
    // must not show.
    return ReadingText(cell.raw, decimalPoint);
}

namespace {
// "（12:01:33）", or "（12:01:33，已过时）" for a stale value.
QString TimeNote(const SensorCell& cell)
{
    const QString time = cell.time.toString(QStringLiteral("HH:mm:ss"));
    return cell.stale ? QStringLiteral("（%1，已过时）").arg(time) : QStringLiteral("（%1）").arg(time);
}
} // namespace

QString SensorDescription(int channel, int k, const SensorCell& cell, const QString& decimalPoint)
{
    const QString sensor = QStringLiteral("温度组%1 %2#：").arg(channel).arg(k + 1);
    switch (cell.state) {
    case CellState::NotRead:
        return sensor + QStringLiteral("尚未读取");
    case CellState::BeingRead:
        return sensor + QStringLiteral("读取中");
    case CellState::Normal:
    case CellState::NotWired:
    case CellState::NotRecognised:
        break;
    case CellState::NoReading:
        // Returned early because TemperatureText would write this register as 0.00.
        return sensor + QStringLiteral("无有效读数") + TimeNote(cell);
    }
    QString value = TemperatureText(cell.raw, decimalPoint);
    // For the two wiring marks the text is already words, so only a real temperature gets the
    // unit.
    if (cell.state == CellState::Normal)
        value += QStringLiteral(" ℃");
    return sensor + value + TimeNote(cell);
}

QString FaultPositions(const QList<int>& sensorNumbers)
{
    QStringList parts;
    for (int n : sensorNumbers)
        parts << QStringLiteral("%1#").arg(n);
    return parts.join(QStringLiteral(", "));
}

QString SummaryHeader(int column)
{
    // The order must follow SummaryColumn. The array takes its size from the enum, so a column
    // added without a name here compiles and gets an empty header.
    static const char* const names[SummaryColumnCount] = {"通道", "已读", "正常", "未接线", "未识别", "无读数",
                                                          "最低", "最高", "平均", "更新时间", "故障位置"};
    return column >= 0 && column < SummaryColumnCount ? QString::fromUtf8(names[column]) : QString();
}

QString SummaryText(int channel, const ChannelSummary& s, int column, const QString& decimalPoint)
{
    const auto figure = [&decimalPoint](const std::optional<int>& hundredths) {
        return hundredths ? HundredthsText(*hundredths, decimalPoint) : QString();
    };
    switch (column) {
    case SummaryChannel: return QStringLiteral("通道%1").arg(channel);
    case SummaryRead: return QString::number(s.read);
    case SummaryNormal: return QString::number(s.normal);
    case SummaryNotWired: return QString::number(s.notWired);
    case SummaryNotRecognised: return QString::number(s.notRecognised);
    case SummaryNoReading: return QString::number(s.noReading);
    case SummaryLowest: return figure(s.lowest);
    case SummaryHighest: return figure(s.highest);
    case SummaryMean: return figure(s.mean);
    case SummaryUpdated: return s.updated.isValid() ? s.updated.toString(QStringLiteral("HH:mm:ss")) : QString();
    case SummaryFaults: return FaultPositions(s.faults);
    default: return {};
    }
}

} // namespace kx
