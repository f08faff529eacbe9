// The parts of kx7300e-cli that decide without a line: its command line, the
// setup from a settings folder, the broker's address, and the lines it
// prints and publishes for a channel read.
#include "cli/cliargs.h"
#include "cli/console.h"
#include "cli/mqttpublisher.h"
#include "cli/readingformat.h"
#include "cli/session.h"
#include "cli/stopsignals.h"
#include "core/protocol/crc16.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace kx;
using namespace kx::cli;

namespace {

// Splits at blanks and drops empty parts, so "" becomes an empty list, which is what the "no
// command" row needs. An argument that itself holds a blank cannot be written this way; the tests
// that pass a folder path therefore build their list by hand.
QStringList Args(const char* line)
{
    return QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A failed QVERIFY returns from this helper only: the test is marked failed, yet its caller goes
// on to the next line. The file is opened without the text flag, so "\r\n" reaches the disk as
// written, and it is closed when `file` goes out of scope.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A temperature reply of these registers, as the module sends it.
QByteArray TemperatureReply(quint8 address, const QList<quint16>& registers)
{
    // The third byte counts the data bytes, two for each register, and has to fit in one byte.
    // Registers follow high byte first: 2369 is 0x0941 and is sent as 09 41. The CRC goes on last
    // because it covers all that stands before it.
    QByteArray reply;
    reply.append(char(address)).append(char(3)).append(char(2 * registers.size()));
    for (quint16 r : registers)
        reply.append(char(r >> 8)).append(char(r & 0xFF));
    return WithCrc(reply);
}

// The good read that the format tests start from. A test for a failure changes the verdict or the
// end of this one and leaves the rest, so what differs in the output comes from that change alone.
ChannelRead AnsweredRead(const QList<quint16>& registers)
{
    ChannelRead read;
    read.pass = 3;
    read.address = 5;
    read.channel = 4;
    // Taken from the registers, so that the number of sensors asked for and the length of the
    // reply agree.
    read.sensors = int(registers.size());
    // The 250 ms are there on purpose: both the JSON and the CSV test compare the time to the
    // millisecond.
    read.time = QDateTime(QDate(2026, 12, 15), QTime(12, 1, 33, 250));
    read.exchange.end = RequestEnd::Answered;
    read.exchange.reply.bytes = TemperatureReply(5, registers);
    read.exchange.reply.verdict.status = ReplyStatus::Ok;
    read.exchange.reply.elapsedMs = 52;
    return read;
}

} // namespace

// Qt Test runs each private slot as a test, apart from those ending in _data, which fill the table
// for the slot of the same name. That slot then runs once for each row, so a new case is usually
// just a new row.
class TestCliParts : public QObject {
    Q_OBJECT
private slots:
    void refusedArguments_data();
    void refusedArguments();
    void acceptedArguments();
    void numberLists_data();
    void numberLists();
    void setupFromTheSettingsFolder();
    void brokerAddresses_data();
    void brokerAddresses();
    void jsonLineOfAnAnsweredChannel();
    void jsonLineOfAFailedChannel();
    void csvLinesAreTheRecordsColumns();
    void stopSignalsComeThroughTheEventLoop();
};

// `says` is only a piece of the expected refusal, long enough to tell it from other reasons.
// Rewording a message in the parser means changing its row here.
void TestCliParts::refusedArguments_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("says");
    QTest::newRow("no command") << "" << "no command given";
    QTest::newRow("unknown command") << "frob" << "unknown command 'frob'";
    QTest::newRow("unknown option") << "read --colour" << "unknown option --colour";
    QTest::newRow("option of another command") << "scan --every 2" << "scan does not take --every";
    // The option comes before the command is known, so whether the two fit together can only be
    // decided once the whole line has been read.
    QTest::newRow("option before the command") << "--every 2 scan" << "scan does not take --every";
    QTest::newRow("value missing") << "read --port" << "--port needs a value";
    QTest::newRow("given twice") << "read --address 1 --address 2" << "--address given twice";
    QTest::newRow("address 0") << "read --address 0" << "--address takes a whole number from 1 to 249";
    // 250 is the first number above the upper bound, as 0 in the row before is the first below the
    // lower one.
    QTest::newRow("wildcard address") << "read --address 250" << "from 1 to 249";
    QTest::newRow("address not a number") << "read --address five" << "not 'five'";
    QTest::newRow("sensors 161") << "read --sensors 161" << "--sensors takes a whole number from 1 to 160";
    QTest::newRow("channel 11") << "read --channels 1-11" << "--channels takes numbers from 1 to 10";
    QTest::newRow("reversed range") << "backup x --channels 5-3" << "--channels takes numbers";
    // 2-4 is a proper range within 1 to 10. It is refused by a rule of read itself, whose channels
    // have to start at 1.
    QTest::newRow("read from channel 2") << "read --channels 2-4" << "read takes --channels 1-N";
    QTest::newRow("search two ranges") << "search --channels 1-2,5" << "one range of channels";
    QTest::newRow("every too short") << "read --every 0.01" << "--every takes seconds from 0.1";
    QTest::newRow("count without every") << "read --count 3" << "--count needs --every";
    QTest::newRow("address and modules") << "read --address 1 --modules 2,3" << "exclude each other";
    QTest::newRow("format") << "read --format xml" << "--format is csv or json";
    QTest::newRow("topic without broker") << "read --topic a/b" << "--topic needs --mqtt";
    QTest::newRow("topic wildcard") << "read --mqtt mqtt://h --topic a/#" << "--topic takes a topic";
    QTest::newRow("backup without file") << "backup" << "backup needs a file";
    QTest::newRow("compare one file") << "compare a" << "compare needs two files";
    QTest::newRow("stray argument") << "read extra" << "unexpected argument extra";
    // The refusal names both values, since it is their order that is wrong and not either number
    // alone.
    QTest::newRow("scan range reversed") << "scan --first 9 --last 3" << "--first 9 is above --last 3";
    QTest::newRow("flag with a value") << "restore f --yes=1" << "--yes takes no value";
}

