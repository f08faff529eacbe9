/*
 * Runs the commands that list the serial ports, scan the line for modules, read a module's address
 * and start a sensor search. Listing the ports is done within start(). The others open the line,
 * hand the work to a BusScan or to the link, and return; signals or a completion handler later
 * print the results. Results go to stdout and messages to stderr through the console, and each
 * outcome is turned into an exit code passed to finish().
 */
#include "cli/linecommands.h"

#include "core/config/addressreply.h"
#include "core/protocol/requests.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace kx::cli {

// ---- ports ----

void PortsCommand::start()
{
    const Result<LineSetup> setup = ResolveSetup(m_options, m_console, false);
    if (!setup) {
        m_console.error(setup.refusal());
        return finish(ExitUsage);
    }
    const SerialCommPort port(setup->linkFolder);
    const QList<SystemPort> listed = port.systemPorts();
    // The COMn that links of the folder's dev/ stand for, and those of the
    // system's list.
    int highest = int(listed.size());
    // Device links do not count as regular files, so QDir::System is needed for entryList to
    // return them.
    const QStringList links = QDir(QDir(setup->linkFolder).filePath(QStringLiteral("dev")))
                                  .entryList({QStringLiteral("COM*")}, QDir::System | QDir::Files);
    for (const QString& link : links)
        highest = qMax(highest, CommNumber(link));
    // The list must reach the highest linked number, not just the count of system ports: with 2
    // system ports and a link COM7, devices are asked for up to 7. Entry n - 1 belongs to COMn,
    // and numbers without a device are empty and skipped below.
    const QStringList devices = port.devicesFor(highest);
    int shown = 0;
    for (int n = 1; n <= devices.size(); ++n) {
        const QString& device = devices.at(n - 1);
        if (device.isEmpty())
            continue;
        // A linked device may be missing from the system's list; it is still printed, with the
        // details of a default SystemPort.
        const std::optional<SystemPort> system = FindSystemPort(listed, device);
        const SystemPort info = system.value_or(SystemPort{});
        m_console.data(QStringList{QStringLiteral("COM%1").arg(n), device, info.manufacturer, info.product,
                                   info.serialNumber}.join(QLatin1Char('\t')));
        ++shown;
    }
    // Finding no port is a valid answer: a note, which --quiet hides, and ExitOk.
    if (shown == 0)
        m_console.note(QStringLiteral("no serial port found"));
    finish(ExitOk);
}

// ---- scan ----

