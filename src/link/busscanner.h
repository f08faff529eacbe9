#pragma once
#include "core/config/busscan.h"
#include "core/config/foundmodules.h"

#include <QObject>

namespace kx {

class Transaction;

// Tries every address of a range in turn with the probe, one request at a
// time through the request transaction, waiting with events like the
// all-channel pass: the window stays responsive, and the line rules apply
// to every probe (its deadline, the quiet line before the next).
class BusScanner : public QObject {
    Q_OBJECT
public:
    enum class End {
        Done,       // every address was tried
        Stopped,    // stop() was called
        PortClosed, // the port was closed or refused a probe
        Closing,    // the program is closing
    };

    explicit BusScanner(Transaction& transaction, QObject* parent = nullptr);

    // Scans the range; returns once it is done or ended. A probe that
    // another request replaced before its verdict is sent again.
    End run(const ScanRange& range);
    // Ends a scan under way once the verdict on the probe out now is in.
    void stop() { m_stopRequested = true; }
    bool running() const { return m_running; }

signals:
    // An address is about to be tried: how many are done, and the time the
    // rest should take.
    void probing(int address, int done, qint64 leftMs);
    void found(const kx::FoundModule& module);

private:
    Transaction& m_transaction;
    bool m_running = false;
    bool m_stopRequested = false;
};

} // namespace kx
