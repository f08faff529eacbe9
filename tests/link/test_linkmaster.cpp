// The link master on a memory line at 9600 baud (a byte: 1.04 ms; an
// 8-byte request leaves the line 8.3 ms after it is written; frame gap
// 4 ms, frame silence 50 ms), on the link's own timers at real time: its
// queue, the quiet line before each request, and what it makes of every
// byte that comes.
#include "core/protocol/linetiming.h"
#include "memoryline.h"
#include "testfiles.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace kx;

namespace {

// What the module sends after a request: bytes, and when (ms after the
// request was written) they arrive.
struct Piece {
    QByteArray bytes;
    int atMs;
};
using Script = QList<Piece>;

void Play(AnsweringPort& port, const Script& script)
{
    for (const Piece& p : script)
        port.injectLater(p.bytes, p.atMs);
}

QByteArray Joined(const Script& script)
{
    QByteArray bytes;
    for (const Piece& p : script)
        bytes += p.bytes;
    return bytes;
}

// The records' types in order: "Q E R S" (request, echo, reply, stray).
QString TypesText(const QList<LinkRecord>& records)
{
    QStringList types;
    for (const LinkRecord& r : records) {
        switch (r.type) {
        case LinkRecord::Type::Request: types << QStringLiteral("Q"); break;
        case LinkRecord::Type::Reply: types << QStringLiteral("R"); break;
        case LinkRecord::Type::Stray: types << QStringLiteral("S"); break;
        case LinkRecord::Type::Echo: types << QStringLiteral("E"); break;
        }
    }
    return types.join(QLatin1Char(' '));
}

// The module answers every read on its own address, as a module does.
void AnswerEveryRead(MemoryLine& line, const QByteArray& after = QByteArray())
{
    line.port.answer = [&line, after](const QByteArray& request) { line.replyLater(ReplyTo(request) + after); };
}

} // namespace

Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(kx::ReplyStatus)

class TestLinkMaster : public QObject {
    Q_OBJECT
private slots:
    void requestsGoOutInOrderOneAtATime();
    void handlersComeFromTheEventLoop();
    void goneContextIsNotCalled_data();
    void goneContextIsNotCalled();
    void cancelAllEndsEveryRequest();
    void closedPortTakesNothing_data();
    void closedPortTakesNothing();
    void refusedWriteEndsOnlyThatRequest();

    void nextRequestWaitsForAQuietLine_data();
    void nextRequestWaitsForAQuietLine();
    void busyLineIsNotWrittenTo();
    void lateReplyAfterATimeoutIsNotTheNextOnesAnswer();

    void everyByteIsJudgedAndRecorded_data();
    void everyByteIsJudgedAndRecorded();
    void strayAfterEveryReplyIsOneRecord_data();
    void strayAfterEveryReplyIsOneRecord();
    void strayBetweenRequestsIsOneRecordPerFrame();
};

// Four reads in a row: written in the order submitted, each only once the
// one before has its verdict, each answered and its handlers called
// written-then-done.
void TestLinkMaster::requestsGoOutInOrderOneAtATime()
{
    MemoryLine line;
    QStringList calls;
    bool overlapped = false;
    line.port.answer = [&](const QByteArray& request) {
        // The request before has its verdict when this one goes out.
        overlapped = overlapped || line.ended.size() != line.port.written.size() - 1;
        line.replyLater(ReplyTo(request));
    };
    QSignalSpy idle(&line.link, &LinkMaster::becameIdle);
    QList<quint64> serials;
    for (int ch = 1; ch <= 4; ++ch) {
        LinkMaster::Handlers handlers;
        handlers.written = [&calls, ch](const LinkExchange&) { calls << QStringLiteral("w%1").arg(ch); };
        handlers.done = [&calls, ch](const LinkExchange& e) {
            calls << QStringLiteral("d%1%2").arg(ch).arg(e.ok() ? "" : "!");
        };
        serials << line.link.submit(ReadRequest(1, ch), &line.link, handlers);
    }
    QCOMPARE(line.link.waiting(), 4);
    QVERIFY(serials[0] != 0 && serials[0] < serials[1] && serials[1] < serials[2] && serials[2] < serials[3]);
    QVERIFY(line.link.pending(serials[3]));
    QVERIFY(line.waitIdle());

    QVERIFY(!overlapped);
    QCOMPARE(calls.join(QLatin1Char(' ')), QStringLiteral("w1 d1 w2 d2 w3 d3 w4 d4"));
    QCOMPARE(line.port.written.size(), 4);
    for (int ch = 1; ch <= 4; ++ch) {
        QCOMPARE(line.port.written[ch - 1], ReadRequest(1, ch).frame);
        QCOMPARE(line.ended[ch - 1].serial, serials[ch - 1]);
        QCOMPARE(line.ended[ch - 1].reply.bytes, RegistersReply(1, ch));
        QVERIFY(!line.link.pending(serials[ch - 1]));
    }
    QCOMPARE(line.link.lastWritten().frame, ReadRequest(1, 4).frame);
    QCOMPARE(idle.count(), 1);
    QCOMPARE(TypesText(line.records), QStringLiteral("Q R Q R Q R Q R"));
}

