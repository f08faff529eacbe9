#pragma once
#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace kx {

class Dialogs;
class LinkMonitor;

// frmMonitor, "通讯监视": the link monitor's window. The traffic table
// tblTraffic (one row per frame, the last 10,000), the statistics
// tblLinkStats (one row per channel of each module read, one for the bus
// scan's probes and one for the other requests)
// and the count of stray bytes; pause, clear and save as CSV. What it shows
// is recorded from start-up, whether the window is open or not.
class MonitorWindow : public QWidget {
    Q_OBJECT
public:
    MonitorWindow(LinkMonitor& monitor, Dialogs& dialogs, const QString& folder, QWidget* parent = nullptr);

    // Opens the window, or brings it to the front.
    void open();

    // cmdSave: asks for a file and writes the traffic table to it as CSV
    // (UTF-8, CR LF), through a temporary file renamed over it.
    void saveCsv();

    QTableView* tblTraffic() const { return m_traffic; }
    QTableView* tblLinkStats() const { return m_stats; }

private:
    void showStray();
    void followNewRows();

    LinkMonitor& m_monitor;
    Dialogs& m_dialogs;
    QString m_folder;
    QString m_lastFile;
    QTableView* m_traffic;
    QTableView* m_stats;
    QLabel* m_stray;
    QPushButton* m_pause;
    bool m_atBottom = true;
};

} // namespace kx
