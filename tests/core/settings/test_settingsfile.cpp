/*
 * Checks how settings files are read, validated and replaced, and how the list of module addresses
 * is read and written. Reading is lenient: an unusable field gives way to a designed value or is
 * passed over, and the result records what was replaced or rejected so that a message can be
 * shown. Saving is strict: one bad box means that no line is produced. The parsers are run on
 * bytes in memory, while missing files, folders in place of files and failing writes use a
 * temporary folder made anew for each case.
 */
#include "core/common/atomicfile.h"
#include "core/settings/modulelist.h"
#include "core/settings/settingsfile.h"
#include "readonlyfolder.h"
#include "testfiles.h"
#include "unixonly.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

using namespace kx;

class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void moduleSettings_data();
    void moduleSettings();
    void commSettings_data();
    void commSettings();
    void missingFileUsesDesignedValuesSilently();
    void unreadableFileIsReported();
    void settingsLine();
    void moduleSave_data();
    void moduleSave();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void moduleList_data();
    void moduleList();
    void moduleListFile();
};

void TestSettingsFile::moduleSettings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<int>>("values"); // address, channels, sensors, modules
    // The number of fields replaced by their designed values, which are 1, 1, 40 and 1.
    QTest::addColumn<int>("replaced");
    QTest::newRow("designed") << QByteArray("1,1,40,1\r\n") << QList<int>{1, 1, 40, 1} << 0;
    QTest::newRow("largest") << QByteArray("250,10,160,1\r\n") << QList<int>{250, 10, 160, 1} << 0;
    QTest::newRow("LF only, no line end") << QByteArray("5,2,160,3") << QList<int>{5, 2, 160, 3} << 0;
    // No comma stands between 2 and 160, so line ends separate fields too, and the blank line adds
    // no empty field. A negative module count is kept.
    QTest::newRow("fields on lines, blanks around")
        << QByteArray(" 5 ,\r\n 2\r\n\r\n160 , -4\r\n") << QList<int>{5, 2, 160, -4} << 0;
    QTest::newRow("anything after four fields ignored")
        << QByteArray("7,3,20,2,junk,9\r\nmore\r\n") << QList<int>{7, 3, 20, 2} << 0;
    QTest::newRow("short") << QByteArray("5,2\r\n") << QList<int>{5, 2, 40, 1} << 2;
    QTest::newRow("empty") << QByteArray("") << QList<int>{1, 1, 40, 1} << 4;
    QTest::newRow("not numbers") << QByteArray("a,b,c,d\r\n") << QList<int>{1, 1, 40, 1} << 4;
    // 0, 11 and 161 lie just outside their ranges and are replaced; the module count is accepted,
    // which makes three.
    QTest::newRow("grid ranges") << QByteArray("0,11,161,1\r\n") << QList<int>{1, 1, 40, 1} << 3;
    QTest::newRow("address 251") << QByteArray("251,2,20,1\r\n") << QList<int>{1, 2, 20, 1} << 1;
    // A fraction in a file is replaced, while CheckModuleSettings cuts down a fraction typed into
    // a box.
    QTest::newRow("fraction") << QByteArray("1,2.5,20,1\r\n") << QList<int>{1, 1, 20, 1} << 1;
    QTest::newRow("module count past 16 bits") << QByteArray("1,2,20,40000\r\n") << QList<int>{1, 2, 20, 1} << 1;
    // The empty field keeps its place; were it skipped, 20 would be read as the channel count.
    QTest::newRow("empty field") << QByteArray("1,,20,1\r\n") << QList<int>{1, 1, 20, 1} << 1;
}

void TestSettingsFile::moduleSettings()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, values);
    QFETCH(int, replaced);
    const auto load = ParseModuleSettings(content);
    const ModuleSettings& m = load.values;
    // The extra parentheses keep the commas inside the braces from being read as macro arguments.
    QCOMPARE((QList<int>{m.DefaultAddress, m.ChannelCount, m.SensorsPerChannel, m.ModuleCount}), values);
    QCOMPARE(load.replaced.size(), replaced);
}

void TestSettingsFile::commSettings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("replaced");
    QTest::newRow("designed") << QByteArray("4,9600\r\n") << 4 << 9600 << 0;
    QTest::newRow("rate no row has") << QByteArray("12,38400\r\n") << 12 << 38400 << 0;
    QTest::newRow("port no row has") << QByteArray("30,9600\r\n") << 30 << 9600 << 0;
    QTest::newRow("baud 0") << QByteArray("3,0\r\n") << 3 << 9600 << 1;
    // The text is one field that is no number, so the port is replaced for that and the baud rate
    // because it is missing.
    QTest::newRow("garbage") << QByteArray("\x01\x02\xff") << 4 << 9600 << 2;
}