// A caller is never called back from inside submit(), not even for a
// request that ends at once (the port refuses it), nor for one submitted
// from inside a handler: that one goes out once the handler has returned.
void TestLinkMaster::handlersComeFromTheEventLoop()
{
    MemoryLine line;
    AnswerEveryRead(line);
    bool inside = false;
    QStringList calledInside;
    const auto handlersFor = [&](const QString& name) {
        LinkMaster::Handlers h;
        h.written = [&, name](const LinkExchange&) {
            if (inside)
                calledInside << name + QStringLiteral(" written");
        };
        h.done = [&, name](const LinkExchange&) {
            if (inside)
                calledInside << name + QStringLiteral(" done");
        };
        return h;
    };
    const auto submit = [&](const Request& r, LinkMaster::Handlers h) {
        inside = true;
        const quint64 serial = line.link.submit(r, &line.link, std::move(h));
        inside = false;
        return serial;
    };

    line.port.failWrites = true;
    QVERIFY(submit(ReadRequest(1, 1), handlersFor(QStringLiteral("refused"))) != 0);
    QVERIFY(line.waitEnded(1));
    QCOMPARE(line.ended[0].end, RequestEnd::Refused);
    line.port.failWrites = false;

    LinkMaster::Handlers first = handlersFor(QStringLiteral("first"));
    bool secondOutDuringHandler = false;
    first.done = [&](const LinkExchange&) {
        const int writtenBefore = int(line.port.written.size());
        submit(ReadRequest(1, 3), handlersFor(QStringLiteral("from a handler")));
        secondOutDuringHandler = line.port.written.size() != writtenBefore;
    };
    QVERIFY(submit(ReadRequest(1, 2), first) != 0);
    QVERIFY(line.waitEnded(3));
    QVERIFY(line.waitIdle());
    QVERIFY(!secondOutDuringHandler);
    QVERIFY2(calledInside.isEmpty(), qPrintable(calledInside.join(QStringLiteral(", "))));
    QCOMPARE(line.port.written, (QList<QByteArray>{ReadRequest(1, 2).frame, ReadRequest(1, 3).frame}));
    QVERIFY(line.ended[2].ok());
}

void TestLinkMaster::goneContextIsNotCalled_data()
{
    QTest::addColumn<bool>("onTheLine"); // gone while on the line, or while waiting
    QTest::newRow("gone while waiting") << false;
    QTest::newRow("gone while on the line") << true;
}

// A caller that is gone is not called; the request itself still runs its
// course (the line rules hold for the next one) and is reported as finished.
void TestLinkMaster::goneContextIsNotCalled()
{
    QFETCH(bool, onTheLine);
    MemoryLine line;
    AnswerEveryRead(line);
    auto context = std::make_unique<QObject>();
    int calls = 0;
    LinkMaster::Handlers handlers;
    handlers.written = [&](const LinkExchange&) {
        if (!onTheLine)
            ++calls;
    };
    handlers.done = [&](const LinkExchange&) { ++calls; };
    QVERIFY(line.link.submit(ReadRequest(1, 1), context.get(), handlers) != 0);
    if (onTheLine)
        QVERIFY(line.waitUntil([&] { return line.port.written.size() == 1; }));
    context.reset();
    QVERIFY(line.waitIdle());
    QCOMPARE(calls, 0);
    QCOMPARE(line.ended.size(), 1);
    QVERIFY(line.ended[0].ok());
}

