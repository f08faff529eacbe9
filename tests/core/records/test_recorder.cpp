/*
 * Checks the CSV lines that readings and failed reads turn into, and how the recorder keeps them
 * in one file per day. The line functions are compared directly; the other tests go through
 * start() and append() on a temporary folder and then read the files back byte by byte. A
 * successful append() does not prove that something was written, since it also succeeds once
 * recording has stopped, so the tests look at the file content as well. The failure tests take
 * away write access or disk space for the length of one scope.
 */
#include "core/records/recorder.h"
#include "core/records/recordline.h"
#include "filesizelimit.h"
#include "readonlyfolder.h"
#include "testfiles.h"
#include "unixonly.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kx;

namespace {

const QDate kDay(2026, 12, 15);

// Takes the time first, unlike the fields of ChannelReading. The address defaults to 1, which is
// the second field of most expected lines.
ChannelReading Reading(const QDateTime& time, int channel, const QVector<quint16>& registers, int address = 1)
{
    return ChannelReading{address, channel, registers, time};
}

QDateTime At(const QDate& day, int h, int m, int s, int ms)
{
    return QDateTime(day, QTime(h, m, s, ms));
}

// The UTF-8 byte order mark and the header line. A new or empty file begins with them, and they
// must not appear again when the file is continued.
const QByteArray kStart = "\xEF\xBB\xBF" "时间,设备地址,通道,传感器,温度,状态\r\n";

// A record folder in a temporary folder, and the recorder on it.
struct Records {
    // The order of the members matters: the folder path is built from dir and the recorder from
    // the path. Destruction runs the other way, so the recorder is gone before the temporary
    // folder is removed.
    QTemporaryDir dir;
    // Only a path at this point; the folder does not exist until start() or a test makes it.
    QString folder = dir.filePath(QStringLiteral("records"));
    Recorder recorder{folder};
    Records() { OpenTheWayThrough(dir.path()); }
    QString file(const QDate& day) const { return QDir(folder).filePath(day.toString(Qt::ISODate) + ".csv"); }
};

} // namespace

class TestRecorder : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void newFileStartsWithMarkAndHeader();
    void fileOfTheDayIsAppendedTo_data();
    void fileOfTheDayIsAppendedTo();
    void newDayNewFile();
    void failedReadIsALineOfItsOwn();
    void failedWriteStopsAndKeepsEarlierLines_data();
    void failedWriteStopsAndKeepsEarlierLines();
    void folderThatCannotBeMade();
};

// Registers hold hundredths of a degree. Values up to 40000 are positive; above that 65536 is
// subtracted, so 40001 gives -25535 and is written as -255.35, and 0xFFFE gives -0.02. 0xFFFF is
// kept out of this rule as the mark for no reading.
void TestRecorder::lines_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<int>("address");
    QTest::addColumn<QVector<quint16>>("registers");
    QTest::addColumn<QByteArray>("lines");
    const QDateTime t = At(kDay, 12, 1, 33, 250);
    QTest::newRow("normal") << t << 1 << QVector<quint16>{2369}
                            << QByteArray("2026-12-15T12:01:33.250,1,4,1,23.69,正常\r\n");
    // No valid reading is not a temperature: the grid's 0.00 is not written.
    QTest::newRow("below zero, no reading, largest")
        << t << 1 << QVector<quint16>{0xFFFE, 0xFFFF, 40000, 40001}
        << QByteArray("2026-12-15T12:01:33.250,1,4,1,-0.02,正常\r\n"
                      "2026-12-15T12:01:33.250,1,4,2,,无读数\r\n"
                      "2026-12-15T12:01:33.250,1,4,3,400.00,正常\r\n"
                      "2026-12-15T12:01:33.250,1,4,4,-255.35,正常\r\n");
    // The temperature field is left empty but its commas stay, so the status remains the sixth
    // field.
    QTest::newRow("faults have no temperature")
        << t << 1 << QVector<quint16>{0xBAD2, 0xB492}
        << QByteArray("2026-12-15T12:01:33.250,1,4,1,,未接线\r\n"
                      "2026-12-15T12:01:33.250,1,4,2,,未识别\r\n");
    QTest::newRow("time with leading zeros, address 249")
        << At(QDate(2027, 1, 2), 9, 5, 7, 5) << 249 << QVector<quint16>{5}
        << QByteArray("2027-01-02T09:05:07.005,249,4,1,0.05,正常\r\n");
    QTest::newRow("no registers, no line") << t << 1 << QVector<quint16>{} << QByteArray();
}

