/*
 * Turns readings into table cells: texts, colours and alignments for a grid of sensors and a table
 * of channel figures. ReadingsModel hears the signals of Readings, drops channels that are not
 * shown and leaves it to its subclasses to name the cells of a channel, as one puts channels in
 * columns and the other in rows. Values are fetched from Readings when a view asks, so dataChanged
 * only says where to look again. Channels count from 1 and table positions from 0, hence the + 1
 * and - 1 in the models.
 */
#include "ui/data/readingmodels.h"

#include "core/acquisition/limitcheck.h"
#include "core/acquisition/readings.h"

#include <QColor>
#include <QLocale>

namespace kx {

QColor NotWiredBackground() { return QColor(0xFF, 0xD5, 0x9E); }
QColor NotRecognisedBackground() { return QColor(0xE2, 0xCC, 0xF5); }
QColor NoReadingBackground() { return QColor(0xD4, 0xD4, 0xD4); }
QColor StaleText() { return QColor(0x90, 0x90, 0x90); }
QColor AboveLimitBackground() { return QColor(0xFF, 0x8C, 0x8C); }
QColor BelowLimitBackground() { return QColor(0x8C, 0xC8, 0xFF); }

// The state goes first: the limit counts only for a normal reading, so a sensor in a fault state
// keeps its fault colour whatever limit state is passed. A cell not read yet or being read has no
// background.
QVariant CellBackground(CellState state, LimitState limit)
{
    switch (state) {
    case CellState::NotWired: return NotWiredBackground();
    case CellState::NotRecognised: return NotRecognisedBackground();
    case CellState::NoReading: return NoReadingBackground();
    case CellState::Normal:
        if (limit == LimitState::Above)
            return AboveLimitBackground();
        if (limit == LimitState::Below)
            return BelowLimitBackground();
        return {};
    case CellState::NotRead:
    case CellState::BeingRead:
        break;
    }
    return {};
}

QVariant SummaryBackground(const ChannelSummary& summary, int column, const LimitPair& limits)
{
    // Summary temperatures are in hundredths of a degree, the limits in degrees: 8050 becomes 80.5
    // and is above a limit of 80. A value equal to its limit is not coloured, and neither is one
    // without a limit.
    if (column == SummaryHighest && summary.highest && limits.upper && *summary.highest / 100.0 > *limits.upper)
        return AboveLimitBackground();
    if (column == SummaryLowest && summary.lowest && limits.lower && *summary.lowest / 100.0 < *limits.lower)
        return BelowLimitBackground();
    // A count of 0 stays plain, so the colour shows only where there are faults of that kind.
    if (column == SummaryNotWired && summary.notWired > 0)
        return NotWiredBackground();
    if (column == SummaryNotRecognised && summary.notRecognised > 0)
        return NotRecognisedBackground();
    if (column == SummaryNoReading && summary.noReading > 0)
        return NoReadingBackground();
    return {};
}

int SummaryAlignment(int column)
{
    return int((column == SummaryFaults || column == SummaryChannel ? Qt::AlignLeft : Qt::AlignRight)
               | Qt::AlignVCenter);
}

namespace {
QString ChannelName(int channel) { return QStringLiteral("通道%1").arg(channel); }
} // namespace

// The readings are held by reference and must outlive the model. The lambda calls the virtual
// channelChanged() when a signal comes and not during construction, so it reaches the subclass's
// version.
ReadingsModel::ReadingsModel(const Readings& readings, int shownChannels, QObject* parent)
    : QAbstractTableModel(parent)
    , m_readings(readings)
    , m_channels(qBound(0, shownChannels, Readings::kChannels))
    , m_decimalPoint(QLocale::system().decimalPoint())
{
    connect(&readings, &Readings::channelChanged, this, [this](int channel) {
        // The overrides subtract 1 and build an index without checking the channel themselves, so
        // they rely on this range check.
        if (channel >= 1 && channel <= m_channels)
            channelChanged(channel);
    });
    connect(&readings, &Readings::allChanged, this, &ReadingsModel::allChanged);
}

void ReadingsModel::setLimits(const AlarmLimits& limits)
{
    m_limits = limits;
    allChanged();
}

void ReadingsModel::allChanged()
{
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// ---- tblData ----

SensorTableModel::SensorTableModel(const Readings& readings, int shownChannels, QObject* parent)
    : ReadingsModel(readings, shownChannels, parent)
{
}

int SensorTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_readings.sensors();
}

int SensorTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_channels;
}

QVariant SensorTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int channel = index.column() + 1;
    // Fetched once and shared by the roles below. The row is the sensor's index from 0, though its
    // heading counts from 1: row 0 is headed “1#”.
    const SensorCell cell = m_readings.cell(channel, index.row());
    switch (role) {
    case Qt::DisplayRole: return CellText(cell, m_decimalPoint);
    case Qt::ToolTipRole: return SensorDescription(channel, index.row(), cell, m_decimalPoint);
    case Qt::BackgroundRole: return CellBackground(cell.state, CellLimitState(m_limits, channel, cell));
    case Qt::ForegroundRole: return cell.stale ? QVariant(StaleText()) : QVariant();
    case Qt::TextAlignmentRole: return int(Qt::AlignRight | Qt::AlignVCenter);
    // Lets a view learn the sensor behind a cell without knowing how rows and columns are laid
    // out.
    case kSensorChannelRole: return channel;
    case kSensorIndexRole: return index.row();
    default: return {};
    }
}

QVariant SensorTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    return orientation == Qt::Horizontal ? ChannelName(section + 1) : QStringLiteral("%1#").arg(section + 1);
}

void SensorTableModel::channelChanged(int channel)
{
    // Without sensors there is no last row: sensors() - 1 would be -1.
    if (m_readings.sensors() > 0)
        emit dataChanged(index(0, channel - 1), index(m_readings.sensors() - 1, channel - 1));
}

// ---- tblSummary ----

ChannelSummaryModel::ChannelSummaryModel(const Readings& readings, int shownChannels, QObject* parent)
    : ReadingsModel(readings, shownChannels, parent)
{
}

int ChannelSummaryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_channels;
}

int ChannelSummaryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ChannelSummaryModel::text(int channel, int column) const
{
    return SummaryText(channel, m_readings.summary(channel), column, m_decimalPoint);
}

QVariant ChannelSummaryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int channel = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole: return text(channel, index.column());
    case Qt::BackgroundRole:
        return SummaryBackground(m_readings.summary(channel), index.column(), m_limits.forChannel(channel));
    case Qt::TextAlignmentRole: return SummaryAlignment(index.column());
    default: return {};
    }
}

QVariant ChannelSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // A section outside the columns gets an empty value and does not reach SummaryHeader().
    return section >= 0 && section < ColumnCount ? SummaryHeader(section) : QVariant();
}

void ChannelSummaryModel::channelChanged(int channel)
{
    // Needs no check for an empty table: ReadingsModel passes on only channels from 1 to
    // m_channels, and each of them has its row.
    emit dataChanged(index(channel - 1, 0), index(channel - 1, ColumnCount - 1));
}

} // namespace kx
