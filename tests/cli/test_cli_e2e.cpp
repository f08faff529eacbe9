// kx7300e-cli end to end: the program against the simulated module on a
// pseudo-terminal, as a script runs it: every command, refused arguments, a
// missing port, a silent module, an unplug during read --every, and SIGINT
// and SIGTERM.
#include "clirun.h"
#include "sensors.h"
#include "simprocess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The simulator is started on this number and line() builds COM4 from it. The literal COM4 and the
// "4,9600" settings content in the tests have to change along with it.
constexpr int kPort = 4;

// The text a reading must have: the simulator's fixed value is in hundredths, so 2345 becomes
// "23.45". Positions count from 1.
QString Temperature(int address, int channel, int position)
{
    return QString::number(kxsim::fixedTemperature(address, channel, position) / 100.0, 'f', 2);
}

// Text that does not parse, such as a line cut short, gives an empty object, which is why callers
// test isEmpty() to tell whole lines.
QJsonObject Json(const QByteArray& line)
{
    return QJsonDocument::fromJson(line).object();
}

// The backup files a folder holds.
QStringList Backups(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files);
}

} // namespace

// Each test, and each data row of a test, runs between its own init() and cleanup(), so it starts
// with an empty folder and no simulator running. A test that needs the module calls startSim()
// first and then runs the program through CliRun, mostly with line() adding the port.
class TestCliE2e : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readPrintsTheRecordsColumnsOrJson_data();
    void readPrintsTheRecordsColumnsOrJson();
    void silentModuleIsPassedOver();
    void refusedArguments_data();
    void refusedArguments();
    void missingPort_data();
    void missingPort();
    void helpForEveryCommand();
    void portsListsTheFoldersLinks();
    void scanAddressAndSearch();
    void backupVerifyRestoreCompare();
    void defaultsFromTheSettingsFolder();
    void unplugDuringReadEvery();
    void signalEndsAfterTheRequestOnTheLine_data();
    void signalEndsAfterTheRequestOnTheLine();

private:
    bool startSim(const QStringList& args);
    // Puts the port right after the command: {"read", "--modules", "1"} becomes read --port COM4
    // --modules 1. The command must come first and the list must not be empty.
    QStringList line(const QStringList& args) const
    {
        return QStringList{args.first(), QStringLiteral("--port"), QStringLiteral("COM%1").arg(kPort)} + args.mid(1);
    }

    // Handed to the simulator and used as the working folder of most runs, so relative names such
    // as b.csv land in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SimProcess> m_sim;
};

void TestCliE2e::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Only the object is made here; the process starts in startSim(), with the modules the test
    // asks for.
    m_sim = std::make_unique<SimProcess>();
}

void TestCliE2e::cleanup()
{
    // The simulator goes before the folder it was started with, since QTemporaryDir deletes the
    // folder and its content.
    m_sim.reset();
    m_dir.reset();
}

