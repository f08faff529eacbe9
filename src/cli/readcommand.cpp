/*
 * Reads temperatures pass by pass and gives out each channel's result as JSON, CSV or MQTT
 * messages. start() opens the line, connects the pass and calls startPass(); channelRead() handles
 * each result, and passEnded() either arms m_next for another pass or calls wrapUp(). The counts
 * of failed channels and missed passes add up over the whole run and help settle the exit code.
 * wrapUp() lets the publisher close before it calls finish().
 */
#include "cli/readcommand.h"

#include "core/protocol/linetiming.h"

namespace kx::cli {

namespace {
// How long the end waits for the broker to take what is kept.
constexpr int kBrokerCloseMs = 5000;
constexpr quint8 kReadFunction = 3;
constexpr quint8 kFirstSensor = 1;
} // namespace

void ReadCommand::start()
{
    // Parsed before the line is opened, so a bad URL ends the run without touching the port.
    std::optional<BrokerAddress> broker;
    if (!m_options.mqtt.isEmpty()) {
        const Result<BrokerAddress> parsed = ParseBrokerUrl(m_options.mqtt);
        if (!parsed) {
            m_console.error(parsed.refusal());
            return finish(ExitUsage);
        }
        broker = *parsed;
    }
    if (!openLine())
        return;
    if (broker) {
        m_publisher = std::make_unique<MqttPublisher>(*broker, m_options.topic + QStringLiteral("/status"),
                                                      m_options.keep);
        connect(m_publisher.get(), &MqttPublisher::note, this, [this](const QString& text) { m_console.note(text); });
        m_publisher->start();
    }
    m_pass = std::make_unique<TemperaturePass>(link());
    connect(m_pass.get(), &TemperaturePass::channelRead, this,
            [this](int address, int channel, bool, const LinkExchange& exchange) {
                channelRead(address, channel, exchange);
            });
    connect(m_pass.get(), &TemperaturePass::moduleFinished, this, [this](int address, bool, bool answered) {
        if (!answered)
            m_console.error(QStringLiteral("pass %1: module %2 does not answer").arg(m_passes).arg(address));
    });
    // A skipped channel counts as failed and as done, so the progress count keeps up with its
    // total.
    connect(m_pass.get(), &TemperaturePass::channelSkipped, this, [this](int, int, bool) {
        ++m_failedChannels;
        ++m_channelsDone;
    });
    connect(m_pass.get(), &TemperaturePass::finished, this,
            [this](bool complete, const QString&) { passEnded(complete); });
    connect(&port(), &CommPort::portLost, this, &ReadCommand::portLost);
    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &ReadCommand::startPass);
    if (m_options.format == Format::Csv)
        m_console.data(CsvHeader());
    startPass();
}

void ReadCommand::portMade()
{
    // Without repeated passes there is no later pass to wait for, so m_watch stays null and
    // portLost() only reports.
    if (m_options.everySeconds <= 0)
        return;
    // Made before the port opens: it keeps the device of that open.
    m_watch = std::make_unique<ReconnectWatch>(port());
    connect(m_watch.get(), &ReconnectWatch::reconnected, this, [this] {
        m_console.note(QStringLiteral("the port is back on %1").arg(port().device()));
    });
}

void ReadCommand::startPass()
{
    ++m_passes;
    // Timed from the start of the pass, so the interval runs from start to start and not from end
    // to start.
    m_passClock.start();
    m_channelsDone = 0;
    // An absent port still uses up a pass: with a count of 3 and one miss, only two passes read.
    // The miss reaches the exit code through resultCode().
    if (!port().portOpen()) {
        ++m_missedPasses;
        m_console.error(QStringLiteral("pass %1: the port is away").arg(m_passes));
        return passEnded(false);
    }
    TemperaturePass::Plan plan;
    plan.channels = int(m_setup.channels.size());
    plan.modules = m_setup.modules;
    const int sensors = m_setup.sensors;
    const int first = m_setup.modules.first();
    // A signal refuses the next channel's fields: the pass ends after the
    // request on the line.
    m_pass->start(plan, [this, sensors, first]() -> Result<TemperatureRequest> {
        if (stopping())
            return Refuse(QStringLiteral("stopped"));
        return TemperatureRequest{quint8(first), kReadFunction, 0, kFirstSensor, quint8(sensors)};
    });
}