void TestSettingsFile::commSettings()
{
    QFETCH(QByteArray, content);
    QFETCH(int, port);
    QFETCH(int, baud);
    QFETCH(int, replaced);
    const auto load = ParseCommSettings(content);
    QCOMPARE(load.values.PortNumber, port);
    QCOMPARE(load.values.BaudRate, baud);
    QCOMPARE(load.replaced.size(), replaced);
}

void TestSettingsFile::missingFileUsesDesignedValuesSilently()
{
    QTemporaryDir dir;
    const auto load = LoadModuleSettings(dir.filePath(QStringLiteral("ModSet.set")));
    // A missing file is no fault, and the values are used without a message. A path that exists
    // but cannot be read, as in the next test, does need one.
    QVERIFY(!load.present);
    QVERIFY(!load.needsMessage());
    QCOMPARE(load.values.SensorsPerChannel, 40);
}

void TestSettingsFile::unreadableFileIsReported()
{
    QTemporaryDir dir;
    // A folder where the file should be: present, but no settings to read.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("comm.set")));
    const auto load = LoadCommSettings(dir.filePath(QStringLiteral("comm.set")));
    QVERIFY(load.needsMessage());
    // Both settings fall back, and the message has to name the value used in place of the unread
    // one, not just the file.
    QCOMPARE(load.replaced.size(), 2);
    const QString text = SettingsLoadMessage(QStringLiteral("comm.set"), load.reason, load.replaced);
    QVERIFY(text.contains(QStringLiteral("comm.set")));
    QVERIFY(text.contains(QStringLiteral("波特率：9600")));
}

void TestSettingsFile::settingsLine()
{
    QCOMPARE(SettingsLine({4, 9600}), QByteArray("4,9600\r\n"));
    QCOMPARE(SettingsLine({5, 2, 160, 1}), QByteArray("5,2,160,1\r\n"));
    QCOMPARE(SettingsLine({1, 1, 40, -1}), QByteArray("1,1,40,-1\r\n"));
    QCOMPARE(SettingsLine({-0.0}), QByteArray("0\r\n"));
}

void TestSettingsFile::moduleSave_data()
{
    QTest::addColumn<QStringList>("boxes"); // address, channels, sensors, modules
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("line"); // empty: nothing written
    const QString channels = QStringLiteral("模块通道数最大为1，最大为10，请检查后再保存");
    const QString address = QStringLiteral("设备地址最小值为1，最大为250，请检查后再保存");
    const QString sensors = QStringLiteral("一个通道最多接传感器数为160，最少为1，请检查后再保存");
    // The faults are collected instead of stopping at the first, and the channel count is reported
    // before the address although its box comes second.
    QTest::newRow("three faults in order") << QStringList{"251", "0", "161", "1"}
                                           << QStringList{channels, address, sensors} << QByteArray();
    QTest::newRow("largest accepted") << QStringList{"250", "10", "160", "1"} << QStringList{}
                                      << QByteArray("250,10,160,1\r\n");
    // The range is checked on the number as typed; cut down first, 10.9 would pass as 10.
    QTest::newRow("10.9 channels is above 10") << QStringList{"1", "10.9", "40", "1"} << QStringList{channels}
                                               << QByteArray();
    QTest::newRow("fractions cut down") << QStringList{"5", "2", "1.5", "3.9"} << QStringList{}
                                        << QByteArray("5,2,1,3\r\n");
    // Cutting goes toward minus infinity: -0.5 becomes -1, where dropping the fraction would give
    // 0.
    QTest::newRow("module count toward minus infinity") << QStringList{"5", "2", "160", "-0.5"} << QStringList{}
                                                        << QByteArray("5,2,160,-1\r\n");
    QTest::newRow("worked example") << QStringList{"5", "2", "160", "1"} << QStringList{}
                                    << QByteArray("5,2,160,1\r\n");
    QTest::newRow("channel box no number")
        << QStringList{"1", "", "40", "1"}
        << QStringList{QStringLiteral("“通道数”中的内容不是有效的数字，请检查后再保存")} << QByteArray();
    QTest::newRow("module box no number")
        << QStringList{"1", "1", "40", "abc"}
        << QStringList{QStringLiteral("“模块总数”中的内容不是有效的数字，请检查后再保存")} << QByteArray();
}

void TestSettingsFile::moduleSave()
{
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, line);
    const Result<QByteArray> save = CheckModuleSettings(boxes[0], boxes[1], boxes[2], boxes[3]);
    QCOMPARE(save.reasons(), messages);
    // Empty bytes stand for a refusal, so a row with messages also shows that no line was
    // produced.
    QCOMPARE(save.valueOr(QByteArray()), line);
}

void TestSettingsFile::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("read-only folder") << false;
    QTest::newRow("full disk") << true;
}