void TestRecorder::lines()
{
    QFETCH(QDateTime, time);
    QFETCH(int, address);
    QFETCH(QVector<quint16>, registers);
    QFETCH(QByteArray, lines);
    QCOMPARE(RecordLines(Reading(time, 4, registers, address)), lines);
}

void TestRecorder::newFileStartsWithMarkAndHeader()
{
    Records r;
    // start() alone creates the folder and the file with its header, before a reading has arrived.
    QVERIFY(r.recorder.start(kDay));
    QVERIFY(r.recorder.recording());
    QCOMPARE(ReadFileBytes(r.file(kDay)), kStart);
    QVERIFY(r.recorder.append(Reading(At(kDay, 12, 1, 33, 250), 2, {1000, 0xBAD2})));
    // Written through at once: another reader sees the lines while the file is open.
    QCOMPARE(ReadFileBytes(r.file(kDay)), kStart
                                              + "2026-12-15T12:01:33.250,1,2,1,10.00,正常\r\n"
                                                "2026-12-15T12:01:33.250,1,2,2,,未接线\r\n");
}

void TestRecorder::fileOfTheDayIsAppendedTo_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QByteArray line = "2026-12-15T12:00:00.000,1,1,1,1.00,正常\r\n";
    const QByteArray next = "2026-12-15T12:05:00.000,1,1,1,2.00,正常\r\n";
    QTest::newRow("whole lines: no second header") << kStart + line << kStart + line + next;
    // A crash cut the last line short: it keeps a line of its own.
    QTest::newRow("line cut short") << kStart + line.left(20) << kStart + line.left(20) + "\r\n" + next;
    QTest::newRow("empty file: header") << QByteArray() << kStart + next;
}

// What the file ends with decides what comes before the new line. The cut line is its first 20
// bytes, "2026-12-15T12:00:00.", without a line end, so a CR LF has to be added first; otherwise
// the new reading would run on in the same line.
void TestRecorder::fileOfTheDayIsAppendedTo()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    Records r;
    // The file has to be there before start(), so the test makes the folder itself.
    QVERIFY(QDir().mkpath(r.folder));
    QVERIFY(WriteFileBytes(r.file(kDay), before));
    QVERIFY(r.recorder.start(kDay));
    QVERIFY(r.recorder.append(Reading(At(kDay, 12, 5, 0, 0), 1, {200})));
    QCOMPARE(ReadFileBytes(r.file(kDay)), after);
}

// The day comes from the time of the reading, not from the clock: 23:59:59.999 still goes to the
// old file, 00:00:00.000 opens the next one. The second reading of the new day adds no further
// header.
void TestRecorder::newDayNewFile()
{
    Records r;
    const QDate next = kDay.addDays(1);
    QVERIFY(r.recorder.start(kDay));
    QVERIFY(r.recorder.append(Reading(At(kDay, 23, 59, 59, 999), 1, {100})));
    QVERIFY(r.recorder.append(Reading(At(next, 0, 0, 0, 0), 1, {200})));
    QVERIFY(r.recorder.append(Reading(At(next, 0, 0, 1, 0), 1, {300})));
    QCOMPARE(ReadFileBytes(r.file(kDay)), kStart + "2026-12-15T23:59:59.999,1,1,1,1.00,正常\r\n");
    QCOMPARE(ReadFileBytes(r.file(next)), kStart
                                              + "2026-12-16T00:00:00.000,1,1,1,2.00,正常\r\n"
                                                "2026-12-16T00:00:01.000,1,1,1,3.00,正常\r\n");

    // A folder taken away meanwhile is made again for the next day. Windows
    // keeps a folder whose file is open.
#ifdef Q_OS_WIN
    QSKIP("Windows does not remove the folder of a file the recorder holds open");
#endif
    QVERIFY(QDir(r.folder).removeRecursively());
    const QDate third = next.addDays(1);
    // A reading of a third day forces a new file to be opened, and with it the folder to be made
    // again.
    QVERIFY(r.recorder.append(Reading(At(third, 8, 0, 0, 0), 1, {400})));
    QCOMPARE(ReadFileBytes(r.file(third)), kStart + "2026-12-17T08:00:00.000,1,1,1,4.00,正常\r\n");
}

