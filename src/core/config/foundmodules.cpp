/*
 * Holds the modules a scan found in one list and presents it to Qt views as a read-only table.
 * Each change of the list stands between the model's begin and end calls, so attached views stay
 * in step; cell texts are made from the stored facts when a view asks.
 */
#include "core/config/foundmodules.h"

namespace kx {

int FoundModulesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_modules.size());
}

int FoundModulesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FoundModulesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_modules.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int((index.column() == Answer ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const FoundModule& m = m_modules.at(index.row());
    switch (index.column()) {
    case Address: return QString::number(m.address);
    case Answer: return StatusName(m.verdict);
    // A negative time means none was measured and leaves the cell empty; 0 is shown.
    case Elapsed: return m.elapsedMs < 0 ? QString() : QString::number(m.elapsedMs);
    default: return {};
    }
}

QVariant FoundModulesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Address: return QStringLiteral("设备地址");
    case Answer: return QStringLiteral("应答");
    case Elapsed: return QStringLiteral("用时(ms)");
    default: return {};
    }
}

void FoundModulesModel::add(const FoundModule& module)
{
    // The size before the append is the new row's index: with 3 modules held, row 3 is announced,
    // then filled.
    const int row = int(m_modules.size());
    beginInsertRows(QModelIndex(), row, row);
    m_modules.append(module);
    endInsertRows();
}

void FoundModulesModel::clear()
{
    // A reset also suits an empty list, where a row removal would have to announce the invalid
    // range 0 to -1.
    beginResetModel();
    m_modules.clear();
    endResetModel();
}

// Keeps the order found; an address added twice is listed twice.
QList<int> FoundModulesModel::addresses() const
{
    QList<int> list;
    for (const FoundModule& m : m_modules)
        list.append(m.address);
    return list;
}

} // namespace kx
