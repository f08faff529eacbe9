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
    FrameSplitter splitter;
    QList<FrameSplitter::Piece> pieces;
    for (const QByteArray& chunk : chunks)
        pieces += splitter.feed(chunk);
    if (silence)
        pieces += splitter.silence();
    QStringList out;
    for (const FrameSplitter::Piece& piece : pieces)
        out << (piece.frame ? "F:" : "D:") + simtest::hexText(piece.bytes);
    return out;
}

} // namespace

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
};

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

void TestSimFraming::knownFramesAreAccepted()
{
    QFETCH(QByteArray, request);
    QVERIFY(hasValidCrc(request));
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
    QVERIFY(splitter.isEmpty());
}

void TestSimFraming::splitter_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<bool>("silence");
    QTest::addColumn<QStringList>("pieces");

    const QByteArray read = hex("01 03 00 01 00 02 95 CB");
    const QByteArray write = hex("01 22 0C 01 01 28 FF 12 34 56 00 00 AB F4 27");
    QByteArray badCrc = read;
    badCrc[7] = char(0x00);
    const QString readText = "F:" + simtest::hexText(read);
    const QString writeText = "F:" + simtest::hexText(write);

    QTest::newRow("two requests in one chunk")
        << QList<QByteArray>{read + write} << false << QStringList{readText, writeText};
    QTest::newRow("bad CRC, then a request")
        << QList<QByteArray>{badCrc, read} << false << QStringList{"D:" + simtest::hexText(badCrc), readText};
    QTest::newRow("noise before a request")
        << QList<QByteArray>{hex("00 FF") + read} << false << QStringList{"D:00 FF", readText};
    QTest::newRow("half a request waits") << QList<QByteArray>{read.left(5)} << false << QStringList();
    QTest::newRow("half a request, then silence")
        << QList<QByteArray>{read.left(5)} << true << QStringList{"D:" + simtest::hexText(read.left(5))};
    QTest::newRow("a write looks longer until silence")
        << QList<QByteArray>{hex("01 22 0C 01") + read} << true << QStringList{"D:01 22 0C 01", readText};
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

void TestSimFraming::parseFault_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("parsed"); // kind value value2 fc channel addr after count

    QTest::newRow("no-answer") << "no-answer" << true << "0 0 0 -1 -1 -1 0 -1";
    QTest::newRow("late with filters") << "late:250,fc=3,channel=4,count=2" << true << "1 250 0 3 4 -1 0 2";
    QTest::newRow("short") << "short:5,after=1" << true << "2 5 0 -1 -1 -1 1 -1";
    QTest::newRow("corrupt, hex fc") << "corrupt:3,fc=0x22,addr=7" << true << "3 3 0 34 -1 7 0 -1";
    QTest::newRow("pieces") << "pieces:16:40" << true << "4 16 40 -1 -1 -1 0 -1";
    QTest::newRow("extra") << "extra:2" << true << "5 2 0 -1 -1 -1 0 -1";
    QTest::newRow("unknown kind") << "garble:3" << false << "";
    QTest::newRow("missing number") << "late" << false << "";
    QTest::newRow("too many numbers") << "short:1:2" << false << "";
    QTest::newRow("not a number") << "short:x" << false << "";
    QTest::newRow("negative") << "extra:-1" << false << "";
    QTest::newRow("pieces of 0 bytes") << "pieces:0:10" << false << "";
    QTest::newRow("unknown filter") << "short:1,colour=red" << false << "";
    QTest::newRow("filter without value") << "short:1,fc" << false << "";
    QTest::newRow("count 0") << "short:1,count=0" << false << "";
}

void TestSimFraming::parseFault()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, parsed);
    Fault fault;
    QString error;
    QCOMPARE(kxsim::parseFault(text, &fault, &error), ok);
    if (!ok) {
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

void TestSimFraming::faultPlans_data()
{
    QTest::addColumn<QStringList>("faults");
    // One entry per request in turn: the request (no CRC) and what goes out,
    // "-" for nothing, "=" for the reply unchanged, or hex; then "+late/piece/pause".
    QTest::addColumn<QStringList>("exchanges");

    QTest::newRow("none") << QStringList() << QStringList{"01 03 04 01 00 01|=|0/0/0"};
    QTest::newRow("no answer, count 1") << QStringList{"no-answer,count=1"}
                                        << QStringList{"01 03 04 01 00 01|-|0/0/0", "01 03 04 01 00 01|=|0/0/0"};
    QTest::newRow("short on channel 4 only")
        << QStringList{"short:3,channel=4"}
        << QStringList{"01 03 03 01 00 01|=|0/0/0", "01 03 04 01 00 01|01 03 02|0/0/0",
               "01 22 02 04 00 01|01 22 02|0/0/0", "FA 25 02 00 00 01|=|0/0/0"};
    QTest::newRow("corrupt after the first, function 0x25")
        << QStringList{"corrupt:3,fc=0x25,after=1"}
        << QStringList{"FA 25 02 00 00 01|=|0/0/0", "01 03 04 01 00 01|=|0/0/0",
               "FA 25 02 00 00 01|FA 25 02 FE 00 57 48|0/0/0"};
    QTest::newRow("extra, by address") << QStringList{"extra:2,addr=250"}
                                       << QStringList{"01 25 02 00 00 01|=|0/0/0",
                                              "FA 25 02 00 00 01|FA 25 02 01 00 57 48 A5 A5|0/0/0"};
    QTest::newRow("cut, then extra, then corrupt past the end ignored")
        << QStringList{"extra:1", "corrupt:9", "short:2"} << QStringList{"FA 25 02 00 00 01|FA 25 A5|0/0/0"};
    QTest::newRow("late and pieces add up") << QStringList{"late:100", "late:20,count=1",
        "pieces:4:30"} << QStringList{"FA 25 02 00 00 01|=|120/4/30", "FA 25 02 00 00 01|=|100/4/30"};
}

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
        const QByteArray reply = line.handle(request, 0);
        const TxPlan plan = set.plan(request, reply);
        const QString sent = !plan.answer ? "-" : plan.bytes == reply ? "=" : simtest::hexText(plan.bytes);
        QCOMPARE(sent, parts[1]);
        QCOMPARE(QStringLiteral("%1/%2/%3").arg(plan.extraDelayMs).arg(plan.pieceSize).arg(plan.pauseMs), parts[2]);
    }
}

QTEST_GUILESS_MAIN(TestSimFraming)
#include "tst_simframing.moc"
