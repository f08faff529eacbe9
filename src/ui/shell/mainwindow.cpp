#include "ui/shell/mainwindow.h"

#include "core/monitor/linkmonitor.h"
#include "core/settings/modulelist.h"
#include "core/settings/settingsfile.h"
#include "link/serialcommport.h"
#include "link/linkmaster.h"
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/acquisition/displaygrid.h"
#include "ui/config/addresscontroller.h"
#include "ui/data/dataviews.h"
#include "ui/monitor/monitorwindow.h"
#include "ui/serials/importcontroller.h"
#include "ui/serials/observationwindow.h"
#include "ui/serials/serialfiledialog.h"
#include "ui/serials/serialnumbercontroller.h"
#include "ui/settings/busscanwindow.h"
#include "ui/settings/modulesettingscontroller.h"
#include "ui/settings/portcontroller.h"
#include "ui/shell/aboutpage.h"
#include "ui/shell/controls.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/requestpreamble.h"
#include "ui/shell/commissioning.h"
#include "ui/shell/statusview.h"
#include "ui/shell/tabcontrol.h"
#include "ui/shell/texts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace kx {

MainWindow::MainWindow(const Options& options, QWidget* parent)
    : QWidget(parent)
    , m_settingsFolder(options.programFolder)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(WindowCaption());
    // The designed window is 15765 x 11115 twips; that is its inside here, so
    // the status frame at its foot stands whole whatever frame the window
    // manager draws around it.
    setFixedSize(TwipsToPixels(15765), TwipsToPixels(11115));
    // The screen the window opens on, settled now: until the window is
    // made, each of its thousands of controls would look it up again from
    // the window's position whenever it asks for its font or resolution.
    setScreen(screen());
    // Frames draw their caption on the border line, as the designed frames
    // do: their style (FrameStyle, given by MakeFrame) does it.

    if (!options.port)
        m_ownPort = std::make_unique<SerialCommPort>(m_settingsFolder);
    m_port = options.port ? options.port : m_ownPort.get();
    if (!options.dialogs)
        m_ownDialogs = std::make_unique<WidgetDialogs>(this);
    m_dialogs = options.dialogs ? options.dialogs : m_ownDialogs.get();

    buildPages();
    createControllers();
    m_tabs->setCurrentIndex(2);
}

MainWindow::~MainWindow()
{
    // The monitor's window goes before the monitor its tables show, the
    // scan's before the link it sends through.
    delete m_monitorWindow;
    delete m_busScanWindow;
}

