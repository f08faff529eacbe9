/*
 * Drives one serial port from the widgets of its frame and reports the outcome in PortOpenFlag and
 * in the label. A chosen row, the open button and the save button all go through selectPort, which
 * closes the port and selects COM(row + 1), and then openPort, which records why an open failed.
 * When the device is lost, the reconnect watch takes over until it reports the device back or
 * endWait stops it. The label is worked out afresh from the port, the watch and the recorded
 * failure, so those must be up to date before updateDeviceLabel is called.
 */
#include "ui/shell/statusview.h"
#include "ui/settings/portcontroller.h"

#include "core/common/atomicfile.h"
#include "core/protocol/linetiming.h"
#include "core/settings/settingsfile.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/listcombo.h"
#include "ui/shell/portflag.h"
#include "ui/shell/texts.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace kx {

namespace {

// Upper bound for the rows that get a tool tip. It matches the COM1 to COM25 list built for
// Combo1.
constexpr int kPortRows = 25;

// The adapter as the system lists it: maker, product, serial number.
QString AdapterText(const std::optional<SystemPort>& listed)
{
    if (!listed)
        return QString();
    QStringList names;
    // Equal names are given once: maker "ABC" and product "ABC" yield "ABC", not "ABC ABC".
    for (const QString& name : {listed->manufacturer.trimmed(), listed->product.trimmed()}) {
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    QStringList parts{names.join(QLatin1Char(' '))};
    if (!listed->serialNumber.isEmpty())
        parts << QStringLiteral("序列号 %1").arg(listed->serialNumber);
    // With both names blank the first part is an empty string; without this a lone serial number
    // would start with a comma.
    parts.removeAll(QString());
    return parts.join(QStringLiteral("，"));
}

// Why an open failed, in plain words.
QString FailureText(CommPort::OpenFailure failure, const QString& systemWords)
{
    switch (failure) {
    case CommPort::OpenFailure::PermissionDenied:
#ifdef Q_OS_WIN
        // On Windows this return comes first, so the advice about the dialout group is reached on
        // other systems only.
        return QStringLiteral("无权限：%1").arg(systemWords);
#endif
        return QStringLiteral("无权限：请将当前用户加入 dialout 组后重新登录");
    case CommPort::OpenFailure::Busy:
        return QStringLiteral("被其他程序占用");
    case CommPort::OpenFailure::Missing:
        return QStringLiteral("设备不存在");
    default:
        return systemWords.isEmpty() ? QStringLiteral("无法打开") : QStringLiteral("无法打开：%1").arg(systemWords);
    }
}

// The port's state, then what it stands for.
QString JoinLines(const QString& first, const QString& second)
{
    return second.isEmpty() ? first : first + QStringLiteral("　") + second;
}

QString JoinParts(const QString& first, const QString& second)
{
    return second.isEmpty() ? first : first + QStringLiteral("，") + second;
}

} // namespace

// m_links holds references, so the port, dialogs, status view, settings and flag must outlive this
// controller; only the folder name is copied. Nothing is opened until StartUp is called.
PortController::PortController(const PortLinks& links, const SettingsUi& ui, QObject* parent)
    : QObject(parent)
    , m_links(links)
    , m_ui(ui)
    , m_watch(links.port)
{
    connect(m_ui.cmdOpenComm, &QPushButton::clicked, this, &PortController::OpenClicked);
    connect(m_ui.cmdCloseComm, &QPushButton::clicked, this, &PortController::CloseClicked);
    connect(m_ui.cmdCom, &QPushButton::clicked, this, &PortController::SaveClicked);
    connect(m_ui.Combo1, &ListCombo::rowChosen, this, &PortController::ChooseRow);
    connect(m_ui.Combo1, &QComboBox::editTextChanged, this, &PortController::updateDeviceLabel);
    connect(m_ui.Combo1, &ListCombo::popupAboutToShow, this, &PortController::refreshDevices);
    connect(&m_links.port, &CommPort::portLost, this, &PortController::portLost);
    connect(&m_links.port, &CommPort::openChanged, this, &PortController::updateDeviceLabel);
    connect(&m_watch, &ReconnectWatch::reconnected, this, &PortController::reconnected);
}

void PortController::StartUp()
{
    CommPort& port = m_links.port;
    port.setCommPort(m_links.comm.PortNumber);
    // ChooseRow leaves the baud rate alone, so the stored rate has to be in the line settings
    // before the open below. A stored rate that is not in Combo2 still goes to the port; the list
    // then gets no new selection.
    port.setSettings(LineSettingsText(m_links.comm.BaudRate));

    for (int row = 0; row < m_ui.Combo2->count(); ++row) {
        if (m_ui.Combo2->itemText(row).toInt() == m_links.comm.BaudRate) {
            m_ui.Combo2->selectRow(row);
            break;
        }
    }

    const QString wanted = QStringLiteral("COM%1").arg(m_links.comm.PortNumber);
    for (int row = 0; row < m_ui.Combo1->count(); ++row) {
        if (m_ui.Combo1->itemText(row) == wanted) {
            m_ui.Combo1->selectRow(row);
            ChooseRow(row);
            break;
        }
    }
    // Set whether or not the stored port was found in the list and opened, so the flag alone does
    // not prove an open port; portOpen() does.
    m_links.flag.PortOpenFlag = true;
    updateDeviceLabel();
}

int PortController::chosenBaud() const
{
    const int row = m_ui.Combo2->selectedRow();
    // Without a selected row the first entry counts, which is 4800 in the list built for Combo2.
    return m_ui.Combo2->itemText(row >= 0 ? row : 0).toInt();
}

void PortController::selectPort(int row, bool takeBaud)
{
    // The operator's choice ends any wait for a lost device.
    endWait();
    // The label shows a recorded failure as long as its port number matches, so an old one must go
    // before the same port is tried again.
    m_failure = CommPort::OpenFailure::None;
    CommPort& port = m_links.port;
    if (port.portOpen())
        port.setPortOpen(false);
    // Rows count from 0 and ports from 1: row 3 is COM4, and -1 for no selection gives 0.
    port.setCommPort(row + 1);
    // A mere choice from the list changes neither PortNumber nor BaudRate; the open and save
    // buttons take both over.
    if (takeBaud) {
        m_links.comm.PortNumber = port.commPort();
        m_links.comm.BaudRate = chosenBaud();
        port.setSettings(LineSettingsText(m_links.comm.BaudRate));
    }
}

bool PortController::openPort()
{
    CommPort& port = m_links.port;
    if (port.setPortOpen(true))
        return true;
    // A port that stands for no device says so by itself.
    if (port.lastOpenFailure() != CommPort::OpenFailure::NoDevice) {
        // The number is kept with the cause because the label may move on to another row, whose
        // port must not be shown with this failure.
        m_failedPort = port.commPort();
        m_failure = port.lastOpenFailure();
        m_failureWords = port.lastError();
    }
    return false;
}

void PortController::openSelected()
{
    // The result is not used here: the flag goes true either way, whereas OpenClicked sets it
    // false and shows a message.
    openPort();
    m_links.flag.PortOpenFlag = true;
    updateDeviceLabel();
}

void PortController::OpenClicked()
{
    const int row = m_ui.Combo1->selectedRow();
    selectPort(row, true);
    // The row is tested first, so no open is tried when nothing is selected.
    if (row < 0 || !openPort()) {
        m_links.flag.PortOpenFlag = false;
        updateDeviceLabel();
        m_links.dialogs.message(QStringLiteral("请检查串口端口,串口端口%1无法打开!").arg(row + 1), SystemNoticeTitle());
        return;
    }
    m_links.flag.PortOpenFlag = true;
    updateDeviceLabel();
}

void PortController::endWait()
{
    // Asked before stop() ends the wait. The result line is cleared only if a wait was running, so
    // that a text from elsewhere stays in place.
    if (m_watch.watching())
        m_links.status.showResultLine(QString(), false);
    m_watch.stop();
}

void PortController::CloseClicked()
{
    endWait();
    // The port may be closed already, for instance during a wait; the label must still drop its
    // waiting text, while PortOpenFlag keeps its value.
    if (!m_links.port.portOpen())
        return updateDeviceLabel();
    m_links.port.setPortOpen(false);
    m_links.flag.PortOpenFlag = false;
    updateDeviceLabel();
}

void PortController::ChooseRow(int row)
{
    selectPort(row, false);
    openSelected();
}

void PortController::SaveClicked()
{
    selectPort(m_ui.Combo1->selectedRow(), true);
    // A port that fails to open does not prevent the save. If writing the file fails, the newly
    // selected port and the values in memory stay as they are.
    openSelected();
    const QString path = QDir(m_links.settingsFolder).filePath(QString::fromLatin1(CommSettingsFileName()));
    const QByteArray line = SettingsLine({double(m_links.comm.PortNumber), double(m_links.comm.BaudRate)});
    if (const Status written = WriteFileReplacing(path, line); !written)
        return m_links.dialogs.tell(written.refusal());
    m_links.dialogs.message(QStringLiteral("串口设置保存成功"), SystemNoticeTitle());
}

void PortController::portLost()
{
    // Nothing is sent while the device is away: every sender finds the port
    // closed, and the single-channel cycle also finds PortOpenFlag false.
    m_links.flag.PortOpenFlag = false;
    m_links.status.showLight(Light::Red);
    // Started ahead of the label update, because the label asks watching() to decide on its
    // waiting text.
    m_watch.start();
    updateDeviceLabel();
    // Said where the operator works, on every page.
    m_links.status.showResultLine(
        QStringLiteral("COM%1 已断开，等待重新连接…").arg(m_links.port.commPort()), true);
}

void PortController::reconnected()
{
    // A cycle that was running goes on with its next tick.
    m_links.flag.PortOpenFlag = true;
    updateDeviceLabel();
    m_links.status.showResultLine(QStringLiteral("COM%1 已重新连接").arg(m_links.port.commPort()), false);
}

QString PortController::deviceLabelText() const
{
    const CommPort& port = m_links.port;
    const bool open = port.portOpen();
    const bool waiting = m_watch.watching();
    // An open or awaited port is described even when another row is selected; otherwise the label
    // follows the selection, and no selection gives -1 + 1 = 0, which is caught below.
    const int n = (open || waiting) ? port.commPort() : m_ui.Combo1->selectedRow() + 1;
    if (n < 1)
        return QStringLiteral("未从列表中选择串口");
    const QString device = (open || waiting) ? port.device() : port.deviceFor(n);
    if (device.isEmpty())
        return QStringLiteral("COM%1：本机没有对应的串口设备").arg(n);
    const QString where = QStringLiteral("COM%1 = %2").arg(n).arg(QDir::toNativeSeparators(device));
    // The adapter is not looked up while its device is away; the serial number comes from the
    // watch instead.
    if (waiting) {
        const QString serial = m_watch.serialNumber();
        return JoinLines(QStringLiteral("已断开，等待重新连接…"),
                         JoinParts(where, serial.isEmpty() ? QString() : QStringLiteral("序列号 %1").arg(serial)));
    }
    const QString adapter = AdapterText(port.describe(device));
    if (open)
        return JoinLines(QStringLiteral("%1（已打开）").arg(where), adapter);
    // A device that was missing and is there now is no longer explained by
    // its failure; the others stand until the next open.
    const bool failed = m_failure != CommPort::OpenFailure::None && m_failedPort == n
        && !(m_failure == CommPort::OpenFailure::Missing && port.deviceExists(device));
    if (failed)
        return JoinLines(FailureText(m_failure, m_failureWords), JoinParts(where, adapter));
    return JoinLines(QStringLiteral("%1（未打开）").arg(where), adapter);
}

void PortController::updateDeviceLabel()
{
    const QString text = deviceLabelText();
    m_ui.lblDevice->setText(text);
    // The system's own words, when it gave any, for whoever looks closer.
    const QString words = m_links.port.portOpen() ? QString() : m_links.port.lastError();
    m_ui.lblDevice->setToolTip(words.isEmpty() ? text : text + QLatin1Char('\n') + words);
}

// Runs each time the list is about to drop down, so the tips follow adapters plugged in or removed
// since the last time.
void PortController::refreshDevices()
{
    // Read once and searched for each row, so all tips describe the same moment.
    const QList<SystemPort> listed = m_links.port.systemPorts();
    const QStringList devices = m_links.port.devicesFor(qMin(kPortRows, m_ui.Combo1->count()));
    for (int row = 0; row < devices.size(); ++row) {
        const QString& device = devices.at(row);
        const QString tip = device.isEmpty()
            ? QStringLiteral("本机没有对应的串口设备")
            : JoinParts(QDir::toNativeSeparators(device), AdapterText(FindSystemPort(listed, device)));
        m_ui.Combo1->setItemData(row, tip, Qt::ToolTipRole);
    }
    updateDeviceLabel();
}

} // namespace kx
