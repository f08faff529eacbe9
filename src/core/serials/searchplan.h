#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// A search's counts against the plan: the sensors per channel the settings
// give.
namespace kx {

struct ChannelCount {
    int channel = 0;
    int found = 0;
};

// The counts of a search reply (addr, 0C, first channel, one count per
// channel, CRC), for the channels from `firstChannel` on.
QList<ChannelCount> SearchCounts(const QByteArray& reply, int firstChannel);

// The channels whose count differs from the plan, each as
// "通道3 发现 39 个，设定 40 个", joined by "；"; empty when all agree.
QString PlanMismatchText(const QList<ChannelCount>& counts, int sensorsPerChannel);

} // namespace kx
