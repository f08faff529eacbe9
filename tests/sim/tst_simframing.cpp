// How the simulator cuts the byte stream into requests and how its fault
// options shape a reply; no terminal involved.

#include "simtesthelpers.h"

#include "crc.h"
#include "faults.h"
#include "framing.h"

#include <QtTest>

using namespace kxsim;
using simtest::frame;
using simtest::hex;

namespace {

// A stream fed in chunks, then silence if asked; "F:<hex>" for a frame,
// "D:<hex>" for dropped bytes.
QStringList split(const QList<QByteArray>& chunks, bool silence)
{
    // One splitter takes all the chunks, so the start of a request left from one chunk is still
    // there when the next one brings the rest.
    FrameSplitter splitter;
    QList<FrameSplitter::Piece> pieces;
    for (const QByteArray& chunk : chunks)
        pieces += splitter.feed(chunk);
    // Silence is reported once, after the last chunk. Between chunks the splitter is told nothing,
    // however the stream is cut.
    if (silence)
        pieces += splitter.silence();
    QStringList out;
    for (const FrameSplitter::Piece& piece : pieces)
        out << (piece.frame ? "F:" : "D:") + simtest::hexText(piece.bytes);
    return out;
}

} // namespace

// Drives the splitter, the two parsers and the fault plans by direct calls, so no case depends on
// real time. A slot with a _data twin runs once per row of its table; the garbage test and the two
// random ones make their cases in loops and check totals at the end.
class TestSimFraming : public QObject {
    Q_OBJECT

private slots:
    void knownFramesAreAccepted_data();
    void knownFramesAreAccepted();
    void splitter_data();
    void splitter();
    void parseFault_data();
    void parseFault();
    void faultPlans_data();
    void faultPlans();
    void garbageNeverPassesACrcCheck();
    void soakOptions_data();
    void soakOptions();
    void randomFaultsShapeRepliesAsLogged();
    void randomFaultsRepeatWithTheirSeed();
};

// Complete requests, the last two bytes being the CRC. The last two rows share function 22 but are
// 8 and 15 bytes long, so the function byte alone does not settle where a request ends.
void TestSimFraming::knownFramesAreAccepted_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("read address") << hex("FA 25 02 00 00 01 99 FE");
    QTest::newRow("read channel 0") << hex("01 03 00 01 00 02 95 CB");
    QTest::newRow("read channel 4 of module 2") << hex("02 03 04 01 00 02 94 C8");
    QTest::newRow("search") << hex("01 06 0C 01 01 01 1B 0A");
    QTest::newRow("search ten channels") << hex("01 06 0C 01 01 0A 5A CD");
    QTest::newRow("read-in") << hex("01 22 01 01 01 04 A9 A2");
    QTest::newRow("write") << hex("01 22 0C 01 01 28 FF 12 34 56 00 00 AB F4 27");
}

// Takes each request through the CRC check, the length rule and the splitter in turn. The splitter
// depends on the other two, so a failure in the first lines explains one further down.
void TestSimFraming::knownFramesAreAccepted()
{
    QFETCH(QByteArray, request);
    QVERIFY(hasValidCrc(request));
    // Cutting off the CRC and computing it anew must give the same frame, which pins both its
    // value and the order of its two bytes.
    QCOMPARE(withCrc(request.chopped(2)), request);
    QCOMPARE(requestLength(request), int(request.size()));
    // Byte by byte, nothing comes out before the last byte.
    FrameSplitter splitter;
    for (int i = 0; i < request.size() - 1; ++i)
        QVERIFY(splitter.feed(request.mid(i, 1)).isEmpty());
    const QList<FrameSplitter::Piece> pieces = splitter.feed(request.right(1));
    QCOMPARE(pieces.size(), 1);
    QVERIFY(pieces.first().frame);
    QCOMPARE(pieces.first().bytes, request);
    // A byte left behind here would end up in front of the next request.
    QVERIFY(splitter.isEmpty());
}

