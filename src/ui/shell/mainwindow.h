#pragma once
#include "core/settings/settingsfile.h"
#include "ui/acquisition/acquisitionpage.h"
#include "ui/config/addressframe.h"
#include "ui/serials/serialspage.h"
#include "ui/settings/settingspage.h"
#include "ui/shell/portflag.h"

#include <QWidget>
#include <memory>

namespace kx {

class AcquisitionController;
class CommissioningWindows;
class AddressController;
class BusScanWindow;
class CommPort;
class DataViews;
class Dialogs;
class DisplayGrid;
class ImportController;
class LinkMonitor;
class ModuleList;
class ModuleSettingsController;
class MonitorWindow;
class ObservationWindow;
class PortController;
class RequestPreamble;
class SerialFileDialog;
class SerialNumberController;
class StatusView;
class TabControl;
class LinkMaster;

// frmMain: the one window. It owns all state, builds the four pages and the
// status frame, hands each controller what it uses, and runs the start-up
// sequence.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // The settings folder: comm.set, ModSet.set, txt/, records/, dev/COMn
        // (beside the program, the user's data folder, or --settings DIR).
        QString programFolder;
        CommPort* port = nullptr;   // nullptr: the real serial port; else not owned
        Dialogs* dialogs = nullptr; // nullptr: real message boxes; else not owned
    };

    explicit MainWindow(const Options& options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence: settings files, values into the boxes, the
    // display grid, the port start-up. Runs once, before the window is shown.
    void StartUp();

    TabControl* tabs() const { return m_tabs; }
    const CommSettings& commSettings() const { return m_comm; }
    const ModuleSettings& moduleSettings() const { return m_module; }
    PortFlag& portFlag() { return m_portFlag; }
    CommPort& port() const { return *m_port; }
    LinkMaster& link() const { return *m_link; }
    StatusView& status() const { return *m_status; }
    DisplayGrid& grid() const { return *m_grid; }
    ObservationWindow& observation() const { return *m_observation; }
    SerialFileDialog& serialFileDialog() const { return *m_fileDialog; }
    PortController* portController() const { return m_portController.get(); }
    AcquisitionController* acquisition() const { return m_acquisition.get(); }
    SerialNumberController* serialNumbers() const { return m_serialNumbers.get(); }
    ImportController* importer() const { return m_import.get(); }
    AddressController* address() const { return m_address.get(); }
    DataViews* dataViews() const { return m_dataViews.get(); } // made by StartUp
    CommissioningWindows* commissioning() const { return m_commissioning.get(); }
    LinkMonitor& linkMonitor() const { return *m_linkMonitor; }
    MonitorWindow* monitorWindow() const { return m_monitorWindow; }
    BusScanWindow* busScanWindow() const { return m_busScanWindow; }
    // The modules a round of every module reads (ModList.set).
    ModuleList& moduleList() const { return *m_moduleList; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPages();
    void createControllers();
    void loadSettings();
    void showStartValues();

    QString m_settingsFolder;
    CommSettings m_comm;     // PortNumber, BaudRate
    ModuleSettings m_module; // start-up values; ChannelCount and SensorsPerChannel stay for the run
    PortFlag m_portFlag;
    std::unique_ptr<CommPort> m_ownPort;
    CommPort* m_port = nullptr;
    std::unique_ptr<Dialogs> m_ownDialogs;
    Dialogs* m_dialogs = nullptr;

    TabControl* m_tabs = nullptr;
    AcquisitionUi m_acquisitionUi;
    SerialsUi m_serialsUi;
    SettingsUi m_settingsUi;
    AddressUi m_addressUi;

    // Declared in the order they depend on each other: each is destroyed
    // before what it uses.
    std::unique_ptr<DisplayGrid> m_grid;
    std::unique_ptr<StatusView> m_status;
    std::unique_ptr<LinkMonitor> m_linkMonitor;
    std::unique_ptr<ModuleList> m_moduleList;
    std::unique_ptr<LinkMaster> m_link;
    std::unique_ptr<ObservationWindow> m_observation;
    std::unique_ptr<SerialFileDialog> m_fileDialog;
    std::unique_ptr<AcquisitionController> m_acquisition;
    std::unique_ptr<RequestPreamble> m_preamble;
    std::unique_ptr<PortController> m_portController;
    std::unique_ptr<SerialNumberController> m_serialNumbers;
    std::unique_ptr<ImportController> m_import;
    std::unique_ptr<AddressController> m_address;
    std::unique_ptr<ModuleSettingsController> m_moduleSettings;
    std::unique_ptr<DataViews> m_dataViews;
    std::unique_ptr<CommissioningWindows> m_commissioning;
    MonitorWindow* m_monitorWindow = nullptr; // a child window of this one
    BusScanWindow* m_busScanWindow = nullptr; // a child window of this one
};

} // namespace kx
