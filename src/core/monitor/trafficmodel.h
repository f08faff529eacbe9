#pragma once
#include "core/monitor/linkrecord.h"

#include <QAbstractTableModel>
#include <QVector>
#include <vector>

namespace kx {

// The traffic table of the link monitor: one row per frame, the last
// `capacity` frames; older rows drop off the top. Rows come in batches, so a
// view repaints once per batch, not per frame.
class TrafficModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kCapacity = 10000;
    enum Column { Time, Direction, Content, Data, Result, Elapsed, ColumnCount };
    // True for a reply that failed its check and for stray bytes.
    static constexpr int FaultRole = Qt::UserRole + 1;
    // The most bytes the data column shows of a frame.
    static constexpr int kShownBytes = 24;

    explicit TrafficModel(int capacity = kCapacity, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Appends the records in one insertion, after dropping as many old rows
    // as make room for them (in one removal).
    void appendBatch(const QVector<LinkRecord>& records);
    void clear();

    int capacity() const { return m_capacity; }
    const LinkRecord& record(int row) const;
    // The texts of a row, column by column.
    QString text(int row, int column) const;

    // The table as CSV: a header line and one line per row, UTF-8, each line
    // ending in CR LF.
    QByteArray toCsv() const;

private:
    int slot(int row) const { return (m_first + row) % m_capacity; }

    int m_capacity;
    std::vector<LinkRecord> m_ring; // grows to m_capacity, then wraps
    int m_first = 0;                // the slot of row 0
    int m_count = 0;
};

} // namespace kx
