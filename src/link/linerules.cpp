#include "link/linerules.h"

#include "core/protocol/linetiming.h"
#include "link/commport.h"
#include "link/eventwait.h"

namespace kx {

quint32 LineRules::deadlineMs(quint32 designedMs, int expectedReplyBytes, int requestBytes) const
{
    return ReplyDeadlineMs(designedMs, expectedReplyBytes, m_port.baudRate(), requestBytes);
}

bool LineRules::awaitReply(int expectedReplyBytes, quint32 designedMs, int requestBytes)
{
    if (EventWait::aborted())
        return false;
    EventWait wait([&] { return m_port.inBufferCount() >= expectedReplyBytes; });
    wait.wakeOn(&m_port, &CommPort::bytesBuffered);
    return wait.wait(deadlineMs(designedMs, expectedReplyBytes, requestBytes));
}

void LineRules::settle(bool whole)
{
    waitForQuietLine(whole ? FrameGapMs(m_port.baudRate()) : kQuietLineMs);
}

void LineRules::waitForQuietLine(quint32 quietMs)
{
    const quint32 t0 = TickCount();
    for (;;) {
        m_port.setInBufferCount(0);
        const quint32 spent = TicksElapsed(t0, TickCount());
        if (spent >= kQuietLineMaxMs || EventWait::aborted())
            return;
        EventWait wait([&] { return m_port.inBufferCount() > 0; });
        wait.wakeOn(&m_port, &CommPort::bytesBuffered);
        if (!wait.wait(qMin(quietMs, kQuietLineMaxMs - spent))) {
            m_port.setInBufferCount(0);
            return;
        }
    }
}

} // namespace kx
