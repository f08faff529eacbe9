#pragma once
#include "core/monitor/linkrecord.h"
#include "core/monitor/linkstatsmodel.h"
#include "core/monitor/trafficmodel.h"

#include <QObject>
#include <QTimer>
#include <QVector>
#include <utility>

namespace kx {

// What the link monitor keeps: every record of the request transaction,
// from start-up on, whether its window is open or not. Records are counted
// at once and reach the traffic table in batches (one every kBatchMs), so a
// view repaints a few times a second however fast frames come. Paused, the
// traffic table stands still and keeps what comes meanwhile (up to its
// capacity) for when it goes on; the statistics keep counting.
class LinkMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int kBatchMs = 500;

    explicit LinkMonitor(int capacity = TrafficModel::kCapacity, QObject* parent = nullptr);

    TrafficModel& traffic() { return m_traffic; }
    LinkStatsModel& stats() { return m_stats; }

    // Takes one record.
    void record(const kx::LinkRecord& record);
    // Hands the records waiting for the table to it now (not while paused),
    // and the counts to the statistics' views.
    void flush();

    void setPaused(bool paused);
    bool paused() const { return m_paused; }
    // Empties the table, the records waiting for it and the statistics.
    void clear();

    int pendingCount() const { return int(m_pending.size()); }

signals:
    // Rows reached the table.
    void rowsAppended();
    // The statistics changed.
    void statsChanged();

private:
    TrafficModel m_traffic;
    LinkStatsModel m_stats;
    QVector<LinkRecord> m_pending;
    QTimer m_batch;
    bool m_paused = false;
};

} // namespace kx
