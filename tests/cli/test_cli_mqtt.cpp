// kx7300e-cli publishing to an MQTT broker: Debian's mosquitto on the
// loopback address, a subscriber (mosquitto_sub with a lasting session), the
// simulated module. Every channel read arrives with its values, also when the
// broker is stopped and started during the cycle; the bound of what is kept
// while it is away; the last will when the tool is gone.
#include "clirun.h"
#include "sensors.h"
#include "simprocess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kPort = 4;

// A port of the loopback address no one listens on now.
int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        return 0;
    }
    close(fd);
    return ntohs(address.sin_port);
}

QString Program(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name),
                                          {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin"});
}

// mosquitto on 127.0.0.1:port, keeping its sessions in `folder` across a
// restart.
class Broker {
public:
    Broker(const QString& folder, int port) : m_folder(folder), m_port(port) {}
    ~Broker() { stop(); }

    bool start()
    {
        const QString config = QDir(m_folder).filePath("mosquitto.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // Started as root, mosquitto would become the user mosquitto, who
        // may not write the sessions into this folder on its way out.
        file.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\npersistence true\n"
                                  "persistence_location %2/\nlog_dest stderr\n%3")
                       .arg(m_port).arg(m_folder, geteuid() == 0 ? QStringLiteral("user root\n") : QString())
                       .toUtf8());
        file.close();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->start(Program("mosquitto"), {"-c", config});
        QByteArray log;
        return QTest::qWaitFor([&] {
            log += m_process->readAll();
            return log.contains("running") || m_process->state() == QProcess::NotRunning;
        }, 10000) && m_process->state() == QProcess::Running;
    }
    void stop()
    {
        if (!m_process || m_process->state() == QProcess::NotRunning)
            return;
        m_process->terminate();
        if (!m_process->waitForFinished(5000))
            m_process->kill();
        m_process->waitForFinished(2000);
    }

private:
    QString m_folder;
    int m_port;
    std::unique_ptr<QProcess> m_process;
};

// mosquitto_sub on every topic under the prefix, QoS 1, with a session that
// outlasts a broker restart: "topic payload" lines.
class Subscriber {
public:
    explicit Subscriber(int port)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { m_out += m_process.readAllStandardOutput(); });
        // Line-buffered: its output is a pipe here.
        m_process.start(Program("stdbuf"), {"-oL", Program("mosquitto_sub"), "-h", "127.0.0.1", "-p", QString::number(port), "-t", "depot/#",
                                                   "-q", "1", "-c", "-i", "kx-test-subscriber", "-v", "-d"});
    }
    ~Subscriber()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    bool waitSubscribed() { return QTest::qWaitFor([this] { return m_out.contains("SUBACK"); }, 10000); }
    // The messages, debug lines left out.
    QList<QPair<QString, QByteArray>> messages() const
    {
        QList<QPair<QString, QByteArray>> list;
        for (const QByteArray& line : m_out.split('\n')) {
            if (!line.startsWith("depot/"))
                continue;
            const int blank = line.indexOf(' ');
            list.append({QString::fromUtf8(line.left(blank)), line.mid(blank + 1)});
        }
        return list;
    }
    int readings() const
    {
        int n = 0;
        for (const auto& message : messages())
            n += message.first.endsWith(QLatin1String("/status")) ? 0 : 1;
        return n;
    }

private:
    QProcess m_process;
    QByteArray m_out;
};

} // namespace

class TestCliMqtt : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyChannelReadArrivesThroughABrokerRestart();
    void readingsKeptWhileAwayAreBounded();
    void lastWillWhenTheToolIsGone();

private:
    QStringList readArgs(int every, int count, const QStringList& more = {}) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SimProcess> m_sim;
    int m_brokerPort = 0;
};

void TestCliMqtt::initTestCase()
{
    if (Program("mosquitto").isEmpty() || Program("mosquitto_sub").isEmpty() || Program("stdbuf").isEmpty())
        QFAIL("mosquitto and mosquitto_sub are missing: scripts/install-deps.sh installs them");
}

void TestCliMqtt::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_sim = std::make_unique<SimProcess>();
    QString error;
    QVERIFY2(m_sim->start(QStringLiteral(KX_SIM_PATH), m_dir->path(), kPort, {"--fixed", "--sensors", "40"}, &error),
             qPrintable(error));
    m_brokerPort = FreePort();
    QVERIFY(m_brokerPort > 0);
}

void TestCliMqtt::cleanup()
{
    m_sim.reset();
    m_dir.reset();
}

QStringList TestCliMqtt::readArgs(int every, int count, const QStringList& more) const
{
    QStringList args{"read", "--port", QStringLiteral("COM%1").arg(kPort), "--every", QString::number(every),
                     "--mqtt", QStringLiteral("mqtt://127.0.0.1:%1").arg(m_brokerPort), "--topic", "depot",
                     "--format", "json"};
    if (count > 0)
        args << "--count" << QString::number(count);
    return args + more;
}

