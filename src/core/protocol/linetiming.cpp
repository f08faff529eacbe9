/*
 * Turns byte counts and baud rates into whole milliseconds, rounding up so that a wait is not cut
 * short.
 */
#include "core/protocol/linetiming.h"

#include <algorithm>

namespace kx {

namespace {
constexpr qint64 kBitsPerByte = 10; // start bit, 8 data bits, stop bit
} // namespace

quint32 LineTimeMs(int bytes, int baud)
{
    if (baud <= 0 || bytes <= 0)
        return 0;
    // 8 bytes at 9600 baud take 8.33 ms and give 9. The 64-bit product keeps a large byte count
    // from overflowing int.
    return quint32((qint64(bytes) * kBitsPerByte * 1000 + baud - 1) / baud);
}

quint32 FrameGapMs(int baud)
{
    constexpr quint32 kShortestGapMs = 2;
    if (baud <= 0)
        return kShortestGapMs;
    // 3.5 characters of 10 bits.
    return std::max(kShortestGapMs, quint32((35 * 1000 + qint64(baud) - 1) / baud));
}

quint32 FrameSilenceMs(int baud)
{
    return std::max(FrameGapMs(baud), kFrameSilenceMs);
}

quint32 ReplyDeadlineMs(quint32 designedMs, int expectedReplyBytes, int baud, int requestBytes)
{
    if (baud <= 0)
        return designedMs;
    // With 8 bytes out and 85 back, 9600 baud gives 97 + 100 = 197, so a designed 200 stands; 4800
    // baud gives 294.
    return std::max(designedMs, LineTimeMs(requestBytes + expectedReplyBytes, baud) + kModuleAnswerMs);
}

QString LineSettingsText(int baud)
{
    return QStringLiteral("%1,N,8,1").arg(baud);
}

} // namespace kx