// Rows without silence show what the splitter decides from the bytes alone; rows with it show what
// it does with bytes that were still waiting.
void TestSimFraming::splitter_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<bool>("silence");
    QTest::addColumn<QStringList>("pieces");

    const QByteArray read = hex("01 03 00 01 00 02 95 CB");
    const QByteArray write = hex("01 22 0C 01 01 28 FF 12 34 56 00 00 AB F4 27");
    QByteArray badCrc = read;
    // Only the last byte changes, from CB to 00, so the frame still has the form and length of a
    // read and nothing but its CRC gives it away.
    badCrc[7] = char(0x00);
    const QString readText = "F:" + simtest::hexText(read);
    const QString writeText = "F:" + simtest::hexText(write);

    QTest::newRow("two requests in one chunk")
        << QList<QByteArray>{read + write} << false << QStringList{readText, writeText};
    // The bad frame comes out as one piece of 8 dropped bytes, and the good request after it is
    // found without any silence between them.
    QTest::newRow("bad CRC, then a request")
        << QList<QByteArray>{badCrc, read} << false << QStringList{"D:" + simtest::hexText(badCrc), readText};
    QTest::newRow("noise before a request")
        << QList<QByteArray>{hex("00 FF") + read} << false << QStringList{"D:00 FF", readText};
    QTest::newRow("half a request waits") << QList<QByteArray>{read.left(5)} << false << QStringList();
    QTest::newRow("half a request, then silence")
        << QList<QByteArray>{read.left(5)} << true << QStringList{"D:" + simtest::hexText(read.left(5))};
    // The first four bytes begin like the 15-byte write above, and only 12 bytes arrive. Once
    // silence shows that no more will come, just those four are dropped and the read behind them
    // is still recognised.
    QTest::newRow("a write looks longer until silence")
        << QList<QByteArray>{hex("01 22 0C 01") + read} << true << QStringList{"D:01 22 0C 01", readText};
    // The cut after 3 bytes drops nothing, and the silence at the end adds no piece because the
    // completed request has left nothing waiting.
    QTest::newRow("request after silence is kept whole")
        << QList<QByteArray>{read.left(3), read.mid(3)} << true << QStringList{readText};
}

void TestSimFraming::splitter()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(bool, silence);
    QFETCH(QStringList, pieces);
    QCOMPARE(split(chunks, silence), pieces);
}

// The first number is the fault kind as an integer, so changing the order of the kinds changes
// these rows. A filter that was not given reads -1, `after` starts at 0 and a missing count is -1.
// So "late:250,fc=3,channel=4,count=2" becomes "1 250 0 3 4 -1 0 2", the -1 being the address.
void TestSimFraming::parseFault_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("parsed"); // kind value value2 fc channel addr after count

    QTest::newRow("no-answer") << "no-answer" << true << "0 0 0 -1 -1 -1 0 -1";
    QTest::newRow("late with filters") << "late:250,fc=3,channel=4,count=2" << true << "1 250 0 3 4 -1 0 2";
    QTest::newRow("short") << "short:5,after=1" << true << "2 5 0 -1 -1 -1 1 -1";
    // The filter value is given in hex but printed in decimal: 0x22 is 34.
    QTest::newRow("corrupt, hex fc") << "corrupt:3,fc=0x22,addr=7" << true << "3 3 0 34 -1 7 0 -1";
    QTest::newRow("pieces") << "pieces:16:40" << true << "4 16 40 -1 -1 -1 0 -1";
    QTest::newRow("extra") << "extra:2" << true << "5 2 0 -1 -1 -1 0 -1";
    QTest::newRow("exception") << "exception:4,fc=3" << true << "6 4 0 3 -1 -1 0 -1";
    // The highest code accepted; together with the refused 0 and 256 below it fixes the range at 1
    // to 255.
    QTest::newRow("exception 255") << "exception:0xFF" << true << "6 255 0 -1 -1 -1 0 -1";
    QTest::newRow("garbage at an address") << "garbage:7,addr=5" << true << "7 7 0 -1 -1 5 0 -1";
    QTest::newRow("duplicate right behind") << "duplicate" << true << "8 0 0 -1 -1 -1 0 -1";
    QTest::newRow("duplicate with a gap") << "duplicate:250,fc=3,count=1" << true << "8 250 0 3 -1 -1 0 1";
    QTest::newRow("echo") << "echo,addr=9" << true << "9 0 0 -1 -1 9 0 -1";
    // "only" is stored as value 1, where a plain echo has 0. The number itself is still refused as
    // input, see "echo:1" below.
    QTest::newRow("echo only") << "echo:only,after=2" << true << "9 1 0 -1 -1 -1 2 -1";
    QTest::newRow("noise") << "noise:4,channel=3" << true << "10 4 0 -1 3 -1 0 -1";
    QTest::newRow("echo twice") << "echo:twice" << false << "";
    QTest::newRow("echo with a number") << "echo:1" << false << "";
    QTest::newRow("duplicate with two numbers") << "duplicate:1:2" << false << "";
    QTest::newRow("noise without a count") << "noise" << false << "";
    QTest::newRow("noise of 0 bytes") << "noise:0" << false << "";
    QTest::newRow("hold is late") << "hold:100" << false << "";
    QTest::newRow("exception 0") << "exception:0" << false << "";
    QTest::newRow("exception 256") << "exception:256" << false << "";
    QTest::newRow("exception without code") << "exception" << false << "";
    QTest::newRow("garbage of 0 bytes") << "garbage:0" << false << "";
    QTest::newRow("unknown kind") << "garble:3" << false << "";
    QTest::newRow("missing number") << "late" << false << "";
    QTest::newRow("too many numbers") << "short:1:2" << false << "";
    QTest::newRow("not a number") << "short:x" << false << "";
    QTest::newRow("negative") << "extra:-1" << false << "";
    QTest::newRow("pieces of 0 bytes") << "pieces:0:10" << false << "";
    QTest::newRow("unknown filter") << "short:1,colour=red" << false << "";
    QTest::newRow("filter without value") << "short:1,fc" << false << "";
    // A count of 0 is refused rather than read as no limit, which is stored as -1.
    QTest::newRow("count 0") << "short:1,count=0" << false << "";
}

