#pragma once

#include <QString>

namespace kxsim {

// The module's side of the serial line: the master side of a pseudo-terminal
// whose slave the tool opens, or a real serial device.
class SerialEndpoint {
public:
    SerialEndpoint() = default;
    ~SerialEndpoint();
    SerialEndpoint(const SerialEndpoint&) = delete;
    SerialEndpoint& operator=(const SerialEndpoint&) = delete;

    bool openPty(QString* error);
    bool openDevice(const QString& path, int baud, QString* error);

    int fd() const { return m_fd; }
    QString devicePath() const { return m_path; }

private:
    int m_fd = -1;
    // Our own descriptor of the pty slave: while it is open the master never
    // sees a hang-up, however often the tool opens and closes the port.
    int m_slaveFd = -1;
    QString m_path;
};

// The symbolic link DIR/dev/COMn to the device.
class DeviceLink {
public:
    DeviceLink() = default;
    ~DeviceLink() { remove(); }
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // Makes the link, creating DIR/dev when needed; a stale link is replaced.
    bool make(const QString& linkDir, int port, const QString& target, QString* error);
    // Removes the link if it still points at our device.
    void remove();
    QString path() const { return m_path; }

private:
    QString m_path;
    QString m_target;
};

} // namespace kxsim
