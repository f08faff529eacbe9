/*
 * Holds sensor temperatures against the alarm limits and puts the outcome into Chinese text. Both
 * tallies run through Count, which, like the list of findings, leaves the verdict on a cell to
 * CellLimitState, so counts and findings agree for the same readings. Values stay whole hundredths
 * of a degree until that call turns them into degrees. The text functions work from finished
 * results or from the limits alone.
 */
#include "core/acquisition/limitcheck.h"

#include <QStringList>

#include <cmath>

namespace kx {

namespace {
// Adds one channel to a tally that may already hold others, so the extremes run on across
// channels. A stale temperature still counts, while a cell being read again is passed over
// although it carries its old value.
void Count(LimitTally& tally, const Readings& readings, int channel, const AlarmLimits& limits)
{
    for (int k = 0; k < readings.sensors(); ++k) {
        const SensorCell cell = readings.cell(channel, k);
        if (cell.state != CellState::Normal)
            continue;
        const SensorValue value{channel, k + 1, RegisterHundredths(cell.raw)};
        // The strict comparison leaves the first of equal values in place: 3125 at sensor 4 is not
        // displaced by 3125 at sensor 9.
        if (!tally.highest || value.hundredths > tally.highest->hundredths)
            tally.highest = value;
        if (!tally.lowest || value.hundredths < tally.lowest->hundredths)
            tally.lowest = value;
        switch (CellLimitState(limits, channel, cell)) {
        case LimitState::Above: ++tally.above; break;
        case LimitState::Below: ++tally.below; break;
        case LimitState::Within: break;
        }
    }
}

QString Degrees(double celsius, const QString& decimalPoint)
{
    // Rounding is needed because a double may fall just under the hundredth: 0.29 * 100 is
    // slightly less than 29, and truncation would print 0.28.
    return HundredthsText(int(std::lround(celsius * 100)), decimalPoint) + QStringLiteral(" ℃");
}

// "上限 35.00 ℃，下限 -5.00 ℃"; empty without either.
QString PairText(const LimitPair& pair, const QString& decimalPoint)
{
    QStringList parts;
    if (pair.upper)
        parts << QStringLiteral("上限 ") + Degrees(*pair.upper, decimalPoint);
    if (pair.lower)
        parts << QStringLiteral("下限 ") + Degrees(*pair.lower, decimalPoint);
    return parts.join(QStringLiteral("，"));
}
} // namespace

LimitState CellLimitState(const AlarmLimits& limits, int channel, const SensorCell& cell)
{
    if (cell.state != CellState::Normal)
        return LimitState::Within;
    // The limits are held against degrees, so 3125 goes in as 31.25.
    return limits.classify(channel, RegisterHundredths(cell.raw) / 100.0);
}

LimitTally TallyLimits(const Readings& readings, int channels, const AlarmLimits& limits)
{
    LimitTally tally;
    // A count above ten is cut to ten, and zero or less gives an empty tally.
    for (int channel = 1; channel <= std::min(channels, int(Readings::kChannels)); ++channel)
        Count(tally, readings, channel, limits);
    return tally;
}

LimitTally TallyChannel(const Readings& readings, int channel, const AlarmLimits& limits)
{
    LimitTally tally;
    Count(tally, readings, channel, limits);
    return tally;
}

QList<LimitFinding> SensorsBeyondLimits(const Readings& readings, int channels, const AlarmLimits& limits)
{
    QList<LimitFinding> found;
    for (int channel = 1; channel <= std::min(channels, int(Readings::kChannels)); ++channel) {
        for (int k = 0; k < readings.sensors(); ++k) {
            const SensorCell cell = readings.cell(channel, k);
            const LimitState state = CellLimitState(limits, channel, cell);
            // Anything but Within implies the Normal state, so the register is a temperature here
            // and not a mark.
            if (state != LimitState::Within)
                found.append({SensorValue{channel, k + 1, RegisterHundredths(cell.raw)}, state});
        }
    }
    return found;
}

QString LimitStateText(LimitState state)
{
    switch (state) {
    case LimitState::Above: return QStringLiteral("超上限");
    case LimitState::Below: return QStringLiteral("超下限");
    case LimitState::Within: break;
    }
    return QString();
}

QString ExtremeText(const QString& which, const std::optional<SensorValue>& value, const QString& decimalPoint)
{
    if (!value)
        return which + QStringLiteral(" —");
    // The first call fills %1 and %2 together; each later one takes the lowest marker left, so the
    // channel must come before the sensor.
    return QStringLiteral("%1 %2 通道%3 %4#")
        .arg(which, HundredthsText(value->hundredths, decimalPoint))
        .arg(value->channel)
        .arg(value->sensor);
}

QString LimitsText(const AlarmLimits& limits, int channels, const QString& decimalPoint)
{
    if (limits.isEmpty())
        return QStringLiteral("未设置");
    QStringList parts;
    const QString all = PairText(limits.all, decimalPoint);
    // With limits on channel 3 alone, the text still opens with the words for unset general limits
    // and then names channel 3.
    parts << (all.isEmpty() ? QStringLiteral("全部通道未设") : all);
    for (auto it = limits.channels.cbegin(); it != limits.channels.cend(); ++it) {
        const QString own = PairText(*it, decimalPoint);
        if (it.key() <= channels && !own.isEmpty())
            parts << QStringLiteral("通道%1 ").arg(it.key()) + own;
    }
    return parts.join(QStringLiteral("；"));
}

QString TallyText(const LimitTally& tally, const QString& decimalPoint)
{
    return QStringLiteral("超上限 %1 个，超下限 %2 个；%3；%4")
        .arg(tally.above)
        .arg(tally.below)
        .arg(ExtremeText(QStringLiteral("最高"), tally.highest, decimalPoint),
             ExtremeText(QStringLiteral("最低"), tally.lowest, decimalPoint));
}

} // namespace kx