// The program closes: the request on the line and those waiting end as
// Cancelled, in order; nothing more is written or taken.
void TestLinkMaster::cancelAllEndsEveryRequest()
{
    MemoryLine line; // no answer: the first stays on the line
    QStringList ends;
    LinkMaster::Handlers handlers;
    handlers.done = [&](const LinkExchange& e) {
        ends << QString::number(e.serial) + (e.end == RequestEnd::Cancelled ? QStringLiteral("c") : QStringLiteral("?"));
    };
    for (int ch = 1; ch <= 3; ++ch)
        QVERIFY(line.link.submit(ReadRequest(1, ch), &line.link, handlers) != 0);
    QVERIFY(line.waitUntil([&] { return line.port.written.size() == 1; }));
    line.link.cancelAll();
    QCOMPARE(ends, (QStringList{"1c", "2c", "3c"}));
    QVERIFY(line.link.idle());
    QCOMPARE(line.link.submit(ReadRequest(1, 4), &line.link, handlers), quint64(0));
    QCOMPARE(line.port.written.size(), 1);
}

void TestLinkMaster::closedPortTakesNothing_data()
{
    QTest::addColumn<bool>("unplugged"); // the adapter pulled out, or the port closed by the program
    QTest::newRow("port closed") << false;
    QTest::newRow("adapter pulled out") << true;
}

// The port goes while a request is on the line with part of its reply in:
// it ends as Lost and the bytes that came are recorded; those waiting end
// as PortClosed, unwritten; a closed port takes no request at all.
void TestLinkMaster::closedPortTakesNothing()
{
    QFETCH(bool, unplugged);
    MemoryLine line;
    const QByteArray part = RegistersReply(1, 1).left(5);
    line.port.answer = [&](const QByteArray&) { line.replyLater(part); };
    QList<RequestEnd> ends;
    LinkMaster::Handlers handlers;
    handlers.done = [&](const LinkExchange& e) { ends << e.end; };
    QVERIFY(line.link.submit(ReadRequest(1, 1), &line.link, handlers) != 0);
    QVERIFY(line.link.submit(ReadRequest(1, 2), &line.link, handlers) != 0);
    QVERIFY(line.waitUntil([&] { return !line.arrivedAtMs.isEmpty(); }));
    if (unplugged)
        line.port.unplug();
    else
        line.port.setPortOpen(false);
    QVERIFY(line.waitEnded(2));
    QCOMPARE(ends, (QList<RequestEnd>{RequestEnd::Lost, RequestEnd::PortClosed}));
    QCOMPARE(line.port.written.size(), 1);
    QCOMPARE(line.receivedBytes(), part);
    QCOMPARE(line.recordsOf(LinkRecord::Type::Reply).size(), 0);

    QCOMPARE(line.link.submit(ReadRequest(1, 3), &line.link, handlers), quint64(0));
    QVERIFY(line.link.idle());
    QCOMPARE(ends.size(), 2);
}

// A write the port refuses ends that request (Refused, nothing recorded as
// written); the next goes out as usual.
void TestLinkMaster::refusedWriteEndsOnlyThatRequest()
{
    MemoryLine line;
    AnswerEveryRead(line);
    line.port.failWrites = true;
    LinkMaster::Handlers first;
    first.done = [&](const LinkExchange&) { line.port.failWrites = false; };
    QVERIFY(line.link.submit(ReadRequest(1, 1), &line.link, first) != 0);
    QVERIFY(line.link.submit(ReadRequest(1, 2), &line.link, {}) != 0);
    QVERIFY(line.waitIdle());
    QCOMPARE(line.ended.size(), 2);
    QCOMPARE(line.ended[0].end, RequestEnd::Refused);
    QVERIFY(line.ended[1].ok());
    QCOMPARE(line.port.written, QList<QByteArray>{ReadRequest(1, 2).frame});
    QCOMPARE(TypesText(line.records), QStringLiteral("Q R"));
}

