/*
 * Opens the line the simulator serves, either a new pseudo-terminal or a real serial device, and
 * publishes a path to it as a symbolic link. Each open call sets the descriptor and the path
 * together. A failure returns false with a message, mostly built from errno, and descriptors
 * opened up to then stay with the endpoint until its destructor closes them.
 */
#include "port.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace kxsim {

namespace {

// Call it before anything else can change errno. Both texts go into one arg() call, so a percent
// sign in a path is not taken for a placeholder.
QString systemError(const QString& what)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

speed_t speedConstant(int baud)
{
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

// 8 data bits, no parity, one stop bit, no echo, no line editing.
bool makeRaw(int fd, int baud, QString* error)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        *error = systemError(QStringLiteral("tcgetattr"));
        return false;
    }
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    // With VMIN at 1 an idle non-blocking read fails with EAGAIN instead of returning 0, which
    // would look like end of file.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    // Baud 0, as openPty() passes, leaves the speed as it is.
    if (baud > 0 && (cfsetispeed(&tio, speedConstant(baud)) != 0 || cfsetospeed(&tio, speedConstant(baud)) != 0)) {
        *error = systemError(QStringLiteral("baud rate"));
        return false;
    }
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        *error = systemError(QStringLiteral("tcsetattr"));
        return false;
    }
    return true;
}

} // namespace

SerialEndpoint::~SerialEndpoint()
{
    if (m_slaveFd >= 0)
        ::close(m_slaveFd);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SerialEndpoint::openPty(QString* error)
{
    m_fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_fd < 0 || grantpt(m_fd) != 0 || unlockpt(m_fd) != 0) {
        *error = systemError(QStringLiteral("pseudo-terminal"));
        return false;
    }
    const char* name = ptsname(m_fd);
    if (!name) {
        *error = systemError(QStringLiteral("ptsname"));
        return false;
    }
    m_path = QString::fromLocal8Bit(name);
    m_slaveFd = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slaveFd < 0) {
        *error = systemError(m_path);
        return false;
    }
    // A terminal starts out with echo on: without this, what the master writes would come back to
    // it as if the tool had sent it.
    if (!makeRaw(m_slaveFd, 0, error))
        return false;
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    fcntl(m_slaveFd, F_SETFD, FD_CLOEXEC);
    return true;
}

bool SerialEndpoint::openDevice(const QString& path, int baud, QString* error)
{
    m_path = path;
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        *error = systemError(path);
        return false;
    }
    return makeRaw(m_fd, baud, error);
}

bool DeviceLink::make(const QString& linkDir, int port, const QString& target, QString* error)
{
    const QString dir = QDir(linkDir).absoluteFilePath(QStringLiteral("dev"));
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot create %1").arg(dir);
        return false;
    }
    const QString path = QDir(dir).filePath(QStringLiteral("COM%1").arg(port));
    const QFileInfo existing(path);
    // Tested before exists(), which follows the link and is false for one whose target is gone.
    if (existing.isSymLink()) {
        QFile::remove(path); // left behind by a simulator that was killed
    } else if (existing.exists()) {
        *error = QStringLiteral("%1 exists and is not a link").arg(path);
        return false;
    }
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) != 0) {
        *error = systemError(path);
        return false;
    }
    m_path = path;
    m_target = target;
    return true;
}

void DeviceLink::remove()
{
    if (m_path.isEmpty())
        return;
    char target[4096];
    // readlink() adds no terminating zero, so the length comes from n. A link that now names
    // another target is left alone.
    const ssize_t n = ::readlink(QFile::encodeName(m_path).constData(), target, sizeof target);
    if (n > 0 && QFile::decodeName(QByteArray(target, int(n))) == m_target)
        QFile::remove(m_path);
    m_path.clear();
}

} // namespace kxsim