// Compares all eight fields as one string, so a failure shows the whole fault and not just the
// first field that differs.
void TestSimFraming::parseFault()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, parsed);
    Fault fault;
    QString error;
    QCOMPARE(kxsim::parseFault(text, &fault, &error), ok);
    if (!ok) {
        // A refused text has to come with a message; the contents of the fault are not looked at
        // then.
        QVERIFY(!error.isEmpty());
        return;
    }
    const QString got = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                            .arg(int(fault.kind))
                            .arg(fault.value)
                            .arg(fault.value2)
                            .arg(fault.functionCode)
                            .arg(fault.channel)
                            .arg(fault.address)
                            .arg(fault.after)
                            .arg(fault.count);
    QCOMPARE(got, parsed);
}

// The exchanges of a row run in turn against the same set of faults, so their order matters
// wherever a fault has `after` or `count`.
void TestSimFraming::faultPlans_data()
{
    QTest::addColumn<QStringList>("faults");
    // One entry per request in turn: the request (no CRC) and what goes out,
    // "-" for nothing, "=" for the reply unchanged, "~N" for N bytes of
    // garbage, "R+" in front of it for the request sent back first, or hex;
    // then "late/piece/pause/tied", tied being the bytes written with the one
    // before them; then "twice" for a duplicate, with its gap in ms.
    QTest::addColumn<QStringList>("exchanges");

    QTest::newRow("none") << QStringList() << QStringList{"01 03 04 01 00 01|=|0/0/0/0"};
    QTest::newRow("no answer, count 1") << QStringList{"no-answer,count=1"}
                                        << QStringList{"01 03 04 01 00 01|-|0/0/0/0", "01 03 04 01 00 01|=|0/0/0/0"};
    // Where the channel sits depends on the function: the third byte of the 03 reads, the fourth
    // of the 22 request. The request with function 25 is left alone by the filter, and so is the
    // read of channel 3.
    QTest::newRow("short on channel 4 only")
        << QStringList{"short:3,channel=4"}
        << QStringList{"01 03 03 01 00 01|=|0/0/0/0", "01 03 04 01 00 01|01 03 02|0/0/0/0",
               "01 22 02 04 00 01|01 22 02|0/0/0/0", "FA 25 02 00 00 01|=|0/0/0/0"};
    // Positions count from 0: byte 3 of the reply is 01 and goes out inverted as FE. The CRC 57 48
    // stays as it was, so the master sees a frame that fails its check. The first matching request
    // is let through by after=1.
    QTest::newRow("corrupt after the first, function 0x25")
        << QStringList{"corrupt:3,fc=0x25,after=1"}
        << QStringList{"FA 25 02 00 00 01|=|0/0/0/0", "01 03 04 01 00 01|=|0/0/0/0",
               "FA 25 02 00 00 01|FA 25 02 FE 00 57 48|0/0/0/0"};
    // Address 250 is FA. The two A5 bytes follow the CRC and count as tied, so they are written
    // together with the reply and not as a later burst.
    QTest::newRow("extra, by address") << QStringList{"extra:2,addr=250"}
                                       << QStringList{"01 25 02 00 00 01|=|0/0/0/0",
                                              "FA 25 02 00 00 01|FA 25 02 01 00 57 48 A5 A5|0/0/0/2"};
    // The order of the options does not decide the order of the steps: the reply of 7 bytes is cut
    // to FA 25 first and gets its A5 afterwards. Position 9 lies outside the reply, so corrupt
    // changes nothing.
    QTest::newRow("cut, then extra, then corrupt past the end ignored")
        << QStringList{"extra:1", "corrupt:9", "short:2"} << QStringList{"FA 25 02 00 00 01|FA 25 A5|0/0/0/1"};
    // Delays are summed: 100 + 20 = 120 ms for the first request, then 100 ms once the single use
    // of the second fault is spent.
    QTest::newRow("late and pieces add up") << QStringList{"late:100", "late:20,count=1",
        "pieces:4:30"} << QStringList{"FA 25 02 00 00 01|=|120/4/30/0", "FA 25 02 00 00 01|=|100/4/30/0"};
    // The exception carries the function with its high bit set, 03 becoming 83, and a CRC of its
    // own.
    QTest::newRow("exception replaces the reply, once")
        << QStringList{"exception:4,count=1"}
        << QStringList{"01 03 04 01 00 01|01 83 04 40 F3|0/0/0/0", "01 03 04 01 00 01|=|0/0/0/0"};
    // The exception takes the place of the reply before anything is cut, although short is listed
    // first: 3 bytes of the exception remain, sent 50 ms late.
    QTest::newRow("exception, then shaped") << QStringList{"short:3", "exception:2", "late:50"}
                                            << QStringList{"01 03 04 01 00 01|01 83 02|50/0/0/0"};
    // Nobody is at 8 and 9: only garbage answers there, and counts there.
    QTest::newRow("garbage at an empty address")
        << QStringList{"extra:2", "no-answer,addr=8", "garbage:6,addr=9,count=1"}
        << QStringList{"09 25 02 00 00 01|~6|0/0/0/0", "08 25 02 00 00 01|-|0/0/0/0", "09 25 02 00 00 01|-|0/0/0/0",
               "01 25 02 00 00 01|01 25 02 01 00 B2 9C A5 A5|0/0/0/2"};
    QTest::newRow("garbage replaces a reply")
        << QStringList{"garbage:4,fc=0x25"} << QStringList{"01 25 02 00 00 01|~4|0/0/0/0", "01 03 04 01 00 01|=|0/0/0/0"};
    // Silence wins over garbage, whichever of the two is given first.
    QTest::newRow("no-answer silences garbage")
        << QStringList{"garbage:4", "no-answer"} << QStringList{"01 25 02 00 00 01|-|0/0/0/0"};
    // Echo, like garbage, also meets requests that nobody answers.
    QTest::newRow("echo, also where nobody answers")
        << QStringList{"echo"} << QStringList{"01 25 02 00 00 01|R+=|0/0/0/0", "09 25 02 00 00 01|R+-|0/0/0/0"};
    QTest::newRow("echo only, once")
        << QStringList{"echo:only,count=1"} << QStringList{"01 25 02 00 00 01|R+-|0/0/0/0", "01 25 02 00 00 01|=|0/0/0/0"};
    // The echo does not depend on the reply: the request comes back even though the answer is held
    // back.
    QTest::newRow("echo of a silenced reply") << QStringList{"no-answer", "echo,fc=3"}
                                              << QStringList{"01 03 04 01 00 01|R+-|0/0/0/0"};
    // The second copy repeats the reply as already shaped: 4 bytes kept, one A5 added, then 40 ms
    // between the copies. The delay of 30 ms is a field of its own.
    QTest::newRow("duplicate repeats the shaped reply")
        << QStringList{"duplicate:40", "short:4", "extra:1", "late:30"}
        << QStringList{"01 25 02 00 00 01|01 25 02 01 A5|30/0/0/1|twice 40"};
    // A gap of 0 still means two copies, so "twice 0" is not the same as having no fourth part.
    QTest::newRow("duplicate right behind, after the first")
        << QStringList{"duplicate,after=1"}
        << QStringList{"01 25 02 00 00 01|=|0/0/0/0", "01 25 02 00 00 01|=|0/0/0/0|twice 0"};
    // The tied count covers both additions: 2 extra bytes and 3 of noise make 5.
    QTest::newRow("noise follows extra bytes, tied to the reply")
        << QStringList{"noise:3", "extra:2"} << QStringList{"FA 25 02 00 00 01|FA 25 02 01 00 57 48 A5 A5 ~3|0/0/0/5"};
    QTest::newRow("noise where nobody answers: none")
        << QStringList{"noise:3"} << QStringList{"09 25 02 00 00 01|-|0/0/0/0"};
}