// A read that failed leaves a line with its verdict where its values would
// stand, in the file of its day, between the lines of the reads around it.
void TestRecorder::failedReadIsALineOfItsOwn()
{
    Records r;
    QVERIFY(r.recorder.start(kDay));
    QVERIFY(r.recorder.append(Reading(At(kDay, 23, 59, 59, 0), 1, {100})));
    // Sensor and temperature stay empty and the verdict takes the status field, so the line keeps
    // its six fields.
    QVERIFY(r.recorder.append(FailedRead{7, 2, QStringLiteral("超时"), At(kDay, 23, 59, 59, 300)}));
    // A failed read can be the first entry after midnight; it then opens the new file, header
    // included.
    QVERIFY(r.recorder.append(FailedRead{7, 3, QStringLiteral("异常应答 02"), At(kDay.addDays(1), 0, 0, 0, 10)}));
    QCOMPARE(ReadFileBytes(r.file(kDay)), kStart
                                              + "2026-12-15T23:59:59.000,1,1,1,1.00,正常\r\n"
                                                "2026-12-15T23:59:59.300,7,2,,,超时\r\n");
    QCOMPARE(ReadFileBytes(r.file(kDay.addDays(1))), kStart + "2026-12-16T00:00:00.010,7,3,,,异常应答 02\r\n");
    // A comma in a verdict would start a field of its own.
    QCOMPARE(FailedReadLine(FailedRead{1, 4, QStringLiteral("超时, 收到 3 字节"), At(kDay, 1, 2, 3, 4)}),
             QByteArray("2026-12-15T01:02:03.004,1,4,,,超时， 收到 3 字节\r\n"));

    r.recorder.stop();
    // After stop() the append still reports success but leaves the file alone, so the verdict is
    // found once, from the earlier failed read.
    QVERIFY(r.recorder.append(FailedRead{7, 2, QStringLiteral("超时"), At(kDay, 23, 59, 59, 500)}));
    QCOMPARE(ReadFileBytes(r.file(kDay)).count("超时"), 1);
}

void TestRecorder::failedWriteStopsAndKeepsEarlierLines_data()
{
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("folder not writable at a new day") << false;
    QTest::newRow("disk full") << true;
}

void TestRecorder::failedWriteStopsAndKeepsEarlierLines()
{
    KX_UNIX_ONLY("an unwritable folder or a full disk: Unix permissions, seteuid and RLIMIT_FSIZE");
    QFETCH(bool, diskFull);
    Records r;
    QVERIFY(r.recorder.start(kDay));
    QVERIFY(r.recorder.append(Reading(At(kDay, 12, 0, 0, 0), 1, {100, 200})));
    const QByteArray earlier = ReadFileBytes(r.file(kDay));

    Status written;
    QString failedFile = r.file(kDay);
    // Both restrictions end with their block, before the checks below read the files. The reply
    // needs two lines of 43 bytes, 86 in all, against the 10 bytes allowed, so it cannot fit.
    if (diskFull) {
        // The file may grow by a few bytes only: the reply is cut off there.
        FileSizeLimit full(rlim_t(earlier.size() + 10));
        written = r.recorder.append(Reading(At(kDay, 12, 0, 3, 0), 1, {100, 200}));
    } else {
        failedFile = r.file(kDay.addDays(1));
        // The new day needs a new file, and creating one takes write permission on the folder. A
        // reading of the same day would go to the file already open and would not fail.
        ReadOnlyFolder readOnly(r.folder);
        written = r.recorder.append(Reading(At(kDay.addDays(1), 0, 0, 0, 0), 1, {100}));
    }
    QVERIFY(!written);
    // The refusal has to name the file that failed, which is the next day's file in the folder
    // case.
    QVERIFY2(written.refusal().contains(QDir::toNativeSeparators(failedFile)), qPrintable(written.refusal()));
    QVERIFY(!r.recorder.recording());
    // Not a comparison for equality: on a full disk a piece of the cut reply may remain behind the
    // earlier lines.
    QVERIFY(ReadFileBytes(r.file(kDay)).startsWith(earlier));
    // Stopped: later replies write nothing.
    const QByteArray afterFailure = ReadFileBytes(r.file(kDay));
    QVERIFY(r.recorder.append(Reading(At(kDay, 12, 0, 6, 0), 1, {100})));
    QCOMPARE(ReadFileBytes(r.file(kDay)), afterFailure);
}

void TestRecorder::folderThatCannotBeMade()
{
    KX_UNIX_ONLY("an unwritable folder: Unix permission bits and seteuid");
    Records r;
    // The parent is locked while the record folder does not exist yet, so start() fails at making
    // the folder and the refusal names the folder instead of a file.
    ReadOnlyFolder readOnly(r.dir.path());
    Recorder& recorder = r.recorder;
    const QString& folder = r.folder;
    const Status started = recorder.start(kDay);
    QVERIFY(!started);
    QVERIFY(started.refusal().contains(QDir::toNativeSeparators(folder)));
    QVERIFY(!recorder.recording());
}

QTEST_GUILESS_MAIN(TestRecorder)
#include "test_recorder.moc"