void TestLinkMaster::nextRequestWaitsForAQuietLine_data()
{
    QTest::addColumn<Script>("script"); // what comes for the first request (deadline 400 ms)
    QTest::addColumn<int>("quietMs");   // the quiet line the second one needs
    const QByteArray reply = RegistersReply(1, 1);
    QByteArray badCrc = reply;
    badCrc[4] = char(badCrc.at(4) ^ 1);
    const int gap = int(FrameGapMs(9600));
    QTest::newRow("after a good reply: the frame gap") << Script{{reply, 25}} << gap;
    QTest::newRow("after a good reply and noise: the frame gap") << Script{{reply, 25}, {Hex("AA 55"), 27}} << gap;
    QTest::newRow("after no reply: the deadline") << Script{} << 400;
    QTest::newRow("after a CRC error: the deadline") << Script{{badCrc, 25}} << 400;
    QTest::newRow("after a short reply: the deadline") << Script{{reply.left(6), 20}} << 400;
    // The first one's reply comes late, while the second waits: the second
    // waits until the line has been quiet that long after it.
    QTest::newRow("a late reply while the next waits") << Script{{reply, 550}} << 400;
}

// The second of two requests goes out only once the line has been quiet
// for as long as the first one's end asks, counted from the last byte heard
// or, after a reply that failed or did not come, from its verdict.
void TestLinkMaster::nextRequestWaitsForAQuietLine()
{
    QFETCH(Script, script);
    QFETCH(int, quietMs);
    MemoryLine line;
    line.port.answer = [&](const QByteArray& request) {
        if (request == ReadRequest(1, 1, 3, 400).frame)
            Play(line.port, script);
    };
    QVERIFY(line.link.submit(ReadRequest(1, 1, 3, 400), &line.link, {}) != 0);
    qint64 firstEndMs = -1;
    QObject::connect(&line.link, &LinkMaster::finished, &line.link, [&] {
        if (firstEndMs < 0)
            firstEndMs = line.clock.elapsed();
    });
    QVERIFY(line.link.submit(ReadRequest(1, 2, 3, 400), &line.link, {}) != 0);
    QVERIFY(line.waitEnded(2, 5000));
    QCOMPARE(line.port.written.size(), 2);
    QCOMPARE(line.arrivedAtMs.size(), script.size());

    const bool good = line.ended[0].ok();
    const qint64 lastHeardMs = line.arrivedAtMs.isEmpty() ? 0 : line.arrivedAtMs.last();
    const qint64 from = good ? lastHeardMs : std::max(lastHeardMs, firstEndMs);
    const qint64 quiet = line.writtenAtMs[1] - from;
    QVERIFY2(quiet >= quietMs - 1, qPrintable(QStringLiteral("quiet %1 ms before the second request").arg(quiet)));
    if (good) // not held up to the first one's deadline
        QVERIFY2(line.writtenAtMs[1] - line.writtenAtMs[0] < 300,
                 qPrintable(QStringLiteral("second written %1 ms after the first")
                                .arg(line.writtenAtMs[1] - line.writtenAtMs[0])));
    // What came late is no answer to the second.
    QCOMPARE(line.ended[1].reply.verdict.status, ReplyStatus::Timeout);
    QCOMPARE(line.receivedBytes(), Joined(script));
}

