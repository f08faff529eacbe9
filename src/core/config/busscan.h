#pragma once
#include "core/common/result.h"
#include "core/protocol/frames.h"
#include "core/protocol/replycheck.h"

#include <QByteArray>
#include <QString>

// The bus scan: which addresses have a module, found by asking each address
// of a range in turn for the temperature of one sensor.
namespace kx {

// The addresses a scan may try: those of MODBUS devices.
constexpr int kScanLowest = 1;
constexpr int kScanHighest = 247;

struct ScanRange {
    int first = kScanLowest;
    int last = kScanHighest;
    int count() const { return last - first + 1; }
};

// The range the two boxes hold ("起始地址", "结束地址"): whole numbers 1 to
// 247, the first not above the last. Refused with the message for the
// operator.
Result<ScanRange> ParseScanRange(const QString& firstText, const QString& lastText);

// The probe is ProbeRequest (requests.h): the temperature read of one
// register, sensor 1 of channel 1. It waits for no designed time of its own:
// its deadline is the time the line needs for it and its reply plus the
// module's answer time, so an address without a module costs no more than
// the line rules make it.

// A module is at the address: its reply, or its exception reply, passed the
// check. Garbage, a reply from another address and silence do not count.
bool ModulePresent(const ReplyVerdict& verdict);

// What one address costs when nothing answers it: the probe's deadline, then
// as long again for the line to be quiet before the next one.
quint32 ScanSilentAddressMs(int baud);

// The time the rest of a scan should take: the addresses left at the mean
// cost of those done so far or, before the first is done, at the cost of an
// address where nothing answers.
qint64 ScanTimeLeftMs(int done, int left, qint64 elapsedMs, int baud);

// The progress bar's text while an address is tried: "地址 17，剩余约 54 秒".
QString ScanProgressText(int address, qint64 leftMs);

} // namespace kx