// Gives a bool instead of checking inside, because QVERIFY returns without a value and would leave
// only this helper. The caller's QVERIFY(startSim(...)) ends the test itself.
bool TestCliE2e::startSim(const QStringList& args)
{
    // A test may call this twice to swap the module, as the backup test does; the earlier
    // simulator has to end first because both use the same port number.
    m_sim->stop();
    QString error;
    if (!m_sim->start(QStringLiteral(KX_SIM_PATH), m_dir->path(), kPort, args, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return true;
}

void TestCliE2e::readPrintsTheRecordsColumnsOrJson_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << "csv";
    QTest::newRow("json") << "json";
}

void TestCliE2e::readPrintsTheRecordsColumnsOrJson()
{
    QFETCH(QString, format);
    QVERIFY(startSim({"--module", "1", "--module", "5", "--fixed", "--sensors", "12"}));
    CliRun cli(m_dir->path());
    QVERIFY(cli.run(line({"read", "--modules", "5,1", "--channels", "1-3", "--sensors", "12", "--format", format})));
    QVERIFY2(cli.exitCode() == 0, cli.report());

    // Every sensor of every channel of both modules, with its value.
    QSet<QString> seen;
    const QList<QByteArray> lines = cli.lines();
    if (format == QLatin1String("csv")) {
        QCOMPARE(lines.value(0), QByteArray("时间,设备地址,通道,传感器,温度,状态"));
        // The heading plus 2 modules x 3 channels x 12 sensors: 73 lines.
        QCOMPARE(lines.size(), 1 + 2 * 3 * 12);
        for (const QByteArray& l : lines.mid(1)) {
            const QStringList f = QString::fromUtf8(l).split(QLatin1Char(','));
            QCOMPARE(f.size(), 6);
            const int address = f[1].toInt(), channel = f[2].toInt(), sensor = f[3].toInt();
            QCOMPARE(f[4], Temperature(address, channel, sensor));
            QCOMPARE(f[5], QStringLiteral("正常"));
            seen.insert(QStringLiteral("%1/%2/%3").arg(address).arg(channel).arg(sensor));
        }
    } else {
        // JSON has one line per module and channel, 6 here, each with its 12 temperatures in an
        // array.
        QCOMPARE(lines.size(), 2 * 3);
        for (const QByteArray& l : lines) {
            const QJsonObject o = Json(l);
            QVERIFY2(o.value("ok").toBool(), l.constData());
            const int address = o.value("address").toInt(), channel = o.value("channel").toInt();
            const QJsonArray temperatures = o.value("temperatures").toArray();
            QCOMPARE(temperatures.size(), 12);
            for (int k = 0; k < 12; ++k) {
                // Compared as text with two decimals, so the binary rounding of a JSON number does
                // not matter. Index 0 holds sensor 1.
                QCOMPARE(QString::number(temperatures.at(k).toDouble(), 'f', 2), Temperature(address, channel, k + 1));
                seen.insert(QStringLiteral("%1/%2/%3").arg(address).arg(channel).arg(k + 1));
            }
        }
    }
    // The number of readings is checked above, so 72 different keys also mean that no sensor came
    // twice in place of another.
    QCOMPARE(seen.size(), 2 * 3 * 12);
}

void TestCliE2e::silentModuleIsPassedOver()
{
    QVERIFY(startSim({"--module", "1", "--fixed", "--sensors", "4"}));
    CliRun cli(m_dir->path());
    QVERIFY(cli.run(line({"read", "--modules", "1,7", "--channels", "1-3", "--sensors", "4", "--format", "json"})));
    // Code 4 although module 1 was read in full: one module without an answer is enough for it.
    QVERIFY2(cli.exitCode() == 4, cli.report());
    QVERIFY2(cli.err().contains("module 7 does not answer"), cli.report());
    QVERIFY2(cli.err().contains("module 7 channel 1: 超时"), cli.report());
    // Module 1 read whole; module 7 asked once, then passed over.
    const QList<QByteArray> lines = cli.lines();
    // Three channels of module 1 and a single line for module 7, although three channels were
    // asked of it too.
    QCOMPARE(lines.size(), 3 + 1);
    for (int i = 0; i < 3; ++i)
        QVERIFY(Json(lines.at(i)).value("ok").toBool());
    const QJsonObject silent = Json(lines.at(3));
    QCOMPARE(silent.value("address").toInt(), 7);
    QCOMPARE(silent.value("verdict").toString(), QStringLiteral("超时"));
    int toSeven = 0;
    // A request starts with the module's address. The cast keeps the comparison right for
    // addresses above 127 where char is signed.
    for (const QByteArray& request : m_sim->requests())
        toSeven += quint8(request.at(0)) == 7 ? 1 : 0;
    QCOMPARE(toSeven, 1);
}

void TestCliE2e::refusedArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    QTest::newRow("unknown command") << QStringList{"frob"} << "unknown command 'frob'";
    // The test's folder is new and holds no comm.set, so there is no default port to fall back on.
    QTest::newRow("no port") << QStringList{"read"} << "no port: give --port";
    QTest::newRow("bad channels") << QStringList{"read", "--port", "COM4", "--channels", "0-3"} << "--channels takes";
    QTest::newRow("restore without --yes") << QStringList{"restore", "f.csv", "--port", "COM4"} << "add --yes";
    QTest::newRow("broker url") << QStringList{"read", "--port", "COM4", "--mqtt", "tcp://h"} << "--mqtt takes mqtt://";
    QTest::newRow("settings folder missing") << QStringList{"read", "--settings", "absent"} << "is no folder";
}

void TestCliE2e::refusedArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    CliRun cli(m_dir->path());
    QVERIFY(cli.run(args));
    // No simulator is started for this test. Code 2, not the 3 that missingPort() expects, shows
    // that the arguments are judged before the port is opened.
    QVERIFY2(cli.exitCode() == 2, cli.report());
    QVERIFY2(cli.err().contains(says), cli.report());
    // The message belongs on stderr alone; a script that reads stdout must get nothing from a
    // refused call.
    QVERIFY(cli.out().isEmpty());
}

void TestCliE2e::missingPort_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("device path") << "dev/ttyNothing";
    QTest::newRow("COMn without a device") << "COM200";
}

