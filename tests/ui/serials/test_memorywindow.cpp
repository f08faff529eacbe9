/*
 * Runs the memory window against a simulated module in its own process, over a real serial port
 * object and link. Each window test starts a MemoryRig, queues the file choices and confirmations
 * it needs, runs an action and waits for its outcome. It then checks three sides: what the window
 * tells, which files were written, and which frames the simulator received. Expected serial
 * numbers come from the simulator's own listing, not from the window under test. Two tests need no
 * rig, since they call the channel parser and the conversion of an imported list directly.
 */
#include "core/serials/memoryimage.h"
#include "core/serials/serialcheck.h"
#include "fakedialogs.h"
#include "link/linkmaster.h"
#include "link/serialcommport.h"
#include "simprocess.h"
#include "testfiles.h"
#include "ui/acquisition/temperaturecycles.h"
#include "ui/serials/memorywindow.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kx;

namespace {

// Given to both the simulator and the port settings; the two ends must agree or no frame gets
// through.
constexpr int kBaud = 19200;
// The limit for one job in run(). A restore sends one request for each position, so it takes far
// longer than a backup.
constexpr int kJobMs = 60000;

// Stands in for the temperature cycles and counts how often the window stops them, so a test can
// tell a job that took the line from an action refused beforehand.
class CountingCycles : public TemperatureCycles {
public:
    void stopCycles() override { ++stops; }
    void paintFirstGroupRed() override { }
    int stops = 0;
};

// Answers the window's file choices in order; an empty answer cancels.
class ListedFiles : public MemoryFileChooser {
public:
    // Choices are taken from the front, one for each dialog, so a test queues them in the order
    // the window will ask. Once the list is used up, the dialog counts as cancelled.
    QString openBackup(const QString& title, const QString&) override
    {
        titles << title;
        return opens.isEmpty() ? QString() : opens.takeFirst();
    }
    QString saveDifferences(const QString&, const QString& fileName) override
    {
        suggested << fileName;
        return saves.isEmpty() ? QString() : saves.takeFirst();
    }
    QStringList opens;
    QStringList saves;
    QStringList titles;
    QStringList suggested;
};

// The simulated module's memory as commissioned: sensor N of a channel at
// position N ("ADDR CH N XX .. XX" of --list-serials).
MemoryImage SimMemory(const QStringList& simArgs, int positions)
{
    MemoryImage image;
    image.address = 1;
    image.taken = QDateTime::currentDateTime();
    for (const QString& line : SimProcess::listSerials(KX_SIM_PATH, simArgs)) {
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Eleven fields are the address, the channel, the position and eight bytes. Appending puts
        // position N at index N - 1, which holds as long as the listing runs through the positions
        // in order.
        if (f.size() >= 11 && f.at(0) == QLatin1String("1") && f.at(2).toInt() <= positions)
            image.channels[f.at(1).toInt()].append(f.mid(3, 8).join(QLatin1Char(' ')));
    }
    return image;
}

// A serial number of no sensor on the simulated line, with a good CRC-8.
QString NewSerial(int n)
{
    // The length of 7 is needed because the bytes contain zeros: without it the array would end
    // after 28 AB CD. The number n goes into the fourth byte, and the checksum is taken over all
    // seven before it is appended as the eighth.
    QByteArray bytes("\x28\xAB\xCD\x00\x00\x00\x00", 7);
    bytes[3] = char(n);
    bytes.append(char(OneWireCrc8(bytes)));
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// 15 bytes: address, 22, 0C, channel, position, eight serial bytes and two of CRC. The channel is
// thus at index 3 and the position at index 4.
bool IsWrite(const QByteArray& frame) { return frame.size() == 15 && frame.at(1) == 0x22 && frame.at(2) == 0x0C; }
// A read-back is an 8-byte request for a whole channel, with the channel at index 3 and the number
// of positions at index 5.
bool IsReadBack(const QByteArray& frame) { return frame.size() == 8 && frame.at(1) == 0x22 && frame.at(2) == 0x02; }

// The window on the simulator: its own folder, port and link, fake
// dialogs, file choices and cycles.
class MemoryRig {
public:
    // Returns false if the simulator does not start or the port does not open. No window exists
    // then, so a test must check the result before going on.
    bool start(const QStringList& simArgs, const QString& channels, int positions)
    {
        QString error;
        if (!sim.start(KX_SIM_PATH, dir.path(), 4, QStringList{"--baud", QString::number(kBaud)} + simArgs, &error)) {
            qWarning("the simulator did not start: %s", qPrintable(error));
            return false;
        }
        port.setCommPort(4);
        port.setSettings(QStringLiteral("%1,N,8,1").arg(kBaud));
        if (!port.setPortOpen(true))
            return false;
        // The last link is called when the window wants the imported list, so a test can fill
        // `imported` after start() and the window still sees it.
        MemoryWindowLinks links{
            link, cycles, dialogs, files, dir.path(), ModuleSettings{1, 10, 40, 1}, [this] { return imported; }};
        window = std::make_unique<MemoryWindow>(links, nullptr);
        setBoxes(QStringLiteral("1"), channels, QString::number(positions));
        return true;
    }

    // Finds the boxes by object name, which must match the names the window gives them.
    void setBoxes(const QString& address, const QString& channels, const QString& positions)
    {
        window->findChild<QLineEdit*>(QStringLiteral("txtMemAddress"))->setText(address);
        window->findChild<QLineEdit*>(QStringLiteral("txtMemChannels"))->setText(channels);
        window->findChild<QLineEdit*>(QStringLiteral("txtMemPositions"))->setText(positions);
    }
    void choose(const QString& combo, int index) { window->findChild<QComboBox*>(combo)->setCurrentIndex(index); }

    // Runs a button's action until its outcome is shown.
    [[nodiscard]] bool run(void (MemoryWindow::*action)())
    {
        // The spy is set up before the action, because an outcome may be shown before the action
        // returns. Only if none was shown yet does run() wait for the signal. Actions that are
        // declined or refused up front are called on the window directly in these tests.
        QSignalSpy shown(window.get(), &MemoryWindow::jobShown);
        (window.get()->*action)();
        return !shown.isEmpty() || shown.wait(kJobMs);
    }

    QString writeBackup(const QString& name, const MemoryImage& image)
    {
        const QString path = QDir(dir.path()).filePath(name);
        if (!WriteFileBytes(path, MemoryFileBytes(image)))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // A file that does not parse gives a warning and an empty image, so the comparison in the test
    // fails and the log says why.
    MemoryImage readBackup(const QString& path) const
    {
        const Result<MemoryImage> image = ParseMemoryFile(ReadFileBytes(path));
        if (!image)
            qWarning("%s", qPrintable(image.refusal()));
        return image.valueOr(MemoryImage{});
    }
    QList<QByteArray> writes() const
    {
        QList<QByteArray> frames;
        for (const QByteArray& f : sim.requests())
            if (IsWrite(f))
                frames << f;
        return frames;
    }

    // The order of the members matters. The port takes the folder's path, the link takes the port,
    // and the window uses all of them. Members are destroyed in reverse, so the window goes first
    // and the folder last.
    QTemporaryDir dir;
    SimProcess sim;
    SerialCommPort port{dir.path()};
    LinkMaster link{port};
    CountingCycles cycles;
    FakeDialogs dialogs;
    ListedFiles files;
    MemoryImage imported;
    std::unique_ptr<MemoryWindow> window;
};

// Pass the same arguments to start() and to SimMemory(), or the expected listing describes another
// module than the one running.
const QStringList kSim160{"--sensors", "160"};

} // namespace

class TestMemoryWindow : public QObject {
    Q_OBJECT
private slots:
    void channelsFromTheBox_data();
    void channelsFromTheBox();
    void importedListAsWritten();
    void backupOfTwoFullChannels();
    void restoreWritesVerifiesAndVerifyTellsDifferences();
    void restoreListsWritesRefusedOrUnansweredAfterTheRetry();
    void stopDuringRestoreWritesNothingMore();
    void compareFindsTheReplacedSensor();
    void faultsAreMessages();
};

void TestMemoryWindow::channelsFromTheBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("channels"); // empty: refused
    QTest::addColumn<QString>("again"); // as the box shows them
    QTest::newRow("range") << "1-10" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << "1-10";
    QTest::newRow("list and range") << "1,3,5-7" << QList<int>{1, 3, 5, 6, 7} << "1,3,5-7";
    // Ideographic and full-width commas separate like plain ones. 3, 1, 2, 3 is sorted, loses its
    // duplicate and is shown as the range 1-3.
    QTest::newRow("Chinese separators, unordered, twice") << " 3、1，2 ,3" << QList<int>{1, 2, 3} << "1-3";
    // The blanks around the tilde belong to the range 2 to 4, while the blanks before 9 separate a
    // new item.
    QTest::newRow("tilde and blanks") << "2 ~ 4  9" << QList<int>{2, 3, 4, 9} << "2-4,9";
    QTest::newRow("one") << "10" << QList<int>{10} << "10";
    // A backwards range is refused, not turned round.
    QTest::newRow("backwards") << "4-2" << QList<int>{} << "";
    QTest::newRow("beyond 10") << "9-11" << QList<int>{} << "";
    QTest::newRow("zero") << "0" << QList<int>{} << "";
    QTest::newRow("empty") << "" << QList<int>{} << "";
    QTest::newRow("words") << "全部" << QList<int>{} << "";
}

void TestMemoryWindow::channelsFromTheBox()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, channels);
    QFETCH(QString, again);
    // Address and positions are valid here, so a refusal can only come from the channel text and
    // must give exactly one reason.
    const Result<MemorySpan> span = ParseMemorySpan("1", text, "40");
    QCOMPARE(span.ok(), !channels.isEmpty());
    if (!span) {
        QCOMPARE(span.reasons(), QStringList{QStringLiteral("通道应为 1 到 10 的编号，如“1-10”或“1,3,5”。")});
        return;
    }
    QCOMPARE(span->channels, channels);
    QCOMPARE(ChannelListText(span->channels), again);
}

