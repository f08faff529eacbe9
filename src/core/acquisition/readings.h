#pragma once
#include "core/acquisition/temperaturedecode.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <optional>

namespace kx {

// What one sensor of a channel stands at, as the data views show it.
enum class CellState {
    NotRead,       // no value yet, and no read of it under way: "尚未读取"
    BeingRead,     // its group was blanked and the read has not ended: "读取中"
    Normal,        // a temperature
    NotWired,      // "未接线"
    NotRecognised, // "未识别"
    NoReading,     // the module has no valid reading (0xFFFF, which the grid shows as 0.00): "无读数"
};

struct SensorCell {
    CellState state = CellState::NotRead;
    // The last value decoded for the sensor and when: kept while the sensor
    // is being read again, so it can be shown once that read ends without one.
    bool hasValue = false;
    quint16 raw = 0;
    QDateTime time;
    // A value older than the start of the last complete pass (that pass
    // asked its channel and did not refresh it), or than the moment the
    // cycle was stopped (no pass refreshes it now).
    bool stale = false;
};

// The figures of one channel over the values the data views show (stale
// ones included). Temperatures are in hundredths of a degree, over the
// sensors in the normal state; a sensor without a valid reading is counted
// on its own and never enters them.
struct ChannelSummary {
    int read = 0; // sensors that show a value
    int normal = 0;
    int notWired = 0;
    int notRecognised = 0;
    int noReading = 0;
    std::optional<int> lowest;
    std::optional<int> highest;
    std::optional<int> mean; // rounded to whole hundredths, half away from zero
    QDateTime updated;       // when the channel's last reply was decoded
    QList<int> faults;       // sensor numbers (from 1) that are 未接线 or 未识别
};

// The latest state of every sensor of the ten channels, fed by the
// temperature readers: a blanked group, each decoded reply, and the start
// and end of every all-channel pass. Views ask it for cells and summaries and
// hear of changes once per reply, blank or pass end, never per value.
class Readings : public QObject {
    Q_OBJECT
public:
    static constexpr int kChannels = 10;

    explicit Readings(int sensorsPerChannel, QObject* parent = nullptr);

    int sensors() const { return m_sensors; }

    // The group of the channel was blanked for a read.
    void blank(int channel);
    // A decoded reply; registers beyond the sensors of a channel are
    // passed over, a reply without registers changes nothing.
    void record(const ChannelReading& reading);
    void passStarted();
    void passFinished(bool complete);
    // The cycle was stopped for another page's request: every value held
    // now is no longer refreshed, and stays stale until read again.
    void cycleStopped();

    // Sensor k + 1 of the channel (1 to 10); NotRead outside the store.
    SensorCell cell(int channel, int k) const;
    ChannelSummary summary(int channel) const;

signals:
    // Cells or the summary of one channel changed.
    void channelChanged(int channel);
    // Every channel may have changed (a pass ended).
    void allChanged();

private:
    struct Slot {
        quint16 raw = 0;
        QDateTime time;
        quint64 valueSeq = 0; // 0: no value yet
        quint64 blankSeq = 0;
    };
    bool valid(int channel) const { return channel >= 1 && channel <= kChannels; }
    ChannelSummary computeSummary(int channel) const;
    void changed(int channel);

    int m_sensors;
    QVector<QVector<Slot>> m_slots; // [channel - 1][k]
    QVector<QDateTime> m_updated;   // [channel - 1]
    // Every event gets the next number, so "before" and "after" compare.
    quint64 m_seq = 0;
    QVector<quint64> m_openPasses; // the start of each pass under way (a pass may nest)
    quint64 m_lastPassEnd = 0;
    quint64 m_lastCompleteStart = 0;
    quint64 m_cycleStopped = 0;
    mutable QVector<std::optional<ChannelSummary>> m_summaries; // [channel - 1], made when asked
};

// The text a sensor's tool tip gives: "温度组4 21#：23.69 ℃（12:01:33）",
// "温度组3 7#：未接线（12:01:32）", "温度组3 8#：无有效读数（12:01:32）",
// "温度组4 21#：读取中", "温度组4 21#：尚未读取";
// a stale value says so: "（12:01:33，已过时）".
QString SensorDescription(int channel, int k, const SensorCell& cell, const QString& decimalPoint);

// The text of a cell in the data table: the value as the grid shows it
// ("无读数" where the grid shows 0.00 for no valid reading), empty while it
// is being read or before its first value.
QString CellText(const SensorCell& cell, const QString& decimalPoint);

// "7#, 21#"
QString FaultPositions(const QList<int>& sensorNumbers);

// The columns of a channel's summary, as the data window and the report
// show them: "通道", "已读", "正常", "未接线", "未识别", "无读数", "最低", "最高",
// "平均", "更新时间", "故障位置".
enum SummaryColumn {
    SummaryChannel,
    SummaryRead,
    SummaryNormal,
    SummaryNotWired,
    SummaryNotRecognised,
    SummaryNoReading,
    SummaryLowest,
    SummaryHighest,
    SummaryMean,
    SummaryUpdated,
    SummaryFaults,
    SummaryColumnCount
};
QString SummaryHeader(int column);
// The text of one column of the channel's summary: "通道4", "40", "23.69",
// "12:01:33", "7#, 21#"; empty for a figure there is none of.
QString SummaryText(int channel, const ChannelSummary& summary, int column, const QString& decimalPoint);

} // namespace kx
