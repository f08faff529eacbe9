/*
 * Paints the readings as a grid of coloured cells, with a legend and a window that keeps both up
 * to date. The map derives its colour scale from the common limits and the extremes of the shown
 * channels, and the window hands that same scale to the legend after each rescale. A change in the
 * readings only sets a flag and starts a timer; the refresh then rescales, updates the legend and
 * repaints the map. The map paints from the readings themselves and keeps no copy of the values.
 */
#include "ui/data/heatmapwindow.h"

#include "core/acquisition/readings.h"
#include "core/acquisition/temperaturedecode.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kx {

namespace {
constexpr int kMargin = 4;
constexpr int kLeastCellWidth = 2;
constexpr int kHintCellWidth = 6;
constexpr int kLeastCellHeight = 8;
constexpr int kMostCellHeight = 28;
constexpr int kHintCellHeight = 22;
constexpr int kHintCellsWidth = 480; // a map of few sensors is not drawn narrower
constexpr int kPositionStep = 10; // a position label and a separator every 10 sensors

QColor Rgb(quint32 rgb) { return QColor(QRgb(0xFF000000u | rgb)); }

QString Degrees(double celsius)
{
    // Rounding rather than cutting matters here: 0.29 * 100 is slightly below 29 in a double and
    // would become 28.
    return HundredthsText(int(std::lround(celsius * 100.0)), QLocale::system().decimalPoint());
}

// A swatch of the legend: the colour behind its words.
QLabel* Swatch(QWidget* parent, const QString& text, quint32 rgb, bool lightText = false)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; padding: 1px 6px; "
                                        "border: 1px solid #A0A0A0; }")
                             .arg(Rgb(rgb).name(), lightText ? QStringLiteral("white") : QStringLiteral("black")));
    return label;
}

bool SameScale(const HeatScale& a, const HeatScale& b)
{
    // An exact comparison is enough, since it only decides whether the legend repaints.
    return a.low == b.low && a.high == b.high && a.upper == b.upper && a.lower == b.lower;
}

// A step between marked degrees that gives at most about ten marks.
double TickStep(double span)
{
    // The first step that fits wins: a span of 60 gives 60, 30 and 12 intervals for 1, 2 and 5,
    // then 6 for 10, so 10 is taken. Spans above 500 fall through to 100.
    for (double step : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0})
        if (span / step <= 10.0)
            return step;
    return 100.0;
}
} // namespace

QString HeatMapTitle(int address) { return QStringLiteral("温度热图（设备%1）").arg(address); }

// ---- picHeatMap ----

HeatMapView::HeatMapView(const Readings& readings, int shownChannels, QWidget* parent)
    : QWidget(parent)
    , m_readings(readings)
    , m_channels(qBound(0, shownChannels, Readings::kChannels))
    , m_decimalPoint(QLocale::system().decimalPoint())
{
    setObjectName(QStringLiteral("picHeatMap"));
    // Qt does not clear the background of an opaque widget, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rescale();
}

void HeatMapView::setLimits(const AlarmLimits& limits)
{
    m_limits = limits;
    // The repaint is needed even if the scale comes out the same, because each cell is also judged
    // by the limits of its own channel.
    rescale();
    update();
}

void HeatMapView::rescale()
{
    // Both stay empty while no shown channel has a value, and the scale is then made from the
    // limits alone.
    std::optional<double> lowest;
    std::optional<double> highest;
    for (int channel = 1; channel <= m_channels; ++channel) {
        const ChannelSummary s = m_readings.summary(channel);
        // Summaries are in hundredths of a degree, so 2350 counts as 23.5. The first value found
        // is compared with itself, which keeps an invented starting value out of the range.
        if (s.lowest)
            lowest = std::min(lowest.value_or(*s.lowest / 100.0), *s.lowest / 100.0);
        if (s.highest)
            highest = std::max(highest.value_or(*s.highest / 100.0), *s.highest / 100.0);
    }
    m_scale = MakeHeatScale(m_limits.all, lowest, highest);
}

int HeatMapView::labelWidth() const { return fontMetrics().horizontalAdvance(QStringLiteral("通道10")) + 2 * kMargin; }

int HeatMapView::labelHeight() const { return fontMetrics().height() + kMargin; }

HeatMapView::Geometry HeatMapView::geometry() const
{
    Geometry g;
    g.origin = QPoint(labelWidth(), labelHeight());
    const int sensors = std::max(1, m_readings.sensors());
    const int channels = std::max(1, m_channels);
    // Whole pixels keep the columns equal and leave any remainder blank on the right: 846 free
    // pixels for 160 sensors give 5 each and 46 unused. Below 2 pixels per sensor the map runs
    // past the edge instead of shrinking further.
    g.cellWidth = std::max(kLeastCellWidth, (width() - g.origin.x() - kMargin) / sensors);
    // With 376 free pixels and 10 channels the quotient 37 is cut to 28. The counts were raised to
    // at least 1 above, so neither division meets a zero.
    g.cellHeight = std::clamp((height() - g.origin.y() - kMargin) / channels, kLeastCellHeight, kMostCellHeight);
    return g;
}

