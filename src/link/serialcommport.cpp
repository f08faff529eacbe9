#include "link/serialcommport.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_WIN
#include "link/winports.h"
#include <windows.h>
#endif
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace kx {

namespace {

// Whether this process may read and write the device. Qt reports both a
// device without rights for this user and one that another program holds
// (its lock file, or exclusive use) as a permission error; the rights tell
// them apart. On Windows a port another program holds is refused as
// access denied.
bool MayReadAndWrite(const QString& device)
{
#ifdef Q_OS_UNIX
    return ::faccessat(AT_FDCWD, QFile::encodeName(device).constData(), R_OK | W_OK, AT_EACCESS) == 0;
#else
    Q_UNUSED(device);
    return true;
#endif
}

} // namespace

QStringList OrderSystemPorts(QStringList ports)
{
    QCollator collator(QLocale::c());
    collator.setNumericMode(true);
    const auto isAdapter = [](const QString& name) {
        return name.contains(QLatin1String("ttyUSB")) || name.contains(QLatin1String("ttyACM"));
    };
    std::sort(ports.begin(), ports.end(), [&](const QString& a, const QString& b) {
        if (isAdapter(a) != isAdapter(b))
            return isAdapter(a);
        return collator.compare(a, b) < 0;
    });
    return ports;
}

QString ChooseDevice(int n, bool windows, const QString& linkPath, bool linkPresent,
                     const QStringList& systemPorts)
{
    if (n < 1)
        return QString();
    if (windows)
        return QStringLiteral("COM%1").arg(n);
    if (linkPresent)
        return linkPath;
    const QStringList ordered = OrderSystemPorts(systemPorts);
    return n <= ordered.size() ? ordered.at(n - 1) : QString();
}

SerialCommPort::SerialCommPort(const QString& linkFolder, QObject* parent)
    : CommPort(parent)
    , m_linkFolder(linkFolder)
{
}

SerialCommPort::~SerialCommPort()
{
    if (m_serial)
        m_serial->close();
}

QString SerialCommPort::deviceFor(int n) const
{
    return deviceFor(n, std::nullopt);
}

QStringList SerialCommPort::devicesFor(int count) const
{
    QStringList listed;
    for (const SystemPort& port : systemPorts())
        listed.append(port.location);
    QStringList devices;
    for (int n = 1; n <= count; ++n)
        devices << deviceFor(n, listed);
    return devices;
}

QString SerialCommPort::deviceFor(int n, const std::optional<QStringList>& listed) const
{
#ifdef Q_OS_WIN
    const bool windows = true;
#else
    const bool windows = false;
#endif
    const QString link = QDir(m_linkFolder).filePath(QStringLiteral("dev/COM%1").arg(n));
    const QFileInfo info(link);
    const bool linkPresent = info.exists() || info.isSymLink();
    QStringList system;
    if (!windows && !linkPresent) {
        if (listed) {
            system = *listed;
        } else {
            for (const SystemPort& port : systemPorts())
                system.append(port.location);
        }
    }
    return ChooseDevice(n, windows, link, linkPresent, system);
}

QList<SystemPort> SerialCommPort::systemPorts() const
{
#ifdef Q_OS_WIN
    return ListWindowsPorts();
#endif
    QList<SystemPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.append({info.systemLocation(), info.portName(), info.manufacturer(), info.description(),
                      info.serialNumber()});
    return ports;
}

qint64 SerialCommPort::deviceListStamp() const
{
    // A device node made or removed changes its folder; so does a link made
    // or removed in the settings folder's dev/.
    qint64 stamp = 0;
    for (const QString& folder : {QStringLiteral("/dev"), QStringLiteral("/dev/serial/by-id"),
                                  QDir(m_linkFolder).filePath(QStringLiteral("dev"))}) {
        const QFileInfo info(folder);
        if (info.exists())
            stamp = stamp * 31 + info.lastModified().toMSecsSinceEpoch();
    }
    return stamp;
}

bool SerialCommPort::openDevice(const QString& device, int baud, OpenFailure* failure, QString* error)
{
    delete m_serial;
    m_serial = new QSerialPort(this);
    m_serial->setPortName(device);
    m_serial->setBaudRate(baud);
    m_serial->setDataBits(QSerialPort::Data8);
    m_serial->setParity(QSerialPort::NoParity);
    m_serial->setStopBits(QSerialPort::OneStop);
    m_serial->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_serial->open(QIODevice::ReadWrite)) {
#ifdef Q_OS_WIN
        *error = m_serial->errorString();
        *failure = WindowsOpenFailure(device, error);
        delete m_serial;
        m_serial = nullptr;
        return false;
#endif
        switch (m_serial->error()) {
        case QSerialPort::PermissionError:
            *failure = MayReadAndWrite(device) ? OpenFailure::Busy : OpenFailure::PermissionDenied;
            break;
        case QSerialPort::DeviceNotFoundError: *failure = OpenFailure::Missing; break;
        case QSerialPort::OpenError: *failure = OpenFailure::Busy; break;
        default: *failure = OpenFailure::Other; break;
        }
        *error = m_serial->errorString();
        delete m_serial;
        m_serial = nullptr;
        return false;
    }
    m_heldFor = 0; // QSerialPort opens the terminal with VMIN 0
    connect(m_serial, &QSerialPort::readyRead, this, &SerialCommPort::onReadyRead);
    connect(m_serial, &QSerialPort::errorOccurred, this, &SerialCommPort::onError);
#ifdef Q_OS_WIN
    // Not every serial driver signals an arrival (Wine's does not): what the
    // driver has taken in is looked for every few milliseconds as well, and
    // the port reads it. A driver that signals has handed it on already.
    if (!m_look) {
        m_look = new QTimer(this);
        m_look->setTimerType(Qt::PreciseTimer);
        m_look->setInterval(kLookMs);
        connect(m_look, &QTimer::timeout, this, [this] {
            if (m_serial && (m_serial->bytesAvailable() > 0 || bytesWaiting() > 0))
                onReadyRead();
        });
    }
    m_look->start();
#endif
    return true;
}

