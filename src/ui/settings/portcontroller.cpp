#include "ui/settings/portcontroller.h"

#include "ui/shell/dialogs.h"
#include "ui/shell/listcombo.h"
#include "core/settings/settingsfile.h"
#include "ui/shell/statusview.h"
#include "ui/shell/texts.h"
#include "ui/shell/toolcontext.h"
#include "link/commport.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace kx {

namespace {
QString LineSettings(int baud)
{
    return QStringLiteral("%1,N,8,1").arg(baud);
}
} // namespace

PortController::PortController(ToolContext& context, const SettingsUi& ui, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_ui(ui)
{
    connect(m_ui.cmdOpenComm, &QPushButton::clicked, this, &PortController::OpenClicked);
    connect(m_ui.cmdCloseComm, &QPushButton::clicked, this, &PortController::CloseClicked);
    connect(m_ui.cmdCom, &QPushButton::clicked, this, &PortController::SaveClicked);
    connect(m_ui.Combo1, &ListCombo::rowChosen, this, &PortController::ChooseRow);
    connect(m_ui.Combo1, &QComboBox::editTextChanged, this, &PortController::updateDeviceLabel);
    connect(m_ctx.port, &CommPort::portLost, this, &PortController::portLost);
    connect(m_ctx.port, &CommPort::openChanged, this, &PortController::updateDeviceLabel);
}

void PortController::StartUp()
{
    CommPort& port = *m_ctx.port;
    port.setCommPort(m_ctx.comm.PortNumber);
    port.PortSetUp();
    port.setSettings(LineSettings(m_ctx.comm.BaudRate));

    for (int row = 0; row < m_ui.Combo2->count(); ++row) {
        if (m_ui.Combo2->itemText(row).toInt() == m_ctx.comm.BaudRate) {
            m_ui.Combo2->selectRow(row);
            break;
        }
    }

    const QString wanted = QStringLiteral("COM%1").arg(m_ctx.comm.PortNumber);
    for (int row = 0; row < m_ui.Combo1->count(); ++row) {
        if (m_ui.Combo1->itemText(row) == wanted) {
            m_ui.Combo1->selectRow(row);
            ChooseRow(row);
            break;
        }
    }
    m_ctx.PortOpenFlag = true;
    updateDeviceLabel();
}

int PortController::chosenBaud() const
{
    const int row = m_ui.Combo2->selectedRow();
    return m_ui.Combo2->itemText(row >= 0 ? row : 0).toInt();
}

void PortController::OpenClicked()
{
    CommPort& port = *m_ctx.port;
    if (port.portOpen())
        port.setPortOpen(false);
    const int row = m_ui.Combo1->selectedRow();
    port.setCommPort(row + 1);
    m_ctx.comm.PortNumber = port.commPort();
    m_ctx.comm.BaudRate = chosenBaud();
    port.setSettings(LineSettings(m_ctx.comm.BaudRate));
    port.PortSetUp();
    m_lostReason.clear();
    if (row < 0 || !port.setPortOpen(true)) {
        m_ctx.PortOpenFlag = false;
        updateDeviceLabel();
        m_ctx.dialogs->message(QStringLiteral("请检查串口端口,串口端口%1无法打开!").arg(row + 1),
                               SystemNoticeTitle());
        return;
    }
    m_ctx.PortOpenFlag = true;
    updateDeviceLabel();
}

void PortController::CloseClicked()
{
    if (!m_ctx.port->portOpen())
        return;
    m_ctx.port->setPortOpen(false);
    m_ctx.PortOpenFlag = false;
    updateDeviceLabel();
}

void PortController::ChooseRow(int row)
{
    CommPort& port = *m_ctx.port;
    if (port.portOpen())
        port.setPortOpen(false);
    port.setCommPort(row + 1);
    if (port.portOpen()) {
        m_ctx.dialogs->message(QStringLiteral("所选的串行端口已被其他设备所使用!"), SystemInfoTitle(),
                               Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
        return;
    }
    m_lostReason.clear();
    port.setPortOpen(true); // a port that cannot be opened is passed over
    port.OpenOnComm();
    m_ctx.PortOpenFlag = true;
    updateDeviceLabel();
}

void PortController::SaveClicked()
{
    CommPort& port = *m_ctx.port;
    if (port.portOpen())
        port.setPortOpen(false);
    port.setCommPort(m_ui.Combo1->selectedRow() + 1);
    m_ctx.comm.PortNumber = port.commPort();
    m_ctx.comm.BaudRate = chosenBaud();
    port.setSettings(LineSettings(m_ctx.comm.BaudRate));
    if (port.portOpen()) {
        m_ctx.dialogs->message(QStringLiteral("所选的串行端口已被其他设备所使用!"), SystemInfoTitle(),
                               Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
        return;
    }
    m_lostReason.clear();
    port.setPortOpen(true);
    port.OpenOnComm();
    m_ctx.PortOpenFlag = true;
    updateDeviceLabel();

    const QString path = QDir(m_ctx.programFolder).filePath(QString::fromLatin1(CommSettingsFileName()));
    QString reason;
    if (!WriteFileReplacing(path, SettingsLine({double(m_ctx.comm.PortNumber), double(m_ctx.comm.BaudRate)}),
                            &reason)) {
        m_ctx.message(SettingsWriteFailedMessage(path, reason));
        return;
    }
    m_ctx.dialogs->message(QStringLiteral("串口设置保存成功"), SystemNoticeTitle());
}

void PortController::portLost(const QString& reason)
{
    m_lostReason = reason;
    m_ctx.PortOpenFlag = false;
    m_ctx.status->showLight(Light::Red);
    updateDeviceLabel();
}

QString PortController::deviceLabelText() const
{
    const CommPort& port = *m_ctx.port;
    const int n = port.portOpen() ? port.commPort() : m_ui.Combo1->selectedRow() + 1;
    if (n < 1)
        return QStringLiteral("未从列表中选择串口");
    const QString device = port.deviceFor(n);
    if (device.isEmpty())
        return QStringLiteral("COM%1：本机没有对应的串口设备").arg(n);
    const QString name = QDir::toNativeSeparators(device);
    if (port.portOpen())
        return QStringLiteral("COM%1 = %2（已打开）").arg(n).arg(name);
    if (!m_lostReason.isEmpty())
        return QStringLiteral("COM%1 = %2（连接中断，已关闭：%3）").arg(n).arg(name, m_lostReason);
    return QStringLiteral("COM%1 = %2（未打开）").arg(n).arg(name);
}

void PortController::updateDeviceLabel()
{
    const QString text = deviceLabelText();
    m_ui.lblDevice->setText(text);
    m_ui.lblDevice->setToolTip(text);
}

} // namespace kx
