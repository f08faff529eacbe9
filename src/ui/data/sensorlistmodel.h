#pragma once
#include "ui/data/readingmodels.h"

#include <QSortFilterProxyModel>

#include <optional>

namespace kx {

// tblData sorted by temperature ("按温度排序"): one row per sensor of the
// shown channels, channel by channel, with its channel ("通道4"), position
// ("17#"), value as the data table shows it and state ("正常", "超上限",
// "超下限", "未接线", "未识别", "无读数"; empty before its first value or
// while it is being read).
class SensorListModel : public ReadingsModel {
    Q_OBJECT
public:
    enum Column { Channel, Position, Value, State, ColumnCount };

    SensorListModel(const Readings& readings, int shownChannels, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The temperature of a row in hundredths of a degree; none for a cell
    // that holds no temperature.
    std::optional<int> temperature(int row) const;

private:
    void channelChanged(int channel) override;
    int channelOf(int row) const { return row / m_readings.sensors() + 1; }
    int indexOf(int row) const { return row % m_readings.sensors(); }
};

// The order of the list: by the column sorted on. By temperature, the cells
// without one (未接线, 未识别, 无读数, not read) come last whichever way it
// goes; equal values, and those cells, stay in channel and position order.
class SensorSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit SensorSortModel(SensorListModel* list, QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    SensorListModel* m_list;
};

} // namespace kx
