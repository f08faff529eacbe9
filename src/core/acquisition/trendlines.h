#pragma once
#include "core/acquisition/trendhistory.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QVector>

#include <optional>

// What the trend chart draws: one line per sensor chosen, or the lowest,
// mean and highest of one channel, each broken where there is no value.
namespace kx {

constexpr int kMaxTrendSensors = 16;

struct SensorRef {
    int channel = 1; // 1 to 10
    int k = 0;       // sensor k + 1
    bool operator==(const SensorRef& other) const { return channel == other.channel && k == other.k; }
};

struct TrendSelection {
    enum class Mode { Sensors, Channel };
    Mode mode = Mode::Channel;
    QList<SensorRef> sensors; // Sensors: at most kMaxTrendSensors
    int channel = 1;          // Channel
};

// The selection of the cells chosen in the data table: their sensors in
// channel and sensor order, each once, the first kMaxTrendSensors of them;
// `dropped` tells how many more there were.
struct ChosenSensors {
    QList<SensorRef> sensors;
    int dropped = 0;
};
ChosenSensors ChooseSensors(QList<SensorRef> cells);

// "通道4 21#", "通道4 最低", "通道4 平均", "通道4 最高".
QString TrendSensorName(int channel, int k);
QString TrendFigureName(int channel, ChannelFigure figure);
// The name of a line in a legend: with the module its values come from,
// "设备地址1 通道4 21#", or the modules, "设备地址1、3 通道4 21#"; as it is
// before the first reply.
QString TrendLegendName(const QString& name, const QList<int>& modules);

// A line of the chart: x the time in milliseconds since the epoch, y the
// temperature in degrees; a new piece starts after every break.
struct TrendLine {
    QString name;
    QList<QVector<QPointF>> pieces;
};

// The pieces of a line over the time from `fromMs` to `toMs`. A line breaks
// at a gap and where the reads stopped for a while (two neighbouring points
// more than five times as far apart as the points next to them). When
// there are more than two points a bucket (`buckets` of them share the
// time), a bucket keeps its lowest and highest value; a bucket with nothing
// but gaps breaks the line, a gap among values of its bucket does not show
// at that scale.
QList<QVector<QPointF>> TrendPieces(const QVector<TrendPoint>& points, qint64 fromMs, qint64 toMs, int buckets);

QList<TrendLine> TrendLines(const TrendHistory& history, const TrendSelection& selection, qint64 fromMs,
                            qint64 toMs, int buckets);

// The lowest and highest temperature the lines show from `fromMs` to `toMs`.
std::optional<std::pair<double, double>> TrendValueRange(const QList<TrendLine>& lines, qint64 fromMs, qint64 toMs);

} // namespace kx
