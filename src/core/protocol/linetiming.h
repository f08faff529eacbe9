#pragma once
#include <QString>
#include <QtGlobal>

// Timing on the line: 10 bits a byte (start bit, 8 data bits, no parity,
// 1 stop bit), the frame gap, and how long a request waits for its reply.
namespace kx {

// The line settings text of the port: the baud rate followed by ",N,8,1".
QString LineSettingsText(int baud);

// The waits as designed: a single-channel read waits 200 ms for its reply,
// the all-channel pass 300 ms for each channel's.
constexpr quint32 kSingleReadWaitMs = 200;
constexpr quint32 kPassChannelWaitMs = 300;
// The requests that the receive event answers (search, read-back, read-in,
// write, address read) had no wait of their own; their waiting text tells
// the operator to check the command or the hardware when no reply has come
// within 3 seconds, and that is how long they wait.
constexpr quint32 kAnswerWaitMs = 3000;
// The bus scan's probe waits for no designed time: only for the line and
// the module's answer time.
constexpr quint32 kProbeWaitMs = 0;
// What the module needs on top of the line time to start its answer.
constexpr quint32 kModuleAnswerMs = 100;
// After a reply that failed or did not come, the next request waits until
// the line has been quiet for as long as that reply's deadline, at most
// kQuietLineMaxMs; a line busy for kQuietLineMaxMs is not written to.
constexpr quint32 kQuietLineMaxMs = 1000;

// The frame gap, 3.5 characters and at least 2 ms: a reply counts once the
// line has been quiet this long after it, and every request waits for it;
// two frames closer than this run into each other.
quint32 FrameGapMs(int baud);

// The silence that ends a frame that is not (yet) a whole reply: the frame
// gap, and at least kFrameSilenceMs. A USB adapter hands the bytes of one
// frame over in blocks (an FTDI adapter every 16 ms by default), and a busy
// machine reads them late: pauses shorter than this inside one frame are
// theirs, not the sender's.
constexpr quint32 kFrameSilenceMs = 50;
quint32 FrameSilenceMs(int baud);

// Milliseconds the line needs for `bytes` bytes at `baud`, 10 bits a byte,
// rounded up.
quint32 LineTimeMs(int bytes, int baud);

// How long a request waits for its reply: the designed wait, or, when that
// is shorter, the time the line needs for the request and the expected reply
// plus the module's answer time.
quint32 ReplyDeadlineMs(quint32 designedMs, int expectedReplyBytes, int baud, int requestBytes = 8);

} // namespace kx
