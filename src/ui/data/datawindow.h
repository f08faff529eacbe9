#pragma once
#include "core/settings/alarmlimits.h"

#include <QWidget>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QTimer;

namespace kx {

class CopyTableView;
class ModuleList;
class ModuleReadings;
class Readings;

// What frmData shows: the readings the grid shows, and those of every module.
struct DataWindowSources {
    const Readings& grid;
    const ModuleReadings& modules;
    const ModuleList& list; // the modules of a round of every module
};

// frmData: the readings of the shown channels as a table (tblData: a
// column per channel, a row per sensor) above their summary (tblSummary: a
// row per channel). A separate window; it follows the readings live.
//
// chkAllModules "全部模块" makes each all-channel pass a round of every
// listed module and shows them: tblData the module chosen in cboModule,
// tblSummary every channel of every listed module. Unchecked, the window
// shows the module of the grid, as the reads of the page "数据查询" leave it.
//
// chkSortByTemperature "按温度排序" shows tblData as a list of every sensor
// of the shown channels, the hottest first (SensorListModel). Cells beyond
// the alarm limits are on the limits' colours; lblLimitSummary below the
// summary counts them and names the highest and lowest value of the shown
// module with their positions; lblPlan names the channels whose last search
// found another count than the settings give; lblStale says that the cycle
// was stopped and the values are no longer refreshed.
class DataWindow : public QWidget {
    Q_OBJECT
public:
    DataWindow(const DataWindowSources& sources, int shownChannels, QWidget* owner);

    CopyTableView* tblData() const { return m_data; }
    CopyTableView* tblSummary() const { return m_summary; }
    QCheckBox* chkAllModules() const { return m_allModules; }
    QCheckBox* chkSortByTemperature() const { return m_sortByTemperature; }
    QLabel* lblLimitSummary() const { return m_limitSummary; }
    QLabel* lblPlan() const { return m_plan; }
    QLabel* lblStale() const { return m_stale; }
    QComboBox* cboModule() const { return m_module; }
    // The strip above the tables: the mode, the colour legend, and room for more.
    QHBoxLayout* topBar() const { return m_topBar; }

    // The module tblData shows in the mode "全部模块" (0: the grid's).
    int shownModule() const;

    // Shows the window in front with the channel's column (and the sensor's
    // cell, for a sensor index 0 and up) in view and selected.
    void showChannel(int channel, int k = -1);

    // The alarm limits the cells and the summary are held against.
    void setLimits(const AlarmLimits& limits);
    // The channels whose search count differs from the settings; empty: none.
    void setPlanMismatch(const QString& text);
    // The cycle was stopped and no pass has refreshed the values since, or
    // one has (or the cycle runs again).
    void setValuesStale(bool stale);

signals:
    void allModulesToggled(bool on);

private:
    void fillModules();
    void showModels();
    void showDataModel();
    const Readings& shownReadings() const;
    void updateLimitSummary();
    // Puts a model into a table, and drops the one it showed before.
    static void setModel(CopyTableView* table, QAbstractItemModel* model);

    DataWindowSources m_sources;
    int m_channels;
    CopyTableView* m_data;
    CopyTableView* m_summary;
    QCheckBox* m_allModules;
    QComboBox* m_module;
    QCheckBox* m_sortByTemperature;
    QHBoxLayout* m_topBar;
    QLabel* m_stale;
    QLabel* m_limitSummary;
    QLabel* m_plan;
    QTimer* m_summaryUpdate; // the summary line once per burst of changes
    AlarmLimits m_limits;
};

} // namespace kx