// Channel 1 gets no answer in time. Its reply comes only once channel 2's
// request has left the line (its first byte at 9.6 ms), and channel 2's own
// 10 ms behind it: more than a frame gap, less than a frame's silence. The
// late one is not taken for channel 2's values; after a timeout the next
// answer is watched for a frame's silence, which shows two answers.
void TestLinkMaster::lateReplyAfterATimeoutIsNotTheNextOnesAnswer()
{
    MemoryLine line;
    const QByteArray late = RegistersReply(1, 1);
    const QByteArray right = RegistersReply(1, 2);
    line.port.answer = [&](const QByteArray& request) {
        if (request == ReadRequest(1, 2).frame)
            Play(line.port, {{late, 21}, {right, 43}});
    };
    std::optional<LinkExchange> second;
    LinkMaster::Handlers handlers;
    handlers.done = [&](const LinkExchange& e) { second = e; };
    QVERIFY(line.link.submit(ReadRequest(1, 1), &line.link, {}) != 0);
    QVERIFY(line.link.submit(ReadRequest(1, 2), &line.link, handlers) != 0);
    QVERIFY(line.waitUntil([&] { return second.has_value(); }, 5000));
    QCOMPARE(line.ended.value(0).reply.verdict.status, ReplyStatus::Timeout);
    QVERIFY2(!second->ok(), qPrintable(VerdictText(second->reply.verdict, second->reply.elapsedMs)));
    QCOMPARE(second->reply.verdict.status, ReplyStatus::Duplicate);
    // The next request after it is answered at the frame gap again.
    std::optional<LinkExchange> third;
    AnswerEveryRead(line);
    LinkMaster::Handlers thirdHandlers;
    thirdHandlers.done = [&](const LinkExchange& e) { third = e; };
    QVERIFY(line.link.submit(ReadRequest(1, 3), &line.link, thirdHandlers) != 0);
    QVERIFY(line.waitUntil([&] { return third.has_value(); }, 5000));
    QVERIFY(third->ok());
}

// Bytes come every 10 ms for 2.6 s. The first request ends once the wait
// for them to stop has lasted kQuietLineMaxMs; the second finds a line that
// does not fall quiet for kQuietLineMaxMs and is not written (LineBusy);
// the third goes out once the stream has stopped. Every byte is recorded.
void TestLinkMaster::busyLineIsNotWrittenTo()
{
    MemoryLine line;
    int sent = 0;
    QTimer stream;
    stream.setTimerType(Qt::PreciseTimer);
    QObject::connect(&stream, &QTimer::timeout, &stream, [&] {
        line.port.inject(QByteArray(1, char(0xA0 | (sent & 0x0F))));
        if (++sent == 260)
            stream.stop();
    });
    stream.start(10);
    for (int ch = 1; ch <= 3; ++ch)
        QVERIFY(line.link.submit(ReadRequest(1, ch, 3, 120), &line.link, {}) != 0);
    QVERIFY(line.waitEnded(3, 10000));
    QCOMPARE(sent, 260);
    QCOMPARE(line.ended[0].end, RequestEnd::Answered);
    QVERIFY(!line.ended[0].ok());
    QCOMPARE(line.ended[1].end, RequestEnd::LineBusy);
    QCOMPARE(line.ended[2].end, RequestEnd::Answered);
    QCOMPARE(line.port.written, (QList<QByteArray>{ReadRequest(1, 1).frame, ReadRequest(1, 3).frame}));
    QVERIFY(line.writtenAtMs[1] - line.arrivedAtMs.last() >= 120 - 1);
    QVERIFY(line.waitIdle());
    QVERIFY(line.waitUntil([&] { return line.receivedBytes().size() == sent; }));
}

