#pragma once
#include <QObject>
#include <QString>
#include <QTimer>

namespace kx {

class CommPort;

// Opens a port again once the device it lost comes back. The watch knows the
// device of the port's last open and its adapter's serial number, if the
// system lists one; while watching it looks every kPollMs whether that
// device path is back, or an adapter with that serial number under a new
// path, and opens the port on it. A device that is back but cannot be opened
// yet (its rights still being set, another program on it) is tried again at
// the next look. Nothing polls while the watch is idle.
class ReconnectWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 500;

    explicit ReconnectWatch(CommPort& port, QObject* parent = nullptr);

    // Watches for the device of the port's last open.
    void start();
    void stop();
    bool watching() const { return m_timer.isActive(); }

    // One look; true when it opened the port again.
    bool poll();

    QString device() const { return m_device; }
    QString serialNumber() const { return m_serialNumber; }

signals:
    // The port is open again, set up as the open button sets it up.
    void reconnected();

private:
    void remember();
    QString findDevice() const;

    CommPort& m_port;
    QTimer m_timer;
    QString m_device;
    QString m_serialNumber;
};

} // namespace kx