// Writes each plan in the notation of the table and compares the text. The fault set lives for the
// whole row, so its counters carry over from one exchange to the next.
void TestSimFraming::faultPlans()
{
    QFETCH(QStringList, faults);
    QFETCH(QStringList, exchanges);
    Line line(simtest::setupFor({"--fixed"}));
    FaultSet set;
    for (const QString& text : faults) {
        Fault fault;
        QString error;
        QVERIFY2(kxsim::parseFault(text, &fault, &error), qPrintable(error));
        set.add(fault);
    }
    for (const QString& exchange : exchanges) {
        const QStringList parts = exchange.split('|');
        const QByteArray request = withCrc(QByteArray::fromHex(parts[0].toLatin1()));
        // The reply is empty when nobody is at the address; the plan is made all the same, since
        // garbage and echo also act there.
        const QByteArray reply = line.handle(request, 0);
        const TxPlan plan = set.plan(request, reply);
        QString expected = parts[1];
        QString sent = !plan.answer ? "-" : plan.bytes == reply ? "=" : simtest::hexText(plan.bytes);
        if (expected.contains(" ~") && plan.answer) {
            // The reply as given, then that many bytes of noise.
            const int noise = expected.section(" ~", 1).toInt();
            // Noise has no fixed value, so its bytes are cut off and only their number is written.
            // For "~3" the 9 bytes in front must match exactly, which also fails if the number of
            // noise bytes is wrong.
            sent = simtest::hexText(plan.bytes.chopped(noise)) + QStringLiteral(" ~%1").arg(noise);
        } else if (expected.startsWith('~') && plan.answer && !hasValidCrc(plan.bytes)) {
            // Only bytes that fail the CRC check are written as garbage. If they passed, the hex
            // text would stay and the comparison would fail.
            sent = QStringLiteral("~%1").arg(plan.bytes.size());
        }
        if (plan.echo)
            sent.prepend("R+");
        QCOMPARE(sent, expected);
        QCOMPARE(QStringLiteral("%1/%2/%3/%4")
                     .arg(plan.extraDelayMs)
                     .arg(plan.pieceSize)
                     .arg(plan.pauseMs)
                     .arg(plan.tiedTail),
                 parts[2]);
        // A negative gap stands for a single copy. parts.value(3) gives an empty string when the
        // entry has no fourth part, so the two agree.
        QCOMPARE(plan.duplicateGapMs < 0 ? QString() : QStringLiteral("twice %1").arg(plan.duplicateGapMs),
            parts.value(3));
    }
}

