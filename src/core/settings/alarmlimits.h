#pragma once
#include "core/common/result.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

// The alarm limits of an installation: an upper and a lower limit for every
// channel, and for a channel that has its own, those. Kept in Limits.set in
// the settings folder, one line per scope, CR LF:
//   0,35.00,-5.00     the whole installation: upper, lower
//   3,30.00,          channel 3: its own upper limit, the installation's lower
// An empty field is no limit of that scope.
namespace kx {

struct LimitPair {
    std::optional<double> upper;
    std::optional<double> lower;
    bool operator==(const LimitPair& o) const { return upper == o.upper && lower == o.lower; }
};

enum class LimitState { Within, Above, Below };

struct AlarmLimits {
    LimitPair all;
    QMap<int, LimitPair> channels; // 1 to 10

    // The limits that hold for a channel: its own where set, else the
    // installation's.
    LimitPair forChannel(int channel) const;
    LimitState classify(int channel, double celsius) const;
    bool isEmpty() const;
    bool operator==(const AlarmLimits& o) const { return all == o.all && channels == o.channels; }
};

inline const char* AlarmLimitsFileName() { return "Limits.set"; }

QByteArray AlarmLimitsBytes(const AlarmLimits& limits);
// Refuses a file it cannot read wholly, naming the line; an upper limit
// below the lower one is refused too.
Result<AlarmLimits> ParseAlarmLimits(const QByteArray& bytes);
// A missing file: no limits.
Result<AlarmLimits> LoadAlarmLimits(const QString& path);
Status SaveAlarmLimits(const QString& path, const AlarmLimits& limits);

// A limit box's text: empty for no limit, or a temperature from -55 to 125.
Result<std::optional<double>> LimitFromText(const QString& text, const QString& name);

} // namespace kx
