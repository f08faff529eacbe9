#pragma once
#include "core/protocol/replycheck.h"

#include <QAbstractTableModel>
#include <QList>

namespace kx {

// A module that answered a probe: its address, the verdict on its reply
// (a good reply or an exception reply) and the time from the probe written
// to the reply's last byte.
struct FoundModule {
    int address = 0;
    ReplyVerdict verdict;
    int elapsedMs = -1;
};

// tblModules: the modules a scan found, in the order found, one row each:
// "设备地址", "应答" ("正常", "异常应答 02") and "用时(ms)".
class FoundModulesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Address, Answer, Elapsed, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void add(const FoundModule& module);
    void clear();
    const QList<FoundModule>& modules() const { return m_modules; }
    QList<int> addresses() const;

private:
    QList<FoundModule> m_modules;
};

} // namespace kx
