#pragma once
#include "core/config/busscan.h"
#include "core/config/foundmodules.h"
#include "link/linkmaster.h"

#include <QElapsedTimer>
#include <QObject>

namespace kx {

// The bus scan: every address of a range in turn, one probe at a time
// through the link's queue, each sent when the one before has its verdict.
// An address where a module answers (a reply or an exception reply that
// passes the check) is reported as found.
class BusScan : public QObject {
    Q_OBJECT
public:
    enum class End {
        Done,       // every address was tried
        Stopped,    // stop() was called
        PortClosed, // the port was closed or lost
        Closing,    // the program is closing
    };
    Q_ENUM(End)

    explicit BusScan(LinkMaster& link, QObject* parent = nullptr);

    // Starts a scan; false when the port is closed or a scan runs.
    bool start(const ScanRange& range);
    // Ends the scan once the probe out now has its verdict.
    void stop() { m_stopRequested = true; }
    bool running() const { return m_running; }
    int address() const { return m_address; }

signals:
    // An address is about to be tried: how many are done, and the time the
    // rest should take.
    void probing(int address, int done, qint64 leftMs);
    void probeWritten(const kx::LinkExchange& exchange);
    void probed(const kx::LinkExchange& exchange);
    void found(const kx::FoundModule& module);
    void finished(kx::BusScan::End end, int lastAddress);

private:
    void next();
    void probeDone(const LinkExchange& exchange);
    void end(End how);

    LinkMaster& m_link;
    ScanRange m_range;
    QElapsedTimer m_clock;
    int m_address = 0;
    int m_done = 0;
    bool m_running = false;
    bool m_stopRequested = false;
};

} // namespace kx
