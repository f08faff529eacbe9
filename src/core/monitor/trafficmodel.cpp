/*
 * Keeps the latest frames in a ring of fixed capacity and shows them as a table with the oldest in
 * row 0. Rows map to ring slots through m_first, so dropping old rows moves an index instead of
 * the records. appendBatch() first removes what has to go, then inserts, each announced to views
 * once. Cell texts are made on demand, for views and CSV alike.
 */
#include "core/monitor/trafficmodel.h"

#include "core/monitor/traffictext.h"


namespace kx {

// A capacity below 1 becomes 1, since slot() takes a remainder by it and zero would be a division
// by zero.
TrafficModel::TrafficModel(int capacity, QObject* parent)
    : QAbstractTableModel(parent)
    , m_capacity(qMax(1, capacity))
{
}

int TrafficModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int TrafficModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The row is not checked: it must lie in 0 to rowCount() - 1. The reference holds only until the
// next append or clear.
const LinkRecord& TrafficModel::record(int row) const
{
    return m_ring[size_t(slot(row))];
}

QString TrafficModel::text(int row, int column) const
{
    const LinkRecord& r = record(row);
    switch (column) {
    case Time: return RecordTime(r);
    case Direction: return RecordDirection(r);
    case Content: return RecordContent(r);
    case Data: return RecordData(r);
    case Result: return RecordResult(r);
    case Elapsed: return RecordElapsed(r);
    default: return QString();
    }
}

QVariant TrafficModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_count || index.column() >= ColumnCount)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // The data of a long reply is cut to what a table column can show:
        // a view lays out every character it is given, shown or not. The
        // whole of it is in the tool tip and the CSV.
        if (index.column() == Data && record(index.row()).bytes.size() > kShownBytes)
            return HexBytes(record(index.row()).bytes.left(kShownBytes)) + QStringLiteral(" …");
        return text(index.row(), index.column());
    case Qt::ToolTipRole:
        if (index.column() == Data || index.column() == Result) {
            const LinkRecord& r = record(index.row());
            if (index.column() == Result && r.type == LinkRecord::Type::Reply)
                return VerdictText(r.verdict, r.elapsedMs);
            return text(index.row(), index.column());
        }
        return QVariant();
    // Requests and echoes are no faults; a timeout is one, being a reply whose verdict is not ok.
    case FaultRole: {
        const LinkRecord& r = record(index.row());
        return r.type == LinkRecord::Type::Stray || (r.type == LinkRecord::Type::Reply && !r.verdict.ok());
    }
    case Qt::TextAlignmentRole:
        if (index.column() == Elapsed)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TrafficModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Time: return QStringLiteral("时间");
    case Direction: return QStringLiteral("方向");
    case Content: return QStringLiteral("内容");
    case Data: return QStringLiteral("数据");
    case Result: return QStringLiteral("结果");
    case Elapsed: return QStringLiteral("用时(ms)");
    default: return QVariant();
    }
}

void TrafficModel::appendBatch(const QVector<LinkRecord>& records)
{
    if (records.isEmpty())
        return;
    // Of a batch larger than the table only its last rows can stay.
    const int take = qMin(int(records.size()), m_capacity);
    // With capacity 5, 4 rows held and 3 records coming, take is 3, from is 0 and drop is 4 + 3 -
    // 5 = 2. With 8 records coming, take is 5, from is 3 and all 4 old rows go.
    const int from = int(records.size()) - take;
    const int drop = qMax(0, m_count + take - m_capacity);
    if (drop > 0) {
        beginRemoveRows(QModelIndex(), 0, drop - 1);
        // slot() still counts from the old m_first here, so the slots must be emptied before it
        // moves.
        for (int i = 0; i < drop; ++i)
            m_ring[size_t(slot(i))] = LinkRecord(); // lets the bytes go now
        m_first = (m_first + drop) % m_capacity;
        m_count -= drop;
        endRemoveRows();
    }
    beginInsertRows(QModelIndex(), m_count, m_count + take - 1);
    for (int i = from; i < records.size(); ++i) {
        // A drop raises m_first and lowers m_count by the same number, so the next free slot stays
        // where it was. In the example with 3 records, the slots are 4, 0 and 1: the first extends
        // the ring, the others reuse emptied slots.
        const int s = slot(m_count);
        if (size_t(s) < m_ring.size())
            m_ring[size_t(s)] = records.at(i);
        else
            m_ring.push_back(records.at(i));
        ++m_count;
    }
    endInsertRows();
}

void TrafficModel::clear()
{
    beginResetModel();
    m_ring.clear();
    m_ring.shrink_to_fit();
    // The emptied ring grows from slot 0 again, so row 0 must map there; with an old m_first the
    // rows would be looked up in the wrong slots.
    m_first = 0;
    m_count = 0;
    endResetModel();
}

QByteArray TrafficModel::toCsv() const
{
    QString csv;
    for (int c = 0; c < ColumnCount; ++c) {
        if (c > 0)
            csv += QLatin1Char(',');
        csv += CsvField(headerData(c, Qt::Horizontal).toString());
    }
    csv += QLatin1String("\r\n");
    for (int row = 0; row < m_count; ++row) {
        for (int c = 0; c < ColumnCount; ++c) {
            if (c > 0)
                csv += QLatin1Char(',');
            // Uses text() rather than data(), so long frames are written whole, not cut to
            // kShownBytes.
            csv += CsvField(text(row, c));
        }
        csv += QLatin1String("\r\n");
    }
    return csv.toUtf8();
}

} // namespace kx