void TestMemoryWindow::importedListAsWritten()
{
    ImportedList list;
    // The entries count from 1. Entry 4 has only three groups and ends the list, so entry 5 is
    // dropped although it is well formed, and three positions remain.
    list.ImportedCount = 5;
    list.ImportedSerials[1] = QStringLiteral("28 ff 4c 1a 00 16 02 9b");
    list.ImportedSerials[2] = QStringLiteral("FF FF FF FF FF FF FF FF"); // a position left empty
    list.ImportedSerials[3] = QStringLiteral("28 03 07 00 00 00 00 5A");
    list.ImportedSerials[4] = QStringLiteral("28 03 07");                // the import ends here
    list.ImportedSerials[5] = QStringLiteral("28 03 0A 00 00 00 00 C4");
    const MemoryImage image = ImportedMemory(list, 3, 4, 160);
    QCOMPARE(image.address, 3);
    QCOMPARE(image.channels.keys(), QList<int>{4});
    // Lower case becomes upper case, and eight FF groups become an empty text that keeps its
    // place. Without it the serial of position 3 would move to position 2.
    QCOMPARE(image.channels.value(4), (QStringList{"28 FF 4C 1A 00 16 02 9B", "", "28 03 07 00 00 00 00 5A"}));
    // No further than the channel's positions; nothing imported, no channel.
    QCOMPARE(ImportedMemory(list, 3, 4, 1).channels.value(4).size(), 1);
    QVERIFY(ImportedMemory(ImportedList{}, 3, 4, 160).channels.isEmpty());
}

