// The running simulator as a half-duplex line: a reply waits for the request
// to have been on the line, request bytes that run into the module's own
// sending are counted as collisions, and the faults that add transmissions
// (echo, duplicate) or bytes (noise) put them on the line as logged.

#include "simrig.h"

#include <QRegularExpression>
#include <QtTest>

using simtest::countLines;
using simtest::frame;
using simtest::hex;
using simtest::ProcessRig;

namespace {

// Seconds from the start of the run in a log line, in ms: its own stamp, or
// for a TX line with `first` the stamp after '@' (the first byte).
double stampMs(const QString& line, bool first = false)
{
    const QString text = first ? line.section(' ', 3, 3).mid(1) : line.section(' ', 0, 0);
    return text.toDouble() * 1000;
}

// The reply the --fixed module 1 gives to `request`.
QByteArray replyTo(const QByteArray& request)
{
    kxsim::Line line(simtest::setupFor({"--fixed"}));
    return line.handle(request, 0);
}

} // namespace

class TestSimLineTime : public QObject {
    Q_OBJECT

private slots:
    void noReplyBeforeTheRequestHasBeenOnTheLine_data();
    void noReplyBeforeTheRequestHasBeenOnTheLine();
    void collisions_data();
    void collisions();
    void transmissionsOfTheFaults_data();
    void transmissionsOfTheFaults();
    void answerDueWhileBusyGoesOutRightBehind_data();
    void answerDueWhileBusyGoesOutRightBehind();
};

void TestSimLineTime::noReplyBeforeTheRequestHasBeenOnTheLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("replyLength");
    QTest::addColumn<int>("minFirstMs"); // request bytes x 10 bits at the baud rate, plus the answer delay

    const QByteArray write = kxsim::withCrc(hex("01 22 0C 01 05 28 FF 12 34 56 00 00 AB"));
    QTest::newRow("8-byte read at 1200, no answer delay")
        << QStringList{"--baud", "1200", "--answer-delay", "0"} << frame("01 03 04 01 00 02") << 9 << 66;
    QTest::newRow("15-byte write at 1200, no answer delay")
        << QStringList{"--baud", "1200", "--answer-delay", "0"} << write << 14 << 125;
    QTest::newRow("8-byte read at 4800 and 40 ms") << QStringList{"--baud", "4800", "--answer-delay", "40"}
                                                   << frame("01 03 04 01 00 02") << 9 << 56;
}

// A terminal hands the request over at once; the module still sees it come
// at the baud rate and answers only after its last byte (and the answer
// delay), by the clock of the master, which starts before it writes.
void TestSimLineTime::noReplyBeforeTheRequestHasBeenOnTheLine()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, request);
    QFETCH(int, replyLength);
    QFETCH(int, minFirstMs);
    simtest::Rig rig;
    QVERIFY(rig.start(QStringList{"--fixed", "--blank-memory"} + args));
    for (int round = 0; round < 3; ++round) {
        const PortClient::Received got = rig.port.exchange(request, replyLength, 5000);
        QCOMPARE(got.bytes.size(), replyLength);
        QVERIFY(kxsim::hasValidCrc(got.bytes));
        QVERIFY2(got.firstMs >= minFirstMs, qPrintable(QString::number(got.firstMs)));
    }
}

void TestSimLineTime::collisions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("request");
    // Before the master writes the second request: the bytes it waits for
    // (0: it waits `quietMs` for nothing), then how long it reads on.
    QTest::addColumn<int>("waitBytes");
    QTest::addColumn<int>("quietMs");
    QTest::addColumn<int>("total"); // bytes that come back for both requests
    QTest::addColumn<int>("collisions");
    QTest::addColumn<QString>("note"); // the end of the collision's line (or, without one, the overtaken one's)

    const QByteArray address = frame("01 25 02 00 00 01"); // 7 bytes back
    QTest::newRow("into a long reply") << QStringList() << frame("01 03 01 01 00 A0") << 50 << 0 << 325 + 7 << 1
                                       << "came in while sending the reply 01 03 40 .* \\(\\d+ of 325 bytes out\\)";
    QTest::newRow("while a late reply is due")
        << QStringList{"--fault", "late:400,count=1"} << address << 0 << 100 << 14 << 0
        << "came in while the reply 01 25 02 01 00 B2 9C was due in \\d+ ms";
    // At 110 baud a byte takes 91 ms on the line; it reaches the master once
    // it has ended there.
    QTest::newRow("between two bytes of a reply")
        << QStringList{"--baud", "110"} << address << 3 << 0 << 14 << 1
        << "came in while sending the reply 01 25 02 01 00 B2 9C \\(3 of 7 bytes out\\)";
    QTest::newRow("right behind the last byte") << QStringList{"--baud", "110"} << address << 7 << 0 << 14 << 0 << "";
    QTest::newRow("before the duplicate") << QStringList{"--fault", "duplicate:400,count=1"} << address << 7 << 20
                                          << 21 << 0 << "came in while the duplicate 01 25 02 01 00 B2 9C was due in \\d+ ms";
    QTest::newRow("once the line is quiet") << QStringList{"--baud", "110"} << address << 7 << 300 << 14 << 0 << "";
    QTest::newRow("after a duplicate, once quiet")
        << QStringList{"--fault", "duplicate:100,count=1"} << address << 14 << 100 << 21 << 0 << "";
}

