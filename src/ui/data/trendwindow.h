#pragma once
#include "core/acquisition/trendlines.h"

#include <QWidget>

class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace kx {

class ExportFiles;
class TrendChart;
class TrendHistory;

// frmTrend: the temperatures over time since start-up in the chart
// chartTrend, as chosen sensors (optSensors "传感器", up to 16, chosen in the
// data window) or one channel's lowest, mean and highest (optChannel
// "通道统计", the channel in cboChannel). Drag a rectangle to zoom in, the
// right button zooms out, cmdResetZoom "复原" shows everything again,
// cmdSavePng "保存图片" saves the chart as a PNG picture. A separate window.
//
// It draws at most once a second while reads come in, and only while it is
// shown; on showing it draws what came meanwhile. It opens on the screen
// that shows the main window, over the main window, and wholly on it.
class TrendWindow : public QWidget {
    Q_OBJECT
public:
    TrendWindow(const TrendHistory& history, int shownChannels, ExportFiles& files, QWidget* owner);
    ~TrendWindow() override;

    // Shows the window in front with these sensors (the cells chosen in the
    // data table); without any, with the channel's figures.
    void showSensors(const QList<SensorRef>& cells, int channel);
    void showChannel(int channel);

    TrendChart& trend() const { return *m_trend; }
    QChartView* chartView() const { return m_view; }
    // Draws now what is to be drawn; the timer does it otherwise.
    void refreshNow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildBar(int shownChannels);
    void appended(int channel);
    void modeChosen();
    void select(const TrendSelection& selection);
    void savePicture();
    void present();
    // Onto the screen of the main window, when it is not wholly there.
    void placeOnOwnersScreen();

    const TrendHistory& m_history;
    ExportFiles& m_files;
    TrendChart* m_trend;
    QChartView* m_view;
    QRadioButton* m_optSensors = nullptr;
    QRadioButton* m_optChannel = nullptr;
    QComboBox* m_cboChannel = nullptr;
    QPushButton* m_cmdResetZoom = nullptr;
    QPushButton* m_cmdSavePng = nullptr;
    QLabel* m_lblNote = nullptr;
    QTimer* m_timer;
    QList<SensorRef> m_sensors; // the sensors chosen last
    int m_dropped = 0;          // cells chosen beyond those
    bool m_dirty = true;
    bool m_placed = false; // placed once at its first showing
};

} // namespace kx
