#include "link/transaction.h"

#include "core/protocol/crc16.h"
#include "core/protocol/linetiming.h"
#include "link/commport.h"
#include "link/eventwait.h"

#include <QDateTime>

namespace kx {

namespace {
qint64 Now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// How much longer than its deadline a waiting reader waits for a verdict
// that the deadline's own timer gives.
constexpr quint32 kVerdictMarginMs = 1000;

// How long a verdict at the deadline waits for the bytes the port held back
// while the reply was not whole: they are in already, and come with the
// port's next receive event once the hold is lifted.
constexpr int kHeldBytesMs = 5;
} // namespace

RequestKind KindOfPending(int pendingRequest)
{
    switch (pendingRequest) {
    case PendingTemperature: return RequestKind::Temperature;
    case PendingManualRead: return RequestKind::ManualRead;
    case PendingReadBack: return RequestKind::ReadBack;
    case PendingWriteSerial: return RequestKind::WriteSerial;
    case PendingSearch: return RequestKind::Search;
    case PendingAddress: return RequestKind::ReadAddress;
    default: return RequestKind::Other;
    }
}

int Transaction::StrayBytes::count()
{
    m_t.takeArrivals();
    return m_t.m_strayUndropped;
}

void Transaction::StrayBytes::drop()
{
    m_t.takeArrivals();
    m_t.m_strayUndropped = 0;
}

Transaction::Transaction(CommPort& port, LinkView& view, QObject* parent)
    : QObject(parent)
    , m_port(port)
    , m_view(view)
    , m_rules(port, m_strayBytes)
{
    // First of everything that listens to the port: every byte is taken
    // here as it comes, before any wait looks at what has arrived.
    connect(&m_port, &CommPort::bytesBuffered, this, &Transaction::takeArrivals);
    connect(&m_port, &CommPort::onComm, this, &Transaction::onComm);
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_exchange.open && m_port.receiveHeld()) {
            m_exchange.overdue = true;
            m_port.holdReceive(0);
            m_deadline.start(kHeldBytesMs);
            return;
        }
        takeArrivals();
        if (m_exchange.open)
            finish(m_exchange.received, End::Deadline);
    });
    m_strayGap.setSingleShot(true);
    connect(&m_strayGap, &QTimer::timeout, this, [this] {
        // While a request waits for a quiet line, what comes is recorded
        // when the wait ends.
        if (m_quietWaits == 0)
            flushStray();
    });
}

Transaction::~Transaction() = default;

void Transaction::setDecoder(int pendingRequest, Decoder decoder)
{
    m_decoders.insert(pendingRequest, std::move(decoder));
}

void Transaction::resetPort()
{
    takeArrivals();
    m_port.setInBufferCount(0);
    m_port.setInputLen(0);
    m_port.setInputMode(CommPort::kInputModeBinary);
    m_port.setRThreshold(0);
}

bool Transaction::send(const QByteArray& frame, int expectedLength, int threshold,
                       InputLenRule inputLen)
{
    ExpectedReplyLength = expectedLength;
    RequestHexText = RequestLine(frame);
    // The designed threshold stays armed as before; the reply is checked
    // when all the bytes it expects are in, whatever the threshold.
    m_port.setRThreshold(threshold);
    if (inputLen == InputLenRule::ReplyLength)
        m_port.setInputLen(expectedLength);
    m_view.setCommandText(RequestHexText);
    if (!m_port.portOpen()) {
        m_view.showLight(Light::Red);
        return false;
    }
    m_view.showLight(Light::Green);
    Request request;
    request.frame = frame;
    request.kind = KindOfPending(PendingRequest);
    request.expectedLength = expectedLength;
    request.designedWaitMs = kAnswerWaitMs;
    request.delivery = Delivery::Decoder;
    if (transmit(request) == 0) {
        // Refused by the port; a request that a later one replaced while the
        // line fell quiet leaves the showing to that one.
        if (m_refused)
            m_view.showLight(Light::Red);
        return false;
    }
    m_view.showWaiting();
    return true;
}

