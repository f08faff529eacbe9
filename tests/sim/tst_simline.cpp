// The running simulator on a pseudo-terminal: traffic, pacing, faults,
// surviving the tool's port handling, the link, and its command line.

#include "simrig.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using simtest::fixedReply;
using simtest::frame;
using simtest::hex;
using simtest::Rig;

class TestSimLine : public QObject {
    Q_OBJECT

private slots:
    void temperatureRead();
    void pacing_data();
    void pacing();
    void faults_data();
    void faults();
    void garbageAtAnEmptyAddress();
    void survivesThePortBeingReopened();
    void servesAGivenDevice();
    void linkAtExitAndRestart_data();
    void linkAtExitAndRestart();
    void listSerials();
    void commandLine_data();
    void commandLine();
};

void TestSimLine::temperatureRead()
{
    const QStringList args{"--fixed", "--module", "2"};
    Rig rig;
    QVERIFY(rig.start(args));
    QCOMPARE(QFileInfo(rig.sim.linkPath()).symLinkTarget(), rig.sim.devicePath());
    QCOMPARE(rig.sim.linkPath(), QDir(rig.dir.path()).filePath("dev/COM4"));

    const QByteArray request = hex("02 03 04 01 00 02 94 C8");
    const PortClient::Received got = rig.port.exchange(request, 9);
    const QByteArray reply = hex("02 03 04") + simtest::reg(kxsim::fixedTemperature(2, 4, 1))
        + simtest::reg(kxsim::fixedTemperature(2, 4, 2));
    QCOMPARE(got.bytes.toHex(' '), kxsim::withCrc(reply).toHex(' '));

    QVERIFY(rig.sim.waitForReplies(1));
    QCOMPARE(rig.sim.requests(), QList<QByteArray>{request});
    QCOMPARE(rig.sim.replies(), QList<QByteArray>{got.bytes});
    // A bad CRC is logged and not answered; the next request is.
    QCOMPARE(rig.port.exchange(hex("02 03 04 01 00 02 94 C9"), 1, 300).bytes, QByteArray());
    QCOMPARE(rig.port.exchange(request, 9).bytes, got.bytes);
    QVERIFY(rig.sim.logLines().filter(QRegularExpression(" DROP 02 03 04 01 00 02 94 C9$")).size() == 1);
}

void TestSimLine::pacing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("minLineMs"); // first byte to last byte
    QTest::addColumn<int>("minFirstMs"); // request to first byte

    // 10 bits a byte: 325 bytes at 9600 baud take 338 ms from first to last.
    QTest::newRow("325 bytes at 9600") << QStringList() << frame("01 03 01 01 00 A0") << 325 << 300 << 5;
    QTest::newRow("325 bytes at 19200") << QStringList{"--baud", "19200"} << frame("01 03 01 01 00 A0") << 325 << 150
                                        << 5;
    QTest::newRow("answer delay 250") << QStringList{"--answer-delay", "250"} << frame("01 03 01 01 00 02") << 9 << 5
                                      << 250;
    QTest::newRow("90 bytes of garbage at 9600, nobody at 9")
        << QStringList{"--fault", "garbage:90,addr=9"} << frame("09 25 02 00 00 01") << 90 << 80 << 5;
}

void TestSimLine::pacing()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, request);
    QFETCH(int, length);
    QFETCH(int, minLineMs);
    QFETCH(int, minFirstMs);
    Rig rig;
    QVERIFY(rig.start(args));
    const PortClient::Received got = rig.port.exchange(request, length, 5000);
    QCOMPARE(got.bytes.size(), length);
    // Paced at the line rate: the last byte goes out no earlier than the
    // answer delay and the line time after the request, by the simulator's
    // clock (a reader slowed by a busy machine may take all bytes at once;
    // 2 ms for the log's resolution).
    QVERIFY(rig.sim.waitForReplies(1));
    const int answered = rig.sim.answerTimesMs().value(0);
    QVERIFY2(answered >= minFirstMs + minLineMs - 2, qPrintable(QString::number(answered)));
    // Not slower than the line either; a stall of the busy machine is not the pacing's.
    QVERIFY2(got.lastMs - got.firstMs - got.stalledMs <= 3 * minLineMs + 300,
             qPrintable(QStringLiteral("%1 ms, %2 ms stalled").arg(got.lastMs - got.firstMs).arg(got.stalledMs)));
    QVERIFY2(got.firstMs >= minFirstMs, qPrintable(QString::number(got.firstMs)));

    // A request that comes while a reply is going out is answered after it.
    if (length > 100) {
        const PortClient::Received head = rig.port.exchange(request, 50, 5000);
        const QByteArray second = frame("01 03 02 01 00 01");
        const PortClient::Received rest = rig.port.exchange(second, length - head.bytes.size() + 7, 5000);
        const QByteArray both = head.bytes + rest.bytes;
        QCOMPARE(both.size(), length + 7);
        QVERIFY(kxsim::hasValidCrc(both.left(length)));
        QCOMPARE(both.mid(length, 3), hex("01 03 02"));
        QVERIFY(kxsim::hasValidCrc(both.mid(length)));
    }
}

