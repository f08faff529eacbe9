#include "link/reconnectwatch.h"

#include "link/commport.h"

namespace kx {

ReconnectWatch::ReconnectWatch(CommPort& port, QObject* parent)
    : QObject(parent)
    , m_port(port)
{
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &ReconnectWatch::poll);
    connect(&m_port, &CommPort::openChanged, this, [this](bool open) {
        if (open)
            remember();
    });
}

void ReconnectWatch::remember()
{
    m_device = m_port.device();
    const std::optional<SystemPort> listed = m_port.describe(m_device);
    m_serialNumber = listed ? listed->serialNumber : QString();
}

void ReconnectWatch::start()
{
    if (!m_device.isEmpty())
        m_timer.start();
}

void ReconnectWatch::stop()
{
    m_timer.stop();
}

QString ReconnectWatch::findDevice() const
{
    if (m_port.deviceExists(m_device))
        return m_device;
    if (m_serialNumber.isEmpty())
        return QString();
    for (const SystemPort& port : m_port.systemPorts()) {
        if (port.serialNumber == m_serialNumber)
            return port.location;
    }
    return QString();
}

bool ReconnectWatch::poll()
{
    if (!watching())
        return false;
    if (m_port.portOpen()) { // opened meanwhile by other means
        stop();
        return false;
    }
    const QString device = findDevice();
    if (device.isEmpty())
        return false;
    m_port.PortSetUp();
    if (!m_port.openOn(device))
        return false;
    m_port.OpenOnComm();
    stop();
    emit reconnected();
    return true;
}

} // namespace kx
