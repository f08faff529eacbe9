#pragma once
#include <QWidget>

class QHBoxLayout;

namespace kx {

class ChannelSummaryModel;
class CopyTableView;
class Readings;
class SensorTableModel;

// frmData: the readings of the shown channels as a table (tblData: a
// column per channel, a row per sensor) above their summary (tblSummary: a
// row per channel). A separate window; it follows the readings live.
class DataWindow : public QWidget {
    Q_OBJECT
public:
    DataWindow(const Readings& readings, int shownChannels, QWidget* owner);

    CopyTableView* tblData() const { return m_data; }
    CopyTableView* tblSummary() const { return m_summary; }
    // The strip above the tables: the colour legend, and room for more.
    QHBoxLayout* topBar() const { return m_topBar; }

    // Shows the window in front with the channel's column (and the sensor's
    // cell, for a sensor index 0 and up) in view and selected.
    void showChannel(int channel, int k = -1);

private:
    SensorTableModel* m_dataModel;
    ChannelSummaryModel* m_summaryModel;
    CopyTableView* m_data;
    CopyTableView* m_summary;
    QHBoxLayout* m_topBar;
};

} // namespace kx
