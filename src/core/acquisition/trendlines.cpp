/*
 * Turns temperature points into the pieces of line a chart draws, thinned to suit the time span.
 * TrendLines fetches the points of each figure or sensor from the history and hands them to
 * TrendPieces, which first marks where the reads stopped, then either copies the points or reduces
 * them bucket by bucket. TrendValueRange works on the finished lines. Nothing is kept between
 * calls, and the points have to come in time order.
 */
#include "core/acquisition/trendlines.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace kx {

namespace {

// Two neighbouring points further apart than this many times the distance
// of the points next to them: the reads stopped in between.
constexpr qint64 kStopFactor = 5;

// Not meant for gaps, which hold no temperature: callers test for them first.
QPointF Point(const TrendPoint& p)
{
    return QPointF(double(p.timeMs), p.hundredths / 100.0);
}

// Whether the reads stopped between point i - 1 and point i.
QVector<bool> Stops(const QVector<TrendPoint>& points)
{
    const int n = int(points.size());
    QVector<bool> stops(n, false);
    // A neighbour that does not exist counts as -1, so the maximum below takes the side that does.
    // With only two points both are missing and no stop is marked.
    const auto distance = [&](int i) { return i >= 1 && i < n ? points.at(i).timeMs - points.at(i - 1).timeMs : -1; };
    for (int i = 1; i < n; ++i) {
        // The larger neighbouring distance is the measure, so a mere change of spacing, say from 6
        // s to 3 s, is no stop. Between points 3 s apart, a distance of 15 s still joins and 16 s
        // breaks.
        const qint64 around = std::max(distance(i - 1), distance(i + 1));
        stops[i] = around > 0 && distance(i) > kStopFactor * around;
    }
    return stops;
}

// Collects the pieces of a line.
class Pieces {
public:
    void add(const QPointF& point) { m_current.append(point); }
    // Does nothing when no point was collected since the last cut, so cuts in a row leave no empty
    // piece.
    void cut()
    {
        if (!m_current.isEmpty())
            m_pieces.append(std::exchange(m_current, {}));
    }
    QList<QVector<QPointF>> take()
    {
        cut();
        return std::move(m_pieces);
    }

private:
    QList<QVector<QPointF>> m_pieces;
    QVector<QPointF> m_current;
};

// The points of one bucket: its lowest and highest value, in the order
// they were read.
struct Bucket {
    int index = 0;
    bool stopBefore = false;
    int values = 0;
    TrendPoint lowest, highest;

    void take(const TrendPoint& p)
    {
        if (p.gap)
            return;
        if (values++ == 0)
            lowest = highest = p;
        // Strict comparisons keep the earliest of equal values. In a flat bucket both ends stay
        // the same point, and emitInto adds it once.
        if (p.hundredths < lowest.hundredths)
            lowest = p;
        if (p.hundredths > highest.hundredths)
            highest = p;
    }
    void emitInto(Pieces& pieces) const
    {
        if (values == 0 || stopBefore)
            pieces.cut();
        if (values == 0)
            return;
        // The two points go out in time order, so the line does not run backwards.
        const bool lowFirst = lowest.timeMs <= highest.timeMs;
        pieces.add(Point(lowFirst ? lowest : highest));
        if (lowest.timeMs != highest.timeMs || lowest.hundredths != highest.hundredths)
            pieces.add(Point(lowFirst ? highest : lowest));
    }
};

} // namespace

ChosenSensors ChooseSensors(QList<SensorRef> cells)
{
    std::sort(cells.begin(), cells.end(), [](const SensorRef& a, const SensorRef& b) {
        return a.channel != b.channel ? a.channel < b.channel : a.k < b.k;
    });
    // Drops only neighbouring duplicates, so it relies on the sort above.
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    ChosenSensors chosen;
    // Counted after the duplicates are gone: 20 different cells give 16 sensors and 4 dropped.
    chosen.dropped = std::max(0, int(cells.size()) - kMaxTrendSensors);
    chosen.sensors = cells.mid(0, kMaxTrendSensors);
    return chosen;
}

QString TrendSensorName(int channel, int k)
{
    return QStringLiteral("通道%1 %2#").arg(channel).arg(k + 1);
}

