#pragma once
#include "link/commport.h"

#include <QStringList>

class QSerialPort;
class QTimer;

namespace kx {

// Which device "COM" + n stands for. On Windows it is the platform's COMn.
// Elsewhere an entry dev/COMn in the settings folder (a link to a device
// such as /dev/ttyUSB0 or a pseudo-terminal) wins; otherwise it is the n-th
// serial port the platform lists, USB and ACM adapters first, each group in
// name order (numbers compared as numbers). Empty when there is none.
QString ChooseDevice(int n, bool windows, const QString& linkPath, bool linkPresent,
                     const QStringList& systemPorts);
QStringList OrderSystemPorts(QStringList ports);

// The port on a real serial device, through QSerialPort. `linkFolder` is
// the folder whose dev/COMn links name devices.
class SerialCommPort : public CommPort {
    Q_OBJECT
public:
    explicit SerialCommPort(const QString& linkFolder, QObject* parent = nullptr);
    ~SerialCommPort() override;

    QString deviceFor(int n) const override;
    QStringList devicesFor(int count) const override;
    QList<SystemPort> systemPorts() const override;
    qint64 deviceListStamp() const override;
    // The terminal wakes the reader only once this many bytes are in (VMIN;
    // at most 255 at a time). Unix only; elsewhere every arrival wakes it.
    void holdReceive(int bytes) override;
    // What the terminal holds and what the port has read but not delivered.
    int undeliveredBytes() const override;

protected:
    bool openDevice(const QString& device, int baud, OpenFailure* failure, QString* error) override;
    void closeDevice() override;
    bool writeDevice(const QByteArray& bytes) override;
    bool applyBaud(int baud) override;

private:
    // deviceFor() with the system's list read once for all.
    QString deviceFor(int n, const std::optional<QStringList>& listed) const;
    void onReadyRead();
    void onError();
    void setTerminalMinimum(int vmin);
    int bytesWaiting() const;

    QString m_linkFolder;
    QSerialPort* m_serial = nullptr;
    int m_heldFor = 0; // the terminal's VMIN now
    QTimer* m_look = nullptr; // Windows: looks for bytes the driver did not signal
    static constexpr int kLookMs = 4;
};

} // namespace kx
