/*
 * Turns the count bytes of a search reply into channel and count pairs, and words the pairs that
 * differ from the plan.
 */
#include "core/serials/searchplan.h"

#include <QStringList>

namespace kx {

QList<ChannelCount> SearchCounts(const QByteArray& reply, int firstChannel)
{
    QList<ChannelCount> counts;
    // With firstChannel 5, byte 3 belongs to channel 5 and byte 4 to channel 6. A reply of five
    // bytes or fewer gives an empty list.
    for (int i = 3; i < reply.size() - 2; ++i)
        counts.append({firstChannel + i - 3, quint8(reply.at(i))});
    return counts;
}

QString PlanMismatchText(const QList<ChannelCount>& counts, int sensorsPerChannel)
{
    QStringList differ;
    for (const ChannelCount& c : counts) {
        if (c.found != sensorsPerChannel)
            differ.append(QStringLiteral("通道%1 发现 %2 个，设定 %3 个").arg(c.channel).arg(c.found).arg(sensorsPerChannel));
    }
    return differ.join(QStringLiteral("；"));
}

} // namespace kx
