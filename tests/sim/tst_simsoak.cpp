// What soak tests of the tool lean on: random faults that are logged and
// counted.

#include "simrig.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using simtest::frame;

namespace {

int countLines(const QStringList& lines, const QString& pattern)
{
    return int(lines.filter(QRegularExpression(pattern)).size());
}

} // namespace

class TestSimSoak : public QObject {
    Q_OBJECT

private slots:
    void randomFaultsAreLoggedAndCounted();
};

// A soak script counts the "NOTE fault" lines by kind; the FAULTS line at the
// end says the same, and the line carries exactly what the TX lines say.
void TestSimSoak::randomFaultsAreLoggedAndCounted()
{
    QTemporaryDir dir;
    const QString log = dir.filePath("traffic.log");
    QProcess sim;
    sim.start(KX_SIM_PATH, {"--link-dir", dir.path(), "--log", log, "--fixed", "--random-faults", "10:3"});
    QVERIFY(sim.waitForReadyRead(10000));
    QVERIFY(sim.readLine().startsWith("READY "));
    PortClient port;
    QVERIFY(port.open(dir.filePath("dev/COM4")));
    const QByteArray request = frame("01 03 04 01 00 02");
    QVERIFY(port.send(request.repeated(40)));

    // Each request ends in a reply or in silence.
    QStringList lines;
    const auto logged = [&] {
        QFile file(log);
        lines = file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).split('\n') : QStringList();
        if (!lines.isEmpty())
            lines.removeLast(); // empty, or a line still being written
        return countLines(lines, " TX ") + countLines(lines, " NOTE fault (no-answer|short:0)$");
    };
    QTRY_COMPARE_WITH_TIMEOUT(logged(), 40, 30000);
    QCOMPARE(countLines(lines, " RX "), 40);

    QByteArray sent;
    for (const QString& line : lines.filter(" TX "))
        sent += QByteArray::fromHex(line.section(' ', 4).toLatin1());
    QCOMPARE(port.exchange({}, int(sent.size()), 10000).bytes.toHex(' '), sent.toHex(' '));

    const QStringList kinds{"no-answer", "late", "short", "corrupt", "pieces", "extra", "exception", "garbage"};
    const QStringList notes = lines.filter(" NOTE fault ");
    QString summary = "FAULTS";
    for (const QString& kind : kinds)
        summary += QStringLiteral(" %1=%2").arg(kind).arg(countLines(notes, " NOTE fault " + kind + "(:|$)"));
    const QRegularExpression shape(
        " NOTE fault (no-answer|late:\\d+|short:\\d+|corrupt:\\d+|pieces:\\d+:\\d+|extra:\\d+|exception:[24])$");
    for (const QString& note : notes)
        QVERIFY2(shape.match(note).hasMatch(), qPrintable(note));
    QVERIFY2(notes.size() >= 10, qPrintable(summary)); // about 28 of 40 at 7 x 10 %

    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 0);
    const QStringList err = QString::fromLocal8Bit(sim.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(err.value(err.size() - 1), summary);
}

QTEST_GUILESS_MAIN(TestSimSoak)
#include "tst_simsoak.moc"
