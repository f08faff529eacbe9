#pragma once
#include "core/acquisition/temperaturedecode.h"
#include "core/serials/searchplan.h"
#include "core/settings/alarmlimits.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;
class QWidget;

namespace kx {

class AcquisitionController;
class DataWindow;
class Dialogs;
class DisplayGrid;
class ExportFiles;
class GridWatcher;
class LimitsWindow;
class LinkMaster;
class ModuleList;
class ModuleReadings;
class Readings;
class RecordingController;
class ReportController;
class SerialNumberController;
class TrendHistory;
class TrendWindow;
struct CommSettings;
struct LinkExchange;
struct ModuleSettings;

// What the data views use of the window.
struct DataViewLinks {
    AcquisitionController& acquisition; // the readers whose results the views follow
    const DisplayGrid& grid;            // built: its shown groups and sensors
    Dialogs& dialogs;
    QString settingsFolder; // the folder of the settings files; records/ goes in it
    QWidget* window;        // the main window, owner of frmData and frmTrend
    // For the report: the port in use, the settings of the run, the
    // read-backs of serial numbers and the tool's version.
    const CommSettings& comm;
    const ModuleSettings& module;
    const SerialNumberController& serialNumbers;
    QString toolVersion;
    const ModuleList& modules; // the modules of a round of every module
    LinkMaster& link;          // its verdicts: a temperature read that failed is recorded
};

// The readable side of the temperatures: the stores of the latest readings
// (those the grid shows, and those of every module),
// the grid's tool tips, the data window frmData (opened by cmdDataTable
// "数据表" or a double-click on a group), the record file (chkRecord
// "记录数据"), the history of every read and its trend window frmTrend
// (cmdTrend "趋势图", or cmdDataTrend "趋势图" in frmData with the cells
// chosen there) and the commissioning report (cmdReport "生成报告"). Made
// once the grid is built; the four controls go into the free band below the
// buttons of Frame11 on the page "数据查询".
//
// The alarm limits (Limits.set, edited in frmLimits from cmdLimits "报警限值…"
// in frmData) colour the data window and go into the report. A search whose
// count differs from the settings is named in frmData until a search of
// that channel agrees. A cycle that a sender of another page stopped leaves
// the values stale in frmData, which says so, and chkRecord, still checked,
// says "记录数据（已暂停）": the recording goes on with the next read.
class DataViews : public QObject {
    Q_OBJECT
public:
    DataViews(const DataViewLinks& links, QWidget* dataPage);
    ~DataViews() override;

    // The readings the grid shows.
    const Readings& readings() const { return *m_readings; }
    // The readings of every module, by address.
    const ModuleReadings& moduleReadings() const { return *m_modules; }
    // frmData, made when it is first opened.
    DataWindow& dataWindow();
    void openDataWindow(int channel = 0, int k = -1);
    const RecordingController& recording() const { return *m_recording; }
    QPushButton* cmdDataTable() const { return m_cmdDataTable; }
    QCheckBox* chkRecord() const { return m_chkRecord; }
    const GridWatcher& gridWatcher() const { return *m_gridWatcher; }
    QPushButton* cmdTrend() const { return m_cmdTrend; }
    QPushButton* cmdReport() const { return m_cmdReport; }
    const TrendHistory& history() const { return *m_history; }
    // frmTrend, made when it is first opened.
    TrendWindow& trendWindow();
    // The trend of the cells chosen in frmData; without any, the figures of
    // its current channel.
    void openTrendOfDataWindow();
    const ReportController& report() const { return *m_report; }
    const AlarmLimits& limits() const { return m_limits; }
    // frmLimits, made when it is first opened.
    LimitsWindow& limitsWindow();

signals:
    // New limits were saved; limits() holds them.
    void limitsChanged(const kx::AlarmLimits& limits);

public:
    // For tests: where the time of each reading comes from (by default the
    // decoder's own time stamp) and the day a recording starts in.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

private:
    void placeButtons(QWidget* dataPage);
    void follow(AcquisitionController& acquisition);
    void decoded(const ChannelReading& reading);
    void exchanged(const LinkExchange& exchange);
    void searchCounted(int address, const QList<ChannelCount>& counts);
    QString planMismatchText() const;
    void setCycleStopped(bool stopped);
    // frmData's line that the values are no longer refreshed.
    void showStale(bool stale);
    void showRecordPause();
    void setLimits(const AlarmLimits& limits);
    QDateTime now() const;

    DataViewLinks m_links;
    std::function<QDateTime()> m_clock;
    QPushButton* m_cmdDataTable;
    QCheckBox* m_chkRecord;
    QPushButton* m_cmdTrend;
    QPushButton* m_cmdReport;
    int m_lastAddress; // of the last reply decoded
    std::unique_ptr<Readings> m_readings;
    std::unique_ptr<ModuleReadings> m_modules;
    std::unique_ptr<TrendHistory> m_history;
    std::unique_ptr<ExportFiles> m_exports;
    std::unique_ptr<RecordingController> m_recording;
    std::unique_ptr<GridWatcher> m_gridWatcher;
    std::unique_ptr<DataWindow> m_dataWindow;
    std::unique_ptr<TrendWindow> m_trendWindow;
    std::unique_ptr<ReportController> m_report;
    std::unique_ptr<LimitsWindow> m_limitsWindow;
    AlarmLimits m_limits;
    QMap<int, QMap<int, int>> m_searchMismatches; // address -> channel -> count found
    bool m_cycleStopped = false; // by a sender of another page, and not started again
    bool m_valuesStale = false;  // since then, no whole pass refreshed the values
};

} // namespace kx