void TestCliE2e::missingPort()
{
    QFETCH(QString, port);
    // backup gets "." as its target so that its arguments are complete and the port is what it
    // fails on.
    for (const QStringList& args : {QStringList{"read"}, QStringList{"scan"}, QStringList{"backup", "."}}) {
        CliRun cli(m_dir->path());
        QVERIFY(cli.run(args + QStringList{"--port", port}));
        QVERIFY2(cli.exitCode() == 3, cli.report());
        // The message must name the port as it was typed, be it a path or a COM name.
        QVERIFY2(cli.err().contains("cannot open the port " + port), cli.report());
    }
}

void TestCliE2e::helpForEveryCommand()
{
    // The list is kept by hand: a new command is covered only once it is added here.
    for (const char* command : {"ports", "read", "scan", "address", "search", "backup", "verify", "restore", "compare"}) {
        CliRun cli;
        QVERIFY(cli.run({command, "--help"}));
        QCOMPARE(cli.exitCode(), 0);
        // The command's name is part of the expected start, so the general help does not pass for
        // a command's own.
        QVERIFY2(cli.out().startsWith(QByteArray("Usage: kx7300e-cli ") + command), cli.report());
        QVERIFY(cli.out().contains("Exit codes:"));
    }
    CliRun help;
    QVERIFY(help.run({"--help"}));
    QVERIFY(help.out().contains("130  interrupted"));
    CliRun version;
    QVERIFY(version.run({"--version"}));
    QCOMPARE(version.exitCode(), 0);
    QVERIFY(version.out().startsWith("kx7300e-cli 1."));
}

void TestCliE2e::portsListsTheFoldersLinks()
{
    QVERIFY(startSim({}));
    // No working folder is given, so the link can be found only through --settings.
    CliRun cli;
    QVERIFY(cli.run({"ports", "--settings", m_dir->path()}));
    QVERIFY2(cli.exitCode() == 0, cli.report());
#ifdef Q_OS_WIN
    const QByteArray row = "COM4\tCOM4\t"; // Windows' own COM4, as the system lists it
#else
    const QByteArray row = "COM4\t" + QDir(m_dir->path()).filePath("dev/COM4").toUtf8() + "\t";
#endif
    QVERIFY2(cli.out().contains(row), cli.report());
}

void TestCliE2e::scanAddressAndSearch()
{
    // Two modules at 3 and 5; the third option takes one sensor off channel 3 of module 5, which
    // is why the search below counts 39 of 40 there.
    QVERIFY(startSim({"--module", "3", "--module", "5", "--not-wired", "5:3:7"}));
    // One call and its result: out must equal stdout to the byte, while err need only occur
    // somewhere in stderr.
    struct Case {
        QStringList args;
        int code;
        QByteArray out;
        QString err;
    };
    // The codes tell the outcomes apart: 0 for found as configured, 1 for a count that differs
    // from the configured one, 4 for no answer. The address command prints only 3, although module
    // 5 is on the line too.
    const QList<Case> cases{
        {{"scan", "--first", "1", "--last", "6"}, 0, "3\n5\n", "2 module(s) found"},
        {{"scan", "--first", "6", "--last", "8"}, 4, "", "no module answered at 6 to 8"},
        {{"address"}, 0, "3\n", ""},
        {{"search", "--address", "5", "--channels", "2-3"}, 1, "2,40\n3,39\n", "通道3 发现 39 个，设定 40 个"},
        {{"search", "--address", "3", "--channels", "1", "--format", "json"}, 0,
         "{\"address\":3,\"channel\":1,\"configured\":40,\"found\":40}\n", ""},
        {{"search", "--address", "9"}, 4, "", "no answer: 超时"},
    };
    for (const Case& c : cases) {
        CliRun cli(m_dir->path());
        QVERIFY(cli.run(line(c.args)));
        QVERIFY2(cli.exitCode() == c.code, c.args.join(' ').toUtf8() + "\n" + cli.report());
        QCOMPARE(cli.out(), c.out);
        QVERIFY2(cli.err().contains(c.err), cli.report());
    }
}