void TestMemoryWindow::backupOfTwoFullChannels()
{
    MemoryRig rig;
    QVERIFY(rig.start(kSim160, QStringLiteral("1-2"), 160));
    QVERIFY(rig.run(&MemoryWindow::backup));
    QCOMPARE(rig.cycles.stops, 1);

    // One file in backups/, named after the module and the time taken.
    const QString path = rig.window->lastBackup();
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(rig.dir.path()).filePath("backups"));
    QVERIFY2(QFileInfo(path).fileName().startsWith(QStringLiteral("模块1_序列号_")), qPrintable(path));
    QCOMPARE(QDir(rig.window->backupFolder()).entryList(QDir::Files).size(), 1); // no temporary left
    const MemoryImage file = rig.readBackup(path);
    const MemoryImage sim = SimMemory(kSim160, 160);
    QCOMPARE(file.address, 1);
    QCOMPARE(file.channels.keys(), (QList<int>{1, 2}));
    QCOMPARE(file.channels.value(1), sim.channels.value(1));
    QCOMPARE(file.channels.value(2), sim.channels.value(2));
    // Two read-backs of 160 positions, nothing else.
    const QList<QByteArray> requests = rig.sim.requests();
    // One request covers a whole channel, so two channels of 160 positions take two requests.
    QCOMPARE(requests.size(), 2);
    // The cast is needed where char is signed: there the byte for 160 reads as -96.
    QVERIFY(IsReadBack(requests.at(0)) && quint8(requests.at(0).at(5)) == 160);
    QCOMPARE(rig.dialogs.messages.size(), 1);
    QVERIFY(rig.dialogs.messages.at(0).text.startsWith(QStringLiteral("序列号备份保存成功")));
    QVERIFY(rig.window->results().contains(QStringLiteral("传感器：通道1 160 个，通道2 160 个")));
}

