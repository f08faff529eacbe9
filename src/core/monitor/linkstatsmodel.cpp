/*
 * Sums up link records in a map sorted by key and shows each entry as a table row. Counting and
 * notifying are separate: add() changes the counters and notes which keys changed or are new, and
 * refresh() turns those notes into model signals. Until refresh() runs, the map can hold rows the
 * views have not been told of, so it has to follow the records.
 */
#include "core/monitor/linkstatsmodel.h"

#include <utility>

namespace kx {

LinkStatsModel::LinkStatsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int LinkStatsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LinkStatsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

int LinkStatsModel::KeyOf(const LinkRecord& record)
{
    // Bytes 0 and 2 of the request give address and channel. A temperature request too short to
    // have byte 2 counts with the other requests.
    if (record.kind == RequestKind::Temperature && record.request.size() > 2)
        return ChannelKey(quint8(record.request.at(0)), quint8(record.request.at(2)));
    if (record.kind == RequestKind::Probe)
        return kBusScan;
    return kOtherRequests;
}

QString LinkStatsModel::RowName(int key)
{
    // Both special keys lie above 0xFFFF, the largest channel key, so they cannot collide with a
    // channel and their rows come last.
    if (key == kOtherRequests)
        return QStringLiteral("其他请求");
    if (key == kBusScan)
        return QStringLiteral("总线扫描");
    // Takes ChannelKey apart: address 1, channel 4 is the key 1 * 256 + 4 = 260; 260 >> 8 is 1 and
    // 260 & 0xFF is 4.
    return QStringLiteral("设备%1 通道 %2").arg(key >> 8).arg(key & 0xFF);
}

void LinkStatsModel::add(const LinkRecord& record)
{
    if (record.type == LinkRecord::Type::Echo)
        return; // the request's own bytes: its adapter's doing, not the line's
    // Stray bytes belong to no row, so they touch no key; refresh() reports them through its
    // return value alone.
    if (record.type == LinkRecord::Type::Stray) {
        m_strayChanged = true;
        ++m_strayFrames;
        m_strayBytes += record.bytes.size();
        return;
    }
    const int key = KeyOf(record);
    // Has to be asked before m_rows[key] below, which creates a missing row.
    if (!m_rows.contains(key))
        m_rowsAdded = true;
    m_changedKeys.insert(key);
    LinkCounters& row = m_rows[key];
    if (record.type == LinkRecord::Type::Request) {
        ++row.requests;
        return;
    }
    switch (record.verdict.status) {
    case ReplyStatus::Ok:
        ++row.ok;
        if (record.elapsedMs >= 0) {
            // The minimum needs a case for -1, which would otherwise win over every real time; for
            // the maximum, qMax(-1, 30) gives 30 by itself.
            row.minMs = row.minMs < 0 ? record.elapsedMs : qMin(row.minMs, record.elapsedMs);
            row.maxMs = qMax(row.maxMs, record.elapsedMs);
            row.sumMs += record.elapsedMs;
        }
        break;
    case ReplyStatus::Timeout:
        ++row.timeouts;
        break;
    case ReplyStatus::CrcError:
        ++row.crcErrors;
        break;
    default:
        ++row.otherErrors;
        break;
    }
}

bool LinkStatsModel::refresh()
{
    // Taken before the notes are reset below, or the caller would never hear of a change.
    const bool changed = m_strayChanged || !m_changedKeys.isEmpty();
    m_strayChanged = false;
    // A new key can sort in between existing rows and shift those behind it, so the whole model is
    // reset. That makes views read all cells again, which covers the changed keys too.
    if (m_rowsAdded) {
        beginResetModel();
        m_rowsAdded = false;
        m_changedKeys.clear();
        endResetModel();
        return changed;
    }
    // Only the rows that counted something.
    const QList<int> keys = m_rows.keys();
    // The set is emptied before the signals go out, so a key noted by a slot during the loop is
    // kept for the next refresh().
    for (int key : std::exchange(m_changedKeys, {})) {
        // The keys are sorted like the map, so a key's position in the list is its row number.
        const int row = int(keys.indexOf(key));
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1), {Qt::DisplayRole});
    }
    return changed;
}

void LinkStatsModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_strayFrames = 0;
    m_strayBytes = 0;
    m_rowsAdded = false;
    m_strayChanged = false;
    m_changedKeys.clear();
    endResetModel();
}

QVariant LinkStatsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= ColumnCount)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    // Row n is the n-th entry in key order, reached step by step from the start; the check of the
    // row above keeps the walk inside the map.
    const LinkCounters& row = *std::next(m_rows.cbegin(), index.row());
    const auto ms = [](int value) { return value < 0 ? QString() : QString::number(value); };
    switch (index.column()) {
    case Requests: return QString::number(row.requests);
    case Ok: return QString::number(row.ok);
    case Timeouts: return QString::number(row.timeouts);
    case CrcErrors: return QString::number(row.crcErrors);
    case OtherErrors: return QString::number(row.otherErrors);
    case MinMs: return ms(row.minMs);
    case AverageMs: return ms(row.averageMs());
    case MaxMs: return ms(row.maxMs);
    default: return QVariant();
    }
}

QVariant LinkStatsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical) {
        if (section < 0 || section >= m_rows.size())
            return QVariant();
        return RowName(std::next(m_rows.cbegin(), section).key());
    }
    switch (section) {
    case Requests: return QStringLiteral("请求");
    case Ok: return QStringLiteral("正常");
    case Timeouts: return QStringLiteral("超时");
    case CrcErrors: return QStringLiteral("校验错误");
    case OtherErrors: return QStringLiteral("其他错误");
    case MinMs: return QStringLiteral("最短用时(ms)");
    case AverageMs: return QStringLiteral("平均用时(ms)");
    case MaxMs: return QStringLiteral("最长用时(ms)");
    default: return QVariant();
    }
}

} // namespace kx
