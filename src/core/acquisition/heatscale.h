#pragma once
#include "core/acquisition/readings.h"
#include "core/settings/alarmlimits.h"

#include <QtGlobal>
#include <optional>

// What the heat map paints for a sensor: a colour on a temperature scale
// that runs between the installation's limits, a colour of its own beyond
// each limit, and one for each state that has no temperature to show.
namespace kx {

// What a heat-map cell stands for.
enum class HeatKind {
    Unread, // no value yet: "尚未读取"
    Value, // a temperature, within or beyond the limits
    NoReading, // the module gave "no valid reading" (0xFFFF): "无有效读数"
    NotWired, // "未接线"
    NotRecognised, // "未识别"
};

struct HeatCell {
    HeatKind kind = HeatKind::Unread;
    double celsius = 0.0; // Value only
    LimitState limit = LimitState::Within; // Value only, by the channel's limits
};

// The cell of sensor k + 1 of a channel. A sensor being read again keeps
// the colour of its last value, so a pass does not make the map flicker.
// Every state of SensorCell that carries no temperature and is none of the
// others counts as no reading.
HeatCell HeatCellOf(int channel, const SensorCell& cell, const AlarmLimits& limits);

// Colours as 0xRRGGBB.
constexpr quint32 kHeatAbove = 0xD7191C; // beyond the upper limit
constexpr quint32 kHeatBelow = 0x2C3E9E; // beyond the lower limit
constexpr quint32 kHeatUnread = 0xF2F2F2; // not yet read
constexpr quint32 kHeatNoReading = 0x000000; // no valid reading
constexpr quint32 kHeatNotWired = 0xFFD59E; // as the data table's 未接线
constexpr quint32 kHeatNotRecognised = 0xE2CCF5; // as the data table's 未识别

// The scale the colours of values run on, in degrees. With both limits of
// the installation it spans them and a margin beyond each, so the limits
// stand inside the legend; otherwise it spans the values shown and the
// limit that is set, at least kHeatMinimumSpan wide.
constexpr double kHeatMinimumSpan = 5.0;
struct HeatScale {
    double low = 0.0;
    double high = kHeatMinimumSpan;
    std::optional<double> upper; // the installation's limits, marked on the legend
    std::optional<double> lower;

    // Where a temperature stands on the scale, from 0 (low) to 1 (high).
    double fraction(double celsius) const;
};
HeatScale MakeHeatScale(const LimitPair& limits, std::optional<double> lowestShown, std::optional<double> highestShown);

// The colour of a temperature within the limits: blue, cyan, green, yellow
// to orange from the low end of the scale to the high end (never the colours
// of beyond the limits).
quint32 HeatValueRgb(const HeatScale& scale, double celsius);
// The colour of a cell.
quint32 HeatRgb(const HeatScale& scale, const HeatCell& cell);

// The legend's words for what a colour stands for.
QString HeatKindText(HeatKind kind);

} // namespace kx
