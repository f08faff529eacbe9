#pragma once
#include "core/acquisition/trendlines.h"

#include <QColor>
#include <QList>
#include <QObject>

class QChart;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

namespace kx {

class TrendHistory;

// The chart of a trend: a time axis (hh:mm:ss) and a ℃ axis, one line per
// sensor chosen or the lowest, mean and highest of one channel. A line that
// breaks is drawn as several series of one colour, of which only the first
// has a legend entry, which names the module of its values
// (TrendLegendName); a piece of a single point shows as a dot.
//
// It follows the history, from the first read to the last, until the
// axes are zoomed (the chart's own zoom, a rubber band); then it keeps the
// range and draws what the history holds in it. Nothing is drawn until
// refresh() is called.
class TrendChart : public QObject {
    Q_OBJECT
public:
    // `chart` is not owned; it gets the two axes.
    TrendChart(const TrendHistory& history, QChart* chart, QObject* parent = nullptr);
    ~TrendChart() override;

    QChart* chart() const { return m_chart; }
    QDateTimeAxis* timeAxis() const { return m_timeAxis; }
    QValueAxis* valueAxis() const { return m_valueAxis; }

    const TrendSelection& selection() const { return m_selection; }
    void setSelection(const TrendSelection& selection);
    // Whether the chart shows anything of the channel.
    bool shows(int channel) const;

    bool following() const { return m_following; }
    // Back to the whole history; the next refresh shows it.
    void resetZoom();
    // Draws the lines again over the range (time buckets as the plot is wide).
    void refresh();

    // The series that draw the line of `name` ("通道4 21#"), first piece first.
    QList<QLineSeries*> seriesOf(const QString& name) const;

signals:
    // The operator zoomed: the range the axes show changed.
    void zoomed();

private:
    struct Line {
        QString name;
        QColor color;
        QList<QLineSeries*> series;
    };
    void setRanges(qint64 fromMs, qint64 toMs, const std::optional<std::pair<double, double>>& values);
    void showLine(Line& line, const TrendLine& drawn);
    QLineSeries* addSeries(const Line& line, bool inLegend);
    void axisMoved();
    void clearLines();

    const TrendHistory& m_history;
    QChart* m_chart;
    QDateTimeAxis* m_timeAxis;
    QValueAxis* m_valueAxis;
    TrendSelection m_selection;
    QList<Line> m_lines;
    bool m_following = true;
    bool m_settingRanges = false;
};

} // namespace kx