void SerialCommPort::closeDevice()
{
    if (!m_serial)
        return;
    if (m_look)
        m_look->stop();
    m_serial->disconnect(this);
    m_serial->close();
    // Deleted later: closeDevice may run inside one of the port's own signals.
    m_serial->deleteLater();
    m_serial = nullptr;
    m_heldFor = 0;
}

bool SerialCommPort::writeDevice(const QByteArray& bytes)
{
    if (!m_serial)
        return false;
    qint64 done = 0;
#ifdef Q_OS_UNIX
    // A request is a few bytes, which the terminal takes at once: written
    // here, it is on its way now. QSerialPort would first turn its write
    // notifier on, wake the event loop, write at its next turn and turn the
    // notifier off again, waking the loop once more. What the terminal does
    // not take (its buffer full), and anything while the port still holds
    // bytes of its own, goes through QSerialPort, in order; so does an
    // error, for the port to report.
    if (m_serial->bytesToWrite() == 0) {
        const ssize_t n = ::write(int(m_serial->handle()), bytes.constData(), size_t(bytes.size()));
        if (n > 0)
            done = n;
    }
#endif
    if (done == bytes.size())
        return true;
    const QByteArray rest = bytes.mid(done);
    return m_serial->write(rest) == rest.size();
}

bool SerialCommPort::applyBaud(int baud)
{
    return m_serial && m_serial->setBaudRate(baud);
}

void SerialCommPort::holdReceive(int bytes)
{
    const int vmin = qBound(0, bytes, 255);
    if (!m_serial || vmin == m_heldFor)
        return;
    setTerminalMinimum(vmin);
}

int SerialCommPort::undeliveredBytes() const
{
    if (!m_serial)
        return 0;
#ifdef Q_OS_UNIX
    // A terminal passes what the line brings on to its readers a moment
    // later (on a busy machine, many milliseconds later). Asked whether it
    // is readable, with nothing passed on yet, it first passes on what it
    // has: the count below then holds it.
    pollfd terminal{int(m_serial->handle()), POLLIN, 0};
    (void)::poll(&terminal, 1, 0);
#endif
    return bytesWaiting() + int(m_serial->bytesAvailable());
}

// Bytes the terminal has taken in and the port not yet read.
int SerialCommPort::bytesWaiting() const
{
    int count = 0;
#ifdef Q_OS_UNIX
    if (m_serial && ::ioctl(int(m_serial->handle()), FIONREAD, &count) != 0)
        count = 0;
#elif defined(Q_OS_WIN)
    COMSTAT status;
    if (m_serial && ::ClearCommError(m_serial->handle(), nullptr, &status))
        count = int(status.cbInQue);
#endif
    return count;
}

void SerialCommPort::setTerminalMinimum(int vmin)
{
#ifdef Q_OS_UNIX
    // With VTIME 0, a terminal's poll reports it readable only once VMIN
    // bytes are in: a reply read byte by byte as it comes (one wake-up of the
    // program per byte on a slow line) is then read in one or two pieces.
    termios tio;
    const int fd = int(m_serial->handle());
    if (::tcgetattr(fd, &tio) != 0)
        return;
    tio.c_cc[VMIN] = cc_t(vmin);
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) == 0)
        m_heldFor = vmin;
#else
    Q_UNUSED(vmin);
#endif
}

void SerialCommPort::onReadyRead()
{
    if (!m_serial)
        return;
    // On Windows a read of the port, with nothing read yet, also has it read
    // what the driver holds: those bytes come with a later readyRead.
    QByteArray bytes = m_serial->readAll();
#ifdef Q_OS_UNIX
    // A read of a terminal takes at most 64 bytes of what is in: a long
    // reply would come piece by piece, at as many turns of the event loop,
    // each piece handled (and the port's hold set anew) on its own. What
    // else is in already comes with these (up to 16 KB, far more than a
    // reply: a line that never falls quiet still lets the event loop turn).
    for (int reads = 0, waiting = bytesWaiting(); waiting > 0 && reads < 256; waiting = bytesWaiting(), ++reads) {
        const qsizetype had = bytes.size();
        bytes.resize(had + waiting);
        const ssize_t n = ::read(int(m_serial->handle()), bytes.data() + had, size_t(waiting));
        bytes.resize(had + qMax<qsizetype>(0, n));
        if (n <= 0)
            break; // (a failing line: QSerialPort finds it at its next read)
    }
#endif
    deliver(bytes);
}

void SerialCommPort::onError()
{
    if (!m_serial)
        return;
    const QSerialPort::SerialPortError error = m_serial->error();
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
        return;
    // Close at the first error: when the far end of the line goes away the
    // port would otherwise report errors without end while claiming to be open.
    lose(m_serial->errorString());
}

} // namespace kx
