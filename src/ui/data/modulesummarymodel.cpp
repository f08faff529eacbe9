/*
 * Shows the summaries of the listed modules as one flat table, worked out from the readings and
 * the module list when a view asks and not stored. Rows run module by module in the list's order,
 * m_channels rows each: row = module index * m_channels + channel - 1. data() and text() divide a
 * row back into module and channel, while channelChanged() and moduleChanged() turn an address
 * into the rows to repaint. Both directions must change together.
 */
#include "ui/data/modulesummarymodel.h"

#include "core/acquisition/modulereadings.h"
#include "core/settings/modulelist.h"
#include "ui/data/readingmodels.h"

#include <QColor>
#include <QLocale>

namespace kx {

// The readings and the list are held by reference and must outlive the model. The clamp to
// kChannels keeps a channel worked out from a row within the channels that Readings knows.
ModuleSummaryModel::ModuleSummaryModel(const ModuleReadings& readings, const ModuleList& modules, int shownChannels,
                                       QObject* parent)
    : QAbstractTableModel(parent)
    , m_readings(readings)
    , m_modules(modules)
    , m_channels(qBound(0, shownChannels, Readings::kChannels))
    , m_decimalPoint(QLocale::system().decimalPoint())
{
    // A changed list can move every row, so the views fetch the whole table anew.
    connect(&modules, &ModuleList::changed, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&readings, &ModuleReadings::channelChanged, this, &ModuleSummaryModel::channelChanged);
    connect(&readings, &ModuleReadings::moduleChanged, this, &ModuleSummaryModel::moduleChanged);
}

int ModuleSummaryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_modules.addresses().size()) * m_channels;
}

int ModuleSummaryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ModuleSummaryModel::text(int row, int column) const
{
    if (m_channels == 0)
        return QString();
    // With 4 shown channels, row 9 is the module at index 9 / 4 = 2 and channel 9 % 4 + 1 = 2.
    const int address = m_modules.addresses().value(row / m_channels);
    const int channel = row % m_channels + 1;
    switch (column) {
    case Address: return QString::number(address);
    case Answer:
        switch (m_readings.answer(address)) {
        case ModuleReadings::Answer::Unknown: return QString();
        case ModuleReadings::Answer::Answered: return QStringLiteral("正常");
        case ModuleReadings::Answer::Silent: return QStringLiteral("无应答");
        }
        return QString();
    default:
        // The summary functions count their columns from 0, so the two leading columns are taken
        // off: column 2 becomes 0.
        return SummaryText(channel, m_readings.of(address).summary(channel), column - FirstSummaryColumn,
                           m_decimalPoint);
    }
}

QVariant ModuleSummaryModel::data(const QModelIndex& index, int role) const
{
    // An index kept from a longer list is turned away here; with no shown channels rowCount() is
    // 0, so the divisions below are not reached.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: return text(index.row(), column);
    case Qt::ForegroundRole:
        if (column == Answer
            && m_readings.answer(m_modules.addresses().value(index.row() / m_channels))
                   == ModuleReadings::Answer::Silent)
            return QColor(Qt::red);
        return {};
    case Qt::BackgroundRole: {
        if (column < FirstSummaryColumn)
            return {};
        const int address = m_modules.addresses().value(index.row() / m_channels);
        const int channel = index.row() % m_channels + 1;
        return SummaryBackground(m_readings.of(address).summary(channel), column - FirstSummaryColumn,
                                 m_limits.forChannel(channel));
    }
    case Qt::TextAlignmentRole:
        if (column == Answer)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return column == Address ? int(Qt::AlignRight | Qt::AlignVCenter)
                                 : SummaryAlignment(column - FirstSummaryColumn);
    default: return {};
    }
}

QVariant ModuleSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case Address: return QStringLiteral("设备地址");
    case Answer: return QStringLiteral("应答");
    default: return SummaryHeader(section - FirstSummaryColumn);
    }
}

void ModuleSummaryModel::setLimits(const AlarmLimits& limits)
{
    m_limits = limits;
    // An empty table has no last row to name: rowCount() - 1 would be -1.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void ModuleSummaryModel::channelChanged(int address, int channel)
{
    const int module = int(m_modules.addresses().indexOf(address));
    // indexOf() gives -1 for an address that is not listed; a channel beyond the shown ones has no
    // row either.
    if (module < 0 || channel < 1 || channel > m_channels)
        return;
    const int row = module * m_channels + channel - 1;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void ModuleSummaryModel::moduleChanged(int address)
{
    const int module = int(m_modules.addresses().indexOf(address));
    if (module < 0 || m_channels == 0)
        return;
    // The module's whole block: index 2 with 4 shown channels gives rows 8 to 11.
    emit dataChanged(index(module * m_channels, 0), index((module + 1) * m_channels - 1, ColumnCount - 1));
}

} // namespace kx
