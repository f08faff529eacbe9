#include "server.h"

#include "trafficlog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

namespace kxsim {

namespace {

constexpr qint64 kNsPerMs = 1000000;
constexpr int kBitsPerByte = 10; // start bit, 8 data bits, stop bit

} // namespace

SimServer::SimServer(int fd, Line& line, FaultSet& faults, const LineTiming& timing, const QElapsedTimer& clock,
    TrafficLog& log, QObject* parent)
    : QObject(parent)
    , m_fd(fd)
    , m_line(line)
    , m_faults(faults)
    , m_timing(timing)
    , m_clock(clock)
    , m_log(log)
    , m_byteNs(qint64(kBitsPerByte) * 1000000000 / timing.baud)
    , m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    // A request ends after 3.5 characters of silence; a pseudo-terminal
    // delivers in bursts, so never wait less than a few milliseconds.
    const qint64 gapNs = m_byteNs * 35 / 10;
    m_silence.setSingleShot(true);
    m_silence.setInterval(int(qMax<qint64>(5, (gapNs + kNsPerMs - 1) / kNsPerMs)));
    m_pace.setSingleShot(true);
    m_pace.setTimerType(Qt::PreciseTimer);
    m_retryRead.setSingleShot(true);
    m_retryRead.setInterval(50);
    connect(m_notifier, &QSocketNotifier::activated, this, &SimServer::readAvailable);
    connect(&m_silence, &QTimer::timeout, this, &SimServer::lineSilent);
    connect(&m_pace, &QTimer::timeout, this, &SimServer::sendDue);
    connect(&m_retryRead, &QTimer::timeout, this, [this] { m_notifier->setEnabled(true); });
}

SimServer::~SimServer()
{
    if (m_tx.active)
        m_log.note(QStringLiteral("reply cut off after %1 of %2 bytes").arg(m_tx.sent).arg(m_tx.bytes.size()));
    if (!m_requests.isEmpty())
        m_log.note(QStringLiteral("%1 requests left unanswered").arg(m_requests.size()));
}

void SimServer::readAvailable()
{
    char buffer[4096];
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        // No reader on the other side for now (EIO) or end of file: look again later.
        m_notifier->setEnabled(false);
        m_retryRead.start();
        return;
    }
    take(m_splitter.feed(QByteArray(buffer, int(n))));
    if (!m_splitter.isEmpty())
        m_silence.start();
}

void SimServer::lineSilent()
{
    take(m_splitter.silence());
}

void SimServer::take(const QList<FrameSplitter::Piece>& pieces)
{
    for (const FrameSplitter::Piece& piece : pieces) {
        if (!piece.frame) {
            m_log.drop(piece.bytes);
            continue;
        }
        m_log.rx(piece.bytes);
        m_requests.enqueue(piece.bytes);
    }
    startNext();
}

void SimServer::startNext()
{
    while (!m_tx.active && !m_requests.isEmpty()) {
        const QByteArray request = m_requests.dequeue();
        const QByteArray reply = m_line.handle(request, m_clock.elapsed());
        if (reply.isEmpty())
            m_log.note(QStringLiteral("no module answers address %1").arg(quint8(request.at(0))));
        begin(m_faults.plan(request, reply));
    }
}

void SimServer::begin(const TxPlan& plan)
{
    for (const QString& fault : plan.applied)
        m_log.note(QStringLiteral("fault %1").arg(fault));
    if (!plan.answer || plan.bytes.isEmpty())
        return;
    m_tx = Transmission();
    m_tx.active = true;
    m_tx.bytes = plan.bytes;
    const qint64 start = m_clock.nsecsElapsed() + (m_timing.answerDelayMs + plan.extraDelayMs) * kNsPerMs;
    const int untied = qMax(1, int(plan.bytes.size()) - plan.tiedTail);
    for (int i = 0; i < plan.bytes.size(); ++i) {
        if (i >= untied) {
            m_tx.dueNs.append(m_tx.dueNs.at(untied - 1));
            continue;
        }
        const qint64 pauses = plan.pieceSize > 0 ? (i / plan.pieceSize) * plan.pauseMs * kNsPerMs : 0;
        m_tx.dueNs.append(start + i * m_byteNs + pauses);
    }
    sendDue();
}

// Writes the bytes whose time has come and sleeps until the next one is due.
void SimServer::sendDue()
{
    const qint64 now = m_clock.nsecsElapsed();
    int due = m_tx.sent;
    while (due < m_tx.bytes.size() && m_tx.dueNs.at(due) <= now)
        ++due;
    if (due > m_tx.sent) {
        if (m_tx.firstNs < 0)
            m_tx.firstNs = now;
        const ssize_t written = ::write(m_fd, m_tx.bytes.constData() + m_tx.sent, size_t(due - m_tx.sent));
        if (written < due - m_tx.sent) {
            // Like a receiver that does not keep up: what it does not take is lost.
            m_log.note(
                QStringLiteral("receiver overrun, %1 byte(s) lost").arg(due - m_tx.sent - qMax<ssize_t>(0, written)));
        }
        m_tx.sent = due;
    }
    if (m_tx.sent < m_tx.bytes.size()) {
        const qint64 waitNs = m_tx.dueNs.at(m_tx.sent) - now;
        m_pace.start(int(qMax<qint64>(0, (waitNs + kNsPerMs - 1) / kNsPerMs)));
        return;
    }
    m_log.tx(m_tx.firstNs, m_tx.bytes);
    m_tx.active = false;
    startNext();
}

} // namespace kxsim