void TestCliMqtt::everyChannelReadArrivesThroughABrokerRestart()
{
    constexpr int kPasses = 6;
    Broker broker(m_dir->path(), m_brokerPort);
    QVERIFY(broker.start());
    Subscriber subscriber(m_brokerPort);
    QVERIFY(subscriber.waitSubscribed());

    CliRun cli(m_dir->path());
    cli.start(readArgs(1, kPasses, {"--channels", "1-10", "--sensors", "40"}));
    QVERIFY2(QTest::qWaitFor([&] { return subscriber.readings() >= 10; }, 20000), cli.report());

    // The broker goes away for a pass or more and comes back.
    broker.stop();
    QVERIFY2(cli.waitForError("lost"), cli.report());
    const int printed = int(cli.lines().size());
    QVERIFY2(cli.waitForOutput([&](const QByteArray&) { return cli.lines().size() >= printed + 10; }), cli.report());
    QVERIFY(broker.start());
    QVERIFY2(cli.finish(60000), cli.report());
    QVERIFY2(cli.exitCode() == 0, cli.report());
    QVERIFY2(cli.err().contains("connected;"), cli.report());

    // Every channel read of every pass, with its values (a reading may come
    // twice: QoS 1 is at least once).
    QMap<QString, QJsonObject> received;
    QVERIFY2(QTest::qWaitFor([&] {
        received.clear();
        for (const auto& [topic, payload] : subscriber.messages()) {
            const QJsonObject o = QJsonDocument::fromJson(payload).object();
            if (!topic.endsWith(QLatin1String("/status")))
                received.insert(QStringLiteral("%1 %2").arg(o.value("pass").toInt()).arg(topic), o);
        }
        return received.size() >= kPasses * 10;
    }, 20000), qPrintable(QStringLiteral("%1 of %2 received: %3").arg(received.size()).arg(kPasses * 10)
                              .arg(QStringList(received.keys()).join(QLatin1Char(',')))));
    for (int pass = 1; pass <= kPasses; ++pass) {
        for (int channel = 1; channel <= 10; ++channel) {
            const QString key = QStringLiteral("%1 depot/1/%2").arg(pass).arg(channel);
            QVERIFY2(received.contains(key), qPrintable(key));
            const QJsonObject o = received.value(key);
            QCOMPARE(o.value("channel").toInt(), channel);
            QCOMPARE(o.value("verdict").toString(), QStringLiteral("正常"));
            const QJsonArray temperatures = o.value("temperatures").toArray();
            QCOMPARE(temperatures.size(), 40);
            for (int k = 0; k < 40; ++k)
                QCOMPARE(qRound(temperatures.at(k).toDouble() * 100), kxsim::fixedTemperature(1, channel, k + 1));
        }
    }
    // The tool said it was going.
    QVERIFY(QTest::qWaitFor([&] {
        const auto messages = subscriber.messages();
        return !messages.isEmpty() && messages.last() == qMakePair(QStringLiteral("depot/status"), QByteArray(R"({"online":false})"));
    }, 5000));
}

void TestCliMqtt::readingsKeptWhileAwayAreBounded()
{
    // No broker at all: 2 passes of 3 channels, 2 kept, the oldest 4 dropped.
    CliRun cli(m_dir->path());
    QVERIFY(cli.run(readArgs(1, 2, {"--channels", "1-3", "--sensors", "2", "--keep", "2"})));
    QVERIFY2(cli.exitCode() == 6, cli.report());
    QVERIFY2(cli.err().contains("not reached"), cli.report());
    QVERIFY2(cli.err().contains("2 reading(s) not delivered to the MQTT broker, 4 dropped while it was away"),
             cli.report());
    QCOMPARE(cli.lines().size(), 6); // stdout has them all
}

void TestCliMqtt::lastWillWhenTheToolIsGone()
{
    Broker broker(m_dir->path(), m_brokerPort);
    QVERIFY(broker.start());
    Subscriber subscriber(m_brokerPort);
    QVERIFY(subscriber.waitSubscribed());
    CliRun cli(m_dir->path());
    cli.start(readArgs(1, 0, {"--channels", "1", "--sensors", "2"}));
    QVERIFY2(QTest::qWaitFor([&] { return subscriber.readings() >= 1; }, 20000), cli.report());
    QCOMPARE(subscriber.messages().first(), qMakePair(QStringLiteral("depot/status"), QByteArray(R"({"online":true})")));
    cli.signal(SIGKILL);
    QVERIFY(QTest::qWaitFor([&] {
        return subscriber.messages().last() == qMakePair(QStringLiteral("depot/status"), QByteArray(R"({"online":false})"));
    }, 10000));
}

QTEST_GUILESS_MAIN(TestCliMqtt)
#include "test_cli_mqtt.moc"
