#include "memorycommport.h"

QString MemoryCommPort::deviceFor(int n) const
{
    if (n < 1 || missing.contains(n))
        return QString();
    return QStringLiteral("mem:COM%1").arg(n);
}

bool MemoryCommPort::openDevice(const QString& device, int baud, OpenFailure* failure, QString* error)
{
    if (busy.contains(commPort())) {
        *failure = OpenFailure::Busy;
        *error = QStringLiteral("Device or resource busy");
        return false;
    }
    ++openedDevices;
    lastOpenedBaud = baud;
    lastOpenedDevice = device;
    return true;
}

bool MemoryCommPort::writeDevice(const QByteArray& bytes)
{
    if (failWrites)
        return false;
    written.append(bytes);
    return true;
}
