#pragma once
#include "core/acquisition/readings.h"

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

// The look of a cell of a channel's summary (a SummaryColumn): the fault
// colours behind the counts of faulty sensors, and its alignment.
QVariant SummaryBackground(const ChannelSummary& summary, int column);
int SummaryAlignment(int column);

// A table over the readings of the shown channels that hears of their
// changes: one dataChanged per channel that changed, one for a whole pass.
class ReadingsModel : public QAbstractTableModel {
    Q_OBJECT
protected:
    ReadingsModel(const Readings& readings, int shownChannels, QObject* parent);
    // The cells that show the channel.
    virtual void channelChanged(int channel) = 0;

    const Readings& m_readings;
    const int m_channels;
    const QString m_decimalPoint; // the grid's

private:
    void allChanged();
};

// tblData: one column per shown channel ("通道1" ...), one row per sensor
// ("1#" ...); each cell the value as the grid shows it ("23.69", "未接线",
// "未识别", empty while it is being read; "无读数" where the grid shows 0.00
// for no valid reading), the sensor's description as its tool tip.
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
