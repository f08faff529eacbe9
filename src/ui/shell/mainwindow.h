#pragma once
#include "ui/acquisition/acquisitionpage.h"
#include "ui/settings/settingspage.h"
#include "ui/shell/toolcontext.h"
#include "ui/config/addressframe.h"
#include "ui/serials/serialspage.h"

#include <QWidget>
#include <memory>

namespace kx {

class AcquisitionController;
class AddressController;
class CommPort;
class Dialogs;
class DisplayGrid;
class ImportController;
class ObservationWindow;
class PortController;
class SerialNumberController;
class StatusView;
class TabControl;
class Transaction;

// frmMain: the one window. It owns all state, builds the four pages and the
// status frame, and runs the start-up sequence.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString programFolder;  // where the settings files and dev/COMn are
        CommPort* port = nullptr;      // nullptr: the real serial port; else not owned
        Dialogs* dialogs = nullptr;    // nullptr: real message boxes; else not owned
    };

    explicit MainWindow(const Options& options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence: settings files, values into the boxes, the
    // display grid, the port start-up. Runs once, before the window is shown.
    void StartUp();

    // cmdSaveSet: checks the module settings and writes ModSet.set.
    void SaveModuleSettings();

    ToolContext& context() { return m_ctx; }
    TabControl* tabs() const { return m_tabs; }
    const AcquisitionUi& acquisitionUi() const { return m_acquisitionUi; }
    const SerialsUi& serialsUi() const { return m_serialsUi; }
    const SettingsUi& settingsUi() const { return m_settingsUi; }
    const AddressUi& addressUi() const { return m_addressUi; }
    PortController* portController() const { return m_portController; }
    AcquisitionController* acquisition() const { return m_acquisition; }
    SerialNumberController* serialNumbers() const { return m_serialNumbers; }
    ImportController* importer() const { return m_import; }
    AddressController* address() const { return m_address; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void loadSettings();
    void showStartValues();

    ToolContext m_ctx;
    std::unique_ptr<CommPort> m_ownPort;
    std::unique_ptr<Dialogs> m_ownDialogs;
    std::unique_ptr<StatusView> m_status;
    std::unique_ptr<Transaction> m_transaction;
    std::unique_ptr<DisplayGrid> m_grid;
    TabControl* m_tabs = nullptr;
    AcquisitionUi m_acquisitionUi;
    SerialsUi m_serialsUi;
    SettingsUi m_settingsUi;
    AddressUi m_addressUi;
    ObservationWindow* m_observation = nullptr;
    PortController* m_portController = nullptr;
    AcquisitionController* m_acquisition = nullptr;
    SerialNumberController* m_serialNumbers = nullptr;
    ImportController* m_import = nullptr;
    AddressController* m_address = nullptr;
};

} // namespace kx
