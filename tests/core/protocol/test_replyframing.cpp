// The line rules on what comes for one request: echo, answer, replies that
// are not the answer, stray bytes, and the verdict, as one table of cases on
// a 9600-baud line (one byte: 1042 us; the 8-byte request leaves the line
// 8.3 ms after it is written at 0; frame gap 4 ms; frame silence 50 ms).
#include "core/protocol/crc16.h"
#include "core/protocol/replyframing.h"
#include "core/protocol/requests.h"

#include "registersreply.h"
#include "testfiles.h"

#include <QTest>

using namespace kx;

Q_DECLARE_METATYPE(kx::ReplyStatus)
Q_DECLARE_METATYPE(kx::Request)

namespace {

constexpr int kBaud = 9600;
constexpr qint64 kByteUs = 1042;

// What came: bytes, and when (ms after the request was written) the port
// handed them over.
struct Piece {
    QByteArray bytes;
    double atMs;
};
using Script = QList<Piece>;
} // namespace
Q_DECLARE_METATYPE(Script)
namespace {

// Bytes that come off the line at its pace from `startMs` on, handed over
// in pieces of `size` bytes as the last of each piece is in.
Script Paced(const QByteArray& bytes, double startMs, int size = 1 << 20)
{
    Script script;
    for (int at = 0; at < bytes.size(); at += size) {
        const QByteArray piece = bytes.mid(at, size);
        script.append({piece, startMs + double(at + piece.size()) * kByteUs / 1000.0});
    }
    return script;
}

Arrivals Received(const Script& script)
{
    Arrivals in(kByteUs);
    for (const Piece& p : script)
        in.add(p.bytes, qint64(p.atMs * 1000));
    return in;
}

ExchangeLine Line(const Request& request, quint32 deadlineMs = 300)
{
    ExchangeLine line;
    line.request = request.frame;
    line.expected = request.expected();
    line.writtenUs = 0;
    line.gapUs = qint64(FrameGapMs(kBaud)) * 1000;
    line.silenceUs = qint64(FrameSilenceMs(kBaud)) * 1000;
    line.deadlineUs = qint64(deadlineMs) * 1000;
    return line;
}

Request Read(int channel, int count = 40)
{
    return TemperatureReadRequest({1, 3, quint8(channel), 1, quint8(count)}, kPassChannelWaitMs);
}

// The pieces as the monitor lists them: "E0+8 S8+3 R11+85".
QString PiecesText(const ExchangeEnd& end)
{
    QStringList parts;
    for (const ReceivedPiece& p : end.pieces) {
        const char* type = p.type == ReceivedPiece::Type::Echo ? "E" : p.type == ReceivedPiece::Type::Stray ? "S" : "R";
        parts << QStringLiteral("%1%2+%3").arg(QLatin1String(type)).arg(p.span.at).arg(p.span.length);
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestReplyFraming : public QObject {
    Q_OBJECT
private slots:
    void verdicts_data();
    void verdicts();
    void answerIsSeenBeforeTheEnd_data();
    void answerIsSeenBeforeTheEnd();
    void wantedBytes_data();
    void wantedBytes();
    void latestArrivalAndSilence();
    void copyOfTheAnswerBefore_data();
    void copyOfTheAnswerBefore();
};

void TestReplyFraming::verdicts_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<Script>("script");
    QTest::addColumn<ReplyStatus>("status");
    QTest::addColumn<int>("received");
    QTest::addColumn<QString>("pieces");

    const Request read4 = Read(4);
    const QByteArray reply4 = RegistersReply(1, 4, 40);
    const QByteArray reply3 = RegistersReply(1, 3, 40); // the channel before's
    const auto row = [&](const char* name, const Request& request, const Script& script, ReplyStatus status,
                         int received, const char* pieces) {
        QTest::newRow(name) << request << script << status << received << QString::fromLatin1(pieces);
    };

    row("good reply", read4, Paced(reply4, 15), ReplyStatus::Ok, 85, "R0+85");
    row("good reply in USB blocks 16 ms apart", read4, Paced(reply4, 15, 15), ReplyStatus::Ok, 85, "R0+85");
    row("nothing", read4, {}, ReplyStatus::Timeout, 0, "R0+0");
    row("noise before the reply", read4, Paced(Hex("AA 55 AA") + reply4, 15), ReplyStatus::Ok, 85, "S0+3 R3+85");
    row("noise after the reply", read4, Paced(reply4 + Hex("AA 55 AA"), 15), ReplyStatus::Ok, 85, "R0+85 S85+3");
    row("a lone byte after the reply is noise", read4, Paced(reply4 + Hex("01"), 15), ReplyStatus::Ok, 85,
        "R0+85 S85+1");
    row("duplicate right behind the reply", read4, Paced(reply4 + reply4, 15), ReplyStatus::Duplicate, 85,
        "R0+85 S85+85");
    // Seen within one wait (a line already under suspicion is watched for a
    // frame's silence after a reply): two answers, neither taken.
    row("a copy 20 ms after the reply: neither is taken", read4, Paced(reply4, 15) + Paced(reply4, 125),
        ReplyStatus::Duplicate, 85, "R0+85 S85+85");
    row("a late reply after the request left, the right one 10 ms after it", read4,
        Paced(reply3, 12) + Paced(reply4, 110), ReplyStatus::Duplicate, 85, "R0+85 S85+85");
    row("a copy after a frame's silence is stray", read4, Paced(reply4, 15) + Paced(reply4, 160), ReplyStatus::Ok,
        85, "R0+85 S85+85");
    row("late reply of the channel before, then the right one", read4, Paced(reply3 + reply4, 0),
        ReplyStatus::Early, 85, "R0+85 S85+85");
    row("late reply early, the right one after a silence", read4, Paced(reply3, 0) + Paced(reply4, 100),
        ReplyStatus::Ok, 85, "S0+85 R85+85");
    // The module's clock may run 3 % fast: a reply that begins as the
    // request has left, its bytes 1011 us apart, looks 1.6 ms early by ours.
    Script fast;
    fast.append({reply4, 8.3 + 85 * 1.011});
    row("a module's clock 3 % fast", read4, fast, ReplyStatus::Ok, 85, "R0+85");
    // The first 5 bytes of a late reply, read 1.5 ms after they came: its
    // first byte came at the latest 6.2 ms after the request was written,
    // before the request had left. What comes in later pieces tells nothing
    // of the clock that timed the first piece.
    const Script lateRead{{reply3.left(5), 10.4}, {reply3.mid(5), 93.1}};
    row("late reply, its first bytes read late", read4, lateRead, ReplyStatus::Early, 85, "R0+85");
    row("late reply read late, the right one 10 ms after it", read4, lateRead + Paced(reply4, 103),
        ReplyStatus::Ok, 85, "S0+85 R85+85");
    row("late reply cut short, then the right one", read4, Paced(reply3.left(30) + reply4, 0),
        ReplyStatus::Duplicate, 85, "S0+30 R30+85");
    row("the request's echo, then the reply", read4, Paced(read4.frame, 0) + Paced(reply4, 20), ReplyStatus::Ok,
        85, "E0+8 R8+85");
    row("only the echo", read4, Paced(read4.frame, 0), ReplyStatus::Echo, 0, "E0+8 R8+0");
    const Request search3 = SearchRequest(1, 1, 3);
    row("a copy of the request is no reply", search3, Paced(search3.frame, 15), ReplyStatus::Echo, 0,
        "E0+8 R8+0");
    row("short reply", read4, Paced(reply4.left(39), 15), ReplyStatus::WrongLength, 39, "R0+39");
    row("whole reply after the deadline", read4, Paced(reply4, 250), ReplyStatus::Timeout, 85, "R0+85");
    row("trickled with 40 ms pauses", read4, Paced(reply4.left(40), 15) + Paced(reply4.mid(40), 97),
        ReplyStatus::Ok, 85, "R0+85");
    row("trickled with a 60 ms pause: two frames", read4, Paced(reply4.left(40), 15) + Paced(reply4.mid(40), 117),
        ReplyStatus::WrongLength, 40, "R0+40 S40+45");
    const QByteArray otherModule = RegistersReply(2, 4, 40);
    row("another module's reply", read4, Paced(otherModule, 15), ReplyStatus::WrongAddress, 85, "R0+85");
    QByteArray badCrc = reply4;
    badCrc[10] = char(badCrc.at(10) ^ 1);
    row("CRC error", read4, Paced(badCrc, 15), ReplyStatus::CrcError, 85, "R0+85");
    row("exception reply", read4, Paced(WithCrc(Hex("01 83 02")), 15), ReplyStatus::Exception, 5, "R0+5");
    const Request address = AddressReadRequest();
    const QByteArray searchReply = WithCrc(Hex("01 06 0C 05 0C"));
    const QByteArray addressReply = WithCrc(Hex("05 25 02 05 00"));
    row("a search reply glued to the address reply", address, Paced(searchReply + addressReply, 200),
        ReplyStatus::Ok, 7, "S0+7 R7+7");
}

void TestReplyFraming::verdicts()
{
    QFETCH(Request, request);
    QFETCH(Script, script);
    QFETCH(ReplyStatus, status);
    QFETCH(int, received);
    QFETCH(QString, pieces);
    const ExchangeEnd end = EndExchange(Line(request), Received(script));
    QCOMPARE(end.verdict.status, status);
    QCOMPARE(end.verdict.received, received);
    QCOMPARE(PiecesText(end), pieces);
}

// While bytes come: the answer is known as soon as it is whole (the master
// then waits for the frame gap), and not when what follows may still begin
// another frame of its kind.
void TestReplyFraming::answerIsSeenBeforeTheEnd_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("undecided");

    const QByteArray reply4 = RegistersReply(1, 4, 40);
    QTest::newRow("half a reply") << Paced(reply4.left(40), 15) << false << false;
    QTest::newRow("whole") << Paced(reply4, 15) << true << false;
    QTest::newRow("whole, then its address byte") << Paced(reply4 + Hex("01"), 15) << true << true;
    QTest::newRow("whole, then a frame of its kind") << Paced(reply4 + Hex("01 03"), 15) << false << false;
    QTest::newRow("whole, then noise") << Paced(reply4 + Hex("AA"), 15) << true << false;
}

void TestReplyFraming::answerIsSeenBeforeTheEnd()
{
    QFETCH(Script, script);
    QFETCH(bool, answer);
    QFETCH(bool, undecided);
    const ReplyAssessment a = AssessReply(Line(Read(4)), Received(script));
    QCOMPARE(a.answer.has_value(), answer);
    QCOMPARE(a.undecided, undecided);
    if (answer)
        QCOMPARE(a.wantBytes, 0);
}

// The port may hold back what comes until that many bytes are in: never
// more than the fewest that can complete an echo, an exception reply or
// the reply.
void TestReplyFraming::wantedBytes_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<int>("want");

