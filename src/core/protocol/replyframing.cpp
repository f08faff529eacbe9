#include "core/protocol/replyframing.h"

#include <algorithm>

namespace kx {

namespace {

quint8 At(const QByteArray& bytes, int i)
{
    return quint8(bytes.at(i));
}

class Scan {
public:
    Scan(const ExchangeLine& line, const Arrivals& received)
        : m_line(line)
        , m_in(received)
        , m_bytes(received.bytes())
        , m_n(received.size())
    {
    }

    ReplyAssessment run();

private:
    struct Candidate {
        ByteSpan span;
        int frameStart; // where the bytes without a frame gap before it begin
    };

    bool isEcho(int p) const
    {
        const int len = int(m_line.request.size());
        return len > 0 && m_n - p >= len && m_bytes.mid(p, len) == m_line.request;
    }
    // A frame of the request's kind begins at i: its address and function
    // code (or that code's exception). 0: no; 1: yes; -1: one byte short to tell.
    int kindStartsAt(int i) const
    {
        if (i >= m_n)
            return 0;
        const ExpectedReply& e = m_line.expected;
        if (!e.anyAddress && At(m_bytes, i) != e.address)
            return 0;
        if (i + 1 >= m_n)
            return -1;
        const quint8 function = At(m_bytes, i + 1);
        return (function == e.function || function == (e.function | 0x80)) ? 1 : 0;
    }
    bool oneFrame(int at, int length) const
    {
        for (int i = at + 1; i < at + length; ++i) {
            if (m_in.silenceBeforeUs(i) >= m_line.silenceUs)
                return false;
        }
        return true;
    }
    // The length of a well-formed reply starting at p, or 0.
    int wellFormedAt(int p) const
    {
        if (kindStartsAt(p) != 1)
            return 0;
        const ExpectedReply& e = m_line.expected;
        for (int length : {kExceptionReplyLength, e.length}) {
            if (length <= 0 || m_n - p < length)
                continue;
            if (IsWellFormedReply(e, m_bytes.mid(p, length)) && oneFrame(p, length))
                return length;
        }
        return 0;
    }
    bool gapBefore(int i) const { return m_in.silenceBeforeUs(i) >= m_line.gapUs; }
    // A copy of the answer to the request before, with data that tell one
    // channel (or position) from another.
    bool copiesAnswerToAnother(const ByteSpan& span) const
    {
        const QByteArray& last = m_line.answerToAnother;
        if (last.isEmpty() || last.size() != span.length || m_bytes.mid(span.at, span.length) != last)
            return false;
        // The data between the three leading bytes and the CRC, in pairs.
        for (int i = 5; i + 1 < span.length - 2; i += 2) {
            if (last.at(i) != last.at(3) || last.at(i + 1) != last.at(4))
                return true;
        }
        return false;
    }
    // The silence between the end of one span and the start of a later one,
    // as far as the pieces show it.
    qint64 silenceBetween(const ByteSpan& first, const ByteSpan& later) const
    {
        const qint64 lineUs = qint64(later.at - first.end() + 1) * m_in.byteUs();
        return m_in.latestUs(later.at) - m_in.latestUs(first.end() - 1) - lineUs;
    }
    int wanted(int tail) const;

