// The record file of the temperatures, written while the tool reads the
// simulated module with fixed temperatures.
#include "readonlyfolder.h"
#include "sensors.h"
#include "simtool.h"
#include "testfiles.h"
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/data/dataviews.h"
#include "ui/shell/texts.h"
#include "unixonly.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QTest>

#include <memory>

using namespace kx;

namespace {

constexpr int kSensors = 4;
constexpr int kStepMs = 125;
const QByteArray kStart = "\xEF\xBB\xBF" "时间,设备地址,通道,传感器,温度,状态\r\n";
// Marks given to the simulator: sensor 3 of channel 2 is off the bus,
// sensor 2 of channel 3 is not recognised.
const QStringList kSimArgs{"--fixed",        "--sensors", QString::number(kSensors), "--not-wired", "2:3",
                           "--not-recognised", "3:2"};

// The lines of one reply of `channel` recorded at `time`, as the module
// simulated with --fixed answers.
QByteArray Lines(const QDateTime& time, int channel)
{
    // A channel that did not answer: one line with its verdict.
    if (channel < 0)
        return time.toString("yyyy-MM-ddTHH:mm:ss.zzz").toLatin1() + ",1," + QByteArray::number(-channel) + ",,,"
            + QStringLiteral("超时").toUtf8() + "\r\n";
    QByteArray lines;
    for (int s = 1; s <= kSensors; ++s) {
        QByteArray value = QByteArray::number(kxsim::fixedTemperature(1, channel, s) / 100.0, 'f', 2) + ",正常";
        if (channel == 2 && s == 3)
            value = ",未接线";
        if (channel == 3 && s == 2)
            value = ",未识别";
        lines += time.toString("yyyy-MM-ddTHH:mm:ss.zzz").toLatin1() + ",1," + QByteArray::number(channel) + ","
                 + QByteArray::number(s) + "," + value + "\r\n";
    }
    return lines;
}

// The tool on the simulated module, three channels of four sensors, with a
// clock that starts at `start` and goes on by 125 ms at each look.
struct Rig {
    SimTool line{"1,3,4,1", 9600};
    std::shared_ptr<QDateTime> clock = std::make_shared<QDateTime>();

    bool start(const QDateTime& first, const QStringList& simArgs = {})
    {
        if (!line.start(kSimArgs + simArgs))
            return false;
        OpenTheWayThrough(line.tool.folder());
        *clock = first;
        line.tool.window().dataViews()->setClock([clock = clock] {
            const QDateTime now = *clock;
            *clock = clock->addMSecs(kStepMs);
            return now;
        });
        return true;
    }
    QCheckBox* chkRecord() { return line.tool.window().findChild<QCheckBox*>("chkRecord"); }
    QString records() const { return QDir(line.tool.folder()).filePath("records"); }
    QString file(const QDate& day) const { return QDir(records()).filePath(day.toString("yyyy-MM-dd") + ".csv"); }
    // Every record file, by name.
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> found;
        for (const QString& name : QDir(records()).entryList({"*.csv"}, QDir::Files))
            found[name] = ReadFileBytes(QDir(records()).filePath(name));
        return found;
    }
};

// The files a recording started at `start` holds after replies of these
// channels, one clock step apart.
QMap<QString, QByteArray> Expected(const QDateTime& start, const QList<int>& channels)
{
    QMap<QString, QByteArray> files;
    files[start.date().toString("yyyy-MM-dd") + ".csv"] = kStart;
    for (int i = 0; i < channels.size(); ++i) {
        const QDateTime time = start.addMSecs(qint64(kStepMs) * (i + 1));
        QByteArray& file = files[time.date().toString("yyyy-MM-dd") + ".csv"];
        if (file.isEmpty())
            file = kStart;
        file += Lines(time, channels.at(i));
    }
    return files;
}

const QDateTime kNoon(QDate(2026, 12, 15), QTime(12, 1, 33, 250));
const QDateTime kBeforeMidnight(QDate(2026, 12, 15), QTime(23, 59, 59, 500));

} // namespace

