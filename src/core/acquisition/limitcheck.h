#pragma once
#include "core/acquisition/readings.h"
#include "core/settings/alarmlimits.h"

#include <QList>
#include <QString>

#include <optional>

// The readings against the alarm limits: which sensors stand above or below
// them, how many per channel, and the highest and lowest temperature with
// their positions. Only a temperature is held against a limit: a sensor that
// is not wired, not recognised or without a valid reading never is.
namespace kx {

// A sensor's temperature and where it is.
struct SensorValue {
    int channel = 0;
    int sensor = 0;     // from 1
    int hundredths = 0; // of a degree
};

// Where a cell stands: Within for anything that is not a temperature.
LimitState CellLimitState(const AlarmLimits& limits, int channel, const SensorCell& cell);

struct LimitTally {
    int above = 0;
    int below = 0;
    // The first of equal values in channel and sensor order.
    std::optional<SensorValue> highest;
    std::optional<SensorValue> lowest;
};

// Over the channels 1 to `channels`, or over one channel.
LimitTally TallyLimits(const Readings& readings, int channels, const AlarmLimits& limits);
LimitTally TallyChannel(const Readings& readings, int channel, const AlarmLimits& limits);

struct LimitFinding {
    SensorValue value;
    LimitState state = LimitState::Within;
};

// The sensors beyond their limits, channel by channel, sensor 1 first.
QList<LimitFinding> SensorsBeyondLimits(const Readings& readings, int channels, const AlarmLimits& limits);

// "超上限", "超下限"; empty within the limits.
QString LimitStateText(LimitState state);

// "最高 31.25 通道4 17#", "最低 -6.50 通道2 3#"; "最高 —" without any.
QString ExtremeText(const QString& which, const std::optional<SensorValue>& value, const QString& decimalPoint);

// The limits in force: "上限 35.00 ℃，下限 -5.00 ℃；通道3 上限 30.00 ℃", a
// channel with its own limits named with them (channels 1 to `channels`);
// "未设置" without any.
QString LimitsText(const AlarmLimits& limits, int channels, const QString& decimalPoint);

// The line that sums the readings up against the limits:
// "超上限 3 个，超下限 1 个；最高 31.25 通道4 17#；最低 12.00 通道2 3#".
QString TallyText(const LimitTally& tally, const QString& decimalPoint);

} // namespace kx