void TestLinkMaster::everyByteIsJudgedAndRecorded_data()
{
    QTest::addColumn<Script>("script");      // what comes for a read of channel 2 (deadline 120 ms)
    QTest::addColumn<ReplyStatus>("status"); // the verdict
    QTest::addColumn<QByteArray>("reply");   // the bytes of its Reply record
    QTest::addColumn<QString>("types");      // the records, in order

    const QByteArray echo = ReadRequest(1, 2).frame;
    const QByteArray reply = RegistersReply(1, 2);
    const QByteArray before = RegistersReply(1, 1); // the channel before's
    const QByteArray noise = Hex("AA 55 AA");
    QByteArray badCrc = reply;
    badCrc[4] = char(badCrc.at(4) ^ 1);
    const auto row = [](const char* name, const Script& s, ReplyStatus status, const QByteArray& r, const char* t) {
        QTest::newRow(name) << s << status << r << QString::fromLatin1(t);
    };
    row("good reply", {{reply, 25}}, ReplyStatus::Ok, reply, "Q R");
    row("in USB blocks 16 ms apart", {{reply.left(4), 16}, {reply.mid(4, 4), 32}, {reply.mid(8), 48}},
        ReplyStatus::Ok, reply, "Q R");
    row("noise before the reply", {{noise, 12}, {reply, 30}}, ReplyStatus::Ok, reply, "Q S R");
    row("the request's echo, then the reply", {{echo, 9}, {reply, 30}}, ReplyStatus::Ok, reply, "Q E R");
    row("echo and reply in one piece", {{echo + reply, 35}}, ReplyStatus::Ok, reply, "Q E R");
    row("only the echo", {{echo, 9}}, ReplyStatus::Echo, QByteArray(), "Q E R");
    row("another module's reply, then the right one", {{RegistersReply(2, 2), 25}, {reply, 45}}, ReplyStatus::Ok,
        reply, "Q S R");
    row("only another module's reply", {{RegistersReply(2, 2), 25}}, ReplyStatus::WrongAddress,
        RegistersReply(2, 2), "Q R");
    row("a duplicated reply", {{reply + reply, 40}}, ReplyStatus::Duplicate, reply, "Q R S");
    row("the reply running into its copy", {{reply, 25}, {reply.left(2), 27}, {reply.mid(2), 37}},
        ReplyStatus::Duplicate, reply, "Q R S");
    row("the late reply before, then the right one after a silence", {{before, 1}, {reply, 70}}, ReplyStatus::Ok,
        reply, "Q S R");
    row("only the late reply before", {{before, 1}}, ReplyStatus::Early, before, "Q R");
    row("short reply", {{reply.left(7), 20}}, ReplyStatus::WrongLength, reply.left(7), "Q R");
    row("CRC error", {{badCrc, 25}}, ReplyStatus::CrcError, badCrc, "Q R");
    row("split by a silence: two frames", {{reply.left(6), 20}, {reply.mid(6), 85}}, ReplyStatus::WrongLength,
        reply.left(6), "Q R S");
    row("whole, but its end after the deadline", {{reply.left(6), 100}, {reply.mid(6), 130}}, ReplyStatus::Timeout,
        reply, "Q R");
    row("nothing", {}, ReplyStatus::Timeout, QByteArray(), "Q R");
}

// What comes for one request: its verdict, the bytes the verdict is on, and
// every byte recorded once, in order (echo, reply, stray frames).
void TestLinkMaster::everyByteIsJudgedAndRecorded()
{
    QFETCH(Script, script);
    QFETCH(ReplyStatus, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, types);
    MemoryLine line;
    line.port.answer = [&](const QByteArray&) { Play(line.port, script); };
    std::optional<LinkExchange> done;
    LinkMaster::Handlers handlers;
    handlers.done = [&](const LinkExchange& e) { done = e; };
    QVERIFY(line.link.submit(ReadRequest(1, 2), &line.link, handlers) != 0);
    QVERIFY(line.waitUntil([&] { return done.has_value(); }, 5000));
    // Whatever comes after the verdict is recorded too (as stray bytes).
    QVERIFY(line.waitUntil([&] { return line.receivedBytes().size() == Joined(script).size(); }, 1000));

    QCOMPARE(done->end, RequestEnd::Answered);
    QCOMPARE(done->reply.verdict.status, status);
    QCOMPARE(done->reply.bytes, reply);
    QCOMPARE(done->ok(), status == ReplyStatus::Ok);
    QCOMPARE(TypesText(line.records), types);
    QCOMPARE(line.receivedBytes(), Joined(script));
    const QList<LinkRecord> echoes = line.recordsOf(LinkRecord::Type::Echo);
    for (const LinkRecord& e : echoes)
        QCOMPARE(e.bytes, ReadRequest(1, 2).frame);
    if (QTest::currentDataTag() == QByteArray("whole, but its end after the deadline"))
        QCOMPARE(VerdictText(done->reply.verdict, done->reply.elapsedMs), QStringLiteral("超时 (收到 11/11 字节)"));
}