void TestSimLine::faults_data()
{
    QTest::addColumn<QStringList>("args");
    // One step per request, "CHANNEL:WHAT": full, none, short=N, corrupt=I,
    // extra=N, exception=CODE, late=MS (first byte at least MS after the request), pieces=MS
    // (first to last byte at least MS).
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("no-answer, first only")
        << QStringList{"--fault", "no-answer,fc=3,count=1"} << QStringList{"4:none", "4:full"};
    QTest::newRow("late, channel 4 only")
        << QStringList{"--fault", "late:300,channel=4"} << QStringList{"3:full", "4:late=300"};
    QTest::newRow("short, after the first")
        << QStringList{"--fault", "short:5,after=1"} << QStringList{"4:full", "4:short=5"};
    QTest::newRow("corrupt") << QStringList{"--fault", "corrupt:3,fc=3"} << QStringList{"4:corrupt=3"};
    QTest::newRow("pieces") << QStringList{"--fault", "pieces:4:100"} << QStringList{"4:pieces=150"};
    QTest::newRow("extra") << QStringList{"--fault", "extra:3"} << QStringList{"4:extra=3"};
    QTest::newRow("exception, first only")
        << QStringList{"--fault", "exception:4,count=1"} << QStringList{"4:exception=4", "4:full"};
}

void TestSimLine::faults()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, steps);
    Rig rig;
    QVERIFY(rig.start(QStringList{"--fixed"} + args));
    for (const QString& step : steps) {
        const int channel = step.section(':', 0, 0).toInt();
        const QString what = step.section(':', 1).section('=', 0, 0);
        const int n = step.section('=', 1).toInt();
        const QByteArray full = fixedReply(channel);
        const QByteArray request
            = frame(QStringLiteral("01 03 %1 01 00 02").arg(channel, 2, 10, QChar('0')).toLatin1());
        QByteArray expected = full;
        if (what == "none")
            expected.clear();
        else if (what == "short")
            expected.truncate(n);
        else if (what == "corrupt")
            expected[n] = char(expected.at(n) ^ 0xFF);
        else if (what == "extra")
            expected.append(QByteArray(n, char(0xA5)));
        else if (what == "exception")
            expected = kxsim::exceptionReply(request, quint8(n));
        // Wait for what is expected, then a little longer for anything more.
        const PortClient::Received got
            = rig.port.exchange(request, qMax(1, int(expected.size())), expected.isEmpty() ? 500 : 3000, 200);
        if (what == "late")
            QVERIFY2(got.firstMs >= n, qPrintable(QString::number(got.firstMs)));
        else if (what == "pieces")
            QVERIFY2(got.lastMs - got.firstMs >= n, qPrintable(QString::number(got.lastMs - got.firstMs)));
        QCOMPARE(got.bytes.toHex(' '), expected.toHex(' '));
    }
}