void TestMemoryWindow::restoreWritesVerifiesAndVerifyTellsDifferences()
{
    MemoryRig rig;
    QVERIFY(rig.start({}, QStringLiteral("1,2"), 20));
    const MemoryImage original = SimMemory({}, 20);
    // Starts as a copy, so the two files differ in exactly four positions. Index 6 is position 7#,
    // as the lists count from 0.
    MemoryImage changed = original;
    changed.channels[1].swapItemsAt(6, 7); // 7# and 8# swapped
    changed.channels[2][2] = NewSerial(3); // another sensor at 3#
    changed.channels[2][19] = QString(); // 20# emptied
    const QString originalPath = rig.writeBackup("original.csv", original);
    const QString changedPath = rig.writeBackup("changed.csv", changed);

    // Declined: nothing goes out.
    rig.files.opens << changedPath;
    rig.dialogs.confirmAnswers << false;
    // Called directly, since the declined question starts no job to wait for.
    rig.window->restore();
    QVERIFY(rig.sim.requests().isEmpty());
    QCOMPARE(rig.cycles.stops, 0);
    QVERIFY2(rig.dialogs.messages.last().text.contains(QStringLiteral("设备1 的通道1、2（每通道 20 个位置）")),
        qPrintable(rig.dialogs.messages.last().text));

    // Confirmed: 40 writes, then the read-back finds each of them.
    rig.files.opens << changedPath;
    rig.dialogs.clear();
    QVERIFY(rig.run(&MemoryWindow::restore));
    // Two channels of 20 positions. The emptied 20# is written as well; skipping it would leave
    // the old serial in the module.
    QCOMPARE(rig.writes().size(), 40);
    QCOMPARE(rig.dialogs.messages.size(), 1); // the question only
    QVERIFY(rig.window->differences().isEmpty());
    QVERIFY2(rig.window->results().contains(QStringLiteral("校验：相同 40 个，不同 0 个，缺少 0 个，多出 0 个")),
        qPrintable(rig.window->results().join('\n')));

    // Verify against the file restored: the same; against the old backup:
    // the swap, the replacement and the empty position, position by position.
    rig.files.opens << changedPath << originalPath;
    QVERIFY(rig.run(&MemoryWindow::verify));
    QVERIFY(rig.window->differences().isEmpty());
    QVERIFY(rig.run(&MemoryWindow::verify));
    // The module now holds the changed file, so the original supplies the expected side and the
    // read-back the actual side. A swap therefore gives two lines with the same two serials
    // crossed.
    const QStringList expected{
        QStringLiteral("通道1 7#：不同 应为 %1，实为 %2").arg(original.serialAt(1, 7), original.serialAt(1, 8)),
        QStringLiteral("通道1 8#：不同 应为 %1，实为 %2").arg(original.serialAt(1, 8), original.serialAt(1, 7)),
        QStringLiteral("通道2 3#：不同 应为 %1，实为 %2").arg(original.serialAt(2, 3), NewSerial(3)),
        QStringLiteral("通道2 20#：缺少 %1").arg(original.serialAt(2, 20)),
    };
    QCOMPARE(rig.window->differences(), expected);
    // 40 positions less the four changed leave 36. The emptied position counts as missing, not as
    // different.
    QVERIFY(rig.window->results().contains(QStringLiteral("校验：相同 36 个，不同 3 个，缺少 1 个，多出 0 个")));

    // Verify against the last imported list: only its channel and positions.
    rig.imported.address = 1;
    // The boxes still name channels 1 and 2 with 20 positions, but the list holds three positions
    // of channel 2. Only 3# among them was changed, so one difference is left.
    rig.imported.channels[2] = QStringList{original.serialAt(2, 1), original.serialAt(2, 2), original.serialAt(2, 3)};
    QVERIFY(rig.run(&MemoryWindow::verifyImported));
    QCOMPARE(rig.window->differences(), QStringList{expected.at(2)});
    QCOMPARE(rig.sim.requests().last().at(3), char(2)); // channel 2 read back alone
    // One restore and three verifies, each stopping the cycles once; the declined restore added
    // nothing.
    QCOMPARE(rig.cycles.stops, 4);
}

