#pragma once
#include "core/config/foundmodules.h"
#include "ops/busscan.h"

#include <QString>
#include <QWidget>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace kx {

class Dialogs;
class ModuleList;
class StatusView;
class TemperatureCycles;

// What the bus scan uses of the window.
struct BusScanLinks {
    LinkMaster& link;
    StatusView& status;        // the scan's outcome goes into its result line
    TemperatureCycles& cycles; // stopped before a scan
    Dialogs& dialogs;
    ModuleList& modules;    // the modules in use, replaced by "使用这些模块"
    QString settingsFolder; // where ModSet.set is: the module list goes beside it
    QLineEdit* txtModuleNum;
};

// frmBusScan, "扫描总线" (opened by cmdScanBus on the page "仪器设置"): the
// address range (txtScanFirst, txtScanLast), cmdScanStart and cmdScanStop,
// the progress bar prgScan with the address being tried and the time left,
// and tblModules, the modules that answered. cmdUseModules "使用这些模块"
// keeps their addresses as the module list (ModList.set beside ModSet.set)
// and puts their count into txtModuleNum.
class BusScanWindow : public QWidget {
    Q_OBJECT
public:
    BusScanWindow(const BusScanLinks& links, QWidget* owner);

    // Opens the window, or brings it to the front.
    void open();

    // cmdScanStart: checks the range, stops the temperature cycles and
    // starts the scan.
    void startScan();
    // cmdScanStop.
    void stopScan();
    // cmdUseModules.
    void useModules();

    const FoundModulesModel& found() const { return m_found; }
    bool scanning() const { return m_scanner.running(); }

protected:
    // Closing the window ends a scan under way.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void showScanning(bool scanning);
    void showEnd(BusScan::End end, int lastAddress);

    BusScanLinks m_links;
    BusScan m_scanner;
    FoundModulesModel m_found;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_last = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_use = nullptr;
    QProgressBar* m_progress = nullptr;
    QTableView* m_table = nullptr;
};

} // namespace kx