void ReadCommand::channelRead(int address, int channel, const LinkExchange& exchange)
{
    // An answered request carries the reply's own time if it has one; otherwise the present time
    // stands in.
    ChannelRead read{m_passes, address, channel, m_setup.sensors,
                     exchange.end == RequestEnd::Answered && exchange.reply.time > 0
                         ? QDateTime::fromMSecsSinceEpoch(exchange.reply.time)
                         : QDateTime::currentDateTime(),
                     exchange};
    ++m_channelsDone;
    // With 8 channels on each of 2 modules the total is 16.
    m_console.progress(m_channelsDone, int(m_setup.channels.size() * m_setup.modules.size()),
                       QStringLiteral("module %1 channel %2").arg(address).arg(channel));
    // A failed read is reported here but still goes on to the outputs below, so they show the gap.
    if (!exchange.ok()) {
        ++m_failedChannels;
        m_console.error(QStringLiteral("module %1 channel %2: %3").arg(address).arg(channel).arg(ExchangeText(exchange)));
    }
    if (m_options.format == Format::Json || m_publisher) {
        // Built once for both uses; only the console line gets the newline.
        const QByteArray json = JsonLine(read);
        if (m_options.format == Format::Json)
            m_console.data(json + '\n');
        if (m_publisher)
            m_publisher->publish(QStringLiteral("%1/%2/%3").arg(m_options.topic).arg(address).arg(channel), json);
    }
    if (m_options.format == Format::Csv)
        m_console.data(CsvLines(read));
}

void ReadCommand::passEnded(bool complete)
{
    m_console.endProgress();
    // Not said for a lost port or a stop, which are the known reasons for an early end.
    if (!complete && port().portOpen() && !stopping())
        m_console.note(QStringLiteral("pass %1 ended early").arg(m_passes));
    if (stopping())
        return wrapUp(stopCode());
    // A second pass needs an interval; a count of 0 then means no limit.
    const bool more = m_options.everySeconds > 0 && (m_options.count == 0 || m_passes < m_options.count);
    if (!more)
        return wrapUp(resultCode());
    const qint64 everyMs = qint64(m_options.everySeconds * 1000);
    // With an interval of 10 s, a pass of 3.2 s leaves 6800 ms to wait. One of 12 s is followed at
    // once, and the lost time is not made up.
    m_next.start(int(qMax<qint64>(0, everyMs - m_passClock.elapsed())));
}

void ReadCommand::portLost(const QString& reason)
{
    m_console.error(QStringLiteral("the port %1 was lost: %2").arg(m_setup.portText, reason));
    if (!m_watch)
        return;
    m_console.note(QStringLiteral("waiting for %1 to come back").arg(port().device()));
    // The pass timer is left alone while the watch waits: passes that fall due before the port is
    // back are counted as missed.
    m_watch->start();
}

int ReadCommand::resultCode()
{
    // The port's state at the end outranks failures counted earlier. Otherwise one failed read in
    // any pass is enough for ExitReplies.
    if (!port().portOpen())
        return ExitPort;
    if (m_failedChannels > 0 || m_missedPasses > 0)
        return ExitReplies;
    return ExitOk;
}

void ReadCommand::stop()
{
    if (m_pass && m_pass->running())
        return; // the fields refuse the next channel
    // Between passes no end of a pass will come to notice the stop, so the run is wrapped up from
    // here.
    m_next.stop();
    wrapUp(stopCode());
}

void ReadCommand::wrapUp(int code)
{
    // A further stop while the broker is being waited for comes back here and must not close twice
    // or replace the code.
    if (m_wrappingUp)
        return;
    m_wrappingUp = true;
    m_next.stop();
    if (m_watch)
        m_watch->stop();
    if (m_failedChannels > 0 || m_missedPasses > 0)
        m_console.note(QStringLiteral("%1 pass(es); %2 channel read(s) failed, %3 pass(es) missed")
                           .arg(m_passes).arg(m_failedChannels).arg(m_missedPasses));
    if (!m_publisher)
        return finish(code);
    connect(m_publisher.get(), &MqttPublisher::closed, this, [this, code](int undelivered) {
        const int dropped = m_publisher->dropped();
        if (undelivered > 0 || dropped > 0)
            m_console.error(QStringLiteral("%1 reading(s) not delivered to the MQTT broker, %2 dropped while it was away")
                                .arg(undelivered).arg(dropped));
        // Broker trouble changes the code only when the reading itself went well: with 3
        // undelivered, ExitOk becomes ExitBroker but ExitReplies stays.
        finish(code == ExitOk && (undelivered > 0 || dropped > 0) ? ExitBroker : code);
    });
    m_publisher->close(kBrokerCloseMs);
}

} // namespace kx::cli