void TestMemoryWindow::restoreListsWritesRefusedOrUnansweredAfterTheRetry()
{
    // Writes counted from 1 with their retries: 3# goes unanswered twice,
    // 6# is refused twice, 9# goes unanswered once and then is stored.
    MemoryRig rig;
    // fc=34 is the function byte 0x22 in decimal. `after` is the number of such requests let
    // through first: writes 3 and 4 are 3# and its retry, 7 and 8 are 6# and its retry, and 11 is
    // the first try of 9#. The faults are used up before the read-back, which has the same
    // function byte.
    QVERIFY(rig.start({"--fault", "no-answer,fc=34,after=2,count=2", "--fault", "exception:4,fc=34,after=6,count=2",
                          "--fault", "no-answer,fc=34,after=10,count=1"},
        QStringLiteral("1"), 10));
    MemoryImage image = SimMemory({}, 10);
    // Every position gets a serial the simulator did not have, so an equal read-back proves that
    // the write was stored and is not a leftover.
    for (int k = 0; k < 10; ++k)
        image.channels[1][k] = NewSerial(k + 1);
    rig.files.opens << rig.writeBackup("new.csv", image);
    QVERIFY(rig.run(&MemoryWindow::restore));

    // Each position went out once, the failing ones twice, and no more.
    QMap<int, int> tries;
    for (const QByteArray& w : rig.writes())
        ++tries[w.at(4)];
    QCOMPARE(tries.value(3), 2);
    QCOMPARE(tries.value(6), 2);
    QCOMPARE(tries.value(9), 2);
    QCOMPARE(tries.value(1), 1);
    // Ten positions plus one retry each for 3#, 6# and 9#.
    QCOMPARE(rig.writes().size(), 13);

    // The module stored those writes all the same (only their answers were
    // lost or refused): the read-back says so, and finds nothing amiss.
    QCOMPARE(rig.window->differences(),
        (QStringList{QStringLiteral("通道1 3#：写入失败（已重试）超时；读回与备份相同"),
            QStringLiteral("通道1 6#：写入失败（已重试）异常应答 04 从站设备故障；读回与备份相同")}));
    QVERIFY(rig.window->results().contains(QStringLiteral("校验：相同 10 个，不同 0 个，缺少 0 个，多出 0 个")));
    // 9# counts as written because its retry was answered. The two failures stay listed even
    // though the read-back matches the file.
    QVERIFY(rig.window->results().contains(QStringLiteral("恢复：写入 8 个位置，失败 2 个")));
    QVERIFY(rig.dialogs.texts().last().contains(QStringLiteral("有 2 个位置写入失败")));
}