void TestCliParts::refusedArguments()
{
    QFETCH(QString, line);
    QFETCH(QString, says);
    // The byte array from toUtf8() is a temporary that lives until the end of this statement, long
    // enough for Args to copy from the pointer. Keeping the pointer in a variable of its own would
    // leave it dangling.
    const Result<Options> options = ParseArguments(Args(line.toUtf8().constData()));
    QVERIFY(!options);
    QVERIFY2(options.refusal().contains(says), qPrintable(options.refusal()));
}

void TestCliParts::acceptedArguments()
{
    const Result<Options> read = ParseArguments(
        Args("--settings /s read --port COM3 --modules 9,1,5-6 --channels 1-4 --sensors 160 --every 2.5 --count 3 "
             "--format json --mqtt mqtt://h:1884 --topic depot/north --keep 50"));
    QVERIFY2(read, qPrintable(read.refusal()));
    QCOMPARE(read->command, Command::Read);
    QCOMPARE(read->settings, QStringLiteral("/s"));
    QCOMPARE(read->port, QStringLiteral("COM3"));
    // The list was given as 9,1,5-6: the range is spread out and the numbers come back in
    // ascending order.
    QCOMPARE(read->modules, (QList<int>{1, 5, 6, 9}));
    QCOMPARE(read->channels, (QList<int>{1, 2, 3, 4}));
    QCOMPARE(read->sensors, 160);
    QCOMPARE(read->everySeconds, 2.5);
    QCOMPARE(read->count, 3);
    QCOMPARE(read->format, Format::Json);
    QCOMPARE(read->topic, QStringLiteral("depot/north"));
    QCOMPARE(read->keep, 50);

    const Result<Options> compare = ParseArguments(Args("compare a.csv b.csv"));
    QVERIFY(compare);
    QCOMPARE(compare->files, (QStringList{"a.csv", "b.csv"}));
    // The form --name=value is taken like two separate arguments. Channels 3,1 also show that
    // verify is not bound to the 1-N rule of read, and that they are sorted here too.
    const Result<Options> equals = ParseArguments(Args("verify f --address=7 --channels=3,1"));
    QVERIFY(equals);
    QCOMPARE(equals->address, 7);
    QCOMPARE(equals->channels, (QList<int>{1, 3}));
    // Help and version need nothing else, whatever follows.
    QVERIFY(ParseArguments(Args("backup --help"))->help);
    QVERIFY(ParseArguments(Args("--version"))->version);
}

void TestCliParts::numberLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("list"); // empty: refused
    QTest::newRow("one") << "3" << QList<int>{3};
    QTest::newRow("range") << "1-4" << QList<int>{1, 2, 3, 4};
    // 7, then 2 and 3 from the range, then 3 again: sorted and with the second 3 dropped, this
    // leaves 2,3,7.
    QTest::newRow("list and range, sorted, each once") << "7,2-3,3" << QList<int>{2, 3, 7};
    QTest::newRow("blanks") << " 1 - 2 " << QList<int>{1, 2};
    QTest::newRow("below") << "0-2" << QList<int>{};
    // The range begins inside the bounds, but the list is refused as a whole and not cut down to
    // 9,10.
    QTest::newRow("above") << "9-11" << QList<int>{};
    QTest::newRow("empty part") << "1,,2" << QList<int>{};
    QTest::newRow("two dashes") << "1-2-3" << QList<int>{};
    QTest::newRow("not a number") << "a" << QList<int>{};
}

