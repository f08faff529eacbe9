#include "ui/settings/portcontroller.h"

#include "core/common/atomicfile.h"
#include "core/protocol/linetiming.h"
#include "core/settings/settingsfile.h"
#include "link/commport.h"
#include "link/transaction.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/listcombo.h"
#include "ui/shell/portflag.h"
#include "ui/shell/texts.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace kx {

PortController::PortController(const PortLinks& links, const SettingsUi& ui, QObject* parent)
    : QObject(parent)
    , m_links(links)
    , m_ui(ui)
{
    connect(m_ui.cmdOpenComm, &QPushButton::clicked, this, &PortController::OpenClicked);
    connect(m_ui.cmdCloseComm, &QPushButton::clicked, this, &PortController::CloseClicked);
    connect(m_ui.cmdCom, &QPushButton::clicked, this, &PortController::SaveClicked);
    connect(m_ui.Combo1, &ListCombo::rowChosen, this, &PortController::ChooseRow);
    connect(m_ui.Combo1, &QComboBox::editTextChanged, this, &PortController::updateDeviceLabel);
    connect(&m_links.port, &CommPort::portLost, this, &PortController::portLost);
    connect(&m_links.port, &CommPort::openChanged, this, &PortController::updateDeviceLabel);
}

void PortController::StartUp()
{
    CommPort& port = m_links.port;
    port.setCommPort(m_links.comm.PortNumber);
    port.PortSetUp();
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
    m_links.flag.PortOpenFlag = true;
    updateDeviceLabel();
}

int PortController::chosenBaud() const
{
    const int row = m_ui.Combo2->selectedRow();
    return m_ui.Combo2->itemText(row >= 0 ? row : 0).toInt();
}

void PortController::selectPort(int row, bool takeBaud)
{
    CommPort& port = m_links.port;
    if (port.portOpen())
        port.setPortOpen(false);
    port.setCommPort(row + 1);
    if (takeBaud) {
        m_links.comm.PortNumber = port.commPort();
        m_links.comm.BaudRate = chosenBaud();
        port.setSettings(LineSettingsText(m_links.comm.BaudRate));
    }
    m_lostReason.clear();
}

void PortController::openSelected()
{
    m_links.port.setPortOpen(true);
    m_links.port.OpenOnComm();
    m_links.flag.PortOpenFlag = true;
    updateDeviceLabel();
}

void PortController::OpenClicked()
{
    const int row = m_ui.Combo1->selectedRow();
    selectPort(row, true);
    m_links.port.PortSetUp();
    if (row < 0 || !m_links.port.setPortOpen(true)) {
        m_links.flag.PortOpenFlag = false;
        updateDeviceLabel();
        m_links.dialogs.message(QStringLiteral("请检查串口端口,串口端口%1无法打开!").arg(row + 1), SystemNoticeTitle());
        return;
    }
    m_links.flag.PortOpenFlag = true;
    updateDeviceLabel();
}

void PortController::CloseClicked()
{
    if (!m_links.port.portOpen())
        return;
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
    openSelected();
    const QString path = QDir(m_links.settingsFolder).filePath(QString::fromLatin1(CommSettingsFileName()));
    const QByteArray line = SettingsLine({double(m_links.comm.PortNumber), double(m_links.comm.BaudRate)});
    if (const Status written = WriteFileReplacing(path, line); !written)
        return m_links.dialogs.tell(written.refusal());
    m_links.dialogs.message(QStringLiteral("串口设置保存成功"), SystemNoticeTitle());
}

void PortController::portLost(const QString& reason)
{
    m_lostReason = reason;
    m_links.flag.PortOpenFlag = false;
    m_links.status.showLight(Light::Red);
    updateDeviceLabel();
}

QString PortController::deviceLabelText() const
{
    const CommPort& port = m_links.port;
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
