/*
 * Chooses the colour of each heat-map cell. HeatCellOf turns a sensor's state and raw register
 * into a HeatCell, and MakeHeatScale fixes the temperature range from the limits and the values
 * shown. HeatRgb brings the two together: states without a temperature and values beyond a limit
 * have fixed colours, and the rest are blended between the stops of kStops.
 */
#include "core/acquisition/heatscale.h"

#include "core/acquisition/temperaturedecode.h"

#include <algorithm>
#include <cmath>

namespace kx {

namespace {
// Nothing shown and no limits: a scale around room temperature.
constexpr double kEmptyLow = 0.0;
constexpr double kEmptyHigh = 30.0;
constexpr double kLeastMargin = 1.0; // degrees beyond a limit on the legend
constexpr double kMarginShare = 0.15; // of the span between the limits

struct Stop {
    double at;
    quint32 rgb;
};
// Places must rise from 0 to 1 without repeats: HeatValueRgb searches them in order and divides by
// the distance between neighbours.
constexpr Stop kStops[] = {{0.0, 0x4F9FD8}, {0.35, 0x5CC8A0}, {0.65, 0xD9EF6B}, {1.0, 0xFDAE61}};

int Channel(quint32 rgb, int shift) { return int((rgb >> shift) & 0xFF); }

quint32 Mix(quint32 a, quint32 b, double t)
{
    quint32 rgb = 0;
    for (int shift : {16, 8, 0}) {
        // Red, green and blue are blended apart, so that none carries into the next. Halfway from
        // 0x4F to 0x5C is 79 + 13 * 0.5 = 85.5, rounded to 86.
        const double v = Channel(a, shift) + (Channel(b, shift) - Channel(a, shift)) * t;
        rgb |= quint32(std::lround(v)) << shift;
    }
    return rgb;
}

HeatCell ValueCell(int channel, quint16 raw, const AlarmLimits& limits)
{
    HeatCell heat;
    switch (RegisterState(raw)) {
    case SensorState::NotWired: heat.kind = HeatKind::NotWired; return heat;
    case SensorState::NotRecognised: heat.kind = HeatKind::NotRecognised; return heat;
    case SensorState::NoReading: heat.kind = HeatKind::NoReading; return heat;
    case SensorState::Normal: break;
    }
    heat.kind = HeatKind::Value;
    heat.celsius = RegisterHundredths(raw) / 100.0;
    heat.limit = limits.classify(channel, heat.celsius);
    return heat;
}
} // namespace

HeatCell HeatCellOf(int channel, const SensorCell& cell, const AlarmLimits& limits)
{
    // Not a switch: a state added to SensorCell lands in the last line
    // instead of breaking the build.
    if (cell.state == CellState::NotRead)
        return HeatCell{};
    if (cell.state == CellState::NotWired)
        return HeatCell{HeatKind::NotWired};
    if (cell.state == CellState::NotRecognised)
        return HeatCell{HeatKind::NotRecognised};
    // A first read has no earlier value to keep, so the cell stays Unread.
    if (cell.state == CellState::BeingRead)
        return cell.hasValue ? ValueCell(channel, cell.raw, limits) : HeatCell{};
    // A Normal cell without a value falls through to NoReading.
    if (cell.state == CellState::Normal && cell.hasValue)
        return ValueCell(channel, cell.raw, limits);
    // The state of "no valid reading", and any other without a temperature.
    return HeatCell{HeatKind::NoReading};
}

double HeatScale::fraction(double celsius) const
{
    // Guards the division below against an empty span; written as a negation, it catches a NaN end
    // too.
    if (!(high > low))
        return 0.5;
    // On a scale from 10 to 30, 15 gives 0.25, and 35 is held at 1.
    return std::clamp((celsius - low) / (high - low), 0.0, 1.0);
}

HeatScale MakeHeatScale(const LimitPair& limits, std::optional<double> lowestShown, std::optional<double> highestShown)
{
    HeatScale scale;
    scale.upper = limits.upper;
    scale.lower = limits.lower;
    if (limits.upper && limits.lower) {
        // Limits of 10 and 30 give a margin of 3 and a scale from 7 to 33. Limits 2 degrees apart
        // get the least margin of 1, as their share is only 0.3.
        const double margin = std::max(kLeastMargin, (*limits.upper - *limits.lower) * kMarginShare);
        scale.low = *limits.lower - margin;
        scale.high = *limits.upper + margin;
        return scale;
    }
    std::optional<double> low = lowestShown;
    std::optional<double> high = highestShown;
    // An end that is still empty takes v itself, so a single limit is enough to set both ends.
    const auto widen = [&low, &high](double v) {
        low = std::min(low.value_or(v), v);
        high = std::max(high.value_or(v), v);
    };
    if (limits.upper)
        widen(*limits.upper + kLeastMargin);
    if (limits.lower)
        widen(*limits.lower - kLeastMargin);
    // Only reached with no limit set, when the lowest or highest shown value is missing.
    if (!low || !high) {
        scale.low = kEmptyLow;
        scale.high = kEmptyHigh;
        return scale;
    }
    scale.low = std::floor(*low);
    scale.high = std::ceil(*high);
    // With an upper limit of 30 and nothing shown, both ends are 31. The centre 31 less 2.5 is
    // floored to 28, and the scale runs from 28 to 33. Adding the span to the floored end keeps
    // both ends whole.
    if (scale.high - scale.low < kHeatMinimumSpan) {
        const double centre = (scale.low + scale.high) / 2.0;
        scale.low = std::floor(centre - kHeatMinimumSpan / 2.0);
        scale.high = scale.low + kHeatMinimumSpan;
    }
    return scale;
}

quint32 HeatValueRgb(const HeatScale& scale, double celsius)
{
    const double f = scale.fraction(celsius);
    for (size_t i = 1; i < std::size(kStops); ++i) {
        // The first stop at or above f closes the pair: 0.5 falls between 0.35 and 0.65 and mixes
        // their colours half and half.
        if (f <= kStops[i].at) {
            const Stop& a = kStops[i - 1];
            const Stop& b = kStops[i];
            return Mix(a.rgb, b.rgb, (f - a.at) / (b.at - a.at));
        }
    }
    return kStops[std::size(kStops) - 1].rgb;
}

quint32 HeatRgb(const HeatScale& scale, const HeatCell& cell)
{
    // The kind is settled first, because limit and celsius mean something only for a Value.
    switch (cell.kind) {
    case HeatKind::Unread: return kHeatUnread;
    case HeatKind::NoReading: return kHeatNoReading;
    case HeatKind::NotWired: return kHeatNotWired;
    case HeatKind::NotRecognised: return kHeatNotRecognised;
    case HeatKind::Value: break;
    }
    switch (cell.limit) {
    case LimitState::Above: return kHeatAbove;
    case LimitState::Below: return kHeatBelow;
    case LimitState::Within: break;
    }
    return HeatValueRgb(scale, cell.celsius);
}

QString HeatKindText(HeatKind kind)
{
    switch (kind) {
    case HeatKind::Unread: return QStringLiteral("尚未读取");
    // Values share a whole range of colours, so there is no single word for them; the caller gets
    // an empty text.
    case HeatKind::Value: return QString();
    case HeatKind::NoReading: return QStringLiteral("无有效读数");
    case HeatKind::NotWired: return QStringLiteral("未接线");
    case HeatKind::NotRecognised: return QStringLiteral("未识别");
    }
    return QString();
}

} // namespace kx