// However many of the garbage bytes a master reads, their CRC fails; and one
// answer of garbage is not the next one.
void TestSimFraming::garbageNeverPassesACrcCheck()
{
    // No filter and no count, so this fault answers every request below.
    Fault fault;
    QString error;
    QVERIFY(kxsim::parseFault("garbage:64", &fault, &error));
    FaultSet set;
    set.add(fault);
    const QByteArray request = frame("09 03 04 01 00 02");
    QSet<QByteArray> seen;
    for (int i = 0; i < 5000; ++i) {
        // The empty reply stands for an address where nobody answers, so all the bytes come from
        // the fault.
        const TxPlan plan = set.plan(request, QByteArray());
        QVERIFY(plan.answer);
        QCOMPARE(plan.bytes.size(), 64);
        // Three bytes are the shortest frame with anything in front of its CRC. The loop makes 62
        // checks per answer, 310000 in all; with a 16-bit CRC, plain random bytes would pass about
        // five of them, so chance alone would not get through this test.
        for (int length = 3; length <= 64; ++length) {
            if (hasValidCrc(plan.bytes.left(length)))
                QFAIL(qPrintable("valid CRC: " + simtest::hexText(plan.bytes.left(length))));
        }
        seen.insert(plan.bytes);
    }
    // The set keeps one copy of equal answers, so a single repeat would leave it below 5000.
    QCOMPARE(seen.size(), 5000);
    QCOMPARE(set.summary(),
        "FAULTS no-answer=0 late=0 short=0 corrupt=0 pieces=0 extra=0 exception=0 garbage=5000 duplicate=0 echo=0 "
        "noise=0");
}

