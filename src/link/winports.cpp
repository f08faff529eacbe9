/*
 * Lists the serial ports through Qt, and finds out why a port failed to open by trying it again
 * through the Win32 API. That second attempt yields a system error code, which is turned both into
 * readable words and into one of the failure kinds of CommPort. No handle outlives an attempt, so
 * the diagnosis does not itself keep a port occupied.
 */
#include "link/winports.h"

#include <QCollator>
#include <QSerialPortInfo>

#include <algorithm>

#include <windows.h>

namespace kx {

namespace {

// The system's message for an error code, in its own language.
QString SystemWords(DWORD code)
{
    // The system allocates the text, so it is released with LocalFree, which accepts the null left
    // when no message was found. Trimming removes the line break that system messages end with;
    // without any text, code 5 gives "error 5".
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                       | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString words = n > 0 ? QString::fromWCharArray(text, int(n)).trimmed() : QString();
    LocalFree(text);
    return words.isEmpty() ? QStringLiteral("error %1").arg(code) : words;
}

// Opens the device as a port is opened; the error code, or 0 when it opens.
DWORD TryOpen(const QString& device, DWORD access)
{
    // COM10 becomes \\.\COM10, since CreateFileW finds bare names only up to COM9; a name that
    // already has the prefix is kept.
    const QString path = device.startsWith(QLatin1String("\\\\.\\")) ? device : QStringLiteral("\\\\.\\") + device;
    // Serial ports cannot be shared, so the share mode must be 0.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), access, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(handle);
    return 0;
}

} // namespace

QList<SystemPort> ListWindowsPorts()
{
    QList<SystemPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.append({info.systemLocation(), info.portName(), info.manufacturer(), info.description(),
                      info.serialNumber()});
    QCollator collator(QLocale::c());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(ports.begin(), ports.end(),
              [&](const SystemPort& a, const SystemPort& b) { return collator.compare(a.name, b.name) < 0; });
    return ports;
}

CommPort::OpenFailure WindowsOpenFailure(const QString& device, QString* words)
{
    const DWORD code = TryOpen(device, GENERIC_READ | GENERIC_WRITE);
    if (code == 0)
        return CommPort::OpenFailure::Other; // free again: the port's own words stand
    *words = SystemWords(code);
    switch (code) {
    case ERROR_ACCESS_DENIED:
        return TryOpen(device, 0) == ERROR_ACCESS_DENIED ? CommPort::OpenFailure::Busy
                                                         : CommPort::OpenFailure::PermissionDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
        return CommPort::OpenFailure::Busy;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_UNIT:
    case ERROR_DEVICE_NOT_CONNECTED:
        return CommPort::OpenFailure::Missing;
    default:
        return CommPort::OpenFailure::Other;
    }
}

} // namespace kx