QString TrendFigureName(int channel, ChannelFigure figure)
{
    // Indexed by the value of ChannelFigure, so the words must stay in the order of that enum.
    const QString words[] = {QStringLiteral("最低"), QStringLiteral("平均"), QStringLiteral("最高")};
    return QStringLiteral("通道%1 %2").arg(channel).arg(words[int(figure)]);
}

QList<QVector<QPointF>> TrendPieces(const QVector<TrendPoint>& points, qint64 fromMs, qint64 toMs, int buckets)
{
    const QVector<bool> stops = Stops(points);
    Pieces pieces;
    buckets = std::max(buckets, 1);
    // A bucket emits at most two points, so thinning this few would gain nothing. An empty or
    // reversed span also comes here, which keeps the width below above zero.
    if (points.size() <= 2 * buckets || toMs <= fromMs) {
        for (int i = 0; i < points.size(); ++i) {
            if (points.at(i).gap || stops.at(i))
                pieces.cut();
            if (!points.at(i).gap)
                pieces.add(Point(points.at(i)));
        }
        return pieces.take();
    }
    const double width = double(toMs - fromMs) / buckets;
    // Points outside the span get buckets of their own, -1 and `buckets`, so they don't mix with
    // the edge ones. From 0 to 1000 with 4 buckets, 600 falls in bucket 2, and 1000 would give 4
    // but is held to 3.
    const auto bucketOf = [&](qint64 t) {
        if (t < fromMs)
            return -1;
        if (t > toMs)
            return buckets;
        return std::min(buckets - 1, int(double(t - fromMs) / width));
    };
    Bucket bucket;
    bool open = false;
    for (int i = 0; i < points.size(); ++i) {
        const int index = bucketOf(points.at(i).timeMs);
        // As time rises, a new index means the previous bucket is complete. A bucket no point
        // falls in is never opened and so does not break the line.
        if (!open || index != bucket.index) {
            if (open)
                bucket.emitInto(pieces);
            // The stop flag is that of the bucket's first point.
            bucket = Bucket{index, stops.at(i), 0, {}, {}};
            open = true;
        }
        bucket.take(points.at(i));
    }
    if (open)
        bucket.emitInto(pieces);
    return pieces.take();
}

QList<TrendLine> TrendLines(const TrendHistory& history, const TrendSelection& selection, qint64 fromMs,
                            qint64 toMs, int buckets)
{
    QList<TrendLine> lines;
    if (selection.mode == TrendSelection::Mode::Channel) {
        for (ChannelFigure figure : {ChannelFigure::Lowest, ChannelFigure::Mean, ChannelFigure::Highest})
            lines.append({TrendFigureName(selection.channel, figure),
                          TrendPieces(history.figurePoints(selection.channel, figure, fromMs, toMs), fromMs, toMs,
                                      buckets)});
        return lines;
    }
    // A sensor without points still gets its line, with a name and no pieces.
    for (const SensorRef& sensor : selection.sensors)
        lines.append({TrendSensorName(sensor.channel, sensor.k),
                      TrendPieces(history.sensorPoints(sensor.channel, sensor.k, fromMs, toMs), fromMs, toMs,
                                  buckets)});
    return lines;
}

std::optional<std::pair<double, double>> TrendValueRange(const QList<TrendLine>& lines, qint64 fromMs, qint64 toMs)
{
    std::optional<std::pair<double, double>> range;
    for (const TrendLine& line : lines) {
        for (const QVector<QPointF>& piece : line.pieces) {
            for (const QPointF& p : piece) {
                // Skips the points just outside the span, which are there only to carry the line
                // to the edges. With none inside, the range stays empty.
                if (p.x() < double(fromMs) || p.x() > double(toMs))
                    continue;
                if (!range)
                    range = std::make_pair(p.y(), p.y());
                range->first = std::min(range->first, p.y());
                range->second = std::max(range->second, p.y());
            }
        }
    }
    return range;
}

QString TrendLegendName(const QString& name, const QList<int>& modules)
{
    if (modules.isEmpty())
        return name;
    QStringList addresses;
    for (int address : modules)
        addresses << QString::number(address);
    // Both texts are filled in by one call, so a percent sign in the name is not taken for a
    // marker.
    return QStringLiteral("设备地址%1 %2").arg(addresses.join(QStringLiteral("、")), name);
}

} // namespace kx
