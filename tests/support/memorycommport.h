#pragma once
#include "link/commport.h"

#include <QList>
#include <QSet>

#include <utility>

// A port without a device: what the tool writes is recorded, what the test
// injects arrives as if from the line.
class MemoryCommPort : public kx::CommPort {
    Q_OBJECT
public:
    using kx::CommPort::CommPort;

    QString deviceFor(int n) const override;
    QList<kx::SystemPort> systemPorts() const override
    {
        ++listings;
        return listed;
    }
    bool deviceExists(const QString& device) const override;
    qint64 deviceListStamp() const override { return listStamp; }

    // Bytes arriving from the line now.
    void inject(const QByteArray& bytes) { deliver(bytes); }
    // Bytes the device has taken in but hands on only at handOn(): they
    // came while the program was busy elsewhere.
    QByteArray onTheWay;
    int undeliveredBytes() const override { return int(onTheWay.size()); }
    void handOn() { deliver(std::exchange(onTheWay, QByteArray())); }
    // The device fails while open (adapter pulled out); it is gone until
    // plugIn() brings it back.
    void unplug(const QString& reason = QStringLiteral("设备已移除"))
    {
        absent.insert(device());
        lose(reason);
    }
    void plugIn(const QString& device) { absent.remove(device); }

    // What the reader asked the device to hold back, last.
    int held = 0;
    void holdReceive(int bytes) override { held = bytes; }

    QList<QByteArray> written;          // every output, in order
    QSet<int> missing;                  // port numbers with no device at all
    QSet<int> busy;                     // port numbers whose open fails: another program has them
    QSet<int> denied;                   // port numbers whose open fails: no rights
    QSet<QString> absent;               // devices not there now (open fails: missing)
    QList<kx::SystemPort> listed;       // the serial ports the system lists
    qint64 listStamp = 0;               // changes when the system's device list changes
    mutable int listings = 0;           // how often the list was read
    bool failWrites = false;            // output refused although open
    int openedDevices = 0;
    int lastOpenedBaud = 0;
    QString lastOpenedDevice;

protected:
    bool openDevice(const QString& device, int baud, OpenFailure* failure, QString* error) override;
    void closeDevice() override {}
    bool writeDevice(const QByteArray& bytes) override;
};