// A bus scan: one module at 3, garbage at 5, nobody elsewhere. Only the
// module's reply holds its CRC; every address but 3 and 5 stays silent.
void TestSimLine::garbageAtAnEmptyAddress()
{
    Rig rig;
    QVERIFY(rig.start({"--module", "3", "--fault", "garbage:7,addr=5"}));
    QByteArray scan;
    for (int address = 1; address <= 6; ++address) {
        QByteArray request = hex("00 25 02 00 00 01");
        request[0] = char(address);
        scan += kxsim::withCrc(request);
    }
    const PortClient::Received got = rig.port.exchange(scan, 14, 5000, 200);
    const QByteArray module = kxsim::withCrc(hex("03 25 02 03 00"));
    QCOMPARE(got.bytes.size(), 14);
    QCOMPARE(got.bytes.left(7), module);
    const QByteArray garbage = got.bytes.mid(7);
    for (int length = 3; length <= 7; ++length)
        QVERIFY2(!kxsim::hasValidCrc(garbage.left(length)), qPrintable(simtest::hexText(garbage)));

    // Logged like any reply, with the fault that made it.
    QVERIFY(rig.sim.waitForReplies(2));
    QCOMPARE(rig.sim.replies(), (QList<QByteArray>{module, garbage}));
    const QStringList lines = rig.sim.logLines();
    QCOMPARE(lines.filter(QRegularExpression(" NOTE fault garbage:7,addr=5$")).size(), 1);
    QCOMPARE(lines.filter(QRegularExpression(" NOTE no module answers address [12456]$")).size(), 5);
}

void TestSimLine::survivesThePortBeingReopened()
{
    Rig rig;
    QVERIFY(rig.start({"--fixed"}));
    rig.port.close();
    const QByteArray request = frame("01 03 04 01 00 02");
    for (int round = 0; round < 10; ++round) {
        // The way the tool does it ...
        QSerialPort serial(rig.sim.linkPath());
        serial.setBaudRate(9600);
        QVERIFY2(serial.open(QIODevice::ReadWrite), qPrintable(serial.errorString()));
        serial.write(request);
        QVERIFY(serial.waitForBytesWritten(5000));
        // Closed as soon as the simulator has the request: before the reply is in.
        QTRY_COMPARE_WITH_TIMEOUT(rig.sim.requests().size(), round + 1, 10000);
        serial.close();
        // ... and plain POSIX.
        QVERIFY(rig.port.open(rig.sim.linkPath()));
        rig.port.close();
    }
    // Every request was answered, into a port nobody held open (or the
    // reply was cut off when the port closed under it).
    const auto answered = [&] {
        return rig.sim.replies().size() + rig.sim.logLines().filter(QStringLiteral(" NOTE reply cut off")).size();
    };
    QTRY_COMPARE_WITH_TIMEOUT(answered(), 10, 20000);
    QVERIFY(rig.sim.isRunning());
    QVERIFY(rig.port.open(rig.sim.linkPath()));
    rig.port.exchange({}, 1000, 200); // what the closed port kept
    QCOMPARE(rig.port.exchange(request, 9).bytes, fixedReply(4));
}

void TestSimLine::servesAGivenDevice()
{
    QTemporaryDir dir;
    PortClient line;
    QString device;
    QVERIFY(line.openPseudoTerminal(&device));
    SimProcess sim;
    QString error;
    QVERIFY2(sim.start(KX_SIM_PATH, dir.path(), 7, {"--fixed", "--device", device, "--baud", "19200"}, &error),
        qPrintable(error));
    QCOMPARE(sim.devicePath(), device);
    QCOMPARE(QFileInfo(dir.filePath("dev/COM7")).symLinkTarget(), device);
    QCOMPARE(line.exchange(frame("01 03 04 01 00 02"), 9).bytes, fixedReply(4));
}

void TestSimLine::linkAtExitAndRestart_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGKILL") << int(SIGKILL);
}

// The link goes when the simulator is stopped; a killed one leaves it behind,
// and the next start on the same link replaces it, as it replaces any stale
// link. The tool keeps its port open on the first simulator's terminal
// throughout, as it does when the simulator goes away under it.
void TestSimLine::linkAtExitAndRestart()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("dev"));
    QVERIFY(QFile::link("/nonexistent/pts", dir.filePath("dev/COM4")));
    SimProcess first;
    QVERIFY(first.start(KX_SIM_PATH, dir.path(), 4, {"--fixed"}));
    QCOMPARE(QFileInfo(first.linkPath()).symLinkTarget(), first.devicePath());
    PortClient old;
    QVERIFY(old.open(first.linkPath()));
    ::kill(pid_t(first.processId()), signal);
    first.stop();
    QCOMPARE(first.exitedNormally() && first.exitCode() == 0, signal != SIGKILL);
    QCOMPARE(QFileInfo(first.linkPath()).isSymLink(), signal == SIGKILL);

    SimProcess second;
    QString error;
    QVERIFY2(second.start(KX_SIM_PATH, dir.path(), 4, {"--fixed"}, &error), qPrintable(error));
    QCOMPARE(second.linkPath(), first.linkPath());
    QVERIFY(second.devicePath() != first.devicePath());
    QCOMPARE(QFileInfo(second.linkPath()).symLinkTarget(), second.devicePath());
    PortClient port;
    QVERIFY(port.open(second.linkPath()));
    QCOMPARE(port.exchange(frame("01 03 04 01 00 02"), 9).bytes, fixedReply(4));
}

