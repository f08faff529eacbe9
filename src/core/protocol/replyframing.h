#pragma once
#include "core/protocol/arrivals.h"
#include "core/protocol/replycheck.h"

#include <QByteArray>
#include <QVector>
#include <optional>

// The line rules on what comes for one request: which of the bytes are the
// request's echo, which (if any) answer it, and which are stray. Facts in,
// verdicts out: the link master adds the clock and the timers.
//
// - Bytes that are the request itself are its echo (an adapter that hears
//   what it sends, a device that echoes the request): never the answer.
// - The answer is a well-formed reply (address, function code, length,
//   byte count and CRC as CheckReply wants them, or an exception reply), lying
//   within one frame (no silence of FrameSilenceMs inside it), anywhere after
//   the echo: a few bytes of noise before or after it do not matter.
// - A well-formed reply is not the answer when its first byte came before
//   the request could have left the line (it answers an earlier request),
//   or when it runs into another frame of its kind (the same address and
//   function code) with less than the frame gap between them: a duplicate,
//   or the right reply right behind a late one.
namespace kx {

// What the rules need to know of the exchange. Times are microseconds on
// the clock of the Arrivals.
struct ExchangeLine {
    QByteArray request;
    ExpectedReply expected;
    qint64 writtenUs = 0;  // when the request was handed to the port
    qint64 gapUs = 0;      // the frame gap (FrameGapMs)
    qint64 silenceUs = 0;  // the silence that ends a frame (FrameSilenceMs)
    qint64 deadlineUs = 0; // when the reply must have come whole
    // The answer to the request before, when that was another request: a
    // byte-for-byte copy of it (a duplicate that came late) is no answer to
    // this one, unless its data are all alike (an unwired channel's reply
    // looks the same on every channel).
    QByteArray answerToAnother;
};

struct ByteSpan {
    int at = 0;
    int length = 0;
    int end() const { return at + length; }
    bool operator==(const ByteSpan& o) const { return at == o.at && length == o.length; }
};

// What the bytes received so far are.
struct ReplyAssessment {
    QVector<ByteSpan> echoes;
    // The reply that answers the request; it counts once the line has been
    // quiet for the frame gap after it.
    std::optional<ByteSpan> answer;
    // The byte after the answer may still begin a frame of its kind (one
    // more byte, or the line's silence, tells).
    bool undecided = false;
    // Well-formed replies that are not the answer, and why (Early,
    // Duplicate).
    struct Excluded {
        ByteSpan span;
        ReplyStatus why;
    };
    QVector<Excluded> excluded;
    // Bytes that must still come before anything can change (for the port,
    // which need not wake the program before); 0: every byte matters now.
    int wantBytes = 1;
};

ReplyAssessment AssessReply(const ExchangeLine& line, const Arrivals& received);

// One part of what came, as the link monitor lists it.
struct ReceivedPiece {
    enum class Type { Echo, Stray, Reply };
    Type type = Type::Stray;
    ByteSpan span;
};

// The end of an exchange: the verdict, the bytes it speaks of, and every
// byte received in its place.
struct ExchangeEnd {
    ReplyVerdict verdict;
    ByteSpan reply;          // length 0: nothing that could be checked came
    qint64 replyEndUs = 0;   // when the reply's last byte came
    QVector<ReceivedPiece> pieces; // in order; the Reply piece is there also when empty
};

// The verdict on all that came, once the line has fallen quiet after the
// answer or the wait for it has ended: the answer (Ok, Exception) when it
// came whole by the deadline; a whole answer after the deadline is Timeout
// with its bytes; otherwise why a well-formed reply was not taken, or the
// check of the first frame after the echo (as CheckReply gives it), or Echo
// when only the echo came, or Timeout when nothing came.
ExchangeEnd EndExchange(const ExchangeLine& line, const Arrivals& received);

} // namespace kx
