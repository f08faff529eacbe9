#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace kx {

// A serial port as the system lists it.
struct SystemPort {
    QString location;     // the device: /dev/ttyUSB0, \\.\COM3
    QString name;         // ttyUSB0, COM3
    QString manufacturer;
    QString product;
    QString serialNumber; // the adapter's own (USB) serial number, if it has one
};

// The listed port that `device` is, itself or through links to it.
std::optional<SystemPort> FindSystemPort(const QList<SystemPort>& ports, const QString& device);

// The serial port as the tool uses it: a pipe of bytes on one device. A port
// number n (COMn) says which device, a line settings text ("9600,N,8,1") the
// baud rate; bytes go out as written and every byte that comes in is handed
// on at once (bytesArrived), in the pieces the device delivers them.
// Subclasses supply the device.
class CommPort : public QObject {
    Q_OBJECT
public:
    explicit CommPort(QObject* parent = nullptr);
    ~CommPort() override;

    // Selects COMn. Refused (false) while the port is open.
    bool setCommPort(int n);
    int commPort() const { return m_commPort; }

    // "<baud>,N,8,1". Only the baud rate varies; a text that is not of that
    // form is refused (false) and the settings stay.
    bool setSettings(const QString& text);
    QString settings() const;
    int baudRate() const { return m_baud; }

    // Why an open failed, as far as the device tells.
    enum class OpenFailure {
        None,
        NoDevice,         // COMn stands for no device on this machine
        PermissionDenied, // the user may not open the device
        Busy,             // another program holds it
        Missing,          // the device went away or never was
        Other,
    };

    bool portOpen() const { return m_open; }
    bool setPortOpen(bool open); // false when opening failed; see lastOpenFailure()
    // Opens the port on this device instead of the one COMn stands for (an
    // adapter back under a new name); otherwise as setPortOpen(true).
    bool openOn(const QString& device);
    // The device the port is open on, or was open on last.
    QString device() const { return m_device; }
    OpenFailure lastOpenFailure() const { return m_lastFailure; }
    // The system's own words for the last failure (open or loss), if any.
    QString lastError() const { return m_lastError; }

    // Sends exactly these bytes; false when the port is closed or the device
    // refused them.
    bool output(const QByteArray& bytes);

    // A reader that needs `bytes` more bytes before anything it decides can
    // change lets the device hold them back until they are all in, instead
    // of handing on every byte as it comes; 0 hands on every byte again. A
    // device that cannot hold (the memory port) ignores it.
    virtual void holdReceive(int bytes) { Q_UNUSED(bytes); }
    // Bytes the device has taken in from the line and not yet handed on:
    // they come with its next bytesArrived.
    virtual int undeliveredBytes() const { return 0; }

    // The device that COMn stands for on this machine, or an empty text when
    // there is none.
    virtual QString deviceFor(int n) const = 0;
    // The devices of COM1 to COM`count`, the same as deviceFor() one by one.
    virtual QStringList devicesFor(int count) const;
    // The serial ports the system lists, read afresh at every call (which may
    // be costly: many files are read).
    virtual QList<SystemPort> systemPorts() const { return {}; }
    // Whether the device is there now (a link counts when what it points to
    // is). Cheap: a look at the device's path.
    virtual bool deviceExists(const QString& device) const;
    // Changes whenever the system's list of devices may have changed: cheap
    // to ask, so a watch lists the ports only when it changed.
    virtual qint64 deviceListStamp() const { return 0; }
    // The device as the system lists it, when it does.
    std::optional<SystemPort> describe(const QString& device) const;

signals:
    // Bytes came from the line, in the order they came.
    void bytesArrived(const QByteArray& bytes);
    void openChanged(bool open);
    // The device failed while open (adapter unplugged, peer gone); the port
    // has been closed already.
    void portLost(const QString& reason);

protected:
    virtual bool openDevice(const QString& device, int baud, OpenFailure* failure, QString* error) = 0;
    virtual void closeDevice() = 0;
    virtual bool writeDevice(const QByteArray& bytes) = 0;
    virtual bool applyBaud(int baud) { Q_UNUSED(baud); return true; }

    // For subclasses: bytes that arrived, and a failure of the open device.
    void deliver(const QByteArray& bytes);
    void lose(const QString& reason);

private:
    int m_commPort = 1;
    int m_baud = 9600;
    bool m_open = false;
    QString m_device;
    OpenFailure m_lastFailure = OpenFailure::None;
    QString m_lastError;
};

} // namespace kx
