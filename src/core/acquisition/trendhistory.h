#pragma once
#include "core/acquisition/temperaturedecode.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVector>

#include <vector>

namespace kx {

// One point of a trend: a temperature in hundredths of a degree at a time
// (milliseconds since the epoch), or a gap: no value to show then.
struct TrendPoint {
    qint64 timeMs = 0;
    int hundredths = 0;
    bool gap = true;
};

// Besides its sensors every channel keeps, for each sample, the lowest, the
// mean and the highest temperature of the sensors that had one.
enum class ChannelFigure { Lowest, Mean, Highest };

// The temperatures of every sensor read since start-up, in memory and
// bounded. Every decoded reply of a channel is one sample of all its
// sensors; a sensor without a temperature in it (未接线, 未识别, no reading,
// a reply cut short) has a gap there, and so has the whole channel for a
// read that brought no reply.
//
// A channel keeps its newest samples as they came, in a first tier of
// `recentSamples`; what falls out of a tier is thinned out into the next,
// two samples into one (the mean of the two times and of the values each
// had, the lower lowest, the higher highest; a gap only where both were
// gaps), and the last tier drops its oldest. With T tiers of R samples a
// channel holds close to R * (2^T - 1) reads: at a 3 s pass the designed 6
// tiers of 1200 hold the last hour at 3 s, then 6, 12, 24, 48 and 96 s, about
// 63 hours in all, in 2.4 MB a channel of 160 sensors.
class TrendHistory : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int recentSamples = 1200;
        int tiers = 6;
    };
    static constexpr int kChannels = 10;

    explicit TrendHistory(int sensorsPerChannel, QObject* parent = nullptr);
    TrendHistory(int sensorsPerChannel, Limits limits, QObject* parent = nullptr);
    ~TrendHistory() override;

    int sensors() const { return m_sensors; }

    // The readers' events, as they come. A reply is one sample; a channel
    // blanked for a read that then brings no reply (the next blank of the
    // channel, or the end of the pass, comes first) gets a gap, unless it
    // has no value yet that the gap would end.
    void blank(int channel);
    void record(const ChannelReading& reading);
    void passFinished();

    // The points of sensor k + 1 of a channel, or of one of its figures, oldest
    // first: those from `fromMs` to `toMs` and, to carry a line to the edges,
    // the one before and the one after them.
    QVector<TrendPoint> sensorPoints(int channel, int k, qint64 fromMs, qint64 toMs) const;
    QVector<TrendPoint> figurePoints(int channel, ChannelFigure figure, qint64 fromMs, qint64 toMs) const;
    QVector<TrendPoint> allSensorPoints(int channel, int k) const;

    // The time of the first and of the last sample of any channel; 0 when
    // there is none.
    qint64 firstTimeMs() const;
    qint64 lastTimeMs() const;
    int sampleCount(int channel) const;
    // Counts every sample a channel received, so a view knows whether there
    // is something new.
    quint64 revision(int channel) const;
    // The memory the samples take, in bytes.
    qint64 memoryBytes() const;
    // The addresses of the modules whose replies it holds, in rising order.
    const QList<int>& modules() const { return m_modules; }

signals:
    // A sample (a value or a gap) was added to the channel.
    void appended(int channel);

private:
    class Tier;
    struct Channel;
    bool valid(int channel) const { return channel >= 1 && channel <= kChannels; }
    // A read of the channel that brought nothing: every sensor has a gap.
    void gap(int channel);
    void append(int channel, qint64 timeMs, const quint16* codes);
    QVector<TrendPoint> points(int channel, int column, qint64 fromMs, qint64 toMs) const;

    int m_sensors;
    int m_columns; // the sensors, then the lowest, the mean and the highest
    Limits m_limits;
    std::vector<Channel> m_channels;
    std::vector<quint16> m_scratch;
    QList<int> m_modules;
};

} // namespace kx
