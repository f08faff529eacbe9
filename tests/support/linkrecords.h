#pragma once
#include "core/monitor/linkrecord.h"

#include <QList>

// The records of one type among those a link recorded.
inline QList<kx::LinkRecord> RecordsOf(const QList<kx::LinkRecord>& records, kx::LinkRecord::Type type)
{
    QList<kx::LinkRecord> found;
    for (const kx::LinkRecord& r : records)
        if (r.type == type)
            found.append(r);
    return found;
}
