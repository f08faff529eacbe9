#include "link/serialcommport.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>

namespace kx {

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

SerialCommPort::SerialCommPort(const QString& programFolder, QObject* parent)
    : CommPort(parent)
    , m_programFolder(programFolder)
{
}

SerialCommPort::~SerialCommPort()
{
    if (m_serial)
        m_serial->close();
}

QString SerialCommPort::deviceFor(int n) const
{
#ifdef Q_OS_WIN
    const bool windows = true;
#else
    const bool windows = false;
#endif
    const QString link = QDir(m_programFolder).filePath(QStringLiteral("dev/COM%1").arg(n));
    const QFileInfo info(link);
    QStringList system;
    if (!windows && !(info.exists() || info.isSymLink())) {
        for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
            system.append(port.systemLocation());
    }
    return ChooseDevice(n, windows, link, info.exists() || info.isSymLink(), system);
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
        switch (m_serial->error()) {
        case QSerialPort::PermissionError: *failure = OpenFailure::PermissionDenied; break;
        case QSerialPort::DeviceNotFoundError: *failure = OpenFailure::Missing; break;
        case QSerialPort::OpenError: *failure = OpenFailure::Busy; break;
        default: *failure = OpenFailure::Other; break;
        }
        *error = m_serial->errorString();
        delete m_serial;
        m_serial = nullptr;
        return false;
    }
    connect(m_serial, &QSerialPort::readyRead, this, &SerialCommPort::onReadyRead);
    connect(m_serial, &QSerialPort::errorOccurred, this, &SerialCommPort::onError);
    return true;
}

void SerialCommPort::closeDevice()
{
    if (!m_serial)
        return;
    m_serial->disconnect(this);
    m_serial->close();
    // Deleted later: closeDevice may run inside one of the port's own signals.
    m_serial->deleteLater();
    m_serial = nullptr;
}

bool SerialCommPort::writeDevice(const QByteArray& bytes)
{
    if (!m_serial)
        return false;
    return m_serial->write(bytes) == bytes.size();
}

bool SerialCommPort::applyBaud(int baud)
{
    return m_serial && m_serial->setBaudRate(baud);
}

void SerialCommPort::pollDevice()
{
    if (m_serial && m_serial->bytesAvailable() > 0)
        absorb(m_serial->readAll());
}

void SerialCommPort::discardDeviceInput()
{
    if (!m_serial)
        return;
    m_serial->readAll();
    m_serial->clear(QSerialPort::Input);
}

void SerialCommPort::discardDeviceOutput()
{
    if (m_serial)
        m_serial->clear(QSerialPort::Output);
}

void SerialCommPort::onReadyRead()
{
    if (m_serial)
        deliver(m_serial->readAll());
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