    const Request read4 = Read(4);
    const QByteArray reply4 = RegistersReply(1, 4, 40);
    QTest::newRow("nothing yet") << read4 << QByteArray() << 5;
    QTest::newRow("the first bytes of the reply") << read4 << reply4.left(3) << 2;
    QTest::newRow("five bytes in") << read4 << reply4.left(5) << 80;
    QTest::newRow("an echo under way") << read4 << read4.frame.left(6) << 2;
    QTest::newRow("echo done, reply to come") << read4 << read4.frame << 5;
    const Request address = AddressReadRequest();
    // "FA 25 02 ..." could be the echo or the reply: the reply's 7 bytes come first.
    QTest::newRow("reply or echo") << address << WithCrc(Hex("05 25 02 05 00")).left(3) << 2;
    QTest::newRow("more than a reply, no answer in it") << read4 << QByteArray(90, 'x') << 1;
}

void TestReplyFraming::wantedBytes()
{
    QFETCH(Request, request);
    QFETCH(QByteArray, received);
    QFETCH(int, want);
    Arrivals in(kByteUs);
    in.add(received, 20000);
    QCOMPARE(AssessReply(Line(request), in).wantBytes, want);
}

void TestReplyFraming::latestArrivalAndSilence()
{
    Arrivals in(1000);
    in.add("abc", 10000); // bytes at the latest 8, 9 and 10 ms
    in.add("de", 30000);  // 29 and 30 ms: 18 ms of silence before d
    in.add("f", 30500);   // read late: no silence before f to be seen
    QCOMPARE(in.latestUs(0), 8000);
    QCOMPARE(in.latestUs(2), 10000);
    QCOMPARE(in.latestUs(3), 29000);
    QCOMPARE(in.silenceBeforeUs(1), 0);
    QCOMPARE(in.silenceBeforeUs(3), 18000);
    QCOMPARE(in.silenceBeforeUs(5), 0);
}