void TestCliE2e::backupVerifyRestoreCompare()
{
    const QString backups = m_dir->filePath("backups");
    QVERIFY(QDir().mkpath(backups));
    // Runs one command and gives the ended run back for a look at its output, or null when it did
    // not end or its code is not the expected one; the report then goes to the log. QVERIFY on the
    // result thus checks the exit code. compare works on two files and takes no port, so it does
    // not go through line().
    const auto run = [&](const QStringList& args, int code) {
        auto cli = std::make_unique<CliRun>(m_dir->path());
        const bool ended = cli->run(args.first() == QLatin1String("compare") ? args : line(args));
        if (!ended || cli->exitCode() != code)
            qWarning("%s: %s", qPrintable(args.join(' ')), cli->report().constData());
        return ended && cli->exitCode() == code ? std::move(cli) : nullptr;
    };

    // The module as installed: a backup into the folder, checked against it.
    QVERIFY(startSim({"--sensors", "20", "--seed", "1"}));
    auto backup = run({"backup", backups, "--channels", "1-2", "--sensors", "20"}, 0);
    QVERIFY(backup);
    QCOMPARE(Backups(backups).size(), 1);
    // Given a folder, backup chooses the file name itself; the test takes it from the folder and
    // checks that stdout names the same path.
    const QString planned = backups + "/" + Backups(backups).first();
    QCOMPARE(backup->out(), planned.toUtf8() + '\n');
    QVERIFY(!backup->err().contains('\r')); // no progress bar: stderr is no terminal
    QFile file(planned);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> fileLines = file.readAll().split('\n');
    // The split is at '\n' only, so the '\r' of the file's CRLF line ends stays on each line.
    QCOMPARE(fileLines.value(0), QByteArray("KX7300E 序列号备份\r"));
    QCOMPARE(fileLines.value(1), QByteArray("设备地址,1\r"));
    // 4 lines besides the 40 positions, and the empty piece after the last line end: 45.
    QCOMPARE(fileLines.size(), 4 + 2 * 20 + 1);
    auto same = run({"verify", planned}, 0);
    QVERIFY(same);
    QVERIFY(same->out().isEmpty());

    // Other sensors in the module: verify lists every position, restore
    // puts the planned ones back and verifies them.
    // A write request is 15 bytes, 16 ms at 9600 baud: the module answers
    // only once it has had the whole request off the line.
    QVERIFY(startSim({"--sensors", "20", "--seed", "2", "--answer-delay", "30"}));
    // A target that names a file is used as it is, unlike the folder above.
    const QString now = m_dir->filePath("now.csv");
    QVERIFY(run({"backup", now, "--channels", "1-2", "--sensors", "20"}, 0));
    auto differs = run({"verify", planned}, 1);
    QVERIFY(differs);
    // The other seed puts a different sensor at each of the 40 positions, so each gets a line.
    // This must be checked before restore, which rewrites the module.
    QCOMPARE(differs->lines().size(), 2 * 20);
    QVERIFY(differs->lines().first().startsWith("通道1 1#：不同 应为 28 "));
    // The same 40 differences, found from the two files alone.
    auto changes = run({"compare", planned, now}, 1);
    QVERIFY(changes);
    QCOMPARE(changes->lines().size(), 2 * 20);
    QVERIFY(run({"compare", planned, planned}, 0));
    auto restored = run({"restore", planned, "--yes"}, 0);
    QVERIFY(restored);
    QVERIFY(restored->err().contains("40 position(s) written"));
    // A separate run reads the module again, so the result does not rest on what restore says
    // about its own check.
    QVERIFY(run({"verify", planned}, 0));

    // Only some channels; a file that is no backup.
    QVERIFY(run({"verify", planned, "--channels", "2"}, 0));
    QFile bad(m_dir->filePath("bad.csv"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a backup\n");
    bad.close();
    // Code 5 stands for a file that cannot be used: here one with other content, below one that
    // does not exist.
    QVERIFY(run({"verify", bad.fileName()}, 5));
    QVERIFY(run({"compare", planned, m_dir->filePath("absent.csv")}, 5));
}

void TestCliE2e::defaultsFromTheSettingsFolder()
{
    QVERIFY(startSim({"--module", "5", "--fixed", "--sensors", "3"}));
    // comm.set gives port 4 at 9600 baud; ModSet.set begins with address 5, 2 channels and 3
    // sensors, the numbers the checks below expect back.
    for (const auto& [name, content] : {std::pair{"comm.set", QByteArray("4,9600\r\n")},
                                        std::pair{"ModSet.set", QByteArray("5,2,3,1\r\n")}}) {
        // The file is local to the loop, so it is closed and its content written out before the
        // program starts.
        QFile file(m_dir->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    CliRun cli;
    // Neither line() nor a working folder is used: port, address, channels and sensors can come
    // only from the settings folder.
    QVERIFY(cli.run({"read", "--settings", m_dir->path(), "--format", "json"}));
    QVERIFY2(cli.exitCode() == 0, cli.report());
    const QList<QByteArray> lines = cli.lines();
    QCOMPARE(lines.size(), 2);
    for (int ch = 1; ch <= 2; ++ch) {
        const QJsonObject o = Json(lines.at(ch - 1));
        QCOMPARE(o.value("address").toInt(), 5);
        QCOMPARE(o.value("channel").toInt(), ch);
        QCOMPARE(o.value("temperatures").toArray().size(), 3);
    }
}

void TestCliE2e::unplugDuringReadEvery()
{
    QVERIFY(startSim({"--fixed", "--sensors", "4", "--unplug-every", "1.2:700"}));
    CliRun cli(m_dir->path());
    QVERIFY(cli.run(line({"read", "--channels", "1-2", "--sensors", "4", "--every", "0.25", "--count", "16",
                          "--format", "json"}), 60000));
    // Channels went unread (4); the port away at the very end is 3.
    const bool awayAtEnd = cli.err().contains("pass 16: the port is away");
    QVERIFY2(cli.exitCode() == (awayAtEnd ? 3 : 4), cli.report());
    QVERIFY2(cli.err().contains("was lost"), cli.report());
    QVERIFY2(cli.err().contains("the port is back on"), cli.report());
    // Passes while the port was away are named; the reading goes on after them.
    int firstAway = 0;
    // Finds the lowest pass that met no port. The colon after the number keeps "pass 1:" from
    // matching "pass 11:".
    for (int pass = 1; pass <= 16 && firstAway == 0; ++pass) {
        if (cli.err().contains(QStringLiteral("pass %1: the port is away").arg(pass)))
            firstAway = pass;
    }
    QVERIFY2(firstAway > 0, cli.report());
    int readAfter = 0;
    for (const QByteArray& l : cli.lines()) {
        const QJsonObject o = Json(l);
        QVERIFY2(!o.isEmpty(), l.constData());
        // Counts only good readings of passes after the first one lost, so those from before the
        // unplug prove nothing here.
        if (o.value("pass").toInt() > firstAway && o.value("ok").toBool())
            ++readAfter;
    }
    // A pass reads 2 channels, so one whole pass or two partly read ones are enough.
    QVERIFY2(readAfter >= 2, cli.report());
}

void TestCliE2e::signalEndsAfterTheRequestOnTheLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("code");
    // There is no --count, so the reading does not come to an end before the signal. Ten channels
    // of 160 sensors likewise keep the backup busy long enough.
    const QStringList read{"read", "--channels", "1-10", "--sensors", "160", "--every", "0.2", "--format", "json"};
    const QStringList backup{"backup", "b.csv", "--channels", "1-10", "--sensors", "160"};
    // The codes follow the shell's convention of 128 plus the signal number: SIGINT is 2, giving
    // 130, and SIGTERM is 15, giving 143.
    QTest::newRow("read --every, SIGINT") << read << SIGINT << 130;
    QTest::newRow("read --every, SIGTERM") << read << SIGTERM << 143;
    QTest::newRow("backup, SIGINT") << backup << SIGINT << 130;
}

void TestCliE2e::signalEndsAfterTheRequestOnTheLine()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no signals: Ctrl+C and Ctrl+Break reach only programs sharing a console");
#else
    QFETCH(QStringList, args);
    QFETCH(int, signalNumber);
    QFETCH(int, code);
    QVERIFY(startSim({"--fixed", "--sensors", "160"}));
    CliRun cli(m_dir->path());
    cli.start(line(args));
    // A 160-register reply takes a third of a second at 9600 baud: the
    // signal comes while requests are still to go.
    QVERIFY(m_sim->waitForReplies(2, 20000));
    const int requestsBefore = int(m_sim->requests().size());
    cli.signal(signalNumber);
    QVERIFY2(cli.finish(10000), cli.report());
    // CliRun::exitCode() gives -1 for a process the signal itself ended, so 130 or 143 means the
    // program caught it and left on its own.
    QVERIFY2(cli.exitCode() == code, cli.report());
    // At most the request on the line went out after the signal, and its
    // reply was waited for: the simulator answered every request.
    const QList<QByteArray> requests = m_sim->requests();
    // One more is allowed because a request may go out between the count and the signal.
    QVERIFY2(requests.size() <= requestsBefore + 1, cli.report());
    QVERIFY(m_sim->waitForReplies(int(requests.size()), 5000));
    for (const QByteArray& l : cli.lines())
        QVERIFY2(!Json(l).isEmpty(), l.constData()); // only whole lines
    // An interrupted backup must not leave a file under the target name that could be taken for a
    // whole one. The read rows never name this file.
    QVERIFY(!QFile::exists(m_dir->filePath("b.csv")));
#endif
}

// Makes a QCoreApplication, so no display is needed, yet there is an event loop for the process
// signals and waits of CliRun.
QTEST_GUILESS_MAIN(TestCliE2e)
#include "test_cli_e2e.moc"
