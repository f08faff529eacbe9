#include "core/monitor/linkmonitor.h"

namespace kx {

LinkMonitor::LinkMonitor(int capacity, QObject* parent)
    : QObject(parent)
    , m_traffic(capacity)
{
    m_batch.setSingleShot(true);
    m_batch.setInterval(kBatchMs);
    connect(&m_batch, &QTimer::timeout, this, &LinkMonitor::flush);
}

void LinkMonitor::record(const LinkRecord& record)
{
    m_stats.add(record);
    m_pending.append(record);
    // Of what waits only the table's capacity can ever be shown; dropping in
    // halves keeps the cost of a drop spread over many records.
    const int capacity = m_traffic.capacity();
    if (m_pending.size() >= 2 * capacity)
        m_pending.remove(0, int(m_pending.size()) - capacity);
    if (!m_batch.isActive())
        m_batch.start();
}

void LinkMonitor::flush()
{
    m_batch.stop();
    if (m_stats.refresh())
        emit statsChanged();
    if (m_paused || m_pending.isEmpty())
        return;
    const QVector<LinkRecord> batch = std::exchange(m_pending, {});
    m_traffic.appendBatch(batch);
    emit rowsAppended();
}

void LinkMonitor::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (!paused)
        flush();
}

void LinkMonitor::clear()
{
    m_pending.clear();
    m_traffic.clear();
    m_stats.clear();
    emit statsChanged();
}

} // namespace kx
