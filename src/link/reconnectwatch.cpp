/*
 * Reopens a port on its lost device. An open stores the device path and serial number that start()
 * relies on; before any open, start() does nothing. A timer then drives poll(), which passes what
 * findDevice() returns to the port until it is open.
 */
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
    if (m_device.isEmpty())
        return;
    m_stamp = m_port.deviceListStamp();
    m_sinceListing.start();
    m_timer.start();
}

void ReconnectWatch::stop()
{
    m_timer.stop();
}

QString ReconnectWatch::findDevice()
{
    if (m_port.deviceExists(m_device))
        return m_device;
    // The system's list is costly to read: only when its devices changed,
    // and now and then in case a change went unseen.
    const qint64 stamp = m_port.deviceListStamp();
    // With the stamp unchanged, a look 3000 ms after the last listing ends here; at 5000 ms the
    // list is read anyway.
    if (stamp == m_stamp && m_sinceListing.elapsed() < kListEveryMs)
        return QString();
    // Stored before the list is read, so a later change still differs from it at the next look.
    m_stamp = stamp;
    m_sinceListing.start();
    ++m_listings;
    for (const SystemPort& port : m_port.systemPorts()) {
        if (port.location == m_device || port.name == m_device)
            return port.location;
        // An empty serial number would match any adapter that reports none.
        if (!m_serialNumber.isEmpty() && port.serialNumber == m_serialNumber)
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
    if (!m_port.openOn(device))
        return false;
    // Stopped before the signal, so a slot calling start() keeps its new watch.
    stop();
    emit reconnected();
    return true;
}

} // namespace kx