quint64 Transaction::transmit(const Request& request)
{
    m_refused = !m_port.portOpen();
    if (m_refused || EventWait::aborted())
        return 0;
    const quint64 mine = ++m_transmitSerial;
    // Whose decoder takes the reply: the kind of request as it is now, not
    // as a click during the wait for a quiet line may leave it.
    const int pending = PendingRequest;
    // The request before this one is given up: its verdict on what came.
    takeArrivals();
    if (m_exchange.open)
        finish(m_exchange.received, End::Replaced);
    flushStray();
    ++m_quietWaits;
    const bool quiet = m_rules.waitForQuietLine(m_quietNeededMs, TicksElapsed(m_lastHeardTick, TickCount()));
    --m_quietWaits;
    takeArrivals();
    flushStray();
    // A line still busy after the longest wait is not written to: the bus
    // is half duplex, and a module that heard a request while it was still
    // sending may answer it later, when its answer would be taken for a
    // later request's. The request is refused as by a closed port.
    m_refused = !m_port.portOpen() || (!quiet && !EventWait::aborted());
    if (mine != m_transmitSerial || EventWait::aborted() || m_refused)
        return 0;

    Exchange& ex = m_exchange;
    ex = Exchange();
    ex.serial = ++m_exchangeSerial;
    ex.request = request;
    ex.pending = pending;
    ex.expected = ExpectedReplyFor(request.kind, request.frame, request.expectedLength);
    ex.open = true;
    ex.sentAt = Now();
    ex.clock.start();

    LinkRecord sent;
    sent.type = LinkRecord::Type::Request;
    sent.kind = request.kind;
    sent.time = ex.sentAt;
    sent.serial = ex.serial;
    sent.request = request.frame;
    sent.bytes = request.frame;
    // Bytes that come while the frame is written wait until it is written.
    m_writing = true;
    const bool written = m_port.output(request.frame);
    m_writing = false;
    if (!written) {
        m_refused = true;
        ex.open = false;
        takeArrivals();
        return 0;
    }
    record(sent);
    holdUntilDecisive();
    m_view.showLinkResult(nullptr);
    m_deadline.start(int(m_rules.deadlineMs(request.designedWaitMs, request.expectedLength,
                                            int(request.frame.size()))));
    const quint64 serial = ex.serial;
    takeArrivals();
    return serial;
}

std::optional<LinkRecord> Transaction::awaitReply(quint64 serial)
{
    const auto ended = [&] { return !(m_exchange.open && m_exchange.serial == serial); };
    if (!ended() && !EventWait::aborted()) {
        const quint32 deadline = m_rules.deadlineMs(m_exchange.request.designedWaitMs,
                                                    m_exchange.request.expectedLength,
                                                    int(m_exchange.request.frame.size()));
        EventWait wait(ended);
        wait.wakeOn(this, &Transaction::exchangeEnded);
        wait.wait(deadline + kVerdictMarginMs);
    }
    if (m_lastReply.serial != serial || m_lastReplaced || !ended())
        return std::nullopt;
    return m_lastReply;
}

void Transaction::onComm(int commEvent)
{
    if (commEvent != CommPort::kComEvReceive)
        return;
    takeArrivals();
}

void Transaction::takeArrivals()
{
    if (m_writing)
        return;
    const QByteArray bytes = m_port.takeAll();
    if (bytes.isEmpty())
        return;
    m_lastHeardTick = TickCount();
    if (!m_exchange.open)
        return addStray(bytes, Now());
    m_exchange.received += bytes;
    m_exchange.lastByteMs = m_exchange.clock.elapsed();
    evaluate();
}

void Transaction::evaluate()
{
    Exchange& ex = m_exchange;
    int take = 0;
    if (ex.received.size() >= ex.expected.length)
        take = ex.expected.length;
    else if (IsExceptionReply(ex.expected, ex.received))
        take = kExceptionReplyLength;
    if (take == 0)
        return holdUntilDecisive();
    const QByteArray reply = ex.received.left(take);
    const QByteArray rest = ex.received.mid(take);
    ex.whole = true;
    finish(reply, End::Complete);
    // What came beyond the reply belongs to no request.
    if (!rest.isEmpty())
        addStray(rest, Now());
}