void TestCliParts::numberLists()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, list);
    const Result<QList<int>> parsed = ParseNumberList(text, 1, 10, QStringLiteral("--channels"));
    // One comparison serves both kinds of row: parsing has to succeed exactly when the row expects
    // numbers. The value is read only after success.
    QCOMPARE(parsed.ok(), !list.isEmpty());
    if (parsed)
        QCOMPARE(*parsed, list);
}

void TestCliParts::setupFromTheSettingsFolder()
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("comm.set"), "7,19200\r\n");
    // The first three numbers come back below as address 5, channels 1 to 3 and 12 sensors.
    WriteFile(dir.filePath("ModSet.set"), "5,3,12,1\r\n");
    WriteFile(dir.filePath("ModList.set"), "5,9\r\n");
    Console console(true);

    // Parsing is given a ready list, so a blank in the temporary path does no harm. The result is
    // dereferenced unchecked, which relies on these arguments being accepted.
    const Result<LineSetup> fromFiles = ResolveSetup(*ParseArguments({"--settings", dir.path(), "read"}), console, true);
    QVERIFY2(fromFiles, qPrintable(fromFiles.refusal()));
    QCOMPARE(fromFiles->commPort, 7);
    QCOMPARE(fromFiles->baud, 19200);
    QCOMPARE(fromFiles->address, 5);
    QCOMPARE(fromFiles->modules, (QList<int>{5, 9}));
    // The 3 in ModSet.set is a number of channels, not a channel: it becomes the list 1,2,3.
    QCOMPARE(fromFiles->channels, (QList<int>{1, 2, 3}));
    QCOMPARE(fromFiles->sensors, 12);
    QCOMPARE(fromFiles->linkFolder, QDir(dir.path()).absolutePath());

    // Options win over the files; --address names one module, not the list.
#ifdef Q_OS_WIN
    const QString device = QStringLiteral("\\\\.\\COM12"); // \\.\COM12, as Windows names a port above COM9
#else
    const QString device = QStringLiteral("/dev/ttyUSB1");
#endif
    const Result<LineSetup> given = ResolveSetup(
        *ParseArguments({"--settings", dir.path(), "read", "--port", device, "--baud", "4800", "--address",
                         "2", "--channels", "1-2", "--sensors", "40"}),
        console, true);
    QVERIFY(given);
    // A device path carries no COM number of its own here, so commPort is 0 and `device` holds the
    // path as given. The 7 from comm.set must not show through.
    QCOMPARE(given->commPort, 0);
    QCOMPARE(given->device, device);
    QCOMPARE(given->baud, 4800);
    QCOMPARE(given->modules, (QList<int>{2}));
    QCOMPARE(given->channels, (QList<int>{1, 2}));
    QCOMPARE(given->sensors, 40);

    // Without a folder: the designed values, and a port must be given.
    const Result<LineSetup> bare = ResolveSetup(*ParseArguments({"read", "--port", "com12"}), console, true);
    QVERIFY(bare);
    // The port was written "com12" in small letters and is still understood as COM12.
    QCOMPARE(bare->commPort, 12);
    QCOMPARE(bare->baud, 9600);
    QCOMPARE(bare->modules, (QList<int>{1}));
    QCOMPARE(bare->channels, (QList<int>{1}));
    QCOMPARE(bare->sensors, 40);
    const Result<LineSetup> noPort = ResolveSetup(*ParseArguments({"read"}), console, true);
    QVERIFY(!noPort);
    QVERIFY(noPort.refusal().contains("no port"));
    // The folder is never created. A settings folder named but absent is refused, instead of
    // falling back to the designed values.
    const Result<LineSetup> noFolder =
        ResolveSetup(*ParseArguments({"--settings", dir.filePath("absent"), "read"}), console, true);
    QVERIFY(!noFolder);
    QVERIFY(noFolder.refusal().contains("is no folder"));
}

void TestCliParts::brokerAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host"); // empty: refused
    QTest::addColumn<int>("port");
    QTest::newRow("host and port") << "mqtt://127.0.0.1:18830" << "127.0.0.1" << 18830;
    QTest::newRow("default port") << "mqtt://broker.local" << "broker.local" << 1883;
    // A lone slash after the port is accepted, while the row "a path" with /x is refused.
    QTest::newRow("trailing slash") << "mqtt://h:1/" << "h" << 1;
    QTest::newRow("other scheme") << "http://h:1883" << "" << 0;
    QTest::newRow("no scheme") << "h:1883" << "" << 0;
    QTest::newRow("a path") << "mqtt://h/x" << "" << 0;
    QTest::newRow("user") << "mqtt://u@h" << "" << 0;
}

void TestCliParts::brokerAddresses()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    QFETCH(int, port);
    const Result<BrokerAddress> broker = ParseBrokerUrl(url);
    // An empty host in the row means refused, so success and a host have to go together; the port
    // of such a row is not looked at.
    QCOMPARE(broker.ok(), !host.isEmpty());
    if (broker) {
        QCOMPARE(broker->host, host);
        QCOMPARE(broker->port, port);
    }
}

