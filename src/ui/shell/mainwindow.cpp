#include "ui/shell/mainwindow.h"

#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/acquisition/displaygrid.h"
#include "ui/shell/aboutpage.h"
#include "ui/shell/controls.h"
#include "ui/shell/dialogs.h"
#include "ui/settings/portcontroller.h"
#include "ui/shell/statusview.h"
#include "ui/shell/tabcontrol.h"
#include "ui/shell/texts.h"
#include "ui/config/addresscontroller.h"
#include "link/eventwait.h"
#include "link/serialcommport.h"
#include "link/transaction.h"
#include "ui/serials/importcontroller.h"
#include "ui/serials/observationwindow.h"
#include "ui/serials/serialnumbercontroller.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace kx {

namespace {
QTimer* MakeTimer(QObject* parent, const QString& name)
{
    auto* timer = new QTimer(parent);
    timer->setObjectName(name);
    return timer;
}
} // namespace

MainWindow::MainWindow(const Options& options, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(WindowCaption());
    // The designed window is 15765 x 11115 twips; that is its inside here, so
    // the status frame at its foot stands whole whatever frame the window
    // manager draws around it.
    setFixedSize(TwipsToPixels(15765), TwipsToPixels(11115));
    // Frames draw their caption on the border line, as the designed frames do.
    setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 7px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 7px; padding: 0 2px; }"));

    m_ctx.programFolder = options.programFolder;
    if (options.port) {
        m_ctx.port = options.port;
    } else {
        m_ownPort = std::make_unique<SerialCommPort>(options.programFolder);
        m_ctx.port = m_ownPort.get();
    }
    if (options.dialogs) {
        m_ctx.dialogs = options.dialogs;
    } else {
        m_ownDialogs = std::make_unique<WidgetDialogs>(this);
        m_ctx.dialogs = m_ownDialogs.get();
    }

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
    BuildAboutPage(aboutPage);

    m_status = std::make_unique<StatusView>(this, m_acquisitionUi.lights);
    m_transaction = std::make_unique<Transaction>(*m_ctx.port, *m_status);
    m_observation = new ObservationWindow(m_serialsUi.txtSn, m_serialsUi.txtShowID,
                                          m_serialsUi.cmdClearSn, this);

    m_ctx.status = m_status.get();
    m_ctx.transaction = m_transaction.get();
    m_ctx.grid = m_grid.get();
    m_ctx.observation = m_observation;
    m_ctx.Timer2 = MakeTimer(this, QStringLiteral("Timer2"));
    m_ctx.Timer7 = MakeTimer(this, QStringLiteral("Timer7"));
    m_ctx.Timer5 = MakeTimer(this, QStringLiteral("Timer5"));

    m_portController = new PortController(m_ctx, m_settingsUi, this);
    m_acquisition = new AcquisitionController(m_ctx, m_acquisitionUi, this);
    m_serialNumbers = new SerialNumberController(m_ctx, m_serialsUi, this);
    m_import = new ImportController(m_ctx, m_serialsUi, this);
    m_address = new AddressController(
        m_ctx, m_addressUi,
        AddressTargets{m_acquisitionUi.txtStationID, m_serialsUi.txtObjStationID, m_serialsUi.txtSta,
                       m_serialsUi.txtObjChnid},
        this);
    connect(m_settingsUi.cmdSaveSet, &QPushButton::clicked, this, &MainWindow::SaveModuleSettings);

    m_tabs->setCurrentIndex(2);
}

MainWindow::~MainWindow()
{
    // Children that point into the grid and the transaction go first.
    delete m_address;
    delete m_import;
    delete m_serialNumbers;
    delete m_acquisition;
    delete m_portController;
}

void MainWindow::StartUp()
{
    loadSettings();
    showStartValues();
    m_grid->BuildDisplayGrid(m_ctx.module.ChannelCount, m_ctx.module.SensorsPerChannel);
    m_portController->StartUp();
}

void MainWindow::loadSettings()
{
    const QDir folder(m_ctx.programFolder);
    const auto comm = LoadCommSettings(folder.filePath(QString::fromLatin1(CommSettingsFileName())));
    m_ctx.comm = comm.values;
    if (comm.needsMessage())
        m_ctx.message(SettingsLoadMessage(QString::fromLatin1(CommSettingsFileName()), comm.reason, comm.replaced));
    const auto module = LoadModuleSettings(folder.filePath(QString::fromLatin1(ModuleSettingsFileName())));
    m_ctx.module = module.values;
    if (module.needsMessage())
        m_ctx.message(SettingsLoadMessage(QString::fromLatin1(ModuleSettingsFileName()), module.reason,
                                          module.replaced));
}

void MainWindow::showStartValues()
{
    const QString address = QString::number(m_ctx.module.DefaultAddress);
    for (QLineEdit* box : {m_acquisitionUi.txtStationID, m_serialsUi.txtObjStationID, m_serialsUi.txtSta,
                           m_settingsUi.txtDoADDress, m_serialsUi.txtInputAddid, m_serialsUi.txtSearchAdd})
        box->setText(address);
    m_settingsUi.txtChnnelNum->setText(QString::number(m_ctx.module.ChannelCount));
    m_settingsUi.txtMaxofSensor->setText(QString::number(m_ctx.module.SensorsPerChannel));
    m_settingsUi.txtModuleNum->setText(QString::number(m_ctx.module.ModuleCount));
    m_acquisitionUi.txtDataLength->setText(QString::number(m_ctx.module.SensorsPerChannel));
    if (m_ctx.module.ChannelCount == 1) {
        m_serialsUi.txtObjChnid->setText(QStringLiteral("1"));
        m_serialsUi.txtChnId->setText(QStringLiteral("1"));
    }
}

void MainWindow::SaveModuleSettings()
{
    const ModuleSave save = CheckModuleSettings(m_settingsUi.txtDoADDress->text(), m_settingsUi.txtChnnelNum->text(),
                                                m_settingsUi.txtMaxofSensor->text(), m_settingsUi.txtModuleNum->text());
    for (const QString& text : save.messages)
        m_ctx.message(text);
    if (!save.line)
        return;
    const QString path = QDir(m_ctx.programFolder).filePath(QString::fromLatin1(ModuleSettingsFileName()));
    QString reason;
    if (!WriteFileReplacing(path, *save.line, &reason)) {
        m_ctx.message(SettingsWriteFailedMessage(path, reason));
        return;
    }
    m_ctx.dialogs->message(QStringLiteral("设备初始设置保存成功"), SystemNoticeTitle());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Nothing is saved on the way out. Timers stop and any wait under way
    // ends, so a read or pass in progress unwinds and the program ends cleanly.
    m_ctx.Timer2->stop();
    m_ctx.Timer7->stop();
    m_ctx.Timer5->stop();
    EventWait::abortAll();
    event->accept();
}

} // namespace kx