// A duplicate that comes after the line fell quiet behind the reply it
// copies lands in the next request's wait: a copy of the answer to another
// request is no answer to this one; one whose data are all alike (every
// channel without a sensor answers the same) may be.
void TestReplyFraming::copyOfTheAnswerBefore_data()
{
    QTest::addColumn<QByteArray>("before"); // the answer to the request before (another one)
    QTest::addColumn<QByteArray>("came");
    QTest::addColumn<ReplyStatus>("status");
    const QByteArray reply3 = RegistersReply(1, 3, 40);
    QByteArray unwired = Hex("01 03 50");
    for (int k = 0; k < 40; ++k)
        unwired += Hex("BA D2");
    unwired = WithCrc(unwired);
    QTest::newRow("a copy of channel 3's answer") << reply3 << reply3 << ReplyStatus::Duplicate;
    QTest::newRow("channel 4's own answer") << reply3 << RegistersReply(1, 4, 40) << ReplyStatus::Ok;
    QTest::newRow("no sensor on either channel") << unwired << unwired << ReplyStatus::Ok;
    QTest::newRow("nothing answered before") << QByteArray() << reply3 << ReplyStatus::Ok;
}

void TestReplyFraming::copyOfTheAnswerBefore()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, came);
    QFETCH(ReplyStatus, status);
    ExchangeLine line = Line(Read(4));
    line.answerToAnother = before;
    QCOMPARE(EndExchange(line, Received(Paced(came, 15))).verdict.status, status);
}

QTEST_APPLESS_MAIN(TestReplyFraming)
#include "test_replyframing.moc"