QRect HeatMapView::cellRect(int channel, int k) const
{
    // The counterpart of sensorAt: both use geometry(), with channels from 1 and k from 0. The
    // arguments are not checked against the shown range.
    const Geometry g = geometry();
    return QRect(
        g.origin.x() + k * g.cellWidth, g.origin.y() + (channel - 1) * g.cellHeight, g.cellWidth, g.cellHeight);
}

std::optional<SensorRef> HeatMapView::sensorAt(const QPoint& pos) const
{
    const Geometry g = geometry();
    const QPoint p = pos - g.origin;
    // This must come before the divisions, which round towards zero: with cells 5 wide, x = -3
    // would give column 0 and make the label area answer for the first sensor.
    if (p.x() < 0 || p.y() < 0)
        return std::nullopt;
    const int k = p.x() / g.cellWidth;
    const int channel = p.y() / g.cellHeight + 1;
    // Points in the blank remainder right of or below the cells end here.
    if (k >= m_readings.sensors() || channel > m_channels)
        return std::nullopt;
    return SensorRef{channel, k};
}

QString HeatMapView::toolTipAt(const QPoint& pos) const
{
    const std::optional<SensorRef> sensor = sensorAt(pos);
    if (!sensor)
        return QString();
    return SensorDescription(sensor->channel, sensor->k, m_readings.cell(sensor->channel, sensor->k), m_decimalPoint);
}

QSize HeatMapView::sizeHint() const
{
    // 160 sensors ask for 960 pixels of cells; 60 would ask for 360 and get 480.
    return QSize(labelWidth() + std::max(kHintCellsWidth, m_readings.sensors() * kHintCellWidth) + kMargin,
        labelHeight() + std::max(1, m_channels) * kHintCellHeight + kMargin);
}

QSize HeatMapView::minimumSizeHint() const
{
    return QSize(labelWidth() + m_readings.sensors() * kLeastCellWidth + kMargin,
        labelHeight() + std::max(1, m_channels) * kLeastCellHeight + kMargin);
}

void HeatMapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const int sensors = m_readings.sensors();
    // An image without width or height has no lines to write to, so only the background is
    // painted.
    if (sensors == 0 || m_channels == 0)
        return;
    // One pixel per sensor, drawn enlarged without smoothing: one call for
    // every cell, however many there are.
    QImage cells(sensors, m_channels, QImage::Format_RGB32);
    for (int channel = 1; channel <= m_channels; ++channel) {
        // Image rows count from 0 and channels from 1. The 32-bit format expects the top byte of
        // each pixel to be 0xFF.
        auto* line = reinterpret_cast<QRgb*>(cells.scanLine(channel - 1));
        for (int k = 0; k < sensors; ++k)
            line[k] = 0xFF000000u | HeatRgb(m_scale, HeatCellOf(channel, m_readings.cell(channel, k), m_limits));
    }
    const Geometry g = geometry();
    // The area is an exact multiple of the image, so each pixel grows to one whole cell, in the
    // place where sensorAt looks for it.
    const QRect area(g.origin, QSize(sensors * g.cellWidth, m_channels * g.cellHeight));
    painter.drawImage(area, cells);

    // Separators between the channels and every ten positions, in the
    // window's colour, so a position can be counted off.
    painter.setPen(palette().window().color());
    for (int channel = 1; channel < m_channels; ++channel) {
        const int y = area.top() + channel * g.cellHeight;
        painter.drawLine(area.left(), y, area.right(), y);
    }
    // The line covers the first pixel column of cell k, so the one at k = 10 stands between
    // positions 10 and 11.
    for (int k = kPositionStep; k < sensors; k += kPositionStep) {
        const int x = area.left() + k * g.cellWidth;
        painter.drawLine(x, area.top(), x, area.bottom());
    }

    painter.setPen(palette().windowText().color());
    for (int channel = 1; channel <= m_channels; ++channel) {
        const QRect label(0, area.top() + (channel - 1) * g.cellHeight, g.origin.x() - kMargin, g.cellHeight);
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("通道%1").arg(channel));
    }
    const int textWidth = fontMetrics().horizontalAdvance(QStringLiteral("160#"));
    // k runs 0, 9, 19, 29, which labels positions 1, 10, 20, 30; adding 10 from the start would
    // give 1, 11, 21.
    for (int k = 0; k < sensors; k = (k == 0 ? kPositionStep - 1 : k + kPositionStep)) {
        const int centre = area.left() + k * g.cellWidth + g.cellWidth / 2;
        painter.drawText(QRect(centre - textWidth / 2, 0, textWidth, g.origin.y()), Qt::AlignCenter,
            QStringLiteral("%1#").arg(k + 1));
    }
}

void HeatMapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    if (const std::optional<SensorRef> sensor = sensorAt(event->position().toPoint()))
        emit sensorChosen(*sensor);
}

bool HeatMapView::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const std::optional<SensorRef> sensor = sensorAt(help->pos());
    // Between or beside the cells a tip still showing from an earlier cell is taken away.
    if (!sensor) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The cell's rectangle makes Qt drop the tip as soon as the mouse leaves the cell, so the next
    // cell gets its own text.
    QToolTip::showText(help->globalPos(), toolTipAt(help->pos()), this, cellRect(sensor->channel, sensor->k));
    return true;
}

// ---- picHeatLegend ----

HeatLegend::HeatLegend(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("picHeatLegend"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HeatLegend::setScale(const HeatScale& scale)
{
    if (SameScale(scale, m_scale))
        return;
    m_scale = scale;
    update();
}

// Room for the limit names above the bar, the bar and the degrees below it; the 16 is the bar's
// height in paintEvent and has to change with it.
QSize HeatLegend::sizeHint() const { return QSize(480, 3 * fontMetrics().height() + 16 + 4 * kMargin); }

QSize HeatLegend::minimumSizeHint() const { return QSize(240, sizeHint().height()); }

void HeatLegend::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int text = fontMetrics().height();
    // The 40 pixels on each side leave room for text centred on the ends of the bar. At least one
    // pixel of width keeps the image below valid in a very narrow widget.
    const QRect bar(kMargin + 40, text + 2 * kMargin, std::max(1, width() - 2 * kMargin - 80), 16);
    const double span = m_scale.high - m_scale.low;
    const auto xOf
        = [&](double celsius) { return bar.left() + int(std::lround(m_scale.fraction(celsius) * bar.width())); };

    QImage colours(bar.width(), 1, QImage::Format_RGB32);
    auto* line = reinterpret_cast<QRgb*>(colours.scanLine(0));
    for (int x = 0; x < bar.width(); ++x) {
        // Each pixel takes the temperature at its middle: on a scale from 0 to 50 over 100 pixels
        // the first is 0.25 and the last 49.75.
        const double celsius = m_scale.low + span * (x + 0.5) / bar.width();
        quint32 rgb = HeatValueRgb(m_scale, celsius);
        // A value exactly on a limit keeps its scale colour; only what lies beyond it changes.
        if (m_scale.upper && celsius > *m_scale.upper)
            rgb = kHeatAbove;
        else if (m_scale.lower && celsius < *m_scale.lower)
            rgb = kHeatBelow;
        line[x] = 0xFF000000u | rgb;
    }
    painter.drawImage(bar, colours);
    painter.setPen(palette().windowText().color());
    // The outline is drawn one pixel further right and down than the rectangle's size, so it is
    // reduced by one to stay on the bar.
    painter.drawRect(bar.adjusted(0, 0, -1, -1));

    // Whole degrees marked below the bar.
    const double step = TickStep(span);
    const int labelWidth = fontMetrics().horizontalAdvance(QStringLiteral("-100.00")) + 4;
    // The first mark is the first multiple of the step inside the scale: from 17.3 in steps of 5
    // it is 20. The small allowance keeps a mark on the high end despite rounding.
    for (double t = std::ceil(m_scale.low / step) * step; t <= m_scale.high + 1e-9; t += step) {
        const int x = xOf(t);
        painter.drawLine(x, bar.bottom(), x, bar.bottom() + 4);
        painter.drawText(QRect(x - labelWidth / 2, bar.bottom() + 5, labelWidth, text), Qt::AlignCenter,
            QString::number(t, 'f', 0) + QStringLiteral(" ℃"));
    }
    // The limits above it.
    const auto mark = [&](const std::optional<double>& limit, const QString& name, Qt::Alignment align) {
        if (!limit)
            return;
        const int x = xOf(*limit);
        painter.setPen(QPen(Qt::black, 2));
        painter.drawLine(x, bar.top() - kMargin, x, bar.bottom());
        painter.setPen(palette().windowText().color());
        const QString words = name + QLatin1Char(' ') + Degrees(*limit);
        const int w = fontMetrics().horizontalAdvance(words) + 4;
        // The alignment also picks the side: the lower limit's words end at its line and the
        // upper's begin there, so they stay apart even when the limits are close.
        const QRect place = align == Qt::AlignRight ? QRect(x - w, 0, w, text) : QRect(x, 0, w, text);
        painter.drawText(place, align | Qt::AlignVCenter, words);
    };
    mark(m_scale.lower, QStringLiteral("下限"), Qt::AlignRight);
    mark(m_scale.upper, QStringLiteral("上限"), Qt::AlignLeft);
}

// ---- frmHeatMap ----

HeatMapWindow::HeatMapWindow(
    const Readings& readings, int address, const AlarmLimits& limits, int shownChannels, QWidget* owner)
    : QWidget(owner, Qt::Window)
    , m_view(new HeatMapView(readings, shownChannels, this))
    , m_legend(new HeatLegend(this))
    , m_ownLimits(new QLabel(this))
    , m_tick(new QTimer(this))
{
    setObjectName(QStringLiteral("frmHeatMap"));
    setAddress(address);
    m_ownLimits->setObjectName(QStringLiteral("lblOwnLimits"));
    m_ownLimits->setWordWrap(true);

    auto* swatches = new QHBoxLayout;
    swatches->addWidget(Swatch(this, QStringLiteral("超上限"), kHeatAbove, true));
    swatches->addWidget(Swatch(this, QStringLiteral("超下限"), kHeatBelow, true));
    // These colours come from the function that paints the map, so swatch and cell agree; a state
    // without a temperature needs no real scale.
    for (HeatKind kind : {HeatKind::NotWired, HeatKind::NotRecognised, HeatKind::NoReading, HeatKind::Unread})
        swatches->addWidget(
            Swatch(this, HeatKindText(kind), HeatRgb(HeatScale{}, HeatCell{kind}), kind == HeatKind::NoReading));
    swatches->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_legend);
    layout->addLayout(swatches);
    layout->addWidget(m_ownLimits);
    // The size hint comes from the layout, so this has to follow the adding of its parts.
    resize(sizeHint());

    // Single shot, because changed() starts it anew after a quiet time; without changes nothing
    // runs.
    m_tick->setSingleShot(true);
    m_tick->setInterval(kHeatMapTickMs);
    connect(m_tick, &QTimer::timeout, this, &HeatMapWindow::refreshNow);
    connect(&readings, &Readings::channelChanged, this, &HeatMapWindow::changed);
    connect(&readings, &Readings::allChanged, this, &HeatMapWindow::changed);
    connect(m_view, &HeatMapView::sensorChosen, this, &HeatMapWindow::sensorChosen);
    // Gives the map its limits and the legend its first scale, so both must exist by now.
    setLimits(limits);
}