void TestCliParts::jsonLineOfAnAnsweredChannel()
{
    // 23.69, not wired, not recognised, -0.02, no valid reading
    const ChannelRead read = AnsweredRead({2369, 0xBAD2, 0xB492, 65534, 0xFFFF});
    const QByteArray line = JsonLine(read);
    // A reader takes one object per line, so a line break inside it would cut the record in two.
    QVERIFY(!line.contains('\n'));
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, line.constData());
    QCOMPARE(object.value("pass").toInt(), 3);
    QCOMPARE(object.value("address").toInt(), 5);
    QCOMPARE(object.value("channel").toInt(), 4);
    QCOMPARE(object.value("ok").toBool(), true);
    QCOMPARE(object.value("verdict").toString(), QStringLiteral("正常"));
    QCOMPARE(object.value("elapsed_ms").toInt(), 52);
    QCOMPARE(QDateTime::fromString(object.value("time").toString(), Qt::ISODateWithMs), read.time);
    // Compared as text, because parsing would hide a number printed with a long tail of digits.
    // Registers are signed hundredths: 2369 gives 23.69, and 65534 is -2 in 16 bits, so -0.02. The
    // three special values become null, which keeps each sensor at its place.
    QVERIFY2(line.contains("\"temperatures\":[23.69,null,null,-0.02,null]"), line.constData());
    QCOMPARE(object.value("statuses").toArray(),
             (QJsonArray{"正常", "未接线", "未识别", "正常", "无读数"}));
}

void TestCliParts::jsonLineOfAFailedChannel()
{
    ChannelRead read = AnsweredRead({2369});
    // The reply still holds a readable register; the verdict alone has to keep its value out of
    // the line.
    read.exchange.reply.verdict.status = ReplyStatus::CrcError;
    QJsonObject object = QJsonDocument::fromJson(JsonLine(read)).object();
    QCOMPARE(object.value("ok").toBool(), false);
    QCOMPARE(object.value("verdict").toString(), QStringLiteral("CRC 校验错误"));
    QVERIFY(object.value("temperatures").toArray().isEmpty());
    QVERIFY(object.value("statuses").toArray().isEmpty());

    // The CRC verdict and the 52 ms are still set from before. The lost port has to win over both:
    // its own verdict text, and no elapsed time.
    read.exchange.end = RequestEnd::Lost;
    object = QJsonDocument::fromJson(JsonLine(read)).object();
    QCOMPARE(object.value("verdict").toString(), QStringLiteral("port lost"));
    QVERIFY(!object.contains("elapsed_ms"));
}

void TestCliParts::csvLinesAreTheRecordsColumns()
{
    QCOMPARE(CsvHeader(), QByteArray("时间,设备地址,通道,传感器,温度,状态\n"));
    ChannelRead read = AnsweredRead({2369, 0xBAD2});
    // One line for each sensor, numbered from 1. A sensor without a reading keeps its line, with
    // the temperature left empty and the reason in the last column.
    QCOMPARE(CsvLines(read), QByteArray("2026-12-15T12:01:33.250,5,4,1,23.69,正常\n"
                                        "2026-12-15T12:01:33.250,5,4,2,,未接线\n"));
    // A failed read gives no lines at all, although the registers are still in the reply.
    read.exchange.reply.verdict.status = ReplyStatus::Timeout;
    QVERIFY(CsvLines(read).isEmpty());
}

// SIGINT and then SIGTERM each come as one signal of the event loop, in
// order and counted; the first stays the first.
void TestCliParts::stopSignalsComeThroughTheEventLoop()
{
#ifdef Q_OS_WIN
    QSKIP("Ctrl+C and Ctrl+Break go to every program on the console, the one running the tests too");
#else
    // This has to exist before the first raise: by default SIGINT would end the test program.
    StopSignals stops;
    QSignalSpy received(&stops, &StopSignals::received);
    std::raise(SIGINT);
    // Waiting here before the second raise fixes the order of the two. The wait also needs the
    // signal to come from the event loop, since it does not count one emitted before it began.
    QVERIFY(received.wait(5000));
    std::raise(SIGTERM);
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 5000);
    QCOMPARE(received.at(0), (QVariantList{SIGINT, 1}));
    // The second value is the running count, which lets a receiver tell a repeated request from
    // the first.
    QCOMPARE(received.at(1), (QVariantList{SIGTERM, 2}));
    QCOMPARE(stops.first(), SIGINT);
#endif
}

// No window is needed, but the stop signals need the event loop of a core application.
QTEST_GUILESS_MAIN(TestCliParts)
#include "test_cliparts.moc"
