/*
 * Keeps the state of a port (number, baud rate, open flag, last failure) and leaves the device
 * itself to the virtual functions of a subclass. Opening runs from setPortOpen() through
 * deviceFor() to openOn(), and incoming bytes pass through deliver(). State is updated before
 * openChanged or portLost goes out, so a slot that asks the port sees the new state.
 */
#include "link/commport.h"

#include "core/protocol/linetiming.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <utility>

namespace kx {

std::optional<SystemPort> FindSystemPort(const QList<SystemPort>& ports, const QString& device)
{
    // An empty name would match a listed port whose location or name is empty too.
    if (device.isEmpty())
        return std::nullopt;
    // Resolves links, so a link to /dev/ttyUSB0 matches that location. The result is empty when
    // the path does not exist, hence the test in the loop.
    const QString target = QFileInfo(device).canonicalFilePath();
    for (const SystemPort& port : ports) {
        if (port.location == device || port.name == device || (!target.isEmpty() && port.location == target))
            return port;
    }
    return std::nullopt;
}

CommPort::CommPort(QObject* parent)
    : QObject(parent)
{
}

CommPort::~CommPort() = default;

bool CommPort::setCommPort(int n)
{
    if (m_open || n < 1)
        return false;
    m_commPort = n;
    return true;
}

bool CommPort::setSettings(const QString& text)
{
    // Nine digits at most keep the number within an int: 999999999 still fits.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,9})\\s*,\\s*[nN]\\s*,\\s*8\\s*,\\s*1\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    const int baud = match.captured(1).toInt();
    // The pattern lets "0,N,8,1" through, so zero is refused here.
    if (baud <= 0)
        return false;
    // An open device must take the rate first; if it refuses, m_baud still tells the rate in use.
    if (m_open && !applyBaud(baud))
        return false;
    m_baud = baud;
    return true;
}

QString CommPort::settings() const
{
    return LineSettingsText(m_baud);
}

bool CommPort::setPortOpen(bool open)
{
    if (open == m_open)
        return true;
    if (!open) {
        closeDevice();
        m_open = false;
        emit openChanged(false);
        return true;
    }
    return openOn(deviceFor(m_commPort));
}

bool CommPort::openOn(const QString& device)
{
    // An open port is never switched over: asking for another device fails and leaves the last
    // failure untouched.
    if (m_open)
        return device == m_device;
    m_lastError.clear();
    m_lastFailure = OpenFailure::None;
    if (device.isEmpty()) {
        m_lastFailure = OpenFailure::NoDevice;
        return false;
    }
    OpenFailure failure = OpenFailure::Other;
    QString error;
    if (!openDevice(device, m_baud, &failure, &error)) {
        m_lastFailure = failure;
        m_lastError = error;
        return false;
    }
    m_open = true;
    m_device = device;
    emit openChanged(true);
    return true;
}

QStringList CommPort::devicesFor(int count) const
{
    QStringList devices;
    for (int n = 1; n <= count; ++n)
        devices << deviceFor(n);
    return devices;
}

bool CommPort::deviceExists(const QString& device) const
{
    return !device.isEmpty() && QFileInfo::exists(device);
}

std::optional<SystemPort> CommPort::describe(const QString& device) const
{
    return FindSystemPort(systemPorts(), device);
}

bool CommPort::output(const QByteArray& bytes)
{
    if (!m_open)
        return false;
    return writeDevice(bytes);
}

void CommPort::deliver(const QByteArray& bytes)
{
    if (bytes.isEmpty() || !m_open)
        return;
    emit bytesArrived(bytes);
}

void CommPort::lose(const QString& reason)
{
    if (!m_open)
        return;
    // The device is closed before the signals, so a slot may open the port again from within them.
    closeDevice();
    m_open = false;
    m_lastError = reason;
    emit openChanged(false);
    emit portLost(reason);
}

} // namespace kx