void HeatMapWindow::setAddress(int address) { setWindowTitle(HeatMapTitle(address)); }

void HeatMapWindow::setLimits(const AlarmLimits& limits)
{
    m_view->setLimits(limits);
    // The map has to rescale first, or the legend would show the previous scale.
    m_legend->setScale(m_view->scale());
    showOwnLimits(limits);
}

void HeatMapWindow::showOwnLimits(const AlarmLimits& limits)
{
    QStringList own;
    for (auto it = limits.channels.cbegin(); it != limits.channels.cend(); ++it) {
        // Limits may be set for channels the map does not show; these are not named.
        if (it.key() < 1 || it.key() > m_view->channels())
            continue;
        const LimitPair pair = limits.forChannel(it.key());
        QStringList parts;
        if (pair.upper)
            parts << QStringLiteral("上限 %1").arg(Degrees(*pair.upper));
        if (pair.lower)
            parts << QStringLiteral("下限 %1").arg(Degrees(*pair.lower));
        // Only a pair that differs from the common one is worth naming: with a common upper limit
        // of 80, a channel whose pair is just an upper limit of 70 is listed, and one with 80 is
        // not.
        if (!parts.isEmpty() && !(pair == limits.all))
            own << QStringLiteral("通道%1 %2").arg(it.key()).arg(parts.join(QStringLiteral("，")));
    }
    m_ownLimits->setText(
        own.isEmpty() ? QString() : QStringLiteral("通道自己的限值：") + own.join(QStringLiteral("；")));
    // Hidden, the empty label takes no room in the layout.
    m_ownLimits->setVisible(!own.isEmpty());
}

void HeatMapWindow::open()
{
    show();
    raise();
    activateWindow();
}

void HeatMapWindow::changed()
{
    // The flag is set for a hidden window too, so that showEvent knows there is something to catch
    // up on.
    m_dirty = true;
    // A running timer is left alone; restarting it would put off the refresh for as long as values
    // keep coming. Changes at 0, 100 and 400 ms share the refresh at 500 ms.
    if (isVisible() && !m_tick->isActive())
        m_tick->start();
}

void HeatMapWindow::refreshNow()
{
    // A tick may find the work already done by showEvent or a direct call. The flag starts out
    // true, so the first showing always refreshes.
    if (!m_dirty)
        return;
    m_dirty = false;
    m_view->rescale();
    m_legend->setScale(m_view->scale());
    // The map repaints even on an unchanged scale, since single cells may have changed, whereas
    // the legend skips an equal scale.
    m_view->update();
}

void HeatMapWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshNow();
}

} // namespace kx
