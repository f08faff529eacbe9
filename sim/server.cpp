#include "server.h"

#include "trafficlog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kxsim {

namespace {

constexpr qint64 kNsPerMs = 1000000;
constexpr int kBitsPerByte = 10; // start bit, 8 data bits, stop bit

int ceilMs(qint64 ns)
{
    return int(qMax<qint64>(0, (ns + kNsPerMs - 1) / kNsPerMs));
}

} // namespace

SimServer::SimServer(int fd, Line& line, FaultSet& faults, const LineTiming& timing, const QElapsedTimer& clock,
    TrafficLog& log, Collisions& collisions, QObject* parent)
    : QObject(parent)
    , m_fd(fd)
    , m_line(line)
    , m_faults(faults)
    , m_timing(timing)
    , m_clock(clock)
    , m_log(log)
    , m_collisions(collisions)
    , m_byteNs(qint64(kBitsPerByte) * 1000000000 / timing.baud)
    , m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    // A request ends after 3.5 characters of silence; a pseudo-terminal
    // delivers in bursts, so never wait less than a few milliseconds.
    m_silence.setSingleShot(true);
    m_silence.setInterval(qMax(5, ceilMs(m_byteNs * 35 / 10)));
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
    if (m_tx.active && m_tx.current < m_tx.parts.size()) {
        const Part& part = m_tx.parts.at(m_tx.current);
        m_log.note(QStringLiteral("%1 cut off after %2 of %3 bytes")
                       .arg(QLatin1String(part.name))
                       .arg(part.sent)
                       .arg(part.bytes.size()));
    }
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
    const QByteArray bytes(buffer, int(n));
    collide(bytes);
    const qint64 now = m_clock.nsecsElapsed();
    for (int i = 0; i < bytes.size(); ++i) {
        m_rxLineNs = qMax(now, m_rxLineNs) + m_byteNs;
        m_rxEndNs.append(m_rxLineNs);
    }
    take(m_splitter.feed(bytes));
    if (!m_splitter.isEmpty())
        m_silence.start();
}

int SimServer::waitingInput() const
{
    int count = 0;
    return ::ioctl(m_fd, FIONREAD, &count) == 0 ? count : 0;
}

void SimServer::lineSilent()
{
    take(m_splitter.silence());
}

// The pieces come in the order of the stream, every byte in one of them.
void SimServer::take(const QList<FrameSplitter::Piece>& pieces)
{
    for (const FrameSplitter::Piece& piece : pieces) {
        const int size = int(piece.bytes.size());
        Request request{piece.bytes, m_rxEndNs.at(0) - m_byteNs, m_rxEndNs.at(size - 1)};
        m_rxEndNs.remove(0, size);
        if (!piece.frame) {
            m_log.drop(piece.bytes);
            continue;
        }
        m_log.rx(piece.bytes);
        collide(piece.bytes); // behind another request that came in the same burst
        m_requests.enqueue(request);
        startNext();
    }
}

void SimServer::startNext()
{
    while (!m_tx.active && !m_requests.isEmpty()) {
        const Request request = m_requests.dequeue();
        const QByteArray reply = m_line.handle(request.bytes, m_clock.elapsed());
        if (reply.isEmpty())
            m_log.note(QStringLiteral("no module answers address %1").arg(quint8(request.bytes.at(0))));
        begin(request, m_faults.plan(request.bytes, reply));
    }
}

void SimServer::begin(const Request& request, const TxPlan& plan)
{
    for (const QString& fault : plan.applied)
        m_log.note(QStringLiteral("fault %1").arg(fault));
    m_tx = Transmission();
    if (plan.echo) {
        Part echo;
        echo.name = "echo";
        echo.bytes = request.bytes;
        echo.earliestNs = request.startNs; // byte for byte as the request goes by
        m_tx.parts.append(echo);
    }
    if (plan.answer && !plan.bytes.isEmpty()) {
        Part reply;
        reply.bytes = plan.bytes;
        // The answer is due by the module's own clock, the answer delay after
        // the request ended on the line. One that came in while the module
        // was busy (a request that overtook a late reply) fell due meanwhile:
        // it goes out once the line is quiet, right behind what the module
        // sent, however late that went out.
        reply.earliestNs = qMax(request.endNs + (qint64(m_timing.answerDelayMs) + plan.extraDelayMs) * kNsPerMs,
            m_txLineNs);
        reply.pieceSize = plan.pieceSize;
        reply.pauseNs = plan.pauseMs * kNsPerMs;
        reply.tiedTail = plan.tiedTail;
        m_tx.parts.append(reply);
        if (plan.duplicateGapMs >= 0) {
            reply.name = "duplicate";
            reply.earliestNs = 0;
            reply.gapNs = plan.duplicateGapMs * kNsPerMs;
            m_tx.parts.append(reply);
        }
    }
    if (m_tx.parts.isEmpty())
        return;
    m_tx.active = true;
    startPart();
}

