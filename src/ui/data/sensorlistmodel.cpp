/*
 * Presents the readings as a flat list, one row per sensor of the shown channels, and orders that
 * list for display. Rows run channel by channel, so a row number alone gives channel and sensor
 * through the number of sensors per channel, and queries read the cell from the readings at that
 * moment. When a channel changes, the list announces just that channel's block of rows, which lets
 * the proxy on top sort again. To compare temperatures the proxy asks the list for the number
 * behind a cell, not for its text.
 */
#include "ui/data/sensorlistmodel.h"

#include "core/acquisition/limitcheck.h"

#include <QColor>

namespace kx {

SensorListModel::SensorListModel(const Readings& readings, int shownChannels, QObject* parent)
    : ReadingsModel(readings, shownChannels, parent)
{
}

int SensorListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_channels * m_readings.sensors();
}

int SensorListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

std::optional<int> SensorListModel::temperature(int row) const
{
    // The row must exist, since the row arithmetic divides by the number of sensors. With 20
    // sensors, row 45 is channel 3 (45 / 20 + 1), index 5.
    const SensorCell cell = m_readings.cell(channelOf(row), indexOf(row));
    if (cell.state != CellState::Normal)
        return std::nullopt;
    return RegisterHundredths(cell.raw);
}

namespace {
QString StateText(const SensorCell& cell, LimitState limit)
{
    switch (cell.state) {
    case CellState::NotRead:
    case CellState::BeingRead: return QString();
    case CellState::Normal:
        return limit == LimitState::Within ? SensorStateText(SensorState::Normal) : LimitStateText(limit);
    case CellState::NotWired: return SensorStateText(SensorState::NotWired);
    case CellState::NotRecognised: return SensorStateText(SensorState::NotRecognised);
    case CellState::NoReading: return SensorStateText(SensorState::NoReading);
    }
    return QString();
}
} // namespace

QVariant SensorListModel::data(const QModelIndex& index, int role) const
{
    // With no sensors rowCount() is 0, so this also stops a row before channelOf() and indexOf()
    // would divide by zero.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int channel = channelOf(index.row());
    const int k = indexOf(index.row());
    const SensorCell cell = m_readings.cell(channel, k);
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Channel: return QStringLiteral("通道%1").arg(channel);
        case Position: return QStringLiteral("%1#").arg(k + 1);
        case Value: return CellText(cell, m_decimalPoint);
        case State: return StateText(cell, CellLimitState(m_limits, channel, cell));
        default: return {};
        }
    case Qt::ToolTipRole: return SensorDescription(channel, k, cell, m_decimalPoint);
    case Qt::BackgroundRole:
        // Relies on the order of Column: Value and State get the colour, Channel and Position
        // before them do not.
        return index.column() >= Value ? CellBackground(cell.state, CellLimitState(m_limits, channel, cell))
                                       : QVariant();
    case Qt::ForegroundRole: return cell.stale ? QVariant(StaleText()) : QVariant();
    case Qt::TextAlignmentRole:
        return int((index.column() == State ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    case kSensorChannelRole: return channel;
    case kSensorIndexRole: return k;
    default: return {};
    }
}

QVariant SensorListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    static const char* const names[ColumnCount] = {"通道", "位置", "温度", "状态"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(names[section]) : QVariant();
}

void SensorListModel::channelChanged(int channel)
{
    const int sensors = m_readings.sensors();
    // With 20 sensors, channel 3 covers rows 40 to 59. Without sensors the last row would come out
    // as -1.
    if (sensors > 0)
        emit dataChanged(index((channel - 1) * sensors, 0), index(channel * sensors - 1, ColumnCount - 1));
}

SensorSortModel::SensorSortModel(SensorListModel* list, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_list(list)
{
    // The proxy becomes the owner, so the list is deleted with it.
    list->setParent(this);
    setSourceModel(list);
    setDynamicSortFilter(true);
}

bool SensorSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int a = left.row();
    const int b = right.row();
    const bool descending = sortOrder() == Qt::DescendingOrder;
    // The rows keep their channel and position order whichever way the sort
    // goes (a descending sort asks lessThan(b, a)).
    const bool inPlace = descending ? b < a : a < b;
    switch (left.column()) {
    case SensorListModel::Value: {
        const std::optional<int> ta = m_list->temperature(a);
        const std::optional<int> tb = m_list->temperature(b);
        if (ta && tb && *ta != *tb)
            return *ta < *tb;
        // Qt swaps the two rows for a descending sort, so the answer is turned round too. With row
        // 3 at 25.00 and row 7 without a value it asks lessThan(7, 3), and true puts row 3 first.
        if (ta.has_value() != tb.has_value())
            return descending ? !ta.has_value() : ta.has_value();
        return inPlace;
    }
    case SensorListModel::State: {
        const int order = QString::compare(left.data().toString(), right.data().toString());
        return order != 0 ? order < 0 : inPlace;
    }
    // Channel and position go by row number, not text, so "通道10" does not land before "通道2".
    default:
        return a < b;
    }
}

} // namespace kx