// Percent becomes parts per million, so 2.5 is 25000 and the smallest step, 0.0001, is 1. Seconds
// become milliseconds, so 0.25 is 250. Without the part after the colon the seed is 1 and the down
// time 1000 ms.
void TestSimFraming::soakOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("parsed"); // "PPM SEED EVERY_MS DOWN_MS"; empty: refused

    QTest::newRow("neither") << QStringList() << "0 1 0 1000";
    QTest::newRow("percent") << QStringList{"--random-faults", "3"} << "30000 1 0 1000";
    QTest::newRow("decimals and seed") << QStringList{"--random-faults", "2.5:42"} << "25000 42 0 1000";
    QTest::newRow("smallest step") << QStringList{"--random-faults", "0.0001"} << "1 1 0 1000";
    QTest::newRow("10 percent, hex seed") << QStringList{"--random-faults", "10:0x10"} << "100000 16 0 1000";
    QTest::newRow("unplug") << QStringList{"--unplug-every", "5"} << "0 1 5000 1000";
    QTest::newRow("unplug, decimals, down") << QStringList{"--unplug-every", "0.25:300"} << "0 1 250 300";
    QTest::newRow("unplug, down 0") << QStringList{"--unplug-every", "2:0"} << "0 1 2000 0";
    // Several of these lie just past a limit: 10.0001 is above the accepted 10 percent, 0.00001
    // percent is a tenth of one part per million, and 3600001 ms is an hour and one millisecond.
    const char* refused[][2] = {
        {"--random-faults", "10.0001"},
        {"--random-faults", "0.00001"},
        {"--random-faults", "-1"},
        {"--random-faults", "2,5"},
        {"--random-faults", "3:"},
        {"--random-faults", "3:x"},
        {"--random-faults", "3:1:2"},
        {"--unplug-every", "0.05"},
        {"--unplug-every", "5:x"},
        {"--unplug-every", "5:3600001"},
        {"--unplug-every", ":300"},
    };
    for (const auto& row : refused)
        QTest::addRow("%s %s", row[0], row[1]) << QStringList{row[0], row[1]} << QString();
    // The interval of 5 is accepted on its own above; it is the combination with a real device
    // that is refused.
    QTest::newRow("unplug a device") << QStringList{"--device", "/dev/null", "--unplug-every", "5"} << QString();
}

void TestSimFraming::soakOptions()
{
    QFETCH(QStringList, args);
    QFETCH(QString, parsed);
    SimConfig config;
    QString error;
    const bool ok = parseCommandLine(QStringList{"kx7300e-sim"} + args, &config, &error);
    // The parser's message is shown when a row that should be accepted is not.
    QVERIFY2(ok == !parsed.isEmpty(), qPrintable(error));
    if (!ok)
        return;
    QCOMPARE(QStringLiteral("%1 %2 %3 %4")
                 .arg(config.randomFaults.ppm)
                 .arg(config.randomFaults.seed)
                 .arg(config.unplugEveryMs)
                 .arg(config.unplugDownMs),
        parsed);
}

