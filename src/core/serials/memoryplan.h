#pragma once
#include "core/common/result.h"
#include "core/serials/importlisting.h"
#include "core/serials/memoryimage.h"

#include <QList>
#include <QString>

// What a job on a module's serial-number memory covers, as the operator
// types it: the module, the channels ("1-10", "1,3,5-7") and the positions
// per channel.
namespace kx {

struct MemorySpan {
    int address = 1; // 1 to 249: one module, never every module at once
    QList<int> channels; // 1 to 10, each once, in order
    int positions = 40; // 1 to 160
};

// Refuses a box that holds no such value, naming the box.
Result<MemorySpan> ParseMemorySpan(const QString& address, const QString& channels, const QString& positions);
// The channels as the box takes them: "1-10", "1-3,5,7".
QString ChannelListText(const QList<int>& channels);
// The channels as a message names them: "通道1、2、5".
QString ChannelNames(const QList<int>& channels);

// The part of a record within the span's channels and positions; the
// channels of the span that the record holds nothing of are left out.
MemoryImage MemoryWithin(const MemoryImage& image, const MemorySpan& span);
// The span's channels of which the record holds nothing.
QList<int> ChannelsMissing(const MemoryImage& image, const MemorySpan& span);

// The positions of a record whose serial number fails the one-wire CRC-8
// or stands at another position of its channel too:
// "通道1 4#：28 FF 4C 1A 00 16 02 9B 正确 与1#重复".
QStringList MemoryCheckLines(const MemoryImage& image);
// "传感器：通道1 40 个，通道2 39 个"
QString MemorySensorCounts(const MemoryImage& image);

// The imported list as the automatic import writes it: entry k at position
// k of the channel, up to the channel's positions. It ends before the first
// entry that is no serial number, as the import ends there.
MemoryImage ImportedMemory(const ImportedList& list, int address, int channel, int positions);

} // namespace kx
