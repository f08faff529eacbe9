// The receive path's rules (AssessReply, EndExchange): one request of each
// kind at a baud rate, and pieces of bytes arriving for it at times the
// input gives, as the port hands them over: raw bytes, the request's echo,
// well-formed replies of its kind (with a right CRC), exception replies.
// Whatever arrives and whenever:
//  - while bytes come (after every piece, as the link master asks), the
//    answer and the replies excluded are well formed, and no byte lies in
//    two of the spans (echo, answer, excluded; the rest is undecided);
//  - at the end every byte is in exactly one piece (echo, reply or stray),
//    in order, and a good verdict is on a well-formed reply that came whole
//    by the deadline.
#include "core/protocol/crc16.h"
#include "core/protocol/linetiming.h"
#include "core/protocol/replyframing.h"
#include "core/protocol/requests.h"
#include "fuzzinput.h"

#include <cstdlib>
#include <iterator>

using namespace kx;

namespace {

constexpr int kBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// A request of each kind the tool sends, for module `address`, with
// `count` (channels, registers or serial numbers, at least 1).
Request RequestFor(int which, quint8 address, quint8 count)
{
    switch (which % 7) {
    case 0: return TemperatureReadRequest({address, 3, 1, 1, count}, kPassChannelWaitMs);
    case 1: return ReadInRequest(address, 1, count);
    case 2: return ReadBackRequest(address, 1, count);
    case 3: return WriteSerialRequest(address, 1, count, SerialBytes{});
    case 4: return SearchRequest(address, 1, count);
    case 5: return ProbeRequest(address);
    default: return AddressReadRequest();
    }
}

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

bool Inside(const ByteSpan& s, int n)
{
    return s.at >= 0 && s.length > 0 && s.end() <= n;
}

QByteArray Bytes(const Arrivals& in, const ByteSpan& s)
{
    return in.bytes().mid(s.at, s.length);
}

void CheckAssessment(const ExchangeLine& line, const Arrivals& in)
{
    const ReplyAssessment a = AssessReply(line, in);
    const int n = in.size();
    QVector<ByteSpan> spans = a.echoes;
    for (const ByteSpan& e : a.echoes)
        Require(Inside(e, n) && Bytes(in, e) == line.request);
    if (a.answer) {
        Require(Inside(*a.answer, n) && IsWellFormedReply(line.expected, Bytes(in, *a.answer)));
        spans.append(*a.answer);
    }
    for (const ReplyAssessment::Excluded& x : a.excluded) {
        Require(Inside(x.span, n) && IsWellFormedReply(line.expected, Bytes(in, x.span)));
        Require(x.why == ReplyStatus::Early || x.why == ReplyStatus::Duplicate);
        spans.append(x.span);
    }
    for (int i = 0; i < spans.size(); ++i)
        for (int k = i + 1; k < spans.size(); ++k)
            Require(spans[i].end() <= spans[k].at || spans[k].end() <= spans[i].at);
    Require(a.wantBytes >= 0);
}

void CheckEnd(const ExchangeLine& line, const Arrivals& in)
{
    const ExchangeEnd end = EndExchange(line, in);
    const int n = in.size();
    int at = 0;
    int replies = 0;
    for (const ReceivedPiece& p : end.pieces) {
        Require(p.span.at == at && p.span.length >= 0);
        at = p.span.end();
        switch (p.type) {
        case ReceivedPiece::Type::Echo:
            Require(Bytes(in, p.span) == line.request);
            break;
        case ReceivedPiece::Type::Stray:
            Require(p.span.length > 0);
            break;
        case ReceivedPiece::Type::Reply:
            ++replies;
            Require(p.span == end.reply || (end.reply.length == 0 && p.span.length == 0));
            break;
        }
    }
    Require(at == n && replies == 1);
    Require(end.reply.length == 0 || Inside(end.reply, n));
    const ReplyStatus status = end.verdict.status;
    if (status == ReplyStatus::Ok || status == ReplyStatus::Exception) {
        const QByteArray reply = Bytes(in, end.reply);
        Require(IsWellFormedReply(line.expected, reply));
        Require(CheckReply(line.expected, reply).status == status);
        Require(end.replyEndUs <= line.deadlineUs);
        Require(status == ReplyStatus::Exception || reply.size() == line.expected.length);
    }
    Require(end.verdict.received >= 0 && end.verdict.received <= n);
}

// A well-formed reply of the request's kind: its address (or any, for the
// wildcard), its function code, the expected length and byte count, data
// from the input, a right CRC.
QByteArray ReplyOfItsKind(const ExpectedReply& e, FuzzInput& input)
{
    QByteArray reply;
    reply.append(char(e.anyAddress ? input.byte() : e.address));
    reply.append(char(e.function));
    reply.append(char(e.byteCount >= 0 ? e.byteCount : input.byte()));
    while (reply.size() < e.length - 2)
        reply.append(char(input.byte()));
    return WithCrc(reply.left(qMax(0, e.length - 2)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const int which = input.byte();
    const quint8 address = quint8(1 + input.byte() % 247);
    const quint8 count = quint8(1 + input.byte() % 160);
    const int baud = kBauds[input.byte() % std::size(kBauds)];

    const Request request = RequestFor(which, address, count);
    const qint64 byteUs = (10LL * 1000000 + baud - 1) / baud;
    ExchangeLine line;
    line.request = request.frame;
    line.expected = request.expected();
    line.writtenUs = 0;
    line.gapUs = qint64(FrameGapMs(baud)) * 1000;
    line.silenceUs = qint64(FrameSilenceMs(baud)) * 1000;
    line.deadlineUs = qint64(ReplyDeadlineMs(request.waitMs, request.replyLength, baud,
                                             int(request.frame.size()))) * 1000;

    // Pieces: a head byte (its top two bits the kind of piece, the rest a
    // length for raw bytes), then the time since the piece before: below 128
    // in quarter byte times (up to 32 byte times), above in milliseconds (up
    // to 127 ms, past the frame silence at every baud rate).
    Arrivals in(byteUs);
    qint64 now = 0;
    int pieces = 0;
    while (!input.atEnd() && pieces++ < 64) {
        const quint8 head = input.byte();
        QByteArray bytes;
        switch (head >> 6) {
        case 0:
            for (int k = 0; k <= (head & 0x3F); ++k)
                bytes.append(char(input.byte()));
            break;
        case 1: bytes = request.frame; break;
        case 2: bytes = ReplyOfItsKind(line.expected, input); break;
        default: {
            const char exception[] = {char(address), char(line.expected.function | 0x80), char(input.byte())};
            bytes = WithCrc(QByteArray(exception, 3));
        }
        }
        const quint8 step = input.byte();
        now += step < 128 ? qint64(step) * byteUs / 4 : qint64(step - 128) * 1000;
        in.add(bytes, now);
        CheckAssessment(line, in);
    }
    CheckEnd(line, in);
    return 0;
}
