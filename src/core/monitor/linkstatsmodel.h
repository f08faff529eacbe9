#pragma once
#include "core/monitor/linkrecord.h"

#include <QAbstractTableModel>
#include <QMap>
#include <QSet>

namespace kx {

// The counters of one row of the link statistics.
struct LinkCounters {
    int requests = 0;
    int ok = 0;
    int timeouts = 0;
    int crcErrors = 0;
    int otherErrors = 0; // address, function code, length, exception
    int minMs = -1;      // over the good replies
    int maxMs = -1;
    qint64 sumMs = 0;

    int averageMs() const { return ok > 0 ? int((sumMs + ok / 2) / ok) : -1; }
};

// The link statistics: one row per channel of each module that was read
// (temperature requests, by the address and channel they asked for), one
// for the bus scan's probes and one for the other requests. Counting is at
// once; views learn of it when refresh() is called.
class LinkStatsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Requests, Ok, Timeouts, CrcErrors, OtherErrors, MinMs, AverageMs, MaxMs, ColumnCount };
    static constexpr int kOtherRequests = 1 << 16; // the key of the row of other requests
    static constexpr int kBusScan = kOtherRequests + 1; // the key of the row of the scan's probes

    explicit LinkStatsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Counts a record: a request, the verdict on its reply, or stray bytes.
    void add(const LinkRecord& record);
    // Tells the views what changed since the last refresh; false when nothing did.
    bool refresh();
    void clear();

    // The row of a key (ChannelKey, kBusScan or kOtherRequests); zeros when there is none.
    LinkCounters counters(int key) const { return m_rows.value(key); }
    QList<int> keys() const { return m_rows.keys(); }
    // Stray bytes: how many times they came, and how many bytes in all.
    int strayFrames() const { return m_strayFrames; }
    qint64 strayBytes() const { return m_strayBytes; }

    // The key of the row of a module's channel; the rows stand in the order
    // of their keys, by address, then channel.
    static constexpr int ChannelKey(int address, int channel) { return (address & 0xFF) << 8 | (channel & 0xFF); }
    // The key a request counts under.
    static int KeyOf(const LinkRecord& record);
    // The row's name: "设备1 通道 4", "总线扫描" or "其他请求".
    static QString RowName(int key);

private:
    QMap<int, LinkCounters> m_rows;
    int m_strayFrames = 0;
    qint64 m_strayBytes = 0;
    bool m_rowsAdded = false;
    bool m_strayChanged = false;
    QSet<int> m_changedKeys;
};

} // namespace kx
