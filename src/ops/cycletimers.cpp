/*
 * Runs two repeating timers that exclude each other and passes their timeouts on as singleTick and
 * allTick. Each start method stops the other timer before it looks at its own interval, so an
 * interval that starts nothing still ends the other cycle.
 */
#include "ops/cycletimers.h"

#include <QTimer>

namespace kx {

namespace {
QTimer* NamedTimer(QObject* parent, const char* name)
{
    auto* timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    return timer;
}

void Run(QTimer* timer, int ms)
{
    // A QTimer started with 0 would fire on each turn of the event loop, so 0 and below stop it
    // instead.
    if (ms > 0)
        timer->start(ms);
    else
        timer->stop();
}
} // namespace

CycleTimers::CycleTimers(QObject* parent)
    : QObject(parent)
    , m_timer2(NamedTimer(this, "Timer2"))
    , m_timer7(NamedTimer(this, "Timer7"))
{
    connect(m_timer2, &QTimer::timeout, this, &CycleTimers::singleTick);
    connect(m_timer7, &QTimer::timeout, this, &CycleTimers::allTick);
}

void CycleTimers::startSingle(int intervalMs)
{
    m_timer7->stop();
    Run(m_timer2, intervalMs);
}

void CycleTimers::startAll(int intervalMs)
{
    m_timer2->stop();
    Run(m_timer7, intervalMs);
}

void CycleTimers::stopSingle()
{
    m_timer2->stop();
}

void CycleTimers::stopAll()
{
    m_timer7->stop();
}

bool CycleTimers::stopBoth()
{
    // Read before the stops, as it would be false after them.
    const bool was = running();
    m_timer7->stop();
    m_timer2->stop();
    return was;
}

bool CycleTimers::running() const
{
    return m_timer2->isActive() || m_timer7->isActive();
}

} // namespace kx
