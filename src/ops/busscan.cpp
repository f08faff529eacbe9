/*
 * Tries a range of bus addresses one by one without blocking. next() submits one probe, the link's
 * done handler hands the verdict to probeDone(), and that moves on to the following address and
 * calls next() again. A scan that has started leaves through end(), which emits finished once.
 */
#include "ops/busscan.h"

#include "core/protocol/requests.h"
#include "link/commport.h"

namespace kx {

BusScan::BusScan(LinkMaster& link, QObject* parent)
    : QObject(parent)
    , m_link(link)
{
}

bool BusScan::start(const ScanRange& range)
{
    if (m_running || !m_link.port().portOpen())
        return false;
    m_range = range;
    m_address = range.first;
    m_done = 0;
    m_running = true;
    // A stop() from before this scan must not end it, so the flag is cleared before next() looks
    // at it.
    m_stopRequested = false;
    m_clock.start();
    next();
    return true;
}

void BusScan::next()
{
    if (m_stopRequested)
        return end(End::Stopped);
    if (m_address > m_range.last)
        return end(End::Done);
    emit probing(m_address, m_done,
                 ScanTimeLeftMs(m_done, m_range.count() - m_done, m_clock.elapsed(), m_link.port().baudRate()));
    LinkMaster::Handlers handlers;
    handlers.written = [this](const LinkExchange& exchange) { emit probeWritten(exchange); };
    handlers.done = [this](const LinkExchange& exchange) { probeDone(exchange); };
    // An id of 0 means the request was not queued: no handler will follow, so the scan has to end
    // here.
    if (m_link.submit(ProbeRequest(quint8(m_address)), this, std::move(handlers)) == 0)
        end(End::PortClosed);
}

void BusScan::probeDone(const LinkExchange& exchange)
{
    switch (exchange.end) {
    case RequestEnd::Cancelled:
        return end(End::Closing);
    case RequestEnd::PortClosed:
    case RequestEnd::Lost:
        return end(End::PortClosed);
    case RequestEnd::Refused:
    case RequestEnd::LineBusy:
        // Nothing that answers here could be told apart: the scan goes on.
        break;
    case RequestEnd::Answered:
        emit probed(exchange);
        if (ModulePresent(exchange.reply.verdict))
            emit found(FoundModule{m_address, exchange.reply.verdict, exchange.reply.elapsedMs});
        break;
    }
    ++m_address;
    ++m_done;
    next();
}

void BusScan::end(End how)
{
    if (!m_running)
        return;
    m_running = false;
    // On Done the address is already one past the range: after 1 to 5 it is 6, and qMin reports 5.
    // Stopped before 4 was tried reports 3.
    emit finished(how, qMin(how == End::Stopped ? m_address - 1 : m_address, m_range.last)); // stopped: the last address tried
}

} // namespace kx