// A master that writes while the module sends collides with it on a
// half-duplex line; one that writes while a reply is only due overtakes it
// (noted, not counted), and one that waits for the line to be quiet does
// neither. The module finishes what it sends and then answers the
// second request.
void TestSimLineTime::collisions()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, request);
    QFETCH(int, waitBytes);
    QFETCH(int, quietMs);
    QFETCH(int, total);
    QFETCH(int, collisions);
    QFETCH(QString, note);
    ProcessRig rig;
    QVERIFY(rig.start(QStringList{"--fixed"} + args));
    const PortClient::Received head = waitBytes > 0 ? rig.port.exchange(request, waitBytes, 5000, quietMs)
                                                    : rig.port.exchange(request, 1, quietMs);
    QVERIFY2(head.bytes.size() >= waitBytes, qPrintable(simtest::hexText(head.bytes)));
    const QByteArray second = frame("01 25 02 00 00 01");
    const PortClient::Received rest = rig.port.exchange(second, total - int(head.bytes.size()), 10000);
    const QByteArray all = head.bytes + rest.bytes;
    QCOMPARE(all.size(), total);
    // The first request's reply whole (twice with a duplicate), then the second one's.
    const QByteArray first = replyTo(request);
    QCOMPARE(all.toHex(' '), (first.repeated((total - 7) / int(first.size())) + replyTo(second)).toHex(' '));

    const QStringList lines = rig.logLines();
    const QStringList err = rig.stop();
    QCOMPARE(err.value(err.size() - 1), QStringLiteral("COLLISIONS %1").arg(collisions));
    QCOMPARE(countLines(lines, " NOTE collision: "), collisions);
    if (!note.isEmpty()) {
        // Only bytes on the line collide; a reply that is only due is overtaken.
        const QString pattern = QStringLiteral(" NOTE %1: %2 %3$")
                                    .arg(collisions > 0 ? "collision" : "overtaken",
                                         QRegularExpression::escape(simtest::hexText(second)), note);
        QVERIFY2(countLines(lines, pattern) == 1, qPrintable(lines.filter(" NOTE ").join('\n')));
    }
}

void TestSimLineTime::transmissionsOfTheFaults_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("request");
    // What goes out, one TX line each: "R" the request, "A" the reply, "A~N"
    // the reply with N random bytes right behind it (one TX line).
    QTest::addColumn<QStringList>("parts");
    // From the request coming in to the first byte of the last part.
    QTest::addColumn<int>("lastAfterMs");
    QTest::addColumn<QString>("counted"); // in the FAULTS line

    const QByteArray read = frame("01 03 04 01 00 02"); // 8.3 ms on the line, 9 bytes (9.4 ms) back
    QTest::newRow("echo, then the reply after the answer delay")
        << QStringList{"--fault", "echo"} << read << QStringList{"R", "A"} << 8 + 10 << "echo=1";
    QTest::newRow("echo only") << QStringList{"--fault", "echo:only"} << read << QStringList{"R"} << 0 << "echo=1";
    QTest::newRow("echo where nobody answers")
        << QStringList{"--fault", "echo"} << frame("09 03 04 01 00 02") << QStringList{"R"} << 0 << "echo=1";
    QTest::newRow("duplicate right behind")
        << QStringList{"--fault", "duplicate"} << read << QStringList{"A", "A"} << 8 + 10 + 9 << "duplicate=1";
    QTest::newRow("duplicate 250 ms after the first")
        << QStringList{"--fault", "duplicate:250"} << read << QStringList{"A", "A"} << 8 + 10 + 9 + 250
        << "duplicate=1";
    QTest::newRow("noise behind the reply")
        << QStringList{"--fault", "noise:5"} << read << QStringList{"A~5"} << 8 + 10 << "noise=1";
    QTest::newRow("echo, a late reply and its duplicate")
        << QStringList{"--fault", "echo", "--fault", "late:100", "--fault", "duplicate:50"} << read
        << QStringList{"R", "A", "A"} << 8 + 10 + 100 + 9 + 50 << "late=1 duplicate=1 echo=1";
}