void TestSimLine::listSerials()
{
    const QStringList args{
        "--module", "1", "--module", "5", "--sensors", "3,0,0,0,0,0,0,0,0,2", "--seed", "7", "--not-wired", "5:10:2"};
    const QStringList lines = SimProcess::listSerials(KX_SIM_PATH, args);
    QCOMPARE(lines.size(), 10);
    const QRegularExpression shape("^(\\d+) (\\d+) (\\d+) 28( [0-9A-F]{2}){4} 00 00 [0-9A-F]{2}( not-wired)?$");
    for (const QString& line : lines)
        QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
    QVERIFY(lines.first().startsWith("1 1 1 "));
    QVERIFY(lines.last().startsWith("5 10 2 "));
    QVERIFY(lines.last().endsWith(" not-wired"));
    // The simulator's module holds exactly these.
    kxsim::Line line(simtest::setupFor(args));
    QCOMPARE(lines.at(5).section(' ', 3, 10), kxsim::serialText(line.modules().at(1).sensors(1).at(0).serial));
}

void TestSimLine::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // expected in stdout (0) or stderr (2)

    QTest::newRow("--help") << QStringList{"--help"} << 0 << "(channel - 2) * 1000 + position * 10 + address % 10";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "Usage: kx7300e-sim";
    QTest::newRow("unknown option") << QStringList{"--colour"} << 2 << "colour";
    QTest::newRow("stray argument") << QStringList{"COM4"} << 2 << "COM4";
    QTest::newRow("missing value") << QStringList{"--baud"} << 2 << "baud";
    QTest::newRow("baud not a number") << QStringList{"--baud", "fast"} << 2 << "fast";
    QTest::newRow("port 0") << QStringList{"--port", "0"} << 2 << "--port";
    QTest::newRow("module 250") << QStringList{"--module", "250"} << 2 << "250";
    QTest::newRow("module twice") << QStringList{"--module", "3", "--module", "3"} << 2 << "twice";
    QTest::newRow("161 sensors") << QStringList{"--sensors", "161"} << 2 << "--sensors";
    QTest::newRow("three channels") << QStringList{"--sensors", "1,2,3"} << 2 << "--sensors";
    QTest::newRow("sensors for nobody") << QStringList{"--sensors-for", "9:4"} << 2 << "--sensors-for";
    QTest::newRow("not-wired past the sensors") << QStringList{"--not-wired", "3:41"} << 2 << "only 40";
    QTest::newRow("not-recognised channel 11") << QStringList{"--not-recognised", "11:1"} << 2 << "11:1";
    QTest::newRow("--help, random faults") << QStringList{"--help"} << 0 << "--random-faults PERCENT[:SEED]";
    QTest::newRow("--help, unplugging") << QStringList{"--help"} << 0 << "--unplug-every SECONDS[:DOWN_MS]";
    QTest::newRow("--help, collisions") << QStringList{"--help"} << 0 << "\"COLLISIONS N\" after the FAULTS line";
    QTest::newRow("bad fault") << QStringList{"--fault", "late"} << 2 << "late";
    QTest::newRow("random faults above 10 %") << QStringList{"--random-faults", "10.5"} << 2 << "--random-faults";
    QTest::newRow("unplugging a device") << QStringList{"--device", "/dev/null", "--unplug-every", "5"} << 2
                                         << "--device";
    QTest::newRow("device at an odd baud") << QStringList{"--device", "/dev/null", "--baud", "1000"} << 2 << "1000";
}

void TestSimLine::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QTemporaryDir dir;
    QProcess sim;
    sim.start(KX_SIM_PATH, QStringList{"--link-dir", dir.path()} + args);
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), exitCode);
    const QString out
        = QString::fromLocal8Bit(exitCode == 0 ? sim.readAllStandardOutput() : sim.readAllStandardError());
    QVERIFY2(out.contains(output), qPrintable(out));
    QVERIFY(!QFileInfo::exists(dir.filePath("dev")));
}

QTEST_GUILESS_MAIN(TestSimLine)
#include "tst_simline.moc"