    const ExchangeLine& m_line;
    const Arrivals& m_in;
    const QByteArray& m_bytes;
    const int m_n;
};

ReplyAssessment Scan::run()
{
    ReplyAssessment a;
    QVector<Candidate> candidates;
    int frameStart = 0; // after the last echo or reply, or the last frame gap
    int tail = 0;       // after the last echo or well-formed reply
    for (int p = 0; p < m_n;) {
        if (p > 0 && gapBefore(p))
            frameStart = p;
        if (isEcho(p)) {
            a.echoes.append({p, int(m_line.request.size())});
            p += int(m_line.request.size());
            frameStart = tail = p;
            continue;
        }
        if (const int length = wellFormedAt(p)) {
            candidates.append({{p, length}, frameStart});
            p += length;
            frameStart = tail = p;
            continue;
        }
        ++p;
    }

    const qint64 leftLineUs = m_line.writtenUs + qint64(m_line.request.size()) * m_in.byteUs();
    QVector<ReplyStatus> verdicts;
    for (int k = 0; k < candidates.size(); ++k) {
        const Candidate& c = candidates.at(k);
        const ByteSpan span = c.span;
        ReplyStatus why = ReplyStatus::Ok;
        const bool afterReply = k > 0 && candidates.at(k - 1).span.end() == span.at && !gapBefore(span.at);
        const bool afterKind = c.frameStart < span.at && kindStartsAt(c.frameStart) != 0;
        // A module's clock may run a little fast: the bytes behind the first
        // in its piece may have taken up to 3 % less line time than ours.
        // Bytes in later pieces do not move the first one's latest moment.
        const qint64 fastClockUs = m_in.lineTimeBehindUs(span.at) * 3 / 100;
        // Another reply of the kind within a frame's silence after this one:
        // two answers to one request (a duplicate, or a late reply and then
        // the right one) cannot be told apart.
        const bool followed = k + 1 < candidates.size()
            && silenceBetween(span, candidates.at(k + 1).span) < m_line.silenceUs;
        // Behind one that came too early to answer this request (a late reply
        // to the one before), the module's answer to this one follows; a
        // copy of the early one does not count as that.
        const auto sameBytes = [&](const ByteSpan& other) {
            return other.length == span.length && m_bytes.mid(other.at, other.length) == m_bytes.mid(span.at, span.length);
        };
        const bool preceded = k > 0 && silenceBetween(candidates.at(k - 1).span, span) < m_line.silenceUs
            && (verdicts.at(k - 1) != ReplyStatus::Early || sameBytes(candidates.at(k - 1).span));
        if (m_in.latestUs(span.at) + fastClockUs < leftLineUs)
            why = ReplyStatus::Early;
        else if (afterReply || afterKind || followed || preceded || copiesAnswerToAnother(span))
            why = ReplyStatus::Duplicate;
        else if (span.end() < m_n && !gapBefore(span.end())) {
            const int next = kindStartsAt(span.end());
            if (next == 1)
                why = ReplyStatus::Duplicate;
            else if (next == -1)
                a.undecided = true;
        }
        verdicts.append(why);
        if (why == ReplyStatus::Ok && !a.answer) {
            a.answer = span;
            continue;
        }
        if (why == ReplyStatus::Ok)
            continue; // a later reply, after a frame's silence: stray
        a.excluded.append({span, why});
        const bool answerRanIntoIt = a.answer && (a.answer->end() == span.at
                                                  || silenceBetween(*a.answer, span) < m_line.silenceUs);
        if (answerRanIntoIt && why == ReplyStatus::Duplicate) {
            // The answer ran into this one.
            a.excluded.insert(a.excluded.size() - 1, {*a.answer, ReplyStatus::Duplicate});
            a.answer.reset();
            a.undecided = false;
        }
    }
    a.wantBytes = (a.answer || !candidates.isEmpty()) ? 0 : wanted(tail);
    return a;
}

// The fewest bytes that can complete something after `tail`: the echo of
// the request, an exception reply, or the reply.
int Scan::wanted(int tail) const
{
    const int have = m_n - tail;
    const int length = m_line.expected.length;
    const int first = std::min(kExceptionReplyLength, length);
    int want = have < first ? first - have : (have < length ? length - have : 1);
    const int requestLength = int(m_line.request.size());
    if (have < requestLength && m_line.request.startsWith(m_bytes.mid(tail)))
        want = std::min(want, requestLength - have);
    return std::max(1, want);
}

// Every byte in order: the echoes, the reply, and the rest as stray bytes,
// a piece for each frame.
QVector<ReceivedPiece> Pieces(const Arrivals& in, const ExchangeLine& line, const ReplyAssessment& a,
                              const ByteSpan& reply)
{
    struct Mark {
        ByteSpan span;
        ReceivedPiece::Type type;
    };
    QVector<Mark> marks;
    for (const ByteSpan& echo : a.echoes)
        marks.append({echo, ReceivedPiece::Type::Echo});
    for (const ReplyAssessment::Excluded& x : a.excluded) {
        if (!(x.span == reply))
            marks.append({x.span, ReceivedPiece::Type::Stray});
    }
    if (reply.length > 0)
        marks.append({reply, ReceivedPiece::Type::Reply});
    std::sort(marks.begin(), marks.end(), [](const Mark& l, const Mark& r) { return l.span.at < r.span.at; });

    QVector<ReceivedPiece> pieces;
    const auto strayUpTo = [&](int from, int to) {
        int start = from;
        for (int i = from + 1; i < to; ++i) {
            if (in.silenceBeforeUs(i) >= line.silenceUs) {
                pieces.append({ReceivedPiece::Type::Stray, {start, i - start}});
                start = i;
            }
        }
        if (to > start)
            pieces.append({ReceivedPiece::Type::Stray, {start, to - start}});
    };
    int at = 0;
    for (const Mark& m : marks) {
        strayUpTo(at, m.span.at);
        pieces.append({m.type, m.span});
        at = m.span.end();
    }
    strayUpTo(at, in.size());
    if (reply.length == 0)
        pieces.append({ReceivedPiece::Type::Reply, {in.size(), 0}});
    return pieces;
}

} // namespace

ReplyAssessment AssessReply(const ExchangeLine& line, const Arrivals& received)
{
    return Scan(line, received).run();
}

ExchangeEnd EndExchange(const ExchangeLine& line, const Arrivals& received)
{
    const ReplyAssessment a = AssessReply(line, received);
    const QByteArray& bytes = received.bytes();
    const int expected = line.expected.length;
    ExchangeEnd end;
    if (a.answer) {
        end.reply = *a.answer;
        end.replyEndUs = received.latestUs(a.answer->end() - 1);
        if (end.replyEndUs <= line.deadlineUs) {
            end.verdict = CheckReply(line.expected, bytes.mid(a.answer->at, a.answer->length));
        } else {
            end.verdict.status = ReplyStatus::Timeout; // whole, but late
            end.verdict.received = a.answer->length;
            end.verdict.expected = expected;
        }
    } else if (!a.excluded.isEmpty()) {
        const ReplyAssessment::Excluded& first = a.excluded.first();
        end.reply = first.span;
        end.replyEndUs = received.latestUs(first.span.end() - 1);
        end.verdict.status = first.why;
        end.verdict.received = first.span.length;
        end.verdict.expected = expected;
    } else {
        // The first frame after the echo is what came: up to a silence that
        // ends a frame, or another echo.
        int from = 0;
        for (const ByteSpan& echo : a.echoes) {
            if (echo.at == from)
                from = echo.end();
        }
        int to = from + 1;
        const auto echoAt = [&](int i) {
            return std::any_of(a.echoes.cbegin(), a.echoes.cend(), [i](const ByteSpan& e) { return e.at == i; });
        };
        while (to < received.size() && received.silenceBeforeUs(to) < line.silenceUs && !echoAt(to))
            ++to;
        to = std::min(to, received.size());
        if (to > from) {
            end.reply = {from, to - from};
            end.replyEndUs = received.latestUs(to - 1);
            end.verdict = CheckReply(line.expected, bytes.mid(from, to - from));
        } else {
            end.verdict.status = a.echoes.isEmpty() ? ReplyStatus::Timeout : ReplyStatus::Echo;
            end.verdict.expected = expected;
        }
    }
    end.pieces = Pieces(received, line, a, end.reply);
    return end;
}

} // namespace kx
