#pragma once
#include "core/common/result.h"
#include "core/protocol/requests.h"
#include "ops/operationlink.h"

#include <QObject>
#include <QString>
#include <functional>

class QTimer;

namespace kx {

// The automatic import: Timer5 writes entry 1 to position 1, entry 2 to
// position 2 and so on, one write per tick, until the list or the channel's
// positions are used up (StepAutoImport on the position, as the position box
// shows it). A tick whose write before is still waiting or on the line does
// nothing: it comes again one interval later, so no write is ever lost and
// no two writes meet on the line.
class AutoImport : public QObject {
    Q_OBJECT
public:
    // Makes the write of an entry: fills the check window from it and builds
    // the request from the boxes, or refuses (the import then ends).
    using Prepare = std::function<Result<Request>(int entry)>;
    // The position as the position box shows it now.
    using PositionSource = std::function<QString()>;

    explicit AutoImport(LinkMaster& link, QObject* parent = nullptr);

    QTimer* Timer5() const { return m_timer5; }
    // Starts the ticks (the caller has put the position at 0: the first tick
    // writes position 1); an interval of 0 starts no tick. Every tick steps
    // on from the position as `position` gives it then.
    void start(int intervalMs, int sensorsPerChannel, int importedCount, PositionSource position, Prepare prepare);
    void stop();
    bool running() const;
    // One step: what a tick of Timer5 does.
    void tick();
    OperationLink& writes() { return m_writes; }
    const OperationLink& writes() const { return m_writes; }

signals:
    void positionChanged(const QString& position);
    // The end of the list or of the channel, or a fault: the timer has
    // stopped, the end message is due.
    void ended();
    // A write that found the port closed: nothing was sent.
    void refused(const kx::Request& request);

private:
    void end();

    OperationLink m_writes;
    QTimer* m_timer5;
    PositionSource m_position;
    int m_sensors = 0;
    int m_count = 0;
    Prepare m_prepare;
};

} // namespace kx