void TestSimLineTime::transmissionsOfTheFaults()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, request);
    QFETCH(QStringList, parts);
    QFETCH(int, lastAfterMs);
    QFETCH(QString, counted);
    const QStringList allArgs = QStringList{"--fixed"} + args;
    // The noise the simulator's seed gives, worked out here.
    kxsim::SimConfig config;
    QString error;
    QVERIFY(kxsim::parseCommandLine(QStringList{"kx7300e-sim"} + allArgs, &config, &error));
    kxsim::FaultSet faults;
    for (const kxsim::Fault& fault : config.faults)
        faults.add(fault);
    faults.setRandom(config.randomFaults);
    const QByteArray reply = replyTo(request);
    const QByteArray shaped = faults.plan(request, reply).bytes;

    QByteArray expected;
    for (const QString& part : parts) {
        if (part == "R")
            expected += request;
        else
            expected += reply + shaped.mid(reply.size(), part.section('~', 1).toInt());
    }
    ProcessRig rig;
    QVERIFY(rig.start(allArgs));
    // Then a little longer for anything more.
    const PortClient::Received got = rig.port.exchange(request, int(expected.size()), 5000, 300);
    QCOMPARE(got.bytes.toHex(' '), expected.toHex(' '));

    const QStringList lines = rig.logLines();
    const QStringList tx = lines.filter(" TX ");
    QCOMPARE(tx.size(), parts.size());
    QByteArray logged;
    for (const QString& line : tx)
        logged += QByteArray::fromHex(line.section(' ', 4).toLatin1());
    QCOMPARE(logged, expected);
    const QStringList rx = lines.filter(" RX ");
    QCOMPARE(rx.size(), 1);
    const double after = stampMs(tx.last(), true) - stampMs(rx.first());
    QVERIFY2(after >= lastAfterMs - 1, qPrintable(QString::number(after)));
    for (const QString& fault : args.filter(QRegularExpression("^[a-z]")))
        QCOMPARE(countLines(lines, " NOTE fault " + QRegularExpression::escape(fault) + "$"), 1);

    const QStringList err = rig.stop();
    QCOMPARE(err.size(), 2);
    for (const QString& kind : counted.split(' '))
        QVERIFY2(err.first().contains(' ' + kind), qPrintable(err.first()));
    QCOMPARE(err.first().count(QRegularExpression("=[1-9]")), counted.count('='));
    QCOMPARE(err.last(), QStringLiteral("COLLISIONS 0"));
}

void TestSimLineTime::answerDueWhileBusyGoesOutRightBehind_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<int>("waitBytes"); // of the first reply, before the second request goes out (0: 100 ms)

    QTest::newRow("overtaking a late reply") << QStringList{"--fault", "late:300,count=1"}
                                             << frame("01 03 04 01 00 02") << 0;
    QTest::newRow("colliding with a long reply") << QStringList() << frame("01 03 01 01 00 A0") << 50;
}

// With an answer delay of 200 ms, the second request's answer falls due while
// the module is still busy with the first: it goes out right behind the
// first reply, however late that went, never another answer delay after it.
void TestSimLineTime::answerDueWhileBusyGoesOutRightBehind()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, first);
    QFETCH(int, waitBytes);
    ProcessRig rig;
    QVERIFY(rig.start(QStringList{"--fixed", "--answer-delay", "200"} + args));
    const PortClient::Received head = waitBytes > 0 ? rig.port.exchange(first, waitBytes, 5000)
                                                    : rig.port.exchange(first, 1, 100);
    QVERIFY2(head.bytes.size() >= waitBytes, qPrintable(simtest::hexText(head.bytes)));
    const QByteArray second = frame("01 25 02 00 00 01");
    const QByteArray both = replyTo(first) + replyTo(second);
    const PortClient::Received rest = rig.port.exchange(second, int(both.size() - head.bytes.size()), 10000);
    QCOMPARE((head.bytes + rest.bytes).toHex(' '), both.toHex(' '));

    // The log line of a transmission is written once it has ended on the
    // line, which may be after its last byte was read here.
    QTRY_COMPARE_WITH_TIMEOUT(rig.logLines().filter(" TX ").size(), 2, 5000);
    const QStringList tx = rig.logLines().filter(" TX ");
    // From the first reply's last byte to the second one's first.
    const double gapMs = stampMs(tx.at(1), true) - stampMs(tx.at(0));
    QVERIFY2(gapMs < 100, qPrintable(QString::number(gapMs)));
}

QTEST_GUILESS_MAIN(TestSimLineTime)
#include "tst_simlinetime.moc"
