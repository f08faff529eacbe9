// What soak tests of the tool lean on: random faults that are logged and
// counted, and a terminal pulled and plugged in again on a schedule.

#include "simrig.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QtTest>

using simtest::countLines;
using simtest::frame;
using simtest::hex;
using kxsim::withCrc;

namespace {

// The device of the last "NOTE replugged <device>" line, empty before the first.
QString lastReplugged(const SimProcess& sim)
{
    const QStringList lines = sim.logLines().filter(QRegularExpression(" NOTE replugged "));
    return lines.isEmpty() ? QString() : lines.last().section(' ', -1);
}

// Asks the way the tool does, over a QSerialPort opened on the link; when an
// unplug comes in between, it opens the link again once it is back and asks
// again. False when no reply of `replyLength` bytes came in five tries.
bool askAcrossUnplugs(const QString& link, const QByteArray& request, int replyLength, QByteArray* reply)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        QSerialPort port(link);
        if (!QTest::qWaitFor([&] { return port.open(QIODevice::ReadWrite); }, 10000))
            return false;
        port.clearError();
        port.write(request);
        const bool replied = QTest::qWaitFor(
            [&] { return port.bytesAvailable() >= replyLength || port.error() != QSerialPort::NoError; }, 10000);
        if (replied && port.error() == QSerialPort::NoError) {
            *reply = port.readAll();
            return true;
        }
    }
    return false;
}

} // namespace

class TestSimSoak : public QObject {
    Q_OBJECT

private slots:
    void randomFaultsAreLoggedAndCounted();
    void unplugAndReplug();
    void stopWhileUnplugged();
};

// A soak script counts the "NOTE fault" lines by kind; the FAULTS line at the
// end says the same, and the line carries exactly what the TX lines say:
// what the same seed brings about in this process, byte for byte. Forty
// requests in one burst run into the first reply: one collision (or, when
// that reply is only due, one overtaking).
void TestSimSoak::randomFaultsAreLoggedAndCounted()
{
    const QStringList args{"--fixed", "--random-faults", "7:3"};
    kxsim::SimConfig config;
    QString error;
    QVERIFY2(kxsim::parseCommandLine(QStringList{"kx7300e-sim"} + args, &config, &error), qPrintable(error));
    kxsim::Line line(config.line);
    kxsim::FaultSet faults;
    faults.setRandom(config.randomFaults);
    const QByteArray request = frame("01 03 04 01 00 02");
    QByteArray expected;
    QStringList applied;
    int transmissions = 0;
    for (int i = 0; i < 40; ++i) {
        const kxsim::TxPlan plan = faults.plan(request, line.handle(request, 0));
        applied += plan.applied;
        if (plan.echo) {
            expected += request;
            ++transmissions;
        }
        if (plan.answer && !plan.bytes.isEmpty()) {
            const int copies = plan.duplicateGapMs >= 0 ? 2 : 1;
            expected += plan.bytes.repeated(copies);
            transmissions += copies;
        }
    }
    QVERIFY2(applied.size() >= 10, qPrintable(applied.join(' '))); // about 28 of 40 at 10 x 7 %

    simtest::ProcessRig rig;
    QVERIFY(rig.start(args));
    QVERIFY(rig.port.send(request.repeated(40)));
    QTRY_COMPARE_WITH_TIMEOUT(countLines(rig.logLines(), " TX "), transmissions, 30000);
    const QStringList lines = rig.logLines();
    QCOMPARE(countLines(lines, " RX "), 40);
    QByteArray sent;
    for (const QString& l : lines.filter(" TX "))
        sent += QByteArray::fromHex(l.section(' ', 4).toLatin1());
    QCOMPARE(sent.toHex(' '), expected.toHex(' '));
    QCOMPARE(rig.port.exchange({}, int(sent.size()), 10000).bytes.toHex(' '), sent.toHex(' '));

    const QStringList kinds{"no-answer", "late", "short", "corrupt", "pieces", "extra", "exception", "garbage",
        "duplicate", "echo", "noise"};
    const QStringList notes = lines.filter(" NOTE fault ");
    QString summary = "FAULTS";
    for (const QString& kind : kinds)
        summary += QStringLiteral(" %1=%2").arg(kind).arg(countLines(notes, " NOTE fault " + kind + "(:|$)"));
    const QRegularExpression shape(" NOTE fault (no-answer|late:\\d+|short:\\d+|corrupt:\\d+|pieces:\\d+:\\d+"
                                   "|extra:\\d+|exception:[24]|duplicate:\\d+|echo|echo:only|noise:\\d+)$");
    QStringList logged;
    for (const QString& note : notes) {
        QVERIFY2(shape.match(note).hasMatch(), qPrintable(note));
        logged << note.section(' ', 4);
    }
    QCOMPARE(logged, applied);

    const QStringList err = rig.stop();
    QCOMPARE(err.value(err.size() - 2), summary);
    // The burst ran into the first transmission once: a collision when it
    // was on the line, an overtaking when it was only due.
    const int collided = countLines(lines, " NOTE collision: ");
    QCOMPARE(collided + countLines(lines, " NOTE overtaken: "), 1);
    QCOMPARE(err.value(err.size() - 1), QStringLiteral("COLLISIONS %1").arg(collided));
}