// Each random fault shapes its reply as its logged text says, within its
// ranges; at 9 % about one reply in eleven gets each kind.
void TestSimFraming::randomFaultsShapeRepliesAsLogged()
{
    Line line(simtest::setupFor({"--fixed"}));
    FaultSet set;
    // 90000 parts per million for each of ten kinds makes 90 percent, which leaves about one reply
    // in ten untouched. The fixed seed gives the same sequence in each run.
    set.setRandom({90000, 7});
    // Replies of 9, 7 and 325 bytes, and a request nobody answers.
    const QList<QByteArray> requests{
        frame("01 03 04 01 00 02"), frame("FA 25 02 00 00 01"), frame("01 03 0A 01 00 A0"), frame("09 03 04 01 00 02")};
    QMap<QString, int> counts; // kind ("" for none) -> replies
    QMap<QString, QSet<QString>> variants; // kind -> texts
    for (int i = 0; i < 2800; ++i) {
        const QByteArray& request = requests.at(i % requests.size());
        const QByteArray reply = line.handle(request, 0);
        const TxPlan plan = set.plan(request, reply);
        // Random faults leave unanswered requests alone, unlike a garbage or echo fault given by
        // option.
        if (reply.isEmpty()) {
            QVERIFY(!plan.answer && plan.applied.isEmpty());
            continue;
        }
        QVERIFY(plan.applied.size() <= 1);
        // With no fault applied this is an empty text, and the kind "" then counts the replies
        // left alone.
        const QString text = plan.applied.value(0);
        const QString kind = text.section(':', 0, 0);
        // Fields missing from the text read as 0, so a text without numbers still gives usable
        // values.
        const int a = text.section(':', 1, 1).toInt();
        const int b = text.section(':', 2, 2).toInt();
        ++counts[kind];
        variants[kind].insert(text);
        // What the logged fault stands for.
        QByteArray bytes = reply;
        int late = 0;
        int piece = 0;
        int pause = 0;
        int gap = -1;
        const bool echoOnly = text == "echo:only";
        if (kind == "late") {
            QVERIFY2(a >= 50 && a <= 400, qPrintable(text));
            late = a;
        } else if (kind == "short") {
            QVERIFY2(a >= 0 && a < reply.size(), qPrintable(text));
            bytes.truncate(a);
        } else if (kind == "corrupt") {
            QVERIFY2(a >= 0 && a < reply.size(), qPrintable(text));
            bytes[a] = char(bytes.at(a) ^ 0xFF);
        } else if (kind == "pieces") {
            QVERIFY2(a >= 1 && a <= 8 && b >= 5 && b <= 40, qPrintable(text));
            piece = a;
            pause = b;
        } else if (kind == "extra") {
            QVERIFY2(a >= 1 && a <= 8, qPrintable(text));
            bytes.append(QByteArray(a, char(0xA5)));
        } else if (kind == "exception") {
            QVERIFY2(a == 2 || a == 4, qPrintable(text));
            bytes = exceptionReply(request, quint8(a));
        } else if (kind == "duplicate") {
            QVERIFY2(a >= 0 && a <= 50, qPrintable(text));
            gap = a;
        } else if (kind == "noise") {
            // Random bytes, right behind the reply.
            QVERIFY2(a >= 1 && a <= 8 && plan.bytes.size() == reply.size() + a, qPrintable(text));
            // The noise can't be worked out from the text, so the plan's own bytes are taken over
            // once their number is right; the next two checks cover the reply in front and the
            // tied count.
            bytes = plan.bytes;
            QCOMPARE(bytes.left(reply.size()), reply);
            QCOMPARE(plan.tiedTail, a);
        } else if (kind == "echo") {
            QVERIFY2(text == "echo" || echoOnly, qPrintable(text));
        } else if (kind != "no-answer") {
            // Reached for an untouched reply or an unknown kind; only the empty text passes, so a
            // new random kind has to be added to this chain.
            QCOMPARE(text, QString());
        }
        QCOMPARE(plan.answer, kind != "no-answer" && !echoOnly);
        QCOMPARE(plan.echo, kind == "echo");
        QCOMPARE(plan.duplicateGapMs, gap);
        // Without an answer the bytes do not go out, so they are not compared.
        if (plan.answer)
            QCOMPARE(plan.bytes, bytes);
        QCOMPARE(QStringLiteral("%1/%2/%3").arg(plan.extraDelayMs).arg(plan.pieceSize).arg(plan.pauseMs),
            QStringLiteral("%1/%2/%3").arg(late).arg(piece).arg(pause));
    }
    // 2100 replies: about 189 of each kind, 210 left alone; the numbers vary.
    QString summary = QStringLiteral("FAULTS");
    for (const char* kind : {"no-answer", "late", "short", "corrupt", "pieces", "extra", "exception", "garbage",
             "duplicate", "echo", "noise"}) {
        if (QLatin1String(kind) == "garbage") {
            // Garbage is not among the random kinds, yet it keeps its place in the summary line.
            QCOMPARE(counts.value(kind), 0);
        } else {
            QVERIFY2(counts.value(kind) > 130 && counts.value(kind) < 250, kind);
            // Each kind must have come with more than one text. No-answer has no number to vary;
            // echo gets there with "echo" and "echo:only".
            QVERIFY2(variants.value(kind).size() > 1 || QLatin1String(kind) == "no-answer", kind);
        }
        summary += QStringLiteral(" %1=%2").arg(kind).arg(counts.value(kind));
    }
    QVERIFY(counts.value(QString()) > 130);
    // The set's own counters must agree with the count kept here, and the kinds must be listed in
    // the same order as in the loop.
    QCOMPARE(set.summary(), summary);
}

