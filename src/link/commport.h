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

// The serial port as the tool uses it: a port number n (COMn), a line
// settings text ("9600,N,8,1"), a receive buffer with a threshold that raises
// the receive event, and whole byte arrays in and out. Subclasses supply the
// device; this class keeps the buffer and the event rules, so every device
// behaves the same to the tool.
class CommPort : public QObject {
    Q_OBJECT
public:
    static constexpr int kComEvReceive = 2; // CommEvent: bytes have been received
    static constexpr int kInputModeBinary = 1;

    explicit CommPort(QObject* parent = nullptr);
    ~CommPort() override;

    // CommPort: selects COMn. Refused (false) while the port is open.
    bool setCommPort(int n);
    int commPort() const { return m_commPort; }

    // Settings: "<baud>,N,8,1". Only the baud rate varies; a text that is not
    // of that form is refused (false) and the settings stay.
    bool setSettings(const QString& text);
    QString settings() const;
    int baudRate() const { return m_baud; }

    // InputMode: only binary (1) is used; kept so senders read as they act.
    void setInputMode(int mode) { m_inputMode = mode; }
    int inputMode() const { return m_inputMode; }

    // InputLen: the most bytes one input() returns; 0 = all buffered.
    void setInputLen(int n) { m_inputLen = qMax(0, n); }
    int inputLen() const { return m_inputLen; }

    // InBufferCount: reading gives the unread bytes; setting 0 discards them.
    int inBufferCount();
    void setInBufferCount(int n);
    // OutBufferCount := 0 discards unsent bytes.
    void setOutBufferCount(int n);
    // SThreshold: the tool never uses send events; kept for the senders.
    void setSThreshold(int n) { m_sThreshold = n; }
    // RThreshold: 0 = no receive event; n = the event once n or more bytes are buffered.
    void setRThreshold(int n) { m_rThreshold = qMax(0, n); }
    int rThreshold() const { return m_rThreshold; }

    // A reader that needs `bytes` more bytes before anything it decides can
    // change (a reply not yet whole) lets the device hold its receive events
    // back until they are in, instead of waking it for every byte; 0 wakes it
    // for every byte again. Held bytes are delivered by the device's own
    // receive events soon after the hold is lifted, never by a read of the
    // buffer. A device that cannot hold (the memory port) ignores it.
    virtual void holdReceive(int bytes) { Q_UNUSED(bytes); }
    virtual bool receiveHeld() const { return false; }
    // Bytes the device has taken in from the line and not yet handed to the
    // buffer: they come with its next receive event. A device that hands on
    // each byte at once (the memory port) has none.
    virtual int undeliveredBytes() const { return 0; }

    // Why an open failed, as far as the device tells.
    enum class OpenFailure {
        None,
        NoDevice,         // COMn stands for no device on this machine
        PermissionDenied, // the user may not open the device
        Busy,             // another program holds it
        Missing,          // the device went away or never was
        Other,
    };

    // PortOpen.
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

    // Output: sends exactly these bytes; false when the device refused them.
    bool output(const QByteArray& bytes);
    // Input: returns and removes up to InputLen buffered bytes.
    QByteArray input();
    // Returns and removes every buffered byte, the device's undelivered ones
    // too, whatever InputLen says: for a reader that takes each byte as it
    // comes.
    QByteArray takeAll();

    // The fixed set-up the tool gives the port before it opens it: binary
    // input, reads take the whole buffer, both buffers emptied, no send
    // events, a receive event for every byte.
    void PortSetUp();
    // Re-arms the receive event after an open.
    void OpenOnComm();

    // The device that COMn stands for on this machine, or an empty text when
    // there is none.
    virtual QString deviceFor(int n) const = 0;
    // The devices of COM1 to COM`count`, the same as deviceFor() one by one.
    virtual QStringList devicesFor(int count) const;
    // The serial ports the system lists, read afresh at every call.
    virtual QList<SystemPort> systemPorts() const { return {}; }
    // Whether the device is there now (a link counts when what it points to is).
    virtual bool deviceExists(const QString& device) const;
    // The device as the system lists it, when it does.
    std::optional<SystemPort> describe(const QString& device) const;

signals:
    // OnComm; commEvent 2 means bytes have been received.
    void onComm(int commEvent);
    // Any arrival of bytes, whatever the threshold (wakes waits).
    void bytesBuffered();
    void openChanged(bool open);
    // The device failed while open (adapter unplugged, peer gone); the port
    // has been closed already.
    void portLost(const QString& reason);

protected:
    virtual bool openDevice(const QString& device, int baud, OpenFailure* failure, QString* error) = 0;
    virtual void closeDevice() = 0;
    virtual bool writeDevice(const QByteArray& bytes) = 0;
    virtual bool applyBaud(int baud) { Q_UNUSED(baud); return true; }
    // Moves bytes the device holds but has not delivered yet into the buffer.
    virtual void pollDevice() {}
    virtual void discardDeviceInput() {}
    virtual void discardDeviceOutput() {}

    // For subclasses: bytes that arrived (raising the events), bytes taken in
    // while polling (no events: the caller is reading the buffer), and a
    // failure of the open device.
    void deliver(const QByteArray& bytes);
    void absorb(const QByteArray& bytes) { m_buffer.append(bytes.constData(), bytes.size()); }
    void lose(const QString& reason);

private:
    int m_commPort = 1;
    int m_baud = 9600;
    int m_inputMode = kInputModeBinary;
    int m_inputLen = 0;
    int m_sThreshold = 0;
    int m_rThreshold = 0;
    bool m_open = false;
    QString m_device;
    OpenFailure m_lastFailure = OpenFailure::None;
    QString m_lastError;
    QByteArray m_buffer;
};

} // namespace kx