// The tool's open port fails at the unplug, the link comes back to a new
// terminal, and the modules remember what was written before.
void TestSimSoak::unplugAndReplug()
{
    QTemporaryDir dir;
    SimProcess sim;
    QString error;
    QVERIFY2(sim.start(KX_SIM_PATH, dir.path(), 4, {"--fixed", "--blank-memory", "--unplug-every", "1:300"}, &error),
        qPrintable(error));
    const QString link = sim.linkPath();
    const QByteArray serial = hex("28 FF 12 34 56 00 00 AB");
    QByteArray reply;
    QVERIFY(askAcrossUnplugs(link, withCrc(hex("01 22 0C 01 05") + serial), 14, &reply));
    QCOMPARE(reply, withCrc(hex("01 22 0C 28") + serial));

    {
        QSerialPort port(link);
        QVERIFY(QTest::qWaitFor([&] { return port.open(QIODevice::ReadWrite); }, 10000));
        port.clearError();
        QTRY_VERIFY_WITH_TIMEOUT(port.error() != QSerialPort::NoError, 10000);
    } // closed, as the tool closes a port that failed
    QTRY_VERIFY_WITH_TIMEOUT(
        !lastReplugged(sim).isEmpty() && QFileInfo(link).symLinkTarget() == lastReplugged(sim), 10000);

    QVERIFY(askAcrossUnplugs(link, frame("01 22 02 01 00 05"), 45, &reply));
    QCOMPARE(reply, withCrc(hex("01 22 02") + QByteArray(32, char(0xFF)) + serial));

    sim.stop();
    QVERIFY(sim.exitedNormally());
    QCOMPARE(sim.exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
    // Unplugged and replugged by turns.
    const QStringList plugs = sim.logLines().filter(QRegularExpression(" NOTE (un|re)plugged"));
    for (int i = 0; i < plugs.size(); ++i)
        QVERIFY2(plugs.at(i).contains(i % 2 == 0 ? " NOTE unplugged" : " NOTE replugged /dev/"), qPrintable(plugs.at(i)));
}

void TestSimSoak::stopWhileUnplugged()
{
    QTemporaryDir dir;
    SimProcess sim;
    QVERIFY(sim.start(KX_SIM_PATH, dir.path(), 4, {"--unplug-every", "0.1:600000"}));
    QTRY_COMPARE_WITH_TIMEOUT(countLines(sim.logLines(), " NOTE unplugged$"), 1, 10000);
    QVERIFY(!QFileInfo(sim.linkPath()).isSymLink());
    QSerialPort port(sim.linkPath());
    QVERIFY(!port.open(QIODevice::ReadWrite));
    sim.stop();
    QVERIFY(sim.exitedNormally());
    QCOMPARE(sim.exitCode(), 0);
    QVERIFY(sim.logLines().last().endsWith(" NOTE stopped"));
}

QTEST_GUILESS_MAIN(TestSimSoak)
#include "tst_simsoak.moc"
