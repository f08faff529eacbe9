/*
 * Keeps a simulated serial line reachable through a link, over a pseudo-terminal or a real device,
 * and can pull and restore it on a schedule. plugIn builds the endpoint, the link and the server
 * on its descriptor; unplug takes them down. One single-shot timer drives both, each step arming
 * the next.
 */
#include "connection.h"

#include "options.h"
#include "trafficlog.h"

namespace kxsim {

Connection::Connection(const SimConfig& config, Line& line, FaultSet& faults, const QElapsedTimer& clock,
    TrafficLog& log, Collisions& collisions, QObject* parent)
    : QObject(parent)
    , m_config(config)
    , m_line(line)
    , m_faults(faults)
    , m_clock(clock)
    , m_log(log)
    , m_collisions(collisions)
{
    m_schedule.setSingleShot(true);
    // m_server doubles as the plugged-in state: set means the timeout unplugs, null means it
    // replugs.
    connect(&m_schedule, &QTimer::timeout, this, [this] { m_server ? unplug() : replug(); });
}

Connection::~Connection()
{
    close();
}

bool Connection::open(QString* error)
{
    if (!plugIn(error))
        return false;
    // With an interval of 0 the timer is never armed, so the line stays plugged in until close().
    if (m_config.unplugEveryMs > 0)
        m_schedule.start(m_config.unplugEveryMs);
    return true;
}

void Connection::close()
{
    m_schedule.stop();
    m_server.reset();
    m_link.remove();
}

bool Connection::plugIn(QString* error)
{
    auto endpoint = std::make_unique<SerialEndpoint>();
    const bool opened = m_config.device.isEmpty() ? endpoint->openPty(error)
                                                  : endpoint->openDevice(m_config.device, m_config.baud, error);
    if (!opened || !m_link.make(m_config.linkDir, m_config.port, endpoint->devicePath(), error))
        return false;
    // Members change only after terminal and link both succeeded; on failure the local endpoint is
    // released on return and m_server is left as it was.
    m_endpoint = std::move(endpoint);
    m_server = std::make_unique<SimServer>(m_endpoint->fd(), m_line, m_faults,
        LineTiming{m_config.baud, m_config.answerDelayMs, m_config.deliverEveryMs}, m_clock, m_log, m_collisions);
    return true;
}

// The link goes first, so that a tool that reconnects at once finds no link
// rather than a dead terminal; then the terminal closes, and a port the tool
// holds open on it sees the hang-up.
void Connection::unplug()
{
    // The server works on the endpoint's descriptor, so it must go before the endpoint does.
    m_server.reset();
    m_link.remove();
    m_endpoint.reset();
    m_log.note(QStringLiteral("unplugged"));
    m_schedule.start(m_config.unplugDownMs);
}

void Connection::replug()
{
    QString error;
    if (!plugIn(&error)) {
        m_log.note(QStringLiteral("replug failed: %1").arg(error));
        // m_server is still null here, so the next timeout tries again. The 100 ms floor prevents
        // a busy loop when unplugDownMs is 0.
        m_schedule.start(qMax(m_config.unplugDownMs, 100));
        return;
    }
    m_log.note(QStringLiteral("replugged %1").arg(m_endpoint->devicePath()));
    m_schedule.start(m_config.unplugEveryMs);
}

} // namespace kxsim