class TestRecordingSim : public QObject {
    Q_OBJECT
private slots:
    void twoPassesExactBytes_data();
    void twoPassesExactBytes();
    void folderThatCannotBeWritten();
};

void TestRecordingSim::twoPassesExactBytes_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QList<int>>("channels"); // the replies decoded, in order (-n: channel n did not answer)
    QTest::newRow("one day") << kNoon << QStringList{} << QList<int>{1, 2, 3, 1, 2, 3};
    // The first reply after midnight opens the new day's file, with its header.
    QTest::newRow("across midnight") << kBeforeMidnight << QStringList{} << QList<int>{1, 2, 3, 1, 2, 3};
    QTest::newRow("a channel that does not answer writes its verdict")
        << kNoon << QStringList{"--fault", "no-answer,fc=3,channel=2,count=1"} << QList<int>{1, -2, 3, 1, 2, 3};
}

void TestRecordingSim::twoPassesExactBytes()
{
    QFETCH(QDateTime, start);
    QFETCH(QStringList, simArgs);
    QFETCH(QList<int>, channels);
    Rig rig;
    QVERIFY(rig.start(start, simArgs));
    rig.chkRecord()->click();
    QVERIFY(rig.chkRecord()->isChecked());
    QVERIFY(rig.line.tool.click("cmdOnceDo1"));
    QVERIFY(rig.line.tool.click("cmdOnceDo1"));
    QCOMPARE(rig.line.sim.requests().size(), 6);
    QCOMPARE(rig.files(), Expected(start, channels));
    QVERIFY(rig.line.tool.dialogs.messages.isEmpty());

    // Unchecked, the file stays as it is.
    rig.chkRecord()->click();
    QVERIFY(rig.line.tool.click("cmdOnceDo1"));
    QCOMPARE(rig.files(), Expected(start, channels));
}

// The second pass crosses midnight, and the new day's file cannot be made:
// one message, the box unchecked, the earlier lines whole, and the reads go on.
void TestRecordingSim::folderThatCannotBeWritten()
{
    KX_UNIX_ONLY("an unwritable folder: Unix permission bits and seteuid");
    Rig rig;
    QVERIFY(rig.start(kBeforeMidnight));
    rig.chkRecord()->click();
    QVERIFY(rig.line.tool.click("cmdOnceDo1"));
    const QMap<QString, QByteArray> firstPass = Expected(kBeforeMidnight, {1, 2, 3});
    QCOMPARE(rig.files(), firstPass);
    // The message waits for the end of the pass: its box must not hold
    // the pass up half-way.
    int shownDuringThePass = -1;
    QObject::connect(rig.line.tool.window().acquisition(), &AcquisitionController::passFinished,
                     rig.line.tool.window().acquisition(),
                     [&] { shownDuringThePass = int(rig.line.tool.dialogs.messages.size()); });
    {
        ReadOnlyFolder readOnly(rig.records());
        QVERIFY(rig.line.tool.click("cmdOnceDo1"));
        QTRY_COMPARE(rig.line.tool.dialogs.messages.size(), 1);
    }
    QCOMPARE(shownDuringThePass, 0);
    const FakeDialogs::Shown message = rig.line.tool.dialogs.messages.first();
    QCOMPARE(message.title, AppTitle());
    QVERIFY2(message.text.contains(QDir::toNativeSeparators(rig.file(kBeforeMidnight.date().addDays(1)))),
             qPrintable(message.text));
    QVERIFY(!rig.chkRecord()->isChecked());
    QCOMPARE(rig.files(), firstPass);
    // The pass read every channel, and the next one runs and writes nothing.
    QCOMPARE(rig.line.sim.requests().size(), 6);
    QCOMPARE(rig.line.tool.box("txtValue3(3)")->text(), QString("10") + QLocale::system().decimalPoint() + "41");
    QVERIFY(rig.line.tool.click("cmdOnceDo1"));
    QCOMPARE(rig.line.sim.requests().size(), 9);
    QCOMPARE(rig.files(), firstPass);
    QCOMPARE(rig.line.tool.dialogs.messages.size(), 1);
}

QTEST_MAIN(TestRecordingSim)
#include "test_recording_sim.moc"
