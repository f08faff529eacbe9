#include "link/linkmaster.h"

#include "core/protocol/linetiming.h"
#include "link/commport.h"

#include <QDateTime>

#include <algorithm>

namespace kx {

namespace {
constexpr qint64 kUsPerMs = 1000;

qint64 ByteUs(int baud)
{
    return baud > 0 ? (10LL * 1000000 + baud - 1) / baud : 0;
}

// A verdict that waits for bytes the device holds: they are in already and
// come with its next arrival, a moment later.
constexpr int kHeldBytesMs = 2;
} // namespace

LinkMaster::LinkMaster(CommPort& port, QObject* parent)
    : QObject(parent)
    , m_port(port)
{
    m_clock.start();
    m_epochMs = QDateTime::currentMSecsSinceEpoch();
    m_lastHeardUs = -qint64(kQuietLineMaxMs) * kUsPerMs;
    for (QTimer* timer : {&m_dispatch, &m_deadline, &m_settle, &m_strayEnd}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_dispatch, &QTimer::timeout, this, &LinkMaster::dispatch);
    connect(&m_deadline, &QTimer::timeout, this, &LinkMaster::deadlinePassed);
    connect(&m_settle, &QTimer::timeout, this, &LinkMaster::settle);
    connect(&m_strayEnd, &QTimer::timeout, this, &LinkMaster::flushStray);
    connect(&m_port, &CommPort::bytesArrived, this, &LinkMaster::onBytes);
    connect(&m_port, &CommPort::openChanged, this, [this](bool open) {
        if (!open)
            onPortClosed();
    });
}

LinkMaster::~LinkMaster()
{
    m_closing = true;
}

quint64 LinkMaster::submit(const Request& request, QObject* context, Handlers handlers)
{
    if (!m_port.portOpen() || m_closing)
        return 0;
    auto entry = std::make_unique<Entry>();
    entry->exchange.serial = ++m_serial;
    entry->exchange.request = request;
    entry->context = context;
    entry->hasContext = context != nullptr;
    entry->handlers = std::move(handlers);
    m_queue.push_back(std::move(entry));
    // Never from inside submit(): the caller is not done with its own
    // state yet. From inside a handler the turn comes when it returns.
    if (!m_current && m_inHandlers == 0 && !m_dispatch.isActive())
        m_dispatch.start(0);
    return m_serial;
}

bool LinkMaster::pending(quint64 serial) const
{
    if (m_current && m_current->exchange.serial == serial)
        return true;
    return std::any_of(m_queue.cbegin(), m_queue.cend(),
                       [serial](const std::unique_ptr<Entry>& e) { return e->exchange.serial == serial; });
}

void LinkMaster::cancelAll()
{
    m_closing = true;
    for (QTimer* timer : {&m_dispatch, &m_deadline, &m_settle})
        timer->stop();
    if (m_current)
        finish(std::move(m_current), RequestEnd::Cancelled);
    while (!m_queue.empty()) {
        std::unique_ptr<Entry> entry = std::move(m_queue.front());
        m_queue.pop_front();
        finish(std::move(entry), RequestEnd::Cancelled);
    }
    flushStray();
}

void LinkMaster::onBytes(const QByteArray& bytes)
{
    const qint64 now = nowUs();
    m_lastHeardUs = now;
    if (m_current && m_phase != Phase::Idle) {
        // Bytes the device held back until the deadline came at some time
        // before it: right behind those before them, as far as anyone can
        // tell, never after a silence that nobody saw.
        qint64 at = now;
        if (m_heldBack && !m_received.isEmpty())
            at = std::min(now, m_received.lastUs() + qint64(bytes.size()) * m_received.byteUs());
        m_heldBack = false;
        m_received.add(bytes, at);
        assess();
        return;
    }
    if (m_stray.isEmpty())
        m_stray = Arrivals(ByteUs(m_port.baudRate()));
    m_stray.add(bytes, now);
    m_strayEnd.start(int(FrameSilenceMs(m_port.baudRate())));
}

void LinkMaster::onPortClosed()
{
    m_deadline.stop();
    m_settle.stop();
    m_phase = Phase::Idle;
    if (m_current) {
        // What came before the loss is kept, as stray bytes.
        if (!m_received.isEmpty()) {
            LinkRecord r;
            r.type = LinkRecord::Type::Stray;
            r.time = wallMs(m_received.latestUs(0));
            r.bytes = m_received.bytes();
            record(r);
        }
        finish(std::move(m_current), RequestEnd::Lost);
    }
    flushStray();
    // The requests waiting are refused at their turn.
    if (!m_queue.empty())
        m_dispatch.start(0);
}

void LinkMaster::dispatch()
{
    if (m_current || m_inHandlers > 0)
        return;
    while (!m_queue.empty()) {
        if (!m_port.portOpen() || m_closing) {
            std::unique_ptr<Entry> entry = std::move(m_queue.front());
            m_queue.pop_front();
            finish(std::move(entry), m_closing ? RequestEnd::Cancelled : RequestEnd::PortClosed);
            continue;
        }
        const qint64 now = nowUs();
        if (m_headWaitsSinceUs < 0)
            m_headWaitsSinceUs = now;
        // Bytes the device holds have not been heard yet: the line is not quiet.
        const bool unheard = m_port.undeliveredBytes() > 0;
        const qint64 quietUs = unheard ? 0 : now - m_lastHeardUs;
        // Never less than the frame gap, also before the first request and
        // after stray bytes.
        const qint64 neededUs = std::max(m_quietNeededUs, qint64(FrameGapMs(m_port.baudRate())) * kUsPerMs);
        if (quietUs >= neededUs) {
            std::unique_ptr<Entry> entry = std::move(m_queue.front());
            m_queue.pop_front();
            write(std::move(entry));
            return;
        }
        if (m_lastHeardUs - m_headWaitsSinceUs >= qint64(kQuietLineMaxMs) * kUsPerMs) {
            // Bytes still come: a module that heard a request while it was
            // sending may answer it later, when its answer would be taken
            // for a later request's. Nothing is written into a busy line.
            std::unique_ptr<Entry> entry = std::move(m_queue.front());
            m_queue.pop_front();
            m_headWaitsSinceUs = -1;
            finish(std::move(entry), RequestEnd::LineBusy);
            continue;
        }
        const qint64 leftUs = unheard ? kHeldBytesMs * kUsPerMs : neededUs - quietUs;
        m_dispatch.start(int((leftUs + kUsPerMs - 1) / kUsPerMs));
        return;
    }
    m_headWaitsSinceUs = -1;
    emit becameIdle();
}

void LinkMaster::write(std::unique_ptr<Entry> entry)
{
    flushStray();
    m_headWaitsSinceUs = -1;
    const Request& request = entry->exchange.request;
    const int baud = m_port.baudRate();
    const qint64 now = nowUs();
    m_line = ExchangeLine();
    m_line.answerToAnother = request.frame == m_lastAnswerRequest ? QByteArray() : m_lastAnswer;
    m_line.request = request.frame;
    m_line.expected = request.expected();
    m_line.writtenUs = now;
    m_line.gapUs = qint64(FrameGapMs(baud)) * kUsPerMs;
    m_line.silenceUs = qint64(FrameSilenceMs(baud)) * kUsPerMs;
    const quint32 deadlineMs = ReplyDeadlineMs(request.waitMs, request.replyLength, baud, int(request.frame.size()));
    m_line.deadlineUs = now + qint64(deadlineMs) * kUsPerMs;
    m_received = Arrivals(ByteUs(baud));
    m_heldBack = false;
    m_current = std::move(entry);
    m_phase = Phase::Awaiting;
    const bool sent = m_port.output(request.frame);
    if (!m_current) {
        // The port was lost while writing.
        dispatch();
        return;
    }
    if (!sent) {
        m_phase = Phase::Idle;
        finish(std::move(m_current), RequestEnd::Refused);
        dispatch();
        return;
    }
    m_lastWritten = request;
    LinkRecord sentRecord;
    sentRecord.type = LinkRecord::Type::Request;
    sentRecord.kind = request.kind;
    sentRecord.time = wallMs(now);
    sentRecord.serial = m_current->exchange.serial;
    sentRecord.request = request.frame;
    sentRecord.bytes = request.frame;
    record(sentRecord);
    m_deadline.start(int(deadlineMs));
    m_port.holdReceive(AssessReply(m_line, m_received).wantBytes);
    // The handlers may close the port: they are given a copy.
    const LinkExchange exchange = m_current->exchange;
    const bool alive = m_current->alive();
    const auto writtenHandler = m_current->handlers.written;
    ++m_inHandlers;
    if (alive && writtenHandler)
        writtenHandler(exchange);
    emit written(exchange);
    --m_inHandlers;
    if (!m_current)
        dispatch();
}

void LinkMaster::assess()
{
    const ReplyAssessment a = AssessReply(m_line, m_received);
    const qint64 now = nowUs();
    if (m_phase == Phase::Overdue) {
        m_port.holdReceive(0);
        if (!m_settle.isActive()) // settle() keeps the wait for the bytes to stop within kQuietLineMaxMs
            m_settle.start(int(FrameSilenceMs(m_port.baudRate())));
        return;
    }
    if (a.answer) {
        // The answer counts once the line has been quiet for the frame gap
        // after it; a line that never falls quiet ends the wait at last.
        m_phase = Phase::Confirming;
        m_port.holdReceive(0);
        if (now - m_line.deadlineUs >= qint64(kQuietLineMaxMs) * kUsPerMs)
            return conclude();
        m_confirmUs = confirmationUs(m_received.bytes().mid(a.answer->at, a.answer->length));
        m_settle.start(int((m_confirmUs + kUsPerMs - 1) / kUsPerMs));
        return;
    }
    if (m_phase == Phase::Confirming) {
        // What looked like the answer ran into another frame of its kind.
        m_settle.stop();
        m_phase = Phase::Awaiting;
        if (!m_deadline.isActive())
            return deadlinePassed();
    }
    m_port.holdReceive(a.wantBytes);
}

void LinkMaster::deadlinePassed()
{
    if (!m_current || m_phase == Phase::Confirming)
        return;
    m_port.holdReceive(0);
    if (m_phase == Phase::Awaiting && m_port.undeliveredBytes() > 0) {
        // What the device held back comes first.
        m_heldBack = true;
        m_phase = Phase::Overdue;
        m_settle.start(kHeldBytesMs);
        return;
    }
    m_phase = Phase::Overdue;
    settle();
}

void LinkMaster::settle()
{
    if (!m_current)
        return;
    const int baud = m_port.baudRate();
    if (m_port.undeliveredBytes() > 0) {
        m_settle.start(kHeldBytesMs);
        return;
    }
    const qint64 now = nowUs();
    const qint64 quietUs = now - std::max(m_line.writtenUs, m_received.lastUs());
    if (m_phase == Phase::Confirming) {
        if (quietUs < m_confirmUs && now - m_line.deadlineUs < qint64(kQuietLineMaxMs) * kUsPerMs) {
            m_settle.start(int((m_confirmUs - quietUs + kUsPerMs - 1) / kUsPerMs));
            return;
        }
        return conclude();
    }
    if (m_phase != Phase::Overdue)
        return;
    // Past the deadline: a reply still coming is waited for until it stops.
    const qint64 silenceUs = qint64(FrameSilenceMs(baud)) * kUsPerMs;
    const bool stillComing = !m_received.isEmpty() && quietUs < silenceUs;
    if (stillComing && now - m_line.deadlineUs < qint64(kQuietLineMaxMs) * kUsPerMs) {
        m_settle.start(int((silenceUs - quietUs + kUsPerMs - 1) / kUsPerMs));
        return;
    }
    conclude();
}

// How long the line must stay quiet behind an answer before it counts. A
// module that answers a request twice, or late, sends its second frame some
// milliseconds after the first: too late for the frame gap, and then taken
// for the next request's answer. A line that has shown such frames lately,
// and an answer that is a byte-for-byte copy of the last one, are watched
// for a frame's silence instead, within which a second answer is seen.
qint64 LinkMaster::confirmationUs(const QByteArray& answer) const
{
    const int baud = m_port.baudRate();
    const bool suspect = m_watchful > 0 || (!m_lastAnswer.isEmpty() && answer == m_lastAnswer);
    return qint64(suspect ? FrameSilenceMs(baud) : FrameGapMs(baud)) * kUsPerMs;
}

void LinkMaster::noteWhatCame(const ExchangeEnd& end)
{
    const ReplyStatus status = end.verdict.status;
    const bool odd = status == ReplyStatus::Duplicate || status == ReplyStatus::Early
        || !AssessReply(m_line, m_received).excluded.isEmpty();
    if (odd)
        m_watchful = kWatchfulExchanges;
    else if (m_watchful > 0)
        --m_watchful;
    // A module that missed its deadline may still answer while the next
    // request is out, as late as its reply came to be: a frame that began
    // after that request left the line would pass for its answer, with the
    // right one more than a frame gap behind it. The next answer is watched
    // for a frame's silence.
    if (!end.verdict.ok() && end.verdict.status != ReplyStatus::Exception)
        m_watchful = std::max(m_watchful, 1);
    if (end.verdict.ok()) {
        m_lastAnswer = m_received.bytes().mid(end.reply.at, end.reply.length);
        m_lastAnswerRequest = m_line.request;
    } else {
        m_lastAnswer.clear();
    }
}

void LinkMaster::conclude()
{
    m_deadline.stop();
    m_settle.stop();
    m_phase = Phase::Idle;
    m_port.holdReceive(0);
    const ExchangeEnd end = EndExchange(m_line, m_received);
    noteWhatCame(end);
    const QByteArray& bytes = m_received.bytes();
    const quint64 serial = m_current->exchange.serial;
    const RequestKind kind = m_current->exchange.request.kind;
    LinkRecord reply;
    for (const ReceivedPiece& piece : end.pieces) {
        LinkRecord r;
        r.kind = kind;
        r.serial = serial;
        r.request = m_line.request;
        r.bytes = bytes.mid(piece.span.at, piece.span.length);
        switch (piece.type) {
        case ReceivedPiece::Type::Echo:
            r.type = LinkRecord::Type::Echo;
            r.time = wallMs(m_received.latestUs(piece.span.end() - 1));
            break;
        case ReceivedPiece::Type::Stray:
            r.type = LinkRecord::Type::Stray;
            r.time = wallMs(m_received.latestUs(piece.span.at));
            break;
        case ReceivedPiece::Type::Reply:
            r.type = LinkRecord::Type::Reply;
            r.verdict = end.verdict;
            r.elapsedMs = piece.span.length > 0 ? int((end.replyEndUs - m_line.writtenUs) / kUsPerMs)
                                                : int((nowUs() - m_line.writtenUs) / kUsPerMs);
            r.time = piece.span.length > 0 ? wallMs(end.replyEndUs) : wallMs(nowUs());
            reply = r;
            break;
        }
        record(r);
    }
    // After a good reply (an exception reply is one too: the module
    // answered, whole) the line is free after the frame gap, which the
    // answer has had already. After a missing or failed one the module may
    // still be answering, late: a reply names no request, so one that began
    // after the next request went out would be taken for that one's.
    const bool answered = reply.verdict.ok() || reply.verdict.status == ReplyStatus::Exception;
    const quint32 waitedMs = quint32((m_line.deadlineUs - m_line.writtenUs) / kUsPerMs);
    m_quietNeededUs = qint64(answered ? FrameGapMs(m_port.baudRate()) : std::min(waitedMs, kQuietLineMaxMs))
        * kUsPerMs;
    m_lastHeardUs = std::max(m_lastHeardUs, answered ? m_received.lastUs() : nowUs());
    m_current->exchange.reply = reply;
    finish(std::move(m_current), RequestEnd::Answered);
    dispatch();
}

void LinkMaster::finish(std::unique_ptr<Entry> entry, RequestEnd end)
{
    entry->exchange.end = end;
    ++m_inHandlers;
    if (entry->alive() && entry->handlers.done)
        entry->handlers.done(entry->exchange);
    emit finished(entry->exchange);
    --m_inHandlers;
}

void LinkMaster::flushStray()
{
    m_strayEnd.stop();
    if (m_stray.isEmpty())
        return;
    LinkRecord r;
    r.type = LinkRecord::Type::Stray;
    r.time = wallMs(m_stray.latestUs(0));
    r.bytes = m_stray.bytes();
    m_stray.clear();
    record(r);
}

void LinkMaster::record(LinkRecord r)
{
    emit recorded(r);
}

} // namespace kx