void SimServer::startPart()
{
    Part& part = m_tx.parts[m_tx.current];
    const qint64 start = qMax(part.earliestNs, m_txLineNs + part.gapNs);
    const int untied = qMax(1, int(part.bytes.size()) - part.tiedTail);
    for (int i = 0; i < part.bytes.size(); ++i) {
        if (i >= untied) {
            part.dueNs.append(part.dueNs.at(untied - 1));
            continue;
        }
        // A byte reaches the other end once it has come off the line: it is
        // handed over at the end of its line time.
        const qint64 pauses = part.pieceSize > 0 ? (i / part.pieceSize) * part.pauseNs : 0;
        part.dueNs.append(start + (i + 1) * m_byteNs + pauses);
    }
    sendDue();
}

// Writes the bytes whose time has come and sleeps until the next one is due;
// after the last part, until its last byte has ended on the line.
void SimServer::sendDue()
{
    const qint64 now = m_clock.nsecsElapsed();
    if (m_tx.current == m_tx.parts.size()) {
        if (now < m_txLineNs) {
            m_pace.start(ceilMs(m_txLineNs - now));
            return;
        }
        m_tx.active = false;
        startNext();
        return;
    }
    Part& part = m_tx.parts[m_tx.current];
    int due = part.sent;
    while (due < part.bytes.size() && part.dueNs.at(due) <= now)
        ++due;
    if (due > part.sent && part.sent == 0 && !m_readingFirst && waitingInput() > 0) {
        // Request bytes already in came before this part begins: on a busy
        // machine this wake-up may be late, and they were on the line first.
        // Taking them may plan more parts: the bytes due are looked at anew.
        m_readingFirst = true;
        readAvailable();
        sendDue();
        m_readingFirst = false;
        return;
    }
    if (due > part.sent) {
        if (part.firstNs < 0)
            part.firstNs = now;
        const int count = due - part.sent;
        const ssize_t written = ::write(m_fd, part.bytes.constData() + part.sent, size_t(count));
        if (written < count) {
            // Like a receiver that does not keep up: what it does not take is lost.
            m_log.note(QStringLiteral("receiver overrun, %1 byte(s) lost").arg(count - qMax<ssize_t>(0, written)));
        }
        // Lost or not, the bytes went out on the line, one after the other,
        // and have ended there now.
        m_txLineNs = qMax(now, m_txLineNs);
        part.sent = due;
    }
    if (part.sent < part.bytes.size()) {
        // A USB adapter hands over what came in blocks: the next one when
        // its time has come and its byte is due, whichever is later.
        m_pace.start(qMax(ceilMs(part.dueNs.at(part.sent) - now), m_timing.deliverEveryMs));
        return;
    }
    m_log.tx(part.firstNs, part.bytes);
    if (++m_tx.current < m_tx.parts.size())
        startPart();
    else
        sendDue();
}

// A module does not listen while it sends: it goes on with its echo, reply
// and duplicate as planned, and the request behind the collision is answered
// after them. Request bytes that come while the module has bytes on the line
// collide with them on a half-duplex bus: counted once per transmission.
// Bytes that come while its reply (or a duplicate) is only due have the line
// to themselves; the answer is overtaken, noted but not counted: a master
// that waited for its deadline cannot know of a reply later than that.
void SimServer::collide(const QByteArray& incoming)
{
    if (!m_tx.active || m_tx.collided)
        return;
    const bool sending = m_tx.current < m_tx.parts.size() && m_tx.parts.at(m_tx.current).sent > 0;
    if (!sending && m_clock.nsecsElapsed() >= m_txLineNs) {
        if (!m_tx.overtaken)
            m_log.note(QStringLiteral("overtaken: %1 came in while %2").arg(TrafficLog::hex(incoming), lineState()));
        m_tx.overtaken = true;
        return;
    }
    m_tx.collided = true;
    ++m_collisions.count;
    m_log.note(QStringLiteral("collision: %1 came in while %2").arg(TrafficLog::hex(incoming), lineState()));
}

// What the module had on the line, or was about to put there.
QString SimServer::lineState() const
{
    const qint64 now = m_clock.nsecsElapsed();
    if (m_tx.current == m_tx.parts.size()) {
        const Part& last = m_tx.parts.last();
        return QStringLiteral("the %1 %2 was still on the line (%3 ms more)")
            .arg(QLatin1String(last.name), TrafficLog::hex(last.bytes))
            .arg(ceilMs(m_txLineNs - now));
    }
    const Part& part = m_tx.parts.at(m_tx.current);
    if (part.sent == 0) {
        return QStringLiteral("the %1 %2 was due in %3 ms")
            .arg(QLatin1String(part.name), TrafficLog::hex(part.bytes))
            .arg(ceilMs(part.dueNs.at(0) - now));
    }
    return QStringLiteral("sending the %1 %2 (%3 of %4 bytes out)")
        .arg(QLatin1String(part.name), TrafficLog::hex(part.bytes))
        .arg(part.sent)
        .arg(part.bytes.size());
}

} // namespace kxsim
