/*
 * Runs a timer-driven import whose progress lives in the caller's position text, not in a counter
 * here. A tick reads that text, lets StepAutoImport choose the next step, announces a changed
 * position, then prepares and sends one write. start() must come before tick(), which calls the
 * supplied functions unchecked.
 */
#include "ops/autoimport.h"

#include "core/serials/serialwrite.h"

#include <QTimer>

namespace kx {

AutoImport::AutoImport(LinkMaster& link, QObject* parent)
    : QObject(parent)
    , m_writes(link, this)
    , m_timer5(new QTimer(this))
{
    m_timer5->setObjectName(QStringLiteral("Timer5"));
    connect(m_timer5, &QTimer::timeout, this, &AutoImport::tick);
}

void AutoImport::start(int intervalMs, int sensorsPerChannel, int importedCount, PositionSource position,
                       Prepare prepare)
{
    m_sensors = sensorsPerChannel;
    m_count = importedCount;
    m_position = std::move(position);
    m_prepare = std::move(prepare);
    // A QTimer with interval 0 would fire on every pass of the event loop, so 0 stops it instead.
    if (intervalMs > 0)
        m_timer5->start(intervalMs);
    else
        m_timer5->stop();
}

void AutoImport::stop()
{
    m_timer5->stop();
}

bool AutoImport::running() const
{
    return m_timer5->isActive();
}

void AutoImport::end()
{
    // Stopped before anything is said: no tick comes while the message is open.
    stop();
    emit ended();
}

void AutoImport::tick()
{
    if (m_writes.busy())
        return;
    const QString position = m_position();
    const AutoStep step = StepAutoImport(position, m_sensors, m_count);
    // Announced before m_prepare runs; the next step continues from whatever m_position returns
    // then.
    if (step.positionText != position)
        emit positionChanged(step.positionText);
    switch (step.action) {
    case AutoStep::Action::End:
        return end();
    case AutoStep::Action::Silent:
        return;
    case AutoStep::Action::Write:
        break;
    }
    const Result<Request> request = m_prepare(step.entry);
    if (!request)
        return end();
    if (!m_writes.send(*request))
        emit refused(*request);
}

} // namespace kx