void TestMemoryWindow::stopDuringRestoreWritesNothingMore()
{
    MemoryRig rig;
    QVERIFY(rig.start(kSim160, QStringLiteral("1-2"), 160));
    MemoryImage image = SimMemory(kSim160, 160);
    // Reversing 160 different serials changes every position, so no write repeats what the module
    // already holds.
    std::reverse(image.channels[1].begin(), image.channels[1].end());
    rig.files.opens << rig.writeBackup("reversed.csv", image);
    int writesDone = 0;
    // The stop comes from inside the report of the 20th write, the moment at which the job would
    // go on to the next one.
    QObject::connect(&rig.window->job(), &MemoryJob::requestDone, [&](const LinkExchange& exchange) {
        if (IsWrite(exchange.request.frame) && ++writesDone == 20)
            rig.window->stop();
    });
    QVERIFY(rig.run(&MemoryWindow::restore));
    QCOMPARE(writesDone, 20);
    // Counted at the simulator as well: a 21st write already on its way would show up here and not
    // in the window's own count.
    QCOMPARE(rig.writes().size(), 20);
    for (const QByteArray& frame : rig.sim.requests())
        QVERIFY(!IsReadBack(frame)); // no verify after a stop
    QVERIFY2(rig.window->results().contains(QStringLiteral("恢复：写入 20 个位置，失败 0 个；已停止，其后未再写入。")),
        qPrintable(rig.window->results().join('\n')));
    QVERIFY(!rig.window->running());
}

void TestMemoryWindow::compareFindsTheReplacedSensor()
{
    MemoryRig rig;
    QVERIFY(rig.start({}, QStringLiteral("3"), 10));
    QVERIFY(rig.run(&MemoryWindow::backup));
    // Kept aside because lastBackup() will name the newer file after the second backup.
    const QString before = rig.window->lastBackup();
    const MemoryImage old = rig.readBackup(before);

    // The sensor at 7# of channel 3 is replaced.
    MemoryImage repaired = old;
    repaired.channels[3][6] = NewSerial(7);
    rig.files.opens << rig.writeBackup("repaired.csv", repaired);
    QVERIFY(rig.run(&MemoryWindow::restore));
    const QString line = QStringLiteral("通道3 7#：原 %1 → 现 %2").arg(old.serialAt(3, 7), NewSerial(7));

    // A backup and the module now.
    rig.choose("cboCompareWith", 1);
    // Comparing with the module asks for one file, while comparing two backups below takes two,
    // the older first.
    rig.files.opens << before;
    QVERIFY(rig.run(&MemoryWindow::compare));
    QVERIFY2(rig.window->differences() == QStringList{line}, qPrintable(rig.window->results().join(QLatin1Char(10))));

    // Two backups.
    QVERIFY(rig.run(&MemoryWindow::backup));
    rig.choose("cboCompareWith", 0);
    QVERIFY(rig.window->lastBackup() != before); // a backup of the same second keeps the first
    rig.files.opens << before << rig.window->lastBackup();
    QVERIFY(rig.run(&MemoryWindow::compare));
    QCOMPARE(rig.window->differences(), QStringList{line});
    // The new serial stands nowhere in the old backup, so the change counts as a replacement and
    // not as a move.
    QVERIFY(rig.window->results().contains(QStringLiteral("比较：更换 1 个，移动 0 个，新增 0 个，移除 0 个")));

    // The differences saved, UTF-8 with CR LF.
    const QString saved = QDir(rig.dir.path()).filePath("diff.txt");
    rig.files.saves << saved;
    rig.window->saveDifferences();
    QVERIFY(rig.files.suggested.last().startsWith(QStringLiteral("模块1_差异_")));
    const QString text = QString::fromUtf8(ReadFileBytes(saved));
    QVERIFY2(text.contains(line + QStringLiteral("\r\n")), qPrintable(text));
    QVERIFY(text.startsWith(QStringLiteral("比较 备份（")));
    QCOMPARE(rig.dialogs.texts().last(), QStringLiteral("差异保存成功"));
}