void MainWindow::buildPages()
{
    m_tabs = new TabControl(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    PlaceTwips(m_tabs, 0, 0, 15645, 11295);
    QWidget* dataPage = m_tabs->addPage(QStringLiteral("数据查询"));
    QWidget* sensorPage = m_tabs->addPage(QStringLiteral("传感器操作"));
    QWidget* settingsPage = m_tabs->addPage(QStringLiteral("仪器设置"));
    QWidget* aboutPage = m_tabs->addPage(QStringLiteral("关于软件"));

    m_acquisitionUi = BuildAcquisitionPage(dataPage);
    m_grid.reset(m_acquisitionUi.grid);
    m_serialsUi = BuildSerialsPage(sensorPage);
    m_settingsUi = BuildSettingsPage(settingsPage);
    m_addressUi = BuildAddressFrame(settingsPage);
    BuildAboutPage(aboutPage, m_settingsFolder);
    m_status = std::make_unique<StatusView>(this, m_acquisitionUi.lights);
}

void MainWindow::createControllers()
{
    m_link = std::make_unique<LinkMaster>(*m_port);
    // The link monitor records from start-up, whether its window is open or not.
    m_linkMonitor = std::make_unique<LinkMonitor>();
    connect(m_link.get(), &LinkMaster::recorded, m_linkMonitor.get(), &LinkMonitor::record);
    m_monitorWindow = new MonitorWindow(*m_linkMonitor, *m_dialogs, m_settingsFolder, this);
    connect(m_status->cmdMonitor(), &QPushButton::clicked, m_monitorWindow, &MonitorWindow::open);
    m_observation = std::make_unique<ObservationWindow>(m_serialsUi.txtSn, m_serialsUi.txtShowID,
                                                        m_serialsUi.cmdClearSn);
    m_fileDialog = std::make_unique<SerialFileDialog>(*m_dialogs, m_settingsFolder);
    m_moduleList = std::make_unique<ModuleList>();
    m_acquisition = std::make_unique<AcquisitionController>(
        AcquisitionLinks{*m_link, *m_status, *m_dialogs, m_portFlag, m_module, *m_moduleList},
        m_acquisitionUi);
    // A cycle another page's sender stopped is said in the status frame, on
    // every page, until a cycle runs again.
    connect(m_acquisition.get(), &AcquisitionController::cycleStopped, this,
            [this] { m_status->setResultNote(QStringLiteral("循环已停止")); });
    connect(m_acquisition.get(), &AcquisitionController::cycleStarted, this,
            [this] { m_status->setResultNote(QString()); });
    m_preamble = std::make_unique<RequestPreamble>(*m_acquisition, *m_status, *m_dialogs);
    m_portController = std::make_unique<PortController>(
        PortLinks{*m_port, *m_dialogs, *m_status, m_comm, m_portFlag, m_settingsFolder}, m_settingsUi);
    ObservationText& window = m_observation->text();
    m_serialNumbers = std::make_unique<SerialNumberController>(
        SerialNumberLinks{*m_preamble, *m_acquisition, *m_link, *m_status, window, *m_fileDialog, m_module},
        m_serialsUi);
    m_import = std::make_unique<ImportController>(
        ImportLinks{*m_acquisition, *m_link, *m_status, window, *m_dialogs, *m_fileDialog, m_module},
        m_serialsUi);
    m_address = std::make_unique<AddressController>(
        *m_preamble, *m_link, *m_status, m_addressUi,
        AddressTargets{m_acquisitionUi.txtStationID, m_serialsUi.txtObjStationID, m_serialsUi.txtSta,
                       m_serialsUi.txtObjChnid});
    m_commissioning = std::make_unique<CommissioningWindows>(
        CommissioningLinks{*m_link, *m_acquisition, *m_dialogs, m_module, m_settingsFolder, *m_import, m_serialsUi,
                           m_acquisitionUi.txtStationID, this});
    m_moduleSettings = std::make_unique<ModuleSettingsController>(*m_dialogs, m_settingsFolder, m_settingsUi);
    m_busScanWindow = new BusScanWindow(
        BusScanLinks{*m_link, *m_status, *m_acquisition, *m_dialogs, *m_moduleList, m_settingsFolder,
                     m_settingsUi.txtModuleNum},
        this);
    connect(m_settingsUi.cmdScanBus, &QPushButton::clicked, m_busScanWindow, &BusScanWindow::open);
    // The window's objects, so they are found by name like its controls.
    for (QObject* part : std::initializer_list<QObject*>{m_acquisition.get(), m_import.get()})
        part->setParent(this);
}

void MainWindow::StartUp()
{
    loadSettings();
    showStartValues();
    m_grid->BuildDisplayGrid(m_module.ChannelCount, m_module.SensorsPerChannel);
    m_dataViews = std::make_unique<DataViews>(DataViewLinks{*m_acquisition, *m_grid, *m_dialogs, m_settingsFolder,
                                                            this, m_comm, m_module, *m_serialNumbers,
                                                            QCoreApplication::applicationVersion(),
                                                            *m_moduleList, *m_link},
                                              m_tabs->page(0));
    m_commissioning->attachDataViews(*m_dataViews);
    m_portController->StartUp();
}

void MainWindow::loadSettings()
{
    const QDir folder(m_settingsFolder);
    const auto comm = LoadCommSettings(folder.filePath(QString::fromLatin1(CommSettingsFileName())));
    m_comm = comm.values;
    if (comm.needsMessage())
        m_dialogs->tell(SettingsLoadMessage(QString::fromLatin1(CommSettingsFileName()), comm.reason, comm.replaced));
    const auto module = LoadModuleSettings(folder.filePath(QString::fromLatin1(ModuleSettingsFileName())));
    m_module = module.values;
    if (module.needsMessage())
        m_dialogs->tell(
            SettingsLoadMessage(QString::fromLatin1(ModuleSettingsFileName()), module.reason, module.replaced));
    const ModuleListLoad modules = LoadModuleList(folder.filePath(QString::fromLatin1(ModuleListFileName())));
    m_moduleList->setAddresses(modules.addresses);
    if (modules.needsMessage())
        m_dialogs->tell(ModuleListLoadMessage(modules));
}

void MainWindow::showStartValues()
{
    const QString address = QString::number(m_module.DefaultAddress);
    for (QLineEdit* box : {m_acquisitionUi.txtStationID, m_serialsUi.txtObjStationID, m_serialsUi.txtSta,
                           m_settingsUi.txtDoADDress, m_serialsUi.txtInputAddid, m_serialsUi.txtSearchAdd})
        box->setText(address);
    m_settingsUi.txtChnnelNum->setText(QString::number(m_module.ChannelCount));
    m_settingsUi.txtMaxofSensor->setText(QString::number(m_module.SensorsPerChannel));
    m_settingsUi.txtModuleNum->setText(QString::number(m_module.ModuleCount));
    m_acquisitionUi.txtDataLength->setText(QString::number(m_module.SensorsPerChannel));
    if (m_module.ChannelCount == 1) {
        m_serialsUi.txtObjChnid->setText(QStringLiteral("1"));
        m_serialsUi.txtChnId->setText(QStringLiteral("1"));
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Nothing is saved on the way out. Timers stop and every request still
    // waiting or on the line ends, so the program ends cleanly.
    m_acquisition->stopCycles();
    m_import->StopWrite();
    m_link->cancelAll();
    event->accept();
}

} // namespace kx
