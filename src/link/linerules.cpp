#include "link/linerules.h"

#include "core/protocol/linetiming.h"
#include "link/commport.h"
#include "link/eventwait.h"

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
    waitForQuietLine(whole ? FrameGapMs(m_port.baudRate()) : kQuietLineMs);
}

void LineRules::waitForQuietLine(quint32 quietMs, quint32 alreadyQuietMs)
{
    const quint32 t0 = TickCount();
    quint32 window = quietMs - qMin(quietMs, alreadyQuietMs);
    for (;;) {
        m_received.drop();
        const quint32 spent = TicksElapsed(t0, TickCount());
        if (window == 0 || spent >= kQuietLineMaxMs || EventWait::aborted())
            return;
        EventWait wait([&] { return m_received.count() > 0; });
        wait.wakeOn(&m_port, &CommPort::bytesBuffered);
        if (!wait.wait(qMin(window, kQuietLineMaxMs - spent))) {
            m_received.drop();
            return;
        }
        window = quietMs;
    }
}

} // namespace kx