void TestSettingsFile::failedWriteKeepsOldFile()
{
    KX_UNIX_ONLY("an unwritable folder or a full disk: Unix permissions, seteuid and RLIMIT_FSIZE");
    QFETCH(bool, fullDisk);
    QTemporaryDir dir;
    // Other users get read and enter rights, which a temporary folder does not give them at first;
    // after a change of effective user the path could not be reached otherwise.
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther | QFile::ReadOther);
    const QString path = dir.filePath(QStringLiteral("ModSet.set"));
    QVERIFY(WriteFileBytes(path, "1,10,160,1\r\n"));

    Status written;
    // SIGXFSZ has to be ignored because its default action ends the process; when ignored, a write
    // past the limit fails with an error the code can report. The new line is 10 bytes long
    // against a limit of 4.
    if (fullDisk) {
#ifndef Q_OS_WIN
        // Files may grow to 4 bytes only: the write fails half way.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // The soft limit alone is lowered. The hard one stays, so the old value can be put back
        // without special rights.
        rlimit tiny = old;
        tiny.rlim_cur = 4;
        setrlimit(RLIMIT_FSIZE, &tiny);
        written = WriteFileReplacing(path, "5,2,20,1\r\n");
        // Put back before the checks run, since the limit holds for the whole process, including a
        // test log written to a file.
        setrlimit(RLIMIT_FSIZE, &old);
#endif
    } else {
        // Lives to the end of this block, so the checks below run after it is gone.
        ReadOnlyFolder readOnly(dir.path());
        written = WriteFileReplacing(path, "5,2,20,1\r\n");
    }
    QVERIFY(!written);
    QVERIFY(written.refusal().contains(QDir::toNativeSeparators(path)));
    QCOMPARE(ReadFileBytes(path), QByteArray("1,10,160,1\r\n"));
    // No half-written temporary file is left beside it either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ModSet.set")});
}

void TestSettingsFile::moduleList_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<int>>("addresses");
    QTest::addColumn<QStringList>("rejected");
    QTest::newRow("as written") << QByteArray("1,5,9\r\n") << QList<int>{1, 5, 9} << QStringList{};
    QTest::newRow("empty") << QByteArray("") << QList<int>{} << QStringList{};
    // Empty fields are skipped without being reported, unlike in the module settings, where one is
    // replaced and counted. 249 is still an address here, while 250 is rejected below.
    QTest::newRow("fields on lines, blanks, an empty field")
        << QByteArray(" 9 ,\r\n5,,\r\n249") << QList<int>{9, 5, 249} << QStringList{};
    QTest::newRow("each address once, in file order") << QByteArray("5,1,5,1\r\n") << QList<int>{5, 1}
                                                       << QStringList{};
    // Rejected fields keep their text and order, so the message can quote them, and the good
    // addresses between them are still used.
    QTest::newRow("no module address passed over")
        << QByteArray("0,3,250,4.5,x,-2,1000,7\r\n") << QList<int>{3, 7}
        << QStringList{"0", "250", "4.5", "x", "-2", "1000"};
}

void TestSettingsFile::moduleList()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, addresses);
    QFETCH(QStringList, rejected);
    const ModuleListLoad load = ParseModuleList(content);
    QCOMPARE(load.addresses, addresses);
    QCOMPARE(load.rejected, rejected);
    QCOMPARE(load.needsMessage(), !rejected.isEmpty());
    if (!rejected.isEmpty())
        QVERIFY(ModuleListLoadMessage(load).contains(rejected.join(QStringLiteral(", "))));
    // Written back, the usable addresses read the same.
    QCOMPARE(ParseModuleList(ModuleListLine(addresses)).addresses, addresses);
}

void TestSettingsFile::moduleListFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(ModuleListFileName()));
    const ModuleListLoad missing = LoadModuleList(path);
    QVERIFY(missing.addresses.isEmpty());
    QVERIFY(!missing.needsMessage());
    QCOMPARE(ModuleListLine({1, 5, 9}), QByteArray("1,5,9\r\n"));
    QVERIFY(WriteFileBytes(path, ModuleListLine({1, 5, 9})));
    QCOMPARE(LoadModuleList(path).addresses, (QList<int>{1, 5, 9}));
    // mkdir fails while a file has that name, so the file goes first; the folder then stands where
    // the list should be.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir(dir.path()).mkdir(QString::fromLatin1(ModuleListFileName())));
    const ModuleListLoad folder = LoadModuleList(path);
    QVERIFY(folder.addresses.isEmpty());
    QVERIFY(folder.needsMessage());
    QVERIFY(ModuleListLoadMessage(folder).contains(QStringLiteral("ModList.set")));
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settingsfile.moc"
