#include "link/linerules.h"

#include "core/protocol/linetiming.h"
#include "link/commport.h"
#include "link/eventwait.h"

#include <QCoreApplication>

namespace kx {

namespace {
class PortBuffer : public ReceivedBytes {
public:
    explicit PortBuffer(CommPort& port) : m_port(port) {}
    int count() override { return m_port.inBufferCount(); }
    void drop() override { m_port.setInBufferCount(0); }

private:
    CommPort& m_port;
};
} // namespace

LineRules::LineRules(CommPort& port)
    : m_port(port)
    , m_ownBuffer(std::make_unique<PortBuffer>(port))
    , m_received(*m_ownBuffer)
{
}

LineRules::LineRules(CommPort& port, ReceivedBytes& received)
    : m_port(port)
    , m_received(received)
{
}

LineRules::~LineRules() = default;

quint32 LineRules::deadlineMs(quint32 designedMs, int expectedReplyBytes, int requestBytes) const
{
    return ReplyDeadlineMs(designedMs, expectedReplyBytes, m_port.baudRate(), requestBytes);
}

bool LineRules::awaitReply(int expectedReplyBytes, quint32 designedMs, int requestBytes)
{
    if (EventWait::aborted())
        return false;
    EventWait wait([&] { return m_received.count() >= expectedReplyBytes; });
    wait.wakeOn(&m_port, &CommPort::bytesBuffered);
    return wait.wait(deadlineMs(designedMs, expectedReplyBytes, requestBytes));
}

void LineRules::settle(bool whole)
{
    (void)waitForQuietLine(whole ? FrameGapMs(m_port.baudRate()) : kQuietLineMs);
}

bool LineRules::waitForQuietLine(quint32 quietMs, quint32 alreadyQuietMs)
{
    // A line quiet for the longest wait is quiet, whatever the exchange
    // before asked for.
    quietMs = qMin(quietMs, kQuietLineMaxMs);
    // Bytes that reached the device while the program was busy elsewhere
    // (showing a reply, say) have not been heard yet, and the time since
    // the last byte heard says nothing about them: the line was not quiet.
    if (m_port.undeliveredBytes() > 0)
        alreadyQuietMs = 0;
    const quint32 t0 = TickCount();
    quint32 window = quietMs - qMin(quietMs, alreadyQuietMs);
    for (;;) {
        m_received.drop();
        if (window == 0)
            return true;
        if (EventWait::aborted())
            return false;
        EventWait wait([&] { return m_received.count() > 0; });
        wait.wakeOn(&m_port, &CommPort::bytesBuffered);
        if (!wait.wait(window)) {
            // A busy machine may wake for the end of the wait before it has
            // heard the bytes that came in the meantime: look once more.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (m_received.count() == 0)
                return true;
        }
        // Bytes still come: a line busy for the longest wait is given up.
        if (TicksElapsed(t0, TickCount()) >= kQuietLineMaxMs) {
            m_received.drop();
            return false;
        }
        window = quietMs;
    }
}

} // namespace kx
