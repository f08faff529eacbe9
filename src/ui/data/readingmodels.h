#pragma once
#include "core/acquisition/readings.h"
#include "core/settings/alarmlimits.h"

#include <QAbstractTableModel>
#include <QString>

namespace kx {

class Readings;

// Colours of the data views: a sensor that is not wired, not recognised or
// without a valid reading has a background of its own, a value that the
// last complete pass did not refresh is grey.
QColor NotWiredBackground();
QColor NotRecognisedBackground();
QColor NoReadingBackground();
QColor StaleText();
// A temperature above its upper alarm limit (warm), below its lower one (cold).
QColor AboveLimitBackground();
QColor BelowLimitBackground();
// The background of a cell that holds the state, the limit's colours for a
// temperature beyond its limits; none for a temperature within them.
QVariant CellBackground(CellState state, LimitState limit);

// Roles every table of sensors answers: the sensor a cell shows, its
// channel (1 to 10) and its index (0 up).
constexpr int kSensorChannelRole = Qt::UserRole + 1;
constexpr int kSensorIndexRole = Qt::UserRole + 2;

// The look of a cell of a channel's summary (a SummaryColumn): the fault
// colours behind the counts of faulty sensors, the limits' colours behind a
// highest value above the upper limit and a lowest one below the lower,
// and its alignment.
QVariant SummaryBackground(const ChannelSummary& summary, int column, const LimitPair& limits);
int SummaryAlignment(int column);

// A table over the readings of the shown channels that hears of their
// changes: one dataChanged per channel that changed, one for a whole pass.
class ReadingsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The alarm limits the cells are held against.
    void setLimits(const AlarmLimits& limits);

protected:
    ReadingsModel(const Readings& readings, int shownChannels, QObject* parent);
    // The cells that show the channel.
    virtual void channelChanged(int channel) = 0;

    const Readings& m_readings;
    const int m_channels;
    const QString m_decimalPoint; // the grid's
    AlarmLimits m_limits;

private:
    void allChanged();
};

// tblData: one column per shown channel ("通道1" ...), one row per sensor
// ("1#" ...); each cell the value as the grid shows it ("23.69", "未接线",
// "未识别", empty while it is being read; "无读数" where the grid shows 0.00
// for no valid reading), the sensor's description as its tool tip, a
// temperature beyond its alarm limits on the limit's colour.
class SensorTableModel : public ReadingsModel {
    Q_OBJECT
public:
    SensorTableModel(const Readings& readings, int shownChannels, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void channelChanged(int channel) override;
};

// tblSummary: one row per shown channel with its figures (ChannelSummary),
// in the columns of SummaryColumn.
class ChannelSummaryModel : public ReadingsModel {
    Q_OBJECT
public:
    enum Column {
        Channel = SummaryChannel,
        Read = SummaryRead,
        Normal = SummaryNormal,
        NotWired = SummaryNotWired,
        NotRecognised = SummaryNotRecognised,
        NoReading = SummaryNoReading,
        Lowest = SummaryLowest,
        Highest = SummaryHighest,
        Mean = SummaryMean,
        Updated = SummaryUpdated,
        Faults = SummaryFaults,
        ColumnCount = SummaryColumnCount
    };

    ChannelSummaryModel(const Readings& readings, int shownChannels, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void channelChanged(int channel) override;
    QString text(int channel, int column) const;
};

} // namespace kx