void TestMemoryWindow::faultsAreMessages()
{
    // Channel 2 never answers a read-back.
    MemoryRig rig;
    // Without a count the fault never runs out, so the retry on channel 2 fails as well.
    QVERIFY(rig.start({"--fault", "no-answer,fc=34,channel=2"}, QStringLiteral("1-2"), 10));

    // Boxes that hold no module, channel or position count: one message
    // naming each, and nothing sent.
    rig.setBoxes("0", "3-11", "161");
    rig.window->backup();
    QCOMPARE(rig.dialogs.texts(),
        QStringList{QStringLiteral("设备地址应为 1 到 249 的整数。\n"
                                   "通道应为 1 到 10 的编号，如“1-10”或“1,3,5”。\n"
                                   "每通道位置数应为 1 到 160 的整数。")});
    rig.setBoxes("1", "1-2", "10");

    // A file that is not a backup; one that holds none of the channels.
    rig.dialogs.clear();
    const QString notBackup = QDir(rig.dir.path()).filePath("list.txt");
    QVERIFY(WriteFileBytes(notBackup, "3\r\n\"28 FF 4C 1A 00 16 02 9B\"\r\n"));
    MemoryImage other;
    other.address = 1;
    other.taken = QDateTime::currentDateTime();
    other.channels[5] = QStringList{NewSerial(1)};
    rig.files.opens << notBackup << rig.writeBackup("channel5.csv", other)
                    << QDir(rig.dir.path()).filePath("missing.csv");
    // Three calls take the three queued files in turn, and each ends in one message before any
    // question or request.
    rig.window->restore();
    rig.window->restore();
    rig.window->restore();
    QCOMPARE(rig.dialogs.messages.size(), 3);
    QVERIFY2(rig.dialogs.texts().at(0).contains(QStringLiteral("这不是序列号备份文件：第 1 行")),
        qPrintable(rig.dialogs.texts().at(0)));
    QCOMPARE(rig.dialogs.texts().at(1), QStringLiteral("所选记录中没有通道1、2的序列号。"));
    QVERIFY(rig.dialogs.texts().at(2).startsWith(QStringLiteral("无法读取文件")));
    QVERIFY(rig.sim.requests().isEmpty());

    // A channel not read back (tried twice): told, and no backup saved.
    rig.dialogs.clear();
    // Channel 1 answers, but a backup with one channel missing would look complete later, so no
    // part of it is saved.
    QVERIFY(rig.run(&MemoryWindow::backup));
    QCOMPARE(rig.dialogs.messages.size(), 1);
    QVERIFY2(rig.dialogs.texts().at(0).startsWith(QStringLiteral("备份未完成，未保存。\n通道2 读回失败：")),
        qPrintable(rig.dialogs.texts().at(0)));
    QVERIFY(rig.window->lastBackup().isEmpty());
    QVERIFY(QDir(rig.window->backupFolder()).entryList(QDir::Files).isEmpty());

    // The port closed under a job: it ends there, told, with nothing saved.
    rig.setBoxes("1", "1,3", "160");
    rig.dialogs.clear();
    // Closes the port as soon as a request has been written, while its answer is still awaited.
    QObject::connect(&rig.window->job(), &MemoryJob::requestWritten, [&] { rig.port.setPortOpen(false); });
    QVERIFY(rig.run(&MemoryWindow::backup));
    QCOMPARE(rig.dialogs.texts(), QStringList{QStringLiteral("备份未完成，未保存。\n串口已关闭")});
    QVERIFY(QDir(rig.window->backupFolder()).entryList(QDir::Files).isEmpty());
    QVERIFY(!rig.window->running());

    // The port closed: a message, the cycles left alone, nothing sent.
    const int sent = rig.sim.requests().size();
    rig.dialogs.clear();
    const int stops = rig.cycles.stops;
    rig.window->backup();
    QCOMPARE(rig.dialogs.messages.size(), 1);
    QVERIFY(rig.dialogs.texts().at(0).startsWith(QStringLiteral("串口未打开")));
    QCOMPARE(rig.dialogs.messages.at(0).title, QStringLiteral("KX7300E多通道温度采集模块工具软件"));
    QCOMPARE(rig.cycles.stops, stops);
    QCOMPARE(rig.sim.requests().size(), sent);
}

QTEST_MAIN(TestMemoryWindow)
#include "test_memorywindow.moc"