namespace {

// The faults that --random-faults OPTION puts on 500 reads, a text per read:
// the faults and the bytes they make, empty for a read left alone.
QStringList randomRun(const QString& option)
{
    SimConfig config;
    QString error;
    if (!parseCommandLine({"kx7300e-sim", "--fixed", "--random-faults", option}, &config, &error))
        return {error};
    Line line(config.line);
    FaultSet set;
    set.setRandom(config.randomFaults);
    const QByteArray request = frame("01 03 04 01 00 02");
    QStringList texts;
    for (int i = 0; i < 500; ++i) {
        const TxPlan plan = set.plan(request, line.handle(request, 0));
        // The bytes are part of the text, so two runs are equal only if they also made the same
        // noise and cut or inverted the same places.
        texts << (plan.applied.isEmpty() ? QString() : plan.applied.join('+') + ' ' + simtest::hexText(plan.bytes));
    }
    return texts;
}

} // namespace

// Compares whole runs of 500 reads: the same seed must give the same list, another seed a
// different one, and no seed the list of seed 1.
void TestSimFraming::randomFaultsRepeatWithTheirSeed()
{
    const QStringList run = randomRun("5:99");
    QCOMPARE(randomRun("5:99"), run);
    QVERIFY(randomRun("5:100") != run);
    QCOMPARE(randomRun("5"), randomRun("5:1"));
    // Untouched reads are empty texts, so what remains is the number of faulted ones; ten kinds at
    // 5 percent each make about 250.
    const int faulted = int(run.size() - run.count(QString()));
    QVERIFY2(faulted > 180 && faulted < 320, qPrintable(QString::number(faulted))); // about 50 % of 500
    // Every kind takes part, and noise makes the same bytes again.
    for (const char* kind : {"no-answer", "late", "short", "corrupt", "pieces", "extra", "exception", "duplicate",
             "echo", "noise"})
        QVERIFY2(!run.filter(QRegularExpression(QStringLiteral("^%1(:| )").arg(kind))).isEmpty(), kind);
    // A rate of 0 turns the faults off whatever the seed: 500 empty texts.
    QCOMPARE(randomRun("0:99"), QStringList(500, QString()));
}

// The main function it makes runs without a GUI. The moc file has to be included below because the
// class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSimFraming)
#include "tst_simframing.moc"
