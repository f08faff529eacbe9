#pragma once

#include "port.h"
#include "server.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace kxsim {

struct SimConfig;

// The line as the tool sees it: the terminal (or device), the link
// DIR/dev/COMn to it and the server on it. With an unplug schedule it pulls
// the terminal now and then, like a USB adapter pulled out, and later plugs a
// new one in under the same link; the modules, the faults and the count of
// collisions live outside and carry on.
class Connection : public QObject {
    Q_OBJECT
public:
    Connection(const SimConfig& config, Line& line, FaultSet& faults, const QElapsedTimer& clock, TrafficLog& log,
        Collisions& collisions, QObject* parent = nullptr);
    ~Connection() override;

    // Opens the terminal or device, makes the link and starts serving.
    bool open(QString* error);
    // Stops serving and removes the link; the terminal stays open until the end.
    void close();

    QString linkPath() const { return m_link.path(); }
    QString devicePath() const { return m_endpoint ? m_endpoint->devicePath() : QString(); }

private:
    bool plugIn(QString* error);
    void unplug();
    void replug();

    const SimConfig& m_config;
    Line& m_line;
    FaultSet& m_faults;
    const QElapsedTimer& m_clock;
    TrafficLog& m_log;
    Collisions& m_collisions;
    std::unique_ptr<SerialEndpoint> m_endpoint;
    DeviceLink m_link;
    std::unique_ptr<SimServer> m_server;
    QTimer m_schedule;
};

} // namespace kxsim
