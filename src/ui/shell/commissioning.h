#pragma once
#include "core/settings/alarmlimits.h"

#include <QObject>
#include <QString>
#include <memory>

class QLineEdit;
class QPushButton;

namespace kx {

class DataViews;
class DialogFileChooser;
class Dialogs;
class HeatMapWindow;
class ImportController;
class LinkMaster;
class MemoryWindow;
class TemperatureCycles;
struct ModuleSettings;
struct SerialsUi;

// What the commissioning windows use of the main window.
struct CommissioningLinks {
    LinkMaster& link;
    TemperatureCycles& cycles;
    Dialogs& dialogs;
    const ModuleSettings& module;
    QString settingsFolder;
    const ImportController& importer; // the last imported list
    const SerialsUi& serials;         // the import frame's address and channel boxes, its free space
    const QLineEdit* txtStationID;    // the module the grid, and so the heat map, shows
    QWidget* owner;
};

// The windows a commissioning job adds beside the designed ones: the heat
// map (frmHeatMap, opened from the data window by cmdHeatMap) and the serial
// memory (frmMemory, opened by cmdMemory in the free space of Frame16; its
// verify against the last imported list also by cmdVerifyImport below
// "自动导入"). The heat map marks the data views' alarm limits.
class CommissioningWindows : public QObject {
    Q_OBJECT
public:
    explicit CommissioningWindows(const CommissioningLinks& links, QObject* parent = nullptr);
    ~CommissioningWindows() override;

    // Once the data views are made (at start-up): the heat map and its
    // button in the data window.
    void attachDataViews(DataViews& views);
    void setLimits(const AlarmLimits& limits);

    HeatMapWindow* heatMap() const { return m_heatMap; }
    MemoryWindow* memory() const { return m_memory; }
    const AlarmLimits& limits() const { return m_limits; }

private:
    CommissioningLinks m_links;
    AlarmLimits m_limits;
    std::unique_ptr<DialogFileChooser> m_files;
    MemoryWindow* m_memory = nullptr;
    HeatMapWindow* m_heatMap = nullptr;
};

} // namespace kx