void TestLinkMaster::strayAfterEveryReplyIsOneRecord_data()
{
    QTest::addColumn<Script>("after"); // what follows each reply (ms after it)
    const QByteArray noise = Hex("AA 55 AA");
    QTest::newRow("in the reply's piece") << Script{{noise, 0}};
    QTest::newRow("in a piece of its own") << Script{{noise, 1}};
    QTest::newRow("a byte at a time") << Script{{Hex("AA"), 1}, {Hex("55"), 2}, {Hex("AA"), 3}};
}

// Five channels in a row, each reply followed at once by AA 55 AA: every
// reply is taken, and the noise after each is one stray record of all three
// bytes, whether it came with the reply or on its own.
void TestLinkMaster::strayAfterEveryReplyIsOneRecord()
{
    QFETCH(Script, after);
    MemoryLine line;
    line.port.answer = [&](const QByteArray& request) {
        const int replyMs = ReplyDueMs(int(request.size()), int(ReplyTo(request).size()));
        Script script = after;
        if (script[0].atMs == 0)
            script[0].bytes.prepend(ReplyTo(request));
        else
            script.prepend({ReplyTo(request), 0});
        for (Piece& p : script)
            p.atMs += replyMs;
        Play(line.port, script);
    };
    for (int ch = 1; ch <= 5; ++ch)
        QVERIFY(line.link.submit(ReadRequest(1, ch), &line.link, {}) != 0);
    QVERIFY(line.waitEnded(5));
    QVERIFY(line.waitUntil([&] { return line.recordsOf(LinkRecord::Type::Stray).size() >= 5; }, 1000));
    for (const LinkExchange& e : std::as_const(line.ended))
        QVERIFY(e.ok());
    const QList<LinkRecord> stray = line.recordsOf(LinkRecord::Type::Stray);
    QCOMPARE(stray.size(), 5);
    for (const LinkRecord& r : stray)
        QCOMPARE(r.bytes, Hex("AA 55 AA"));
    QCOMPARE(TypesText(line.records), QStringLiteral("Q R S Q R S Q R S Q R S Q R S"));
}

// Bytes no request waits for: a frame in pieces is one record, once it has
// ended (FrameSilenceMs); after a silence the next frame is a record of its
// own; a request that goes out first records what came before it.
void TestLinkMaster::strayBetweenRequestsIsOneRecordPerFrame()
{
    MemoryLine line;
    Play(line.port, {{Hex("AA"), 0}, {Hex("55"), 5}, {Hex("AA"), 10}, {Hex("01 02"), 100}, {Hex("03"), 105}});
    QVERIFY(line.waitUntil([&] { return line.records.size() == 2; }, 2000));
    QCOMPARE(TypesText(line.records), QStringLiteral("S S"));
    QCOMPARE(line.records[0].bytes, Hex("AA 55 AA"));
    QCOMPARE(line.records[1].bytes, Hex("01 02 03"));

    AnswerEveryRead(line);
    line.port.inject(Hex("FF FE"));
    const qint64 heardMs = line.arrivedAtMs.last();
    QVERIFY(line.link.submit(ReadRequest(1, 1), &line.link, {}) != 0);
    QVERIFY(line.waitIdle());
    // The bytes before it were heard: the request waited for the frame gap.
    QVERIFY2(line.writtenAtMs[0] - heardMs >= qint64(FrameGapMs(9600)) - 1,
             qPrintable(QStringLiteral("written %1 ms after the last byte").arg(line.writtenAtMs[0] - heardMs)));
    QCOMPARE(TypesText(line.records), QStringLiteral("S S S Q R"));
    QCOMPARE(line.records[2].bytes, Hex("FF FE"));
    QVERIFY(line.ended[0].ok());
}

QTEST_GUILESS_MAIN(TestLinkMaster)
#include "test_linkmaster.moc"
