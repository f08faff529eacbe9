#pragma once
#include <QtGlobal>

// Timing of the temperature reads and the single-channel cycle counter.
namespace kx {

// The waits as designed: a single-channel read waits 200 ms for its reply,
// the all-channel pass 300 ms for each channel's.
constexpr quint32 kSingleReadWaitMs = 200;
constexpr quint32 kPassChannelWaitMs = 300;
// What the module needs on top of the line time to start its answer.
constexpr quint32 kModuleAnswerMs = 100;
// After a reply that did not come whole in time, the pass sends its next
// request only when the line has been quiet this long (waiting at most
// kQuietLineMaxMs).
constexpr quint32 kQuietLineMs = 20;
constexpr quint32 kQuietLineMaxMs = 1000;

// The silence that ends a frame on the line: 3.5 characters, at least 2 ms.
quint32 FrameGapMs(int baud);

// Milliseconds the line needs for `bytes` bytes at `baud`, 10 bits a byte,
// rounded up.
quint32 LineTimeMs(int bytes, int baud);

// How long a read waits for its reply: the designed wait, or, when that is
// shorter, the time the line needs for the 8-byte request and the expected
// reply plus the module's answer time.
quint32 ReplyDeadlineMs(quint32 designedMs, int expectedReplyBytes, int baud);

// The cycle counter at a tick, before the tick counts: a counter past 65535
// starts again at 0.
constexpr qint64 kCounterLimit = 65535;
constexpr qint64 CounterAtTick(qint64 shown) { return shown > kCounterLimit ? 0 : shown; }

} // namespace kx
