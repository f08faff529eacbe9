#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace kx {

class CommPort;

// Opens a port again once the device it lost comes back. The watch knows the
// device of the port's last open and its adapter's serial number, if the
// system lists one. While watching it looks every kPollMs whether that
// device path is back (a cheap look at the path); only when the system's
// list of devices has changed, or every kListEveryMs in any case, does it read
// the system's port list, for an adapter with that serial number under a new
// path. A device that is back but cannot be opened yet (its rights still
// being set, another program on it) is tried again at the next look. Nothing
// polls while the watch is idle.
class ReconnectWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 500;
    static constexpr int kListEveryMs = 5000;

    explicit ReconnectWatch(CommPort& port, QObject* parent = nullptr);

    // Watches for the device of the port's last open.
    void start();
    void stop();
    bool watching() const { return m_timer.isActive(); }

    // One look; true when it opened the port again.
    bool poll();

    QString device() const { return m_device; }
    QString serialNumber() const { return m_serialNumber; }
    // How often the system's port list was read while watching (for tests
    // and the benchmark).
    int listings() const { return m_listings; }

signals:
    // The port is open again.
    void reconnected();

private:
    void remember();
    QString findDevice();

    CommPort& m_port;
    QTimer m_timer;
    QString m_device;
    QString m_serialNumber;
    qint64 m_stamp = 0;
    QElapsedTimer m_sinceListing;
    int m_listings = 0;
};

} // namespace kx