void ScanCommand::start()
{
    if (!openLine())
        return;
    m_scan = std::make_unique<BusScan>(link());
    // The handlers are connected before start(), since a signal emitted earlier would not reach
    // them.
    connect(m_scan.get(), &BusScan::probing, this, [this](int address, int done, qint64 leftMs) {
        // Both ends of the range count, so 1 to 247 makes 247 steps. The time left is rounded up
        // to whole seconds: 1500 ms shows as 2, and 0 only when nothing is left.
        m_console.progress(done, m_options.last - m_options.first + 1,
                           QStringLiteral("address %1, about %2 s left").arg(address).arg((leftMs + 999) / 1000));
    });
    connect(m_scan.get(), &BusScan::found, this, [this](const FoundModule& module) {
        ++m_found;
        if (m_options.format == Format::Json) {
            const QJsonObject object{{QStringLiteral("address"), module.address},
                                     {QStringLiteral("answer"), StatusName(module.verdict)},
                                     {QStringLiteral("elapsed_ms"), module.elapsedMs}};
            // Compact JSON has no line end, and the QByteArray overload of data() adds none,
            // unlike the QString one in the other branch.
            m_console.data(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
        } else {
            m_console.data(QString::number(module.address));
        }
    });
    connect(m_scan.get(), &BusScan::finished, this, [this](BusScan::End end, int lastAddress) {
        switch (end) {
        case BusScan::End::Done:
            if (m_found == 0) {
                m_console.error(QStringLiteral("no module answered at %1 to %2").arg(m_options.first).arg(m_options.last));
                return finish(ExitReplies);
            }
            m_console.note(QStringLiteral("%1 module(s) found").arg(m_found));
            return finish(ExitOk);
        // Modules found before the stop are already on stdout; the exit code tells of the stop,
        // even when none was found.
        case BusScan::End::Stopped:
            m_console.note(QStringLiteral("scan stopped after address %1").arg(lastAddress));
            return finish(stopCode());
        case BusScan::End::PortClosed:
        case BusScan::End::Closing:
            m_console.error(QStringLiteral("the port was lost at address %1").arg(lastAddress));
            return finish(ExitPort);
        }
    });
    if (!m_scan->start(ScanRange{m_options.first, m_options.last}))
        finish(ExitPort);
}

// A running scan is only asked to stop; the finished handler then reports the last address and
// ends the command. Without a running scan, as before start() has created one, the command ends
// here.
void ScanCommand::stop()
{
    if (m_scan && m_scan->running())
        m_scan->stop();
    else
        finish(stopCode());
}

// ---- address, search ----

void RequestCommand::start()
{
    if (!openLine())
        return;
    const bool search = m_options.command == Command::Search;
    Request request;
    if (search) {
        const QList<int>& channels = m_setup.channels;
        // The request carries only the first channel and a count, so the channels must be a
        // non-empty, unbroken run: 3-6 goes out as first 3, count 4.
        request = SearchRequest(quint8(m_setup.address), quint8(channels.first()), quint8(channels.size()));
    } else {
        request = AddressReadRequest();
    }
    LinkMaster::Handlers handlers;
    handlers.done = [this, search](const LinkExchange& exchange) {
        // Tested before ok(), so that a lost port ends with ExitPort and not as a failed reply.
        if (exchange.end == RequestEnd::PortClosed || exchange.end == RequestEnd::Lost) {
            m_console.error(QStringLiteral("the port was lost"));
            return finish(ExitPort);
        }
        if (!exchange.ok()) {
            m_console.error(QStringLiteral("no answer: %1").arg(ExchangeText(exchange)));
            return finish(ExitReplies);
        }
        if (search)
            decodeSearch(exchange.reply.bytes);
        else
            decodeAddress(exchange.reply.bytes);
    };
    if (link().submit(request, this, std::move(handlers)) == 0)
        finish(ExitPort);
}

// A reply can arrive intact and still hold no address; that counts as a failed reply. The address
// is printed as text, whatever the format.
void RequestCommand::decodeAddress(const QByteArray& reply)
{
    const std::optional<QString> address = AddressFromReply(reply);
    if (!address) {
        m_console.error(QStringLiteral("the reply holds no address"));
        return finish(ExitReplies);
    }
    m_console.data(*address);
    finish(ExitOk);
}

void RequestCommand::decodeSearch(const QByteArray& reply)
{
    // One count per channel between the reply's three leading bytes and its CRC.
    bool offPlan = false;
    // For channels 3-6 a full reply has 3 + 4 + 2 = 9 bytes, and the counts are bytes 3 to 6. The
    // second condition keeps the CRC from being read as a count and the index inside a shorter
    // reply.
    for (int i = 0; i < m_setup.channels.size() && 3 + i < reply.size() - 2; ++i) {
        const int channel = m_setup.channels.at(i);
        // at() returns a char, which may be signed: without the cast a count of 160 would come out
        // as -96.
        const int found = quint8(reply.at(3 + i));
        if (m_options.format == Format::Json) {
            const QJsonObject object{{QStringLiteral("address"), m_setup.address},
                                     {QStringLiteral("channel"), channel},
                                     {QStringLiteral("found"), found},
                                     {QStringLiteral("configured"), m_setup.sensors}};
            m_console.data(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
        } else {
            m_console.data(QStringLiteral("%1,%2").arg(channel).arg(found));
        }
        // More sensors than configured count as a difference too. The message goes out as an
        // error, so --quiet does not hide it, and the loop goes on to the remaining channels.
        if (found != m_setup.sensors) {
            offPlan = true;
            m_console.error(QStringLiteral("通道%1 发现 %2 个，设定 %3 个").arg(channel).arg(found).arg(m_setup.sensors));
        }
    }
    finish(offPlan ? ExitDiffers : ExitOk);
}

} // namespace kx::cli
