#pragma once
#include "core/acquisition/readings.h"
#include "core/settings/alarmlimits.h"

#include <QAbstractTableModel>
#include <QString>

namespace kx {

class ModuleList;
class ModuleReadings;

// tblSummary in the mode "全部模块": one row per shown channel of every
// listed module, "设备地址" and "应答" before the columns of a channel's
// summary (SummaryColumn). "应答" is "正常" for a module that answered its
// last pass and "无应答" for one that did not; empty before its first.
class ModuleSummaryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Address, Answer, FirstSummaryColumn, ColumnCount = FirstSummaryColumn + SummaryColumnCount };

    ModuleSummaryModel(const ModuleReadings& readings, const ModuleList& modules, int shownChannels,
                       QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text of a cell, as the table shows it.
    QString text(int row, int column) const;
    // The alarm limits the figures are held against.
    void setLimits(const AlarmLimits& limits);

private:
    void channelChanged(int address, int channel);
    void moduleChanged(int address);

    const ModuleReadings& m_readings;
    const ModuleList& m_modules;
    const int m_channels;
    const QString m_decimalPoint;
    AlarmLimits m_limits;
};

} // namespace kx