// Nothing about a reply can be decided before the length of an exception
// reply is in, and then not before the whole reply: the port may hold the
// bytes until then. What comes outside a reply is taken byte by byte, for
// the line's quiet to be timed.
void Transaction::holdUntilDecisive()
{
    const Exchange& ex = m_exchange;
    if (ex.overdue)
        return;
    const int received = int(ex.received.size());
    const int first = qMin(kExceptionReplyLength, ex.expected.length);
    m_port.holdReceive((received < first ? first : ex.expected.length) - received);
}

void Transaction::finish(const QByteArray& reply, End end)
{
    Exchange& ex = m_exchange;
    ex.open = false;
    m_port.holdReceive(0);
    m_deadline.stop();

    LinkRecord r;
    r.type = LinkRecord::Type::Reply;
    r.kind = ex.request.kind;
    r.serial = ex.serial;
    r.request = ex.request.frame;
    r.bytes = reply;
    r.verdict = CheckReply(ex.expected, reply);
    r.elapsedMs = reply.isEmpty() ? -1 : int(ex.lastByteMs);
    r.time = reply.isEmpty() ? Now() : ex.sentAt + ex.lastByteMs;
    // Only after a good reply is the line taken to be done with the frame
    // gap. After a missing or failed one the module may still be answering,
    // late: a reply names no request, so one that began after the next
    // request went out would be taken for that one's. The next request
    // therefore waits until the line has been quiet for as long as this
    // one's deadline. A request that replaces an open one (a timer that does
    // not wait for the answer) keeps the short quiet-line wait.
    m_lastWhole = ex.whole && r.verdict.ok();
    if (m_lastWhole)
        m_quietNeededMs = FrameGapMs(m_port.baudRate());
    else if (end == End::Replaced)
        m_quietNeededMs = kQuietLineMs;
    else
        m_quietNeededMs = m_rules.deadlineMs(ex.request.designedWaitMs, ex.request.expectedLength,
                                             int(ex.request.frame.size()));
    m_lastHeardTick = TickCount();
    m_lastReply = r;
    m_lastReplaced = end == End::Replaced;
    record(r);
    // A request given up for a later one shows nothing: the later one is
    // about to show itself.
    if (end != End::Replaced)
        deliver(r, ex.pending, ex.request.delivery);
    emit exchangeEnded(r.serial);
}

void Transaction::deliver(const LinkRecord& reply, int pending, Delivery delivery)
{
    if (reply.verdict.status == ReplyStatus::Timeout) {
        // As designed for no reply: the waiting text and the light stay.
        m_view.showLinkResult(&reply);
        return;
    }
    if (!reply.verdict.ok()) {
        // Not decoded: the bytes are shown as they came, with the red light.
        m_view.setStateText(ReplyLine(reply.bytes));
        m_view.showLight(Light::Red);
        m_view.showLinkResult(&reply);
        return;
    }
    m_view.showLinkResult(&reply);
    if (delivery == Delivery::Caller)
        return;
    m_view.setStateText(ReplyLine(reply.bytes));
    bool lightOn = true;
    const auto decoder = m_decoders.constFind(pending);
    if (decoder != m_decoders.constEnd() && *decoder)
        lightOn = (*decoder)(reply.bytes);
    if (lightOn)
        m_view.showLight(Light::Green);
    emit replyHandled();
}

void Transaction::addStray(const QByteArray& bytes, qint64 when)
{
    if (m_stray.isEmpty())
        m_strayAt = when;
    m_stray += bytes;
    m_strayUndropped += int(bytes.size());
    m_strayGap.start(int(qMax(FrameGapMs(m_port.baudRate()), kQuietLineMs)));
}

void Transaction::flushStray()
{
    m_strayGap.stop();
    m_strayUndropped = 0;
    if (m_stray.isEmpty())
        return;
    LinkRecord r;
    r.type = LinkRecord::Type::Stray;
    r.time = m_strayAt;
    r.bytes = std::exchange(m_stray, QByteArray());
    record(r);
}

void Transaction::record(const LinkRecord& record)
{
    emit recorded(record);
}

} // namespace kx
