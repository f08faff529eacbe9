#pragma once
#include "core/acquisition/heatscale.h"
#include "core/acquisition/trendlines.h"
#include "core/settings/alarmlimits.h"

#include <QWidget>
#include <optional>

class QLabel;
class QTimer;

namespace kx {

class Readings;

// picHeatMap: one cell per sensor, a row per channel, a column per sensor
// position, painted in one go (a picture of one pixel per sensor, drawn
// enlarged) whenever the widget paints. A cell's tool tip is the grid's; a
// click chooses its sensor.
class HeatMapView : public QWidget {
    Q_OBJECT
public:
    HeatMapView(const Readings& readings, int shownChannels, QWidget* parent);

    void setLimits(const AlarmLimits& limits);
    // The scale again from the limits and the values now shown.
    void rescale();
    const HeatScale& scale() const { return m_scale; }

    int channels() const { return m_channels; }
    // Where the cell of sensor k + 1 of a channel stands, in this widget.
    QRect cellRect(int channel, int k) const;
    std::optional<SensorRef> sensorAt(const QPoint& pos) const;
    QString toolTipAt(const QPoint& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void sensorChosen(const kx::SensorRef& sensor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The cells' area and the size of one cell.
    struct Geometry {
        QPoint origin;
        int cellWidth = 1;
        int cellHeight = 1;
    };
    Geometry geometry() const;
    int labelWidth() const;
    int labelHeight() const;

    const Readings& m_readings;
    const int m_channels;
    const QString m_decimalPoint; // the grid's
    AlarmLimits m_limits;
    HeatScale m_scale;
};

// The colour scale under the map: the values' colours from the low end to
// the high end with degrees marked, the limits marked on it and the parts
// beyond them in their own colours.
class HeatLegend : public QWidget {
    Q_OBJECT
public:
    explicit HeatLegend(QWidget* parent);
    void setScale(const HeatScale& scale);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HeatScale m_scale;
};

// frmHeatMap: the readings of the grid's module as a heat map (picHeatMap)
// with its colour scale (picHeatLegend), the colours of the states without
// a temperature beside it, and the channels' own limits named (lblOwnLimits).
// A separate window. It follows the readings live, painting at most once a
// tick (kHeatMapTickMs) and only while it is shown; a click on a cell gives
// sensorChosen.
constexpr int kHeatMapTickMs = 500;

class HeatMapWindow : public QWidget {
    Q_OBJECT
public:
    HeatMapWindow(const Readings& readings, int address, const AlarmLimits& limits, int shownChannels, QWidget* owner);

    // The module the readings are of (the window's title names it).
    void setAddress(int address);
    void setLimits(const AlarmLimits& limits);
    // Shows the window in front.
    void open();

    HeatMapView* view() const { return m_view; }
    HeatLegend* legend() const { return m_legend; }
    // Paints now what came in; the tick does it otherwise.
    void refreshNow();

signals:
    void sensorChosen(const kx::SensorRef& sensor);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void changed();
    void showOwnLimits(const AlarmLimits& limits);

    HeatMapView* m_view;
    HeatLegend* m_legend;
    QLabel* m_ownLimits;
    QTimer* m_tick;
    bool m_dirty = true;
};

// "温度热图（设备1）"
QString HeatMapTitle(int address);

} // namespace kx
