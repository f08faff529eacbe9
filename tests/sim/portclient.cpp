/*
 * Opens a serial line or a new pseudo-terminal as a non-blocking byte stream and exchanges
 * requests for timed replies over it. Both ways of opening first give up the descriptor held so
 * far, so an object holds one line at a time. Because reads don't block, the exchange does its
 * waiting in poll and measures each time from just before the write.
 */
#include "portclient.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

bool PortClient::open(const QString& path)
{
    close();
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    termios tio{};
    tcgetattr(m_fd, &tio);
    cfmakeraw(&tio);
    cfsetspeed(&tio, B9600);
    tcsetattr(m_fd, TCSANOW, &tio);
    tcflush(m_fd, TCIOFLUSH);
    return true;
}

bool PortClient::openPseudoTerminal(QString* slavePath)
{
    close();
    m_fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0 || grantpt(m_fd) != 0 || unlockpt(m_fd) != 0 || !ptsname(m_fd))
        return false;
    *slavePath = QFile::decodeName(ptsname(m_fd));
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    return true;
}

void PortClient::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool PortClient::send(const QByteArray& bytes)
{
    return ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

PortClient::Received PortClient::exchange(const QByteArray& request, int count, int timeoutMs, int settleMs)
{
    Received received;
    QElapsedTimer clock;
    clock.start();
    if (!request.isEmpty() && !send(request))
        return received;
    // The deadline moves once, when `count` bytes are in: a reply complete at 40 ms with settleMs
    // 100 reads on until 140 ms, and with settleMs 0 the loop ends there.
    qint64 deadline = timeoutMs;
    bool settling = false;
    while (clock.elapsed() < deadline) {
        pollfd p{m_fd, POLLIN, 0};
        // The floor of 1 ms matters when the deadline passes between the two clock reads: a
        // negative timeout would make poll wait without limit.
        if (::poll(&p, 1, int(qMax<qint64>(1, deadline - clock.elapsed()))) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        const qint64 now = clock.elapsed();
        if (received.firstMs < 0)
            received.firstMs = now;
        else {
            received.largestGapMs = qMax(received.largestGapMs, now - received.lastMs);
            if (now - received.lastMs >= 50)
                received.stalledMs += now - received.lastMs;
        }
        received.lastMs = now;
        received.bytes.append(buffer, int(n));
        if (!settling && received.bytes.size() >= count) {
            settling = true;
            deadline = now + settleMs;
        }
    }
    return received;
}
