/*
 * Walks the range in one loop that probes an address, takes the verdict and moves on. The
 * transaction's waits handle events, so stop(), a closing program or another request can cut in
 * halfway; the loop therefore tests the abort state after each call that may wait. The address and
 * the done count advance together, once an address has a verdict or is given up.
 */
#include "link/busscanner.h"

#include "core/protocol/crc16.h"
#include "link/commport.h"
#include "link/eventwait.h"
#include "link/transaction.h"

#include <QElapsedTimer>

namespace kx {

BusScanner::BusScanner(Transaction& transaction, QObject* parent)
    : QObject(parent)
    , m_transaction(transaction)
{
}

BusScanner::End BusScanner::run(const ScanRange& range)
{
    m_running = true;
    m_stopRequested = false;
    // Its destructor clears the flag on every return below, so running() turns false however the
    // scan ends.
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{m_running};

    LinkView& view = m_transaction.view();
    const int baud = m_transaction.port().baudRate();
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    for (int address = range.first; address <= range.last;) {
        if (EventWait::aborted())
            return End::Closing;
        if (m_stopRequested)
            return End::Stopped;
        // With count() at 10 and 3 done, the estimate covers the 7 left, the one about to be
        // probed included.
        emit probing(address, done, ScanTimeLeftMs(done, range.count() - done, clock.elapsed(), baud));
        const QByteArray frame = ScanProbeFrame(quint8(address));
        const quint64 serial = m_transaction.transmit(
            {frame, RequestKind::Probe, kScanReplyLength, kScanDesignedWaitMs, Transaction::Delivery::Caller});
        if (EventWait::aborted())
            return End::Closing;
        if (serial == 0) {
            if (m_transaction.lastTransmitRefused()) {
                if (!m_transaction.port().portOpen())
                    return End::PortClosed;
                // The line did not fall quiet: nothing answers here that
                // could be told apart; the scan goes on.
                ++address;
                ++done;
            }
            continue; // otherwise another request went out while the line fell quiet
        }
        m_transaction.RequestHexText = RequestLine(frame);
        view.setCommandText(m_transaction.RequestHexText);
        view.showWaiting();
        const std::optional<LinkRecord> reply = m_transaction.awaitReply(serial);
        if (EventWait::aborted())
            return End::Closing;
        // Neither counter has moved, so the next pass probes the same address.
        if (!reply)
            continue; // replaced by another request before its verdict
        if (ModulePresent(reply->verdict))
            emit found(FoundModule{address, reply->verdict, reply->elapsedMs});
        ++address;
        ++done;
    }
    return End::Done;
}

} // namespace kx
