/*
 * Draws temperatures from the history as line series over a time axis and a value axis. Choosing a
 * selection builds one empty series per line; a refresh then settles the time range, has the
 * history turned into pieces of points and hands them to the lines by position, adding or dropping
 * series as a line has more or fewer pieces. Range changes made here happen under a flag, so one
 * that arrives without it counts as a zoom and ends the following of the history. Axes and series
 * belong to the chart once they are added to it.
 */
#include "ui/data/trendchart.h"

#include "core/acquisition/trendhistory.h"

#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QScopedValueRollback>
#include <QValueAxis>

#include <algorithm>

namespace kx {

namespace {

// Sixteen colours that tell lines apart on white; the figures of a channel
// are blue, black and red.
QColor SensorColor(int i)
{
    static const QRgb colors[kMaxTrendSensors] = {
        0x1F77B4, 0xD62728, 0x2CA02C, 0xFF7F0E, 0x9467BD, 0x8C564B, 0xE377C2, 0x17BECF,
        0x000000, 0xBCBD22, 0x393B79, 0xAD494A, 0x637939, 0x7F7F7F, 0xE7BA52, 0x843C39,
    };
    // An index past the table starts over at the first colour. QColor ignores the alpha byte of a
    // QRgb, so these values come out opaque.
    return QColor(colors[i % kMaxTrendSensors]);
}

QColor FigureColor(ChannelFigure figure)
{
    switch (figure) {
    case ChannelFigure::Lowest: return QColor(QRgb(0x1F77B4));
    case ChannelFigure::Mean: return QColor(Qt::black);
    case ChannelFigure::Highest: return QColor(QRgb(0xD62728));
    }
    return {};
}

// Without any read the chart shows the last minute.
constexpr qint64 kEmptySpanMs = 60 * 1000;
// A single instant is shown with this much on either side.
constexpr qint64 kInstantPadMs = 30 * 1000;

} // namespace

TrendChart::TrendChart(const TrendHistory& history, QChart* chart, QObject* parent)
    : QObject(parent)
    , m_history(history)
    , m_chart(chart)
    , m_timeAxis(new QDateTimeAxis)
    , m_valueAxis(new QValueAxis)
{
    m_timeAxis->setFormat(QStringLiteral("hh:mm:ss"));
    m_timeAxis->setTitleText(QStringLiteral("时间"));
    m_timeAxis->setTickCount(7);
    m_valueAxis->setTitleText(QStringLiteral("℃"));
    m_valueAxis->setLabelFormat(QStringLiteral("%.1f"));
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    connect(m_timeAxis, &QDateTimeAxis::rangeChanged, this, &TrendChart::axisMoved);
    connect(m_valueAxis, &QValueAxis::rangeChanged, this, &TrendChart::axisMoved);
    // Comes last because the series it creates are attached to the two axes, which must be in the
    // chart by then.
    setSelection(m_selection);
}

// Leaves the chart alone, so the chart may already be gone; the axes and series are the chart's to
// delete.
TrendChart::~TrendChart() = default;

void TrendChart::clearLines()
{
    for (Line& line : m_lines) {
        for (QLineSeries* series : line.series) {
            // removeSeries() hands ownership back, so the series must be deleted here or it would
            // leak.
            m_chart->removeSeries(series);
            delete series;
        }
    }
    m_lines.clear();
}

void TrendChart::setSelection(const TrendSelection& selection)
{
    // Attaching series can move the axes; without the flag axisMoved() would take that for a zoom
    // and clear m_following again.
    const QScopedValueRollback<bool> ours(m_settingRanges, true);
    clearLines();
    m_selection = selection;
    m_following = true;
    if (selection.mode == TrendSelection::Mode::Channel) {
        for (ChannelFigure figure : {ChannelFigure::Lowest, ChannelFigure::Mean, ChannelFigure::Highest})
            m_lines.append(Line{TrendFigureName(selection.channel, figure), FigureColor(figure), {}});
    } else {
        for (int i = 0; i < selection.sensors.size(); ++i) {
            const SensorRef& sensor = selection.sensors.at(i);
            m_lines.append(Line{TrendSensorName(sensor.channel, sensor.k), SensorColor(i), {}});
        }
    }
    // The order of m_lines matters: refresh() matches it by index with what TrendLines() returns
    // for the same selection.
    for (Line& line : m_lines)
        line.series.append(addSeries(line, true));
}

bool TrendChart::shows(int channel) const
{
    if (m_selection.mode == TrendSelection::Mode::Channel)
        return m_selection.channel == channel;
    return std::any_of(m_selection.sensors.begin(), m_selection.sensors.end(),
                       [channel](const SensorRef& sensor) { return sensor.channel == channel; });
}

QLineSeries* TrendChart::addSeries(const Line& line, bool inLegend)
{
    auto* series = new QLineSeries;
    series->setName(TrendLegendName(line.name, m_history.modules()));
    QPen pen(line.color);
    pen.setWidthF(1.5);
    series->setPen(pen);
    // The series has to be in the chart before it can be attached to the chart's axes, and its
    // legend marker exists only from here on.
    m_chart->addSeries(series);
    series->attachAxis(m_timeAxis);
    series->attachAxis(m_valueAxis);
    if (!inLegend) {
        for (QLegendMarker* marker : m_chart->legend()->markers(series))
            marker->setVisible(false);
    }
    return series;
}

void TrendChart::showLine(Line& line, const TrendLine& drawn)
{
    // At least one series stays even when there is nothing to draw, because it carries the legend
    // entry. Going from one piece to three adds two series without an entry; going back takes
    // those two off the end.
    const int needed = std::max(1, int(drawn.pieces.size()));
    while (line.series.size() < needed)
        line.series.append(addSeries(line, false));
    while (line.series.size() > needed) {
        QLineSeries* series = line.series.takeLast();
        m_chart->removeSeries(series);
        delete series;
    }
    for (int i = 0; i < needed; ++i) {
        const QVector<QPointF> points = i < drawn.pieces.size() ? drawn.pieces.at(i) : QVector<QPointF>();
        QLineSeries* series = line.series.at(i);
        series->replace(points);
        // A line through a single point has no length and would not be seen, so its point is shown
        // instead.
        if (series->pointsVisible() != (points.size() == 1))
            series->setPointsVisible(points.size() == 1);
    }
}

void TrendChart::resetZoom()
{
    m_following = true;
}

void TrendChart::refresh()
{
    const QScopedValueRollback<bool> ours(m_settingRanges, true);
    qint64 from = m_timeAxis->min().toMSecsSinceEpoch();
    qint64 to = m_timeAxis->max().toMSecsSinceEpoch();
    if (m_following) {
        from = m_history.firstTimeMs();
        to = m_history.lastTimeMs();
        // Two zero times stand for a history without reads.
        if (from == 0 && to == 0) {
            to = QDateTime::currentMSecsSinceEpoch();
            from = to - kEmptySpanMs;
        } else if (from == to) {
            from -= kInstantPadMs;
            to += kInstantPadMs;
        }
    }
    const double low = m_valueAxis->min();
    const double high = m_valueAxis->max();
    // One bucket for every two pixels of the plot: 800 pixels give 400. The lower bound also
    // serves a chart that has no size yet.
    const int buckets = std::clamp(int(m_chart->plotArea().width() / 2), 50, 1000);
    const QList<TrendLine> lines = TrendLines(m_history, m_selection, from, to, buckets);
    // Every change of an axis makes each series lay out all its points
    // again: the axes move while the series are empty, then each series
    // gets its points once.
    if (m_following) {
        for (const Line& line : std::as_const(m_lines))
            for (QLineSeries* series : line.series)
                series->clear();
        // The value range comes from the lines just computed, so TrendLines() has to run before
        // the axes move.
        setRanges(from, to, TrendValueRange(lines, from, to));
    }
    for (int i = 0; i < lines.size() && i < m_lines.size(); ++i)
        showLine(m_lines[i], lines.at(i));
    // The legend names the modules the values came from, known once they answer.
    for (const Line& line : std::as_const(m_lines)) {
        // Only the first series is renamed, as the other pieces have no visible legend entry.
        // line.name itself stays as it is, since seriesOf() looks lines up by it.
        const QString legend = TrendLegendName(line.name, m_history.modules());
        if (!line.series.isEmpty() && line.series.first()->name() != legend)
            line.series.first()->setName(legend);
    }
    // A series added may have moved the axes; the operator's range stays.
    if (!m_following && (m_timeAxis->min().toMSecsSinceEpoch() != from || m_timeAxis->max().toMSecsSinceEpoch() != to
                         || m_valueAxis->min() != low || m_valueAxis->max() != high)) {
        // Still under the flag, so putting the range back does not emit zoomed().
        m_timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
        m_valueAxis->setRange(low, high);
    }
}

void TrendChart::setRanges(qint64 fromMs, qint64 toMs, const std::optional<std::pair<double, double>>& values)
{
    m_timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(fromMs), QDateTime::fromMSecsSinceEpoch(toMs));
    double low = values ? values->first : 0.0;
    double high = values ? values->second : 30.0;
    // A tenth of the span on either side, the span counted as at least one degree. Values from 20
    // to 30 give 19 to 31, a flat line at 25 gives 24.9 to 25.1, and no values give -3 to 33.
    // applyNiceNumbers() then rounds the ends to even tick steps.
    const double margin = std::max(high - low, 1.0) * 0.1;
    m_valueAxis->setRange(low - margin, high + margin);
    m_valueAxis->applyNiceNumbers();
}

void TrendChart::axisMoved()
{
    // Past this check the change came from outside this class: a zoom, a scroll or a direct
    // setRange() on an axis. Both axes are connected, so a zoom that moves both emits zoomed()
    // twice.
    if (m_settingRanges)
        return;
    m_following = false;
    emit zoomed();
}

QList<QLineSeries*> TrendChart::seriesOf(const QString& name) const
{
    // Compares the plain name, without what the legend adds to it; an unknown name gives an empty
    // list. The pointers last only until a refresh drops a piece or the selection changes.
    for (const Line& line : m_lines)
        if (line.name == name)
            return line.series;
    return {};
}

} // namespace kx
