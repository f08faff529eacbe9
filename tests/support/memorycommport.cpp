/*
 * Plays the device side of a port from sets and flags that the test fills, so that opening and
 * writing succeed or fail on demand.
 */
#include "memorycommport.h"

QString MemoryCommPort::deviceFor(int n) const
{
    if (n < 1 || missing.contains(n))
        return QString();
    return QStringLiteral("mem:COM%1").arg(n);
}

bool MemoryCommPort::deviceExists(const QString& device) const
{
    return !device.isEmpty() && !absent.contains(device);
}

bool MemoryCommPort::openDevice(const QString& device, int baud, OpenFailure* failure, QString* error)
{
    const auto refuse = [&](OpenFailure why, const char* words) {
        *failure = why;
        *error = QString::fromLatin1(words);
        return false;
    };
    // Absence goes by device name, the other two refusals by port number. The first match wins: a
    // device both absent and busy reports Missing.
    if (absent.contains(device))
        return refuse(OpenFailure::Missing, "No such file or directory");
    if (busy.contains(commPort()))
        return refuse(OpenFailure::Busy, "Device or resource busy");
    if (denied.contains(commPort()))
        return refuse(OpenFailure::PermissionDenied, "Permission denied");
    // Refused opens return earlier and leave these three unchanged.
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
