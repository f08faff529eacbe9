/*
 * Sets up, opens and ends a command's run. ResolveSetup lays the options over the settings
 * folder's files and the defaults to give one LineSetup; openLine makes the port and link master
 * from it and opens the port. Stop signals arrive through the connection made in the constructor:
 * the first asks the command to stop, a further one ends the run at once. finish() cancels what is
 * pending, closes the port and emits finished at most once.
 */
#include "cli/session.h"

#include "cli/stopsignals.h"
#include "core/protocol/linetiming.h"
#include "core/settings/modulelist.h"
#include "core/settings/settingsfile.h"
#include "core/settings/settingsfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>

namespace kx::cli {

int CommNumber(const QString& text)
{
    // One to three digits without a leading zero: COM4 gives 4, while COM0, COM04 and COM1000 do
    // not match and give 0.
    static const QRegularExpression form(QStringLiteral("^[Cc][Oo][Mm]([1-9][0-9]{0,2})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return 0;
    const int n = match.captured(1).toInt();
    // The pattern lets 256 to 999 through, so COM300 is turned into 0 here; ResolveSetup then
    // takes it for a device name.
    return n <= 255 ? n : 0;
}

Result<LineSetup> ResolveSetup(const Options& options, Console& console, bool needsPort)
{
    LineSetup setup;
    // Without a settings folder these keep their defaults, which serve below wherever no option
    // was given.
    CommSettings comm;
    ModuleSettings module;
    QList<int> moduleList;
    if (!options.settings.isEmpty()) {
        if (!QFileInfo(options.settings).isDir())
            return Refuse(QStringLiteral("--settings: %1 is no folder").arg(options.settings));
        const Result<SettingsFolder> folder = FindSettingsFolder(QDir::currentPath(), options.settings);
        if (!folder)
            return Refuse(folder.refusal());
        setup.folder = folder->path;
        const QDir dir(setup.folder);
        const auto commLoad = LoadCommSettings(dir.filePath(QString::fromLatin1(CommSettingsFileName())));
        // A problem with a file is only noted: the run goes on with the values the loader
        // returned.
        if (commLoad.needsMessage())
            console.note(SettingsLoadMessage(QString::fromLatin1(CommSettingsFileName()), commLoad.reason,
                                             commLoad.replaced));
        comm = commLoad.values;
        const auto moduleLoad = LoadModuleSettings(dir.filePath(QString::fromLatin1(ModuleSettingsFileName())));
        if (moduleLoad.needsMessage())
            console.note(SettingsLoadMessage(QString::fromLatin1(ModuleSettingsFileName()), moduleLoad.reason,
                                             moduleLoad.replaced));
        module = moduleLoad.values;
        const ModuleListLoad listLoad = LoadModuleList(dir.filePath(QString::fromLatin1(ModuleListFileName())));
        if (listLoad.needsMessage())
            console.note(ModuleListLoadMessage(listLoad));
        moduleList = listLoad.addresses;
    }
    setup.linkFolder = setup.folder.isEmpty() ? QDir::currentPath() : setup.folder;

    if (!options.port.isEmpty()) {
        setup.portText = options.port;
        setup.commPort = CommNumber(options.port);
        // A path is taken from the current folder; a plain name such as
        // ttyUSB0 is the serial port's own (/dev/ttyUSB0).
        if (setup.commPort == 0)
            setup.device = options.port.contains(QLatin1Char('/')) ? QFileInfo(options.port).absoluteFilePath()
                                                                   : options.port;
    } else if (!setup.folder.isEmpty()) {
        setup.commPort = comm.PortNumber;
        setup.portText = QStringLiteral("COM%1").arg(comm.PortNumber);
    } else if (needsPort) {
        // A caller that needs no port gets a setup with commPort 0 and an empty device instead.
        return Refuse(QStringLiteral("no port: give --port DEVICE|COMn or --settings DIR"));
    }
    setup.baud = options.baud.value_or(comm.BaudRate);

    // A wildcard address names no single module.
    const int settingsAddress = module.DefaultAddress >= 1 && module.DefaultAddress <= 249 ? module.DefaultAddress : 1;
    setup.address = options.address.value_or(settingsAddress);
    // Modules given as an option come first. The folder's list is used only when no single address
    // was asked for, as it would otherwise widen the round beyond that address. The last branch
    // keeps the list from being empty.
    if (!options.modules.isEmpty())
        setup.modules = options.modules;
    else if (!options.address && !moduleList.isEmpty())
        setup.modules = moduleList;
    else
        setup.modules = {setup.address};
    setup.channels = options.channels;
    if (setup.channels.isEmpty()) {
        // The count from the settings is held to 1 to 10: a count of 0 reads channel 1, a count of
        // 14 reads channels 1 to 10.
        for (int ch = 1; ch <= qBound(1, module.ChannelCount, 10); ++ch)
            setup.channels << ch;
    }
    setup.sensors = options.sensors.value_or(qBound(1, module.SensorsPerChannel, 160));
    return setup;
}

QString ExchangeText(const LinkExchange& exchange)
{
    switch (exchange.end) {
    case RequestEnd::Answered: return VerdictText(exchange.reply.verdict, exchange.reply.elapsedMs);
    case RequestEnd::PortClosed: return QStringLiteral("port closed");
    case RequestEnd::Refused: return QStringLiteral("the port refused the bytes");
    case RequestEnd::LineBusy: return QStringLiteral("the line did not fall quiet");
    case RequestEnd::Lost: return QStringLiteral("port lost");
    case RequestEnd::Cancelled: return QStringLiteral("cancelled");
    }
    return QString();
}

Run::Run(const Options& options, Console& console, StopSignals& stops, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_console(console)
    , m_stops(stops)
{
    connect(&m_stops, &StopSignals::received, this, [this](int, int count) {
        // A signal can still come between finish() and the end of the program; it must not start a
        // second ending.
        if (m_finished)
            return;
        if (count > 1) {
            // A second signal: at once.
            if (m_link)
                m_link->cancelAll();
            return finish(stopCode());
        }
        m_console.note(QStringLiteral("stopping after the request on the line (again to stop at once)"));
        // This only asks: after the first signal the command itself has to reach finish() once its
        // request has ended.
        stop();
    });
}

Run::~Run() = default;

bool Run::openLine(bool needsPort)
{
    const Result<LineSetup> setup = ResolveSetup(m_options, m_console, needsPort);
    if (!setup) {
        m_console.error(setup.refusal());
        finish(ExitUsage);
        return false;
    }
    m_setup = *setup;
    m_port = std::make_unique<SerialCommPort>(m_setup.linkFolder);
    // The link master works on *m_port. m_link is declared after m_port and so destroyed before
    // it; keep that order.
    m_link = std::make_unique<LinkMaster>(*m_port);
    // The line settings go in before the port is opened, so a refused baud rate ends as a usage
    // error without opening a device.
    if (!m_port->setSettings(LineSettingsText(m_setup.baud))) {
        m_console.error(QStringLiteral("--baud %1 is refused").arg(m_setup.baud));
        finish(ExitUsage);
        return false;
    }
    // Both objects exist from here on, so the command may use link() and port() in this hook;
    // earlier they would dereference null.
    portMade();
    bool opened = false;
    // A COMn number and a device path are opened by different calls; commPort is 0 whenever the
    // device is to be used.
    if (m_setup.commPort > 0) {
        m_port->setCommPort(m_setup.commPort);
        opened = m_port->setPortOpen(true);
    } else {
        opened = m_port->openOn(m_setup.device);
    }
    if (!opened) {
        QString why;
        switch (m_port->lastOpenFailure()) {
        case CommPort::OpenFailure::NoDevice: why = QStringLiteral("no device stands for it"); break;
        case CommPort::OpenFailure::PermissionDenied: why = QStringLiteral("permission denied (is the user in the group dialout?)"); break;
        case CommPort::OpenFailure::Busy: why = QStringLiteral("another program holds it"); break;
        case CommPort::OpenFailure::Missing: why = QStringLiteral("no such device"); break;
        case CommPort::OpenFailure::None:
        case CommPort::OpenFailure::Other: why = m_port->lastError(); break;
        }
        m_console.error(QStringLiteral("cannot open the port %1: %2").arg(m_setup.portText, why));
        finish(ExitPort);
        return false;
    }
    m_console.note(QStringLiteral("port %1 open on %2 at %3 baud").arg(m_setup.portText, m_port->device())
                       .arg(m_setup.baud));
    return true;
}

bool Run::stopping() const
{
    return m_stops.first() != 0;
}

int Run::stopCode() const
{
    // The first signal decides, even if another kind follows. Without a signal this would give
    // ExitInterrupted, so callers check stopping() or know that one came.
    return m_stops.first() == SIGTERM ? ExitTerminated : ExitInterrupted;
}

void Run::finish(int code)
{
    if (m_finished)
        return;
    // Set before the steps below, so that a call to finish() they set off returns at once and
    // finished is not emitted twice.
    m_finished = true;
    m_console.endProgress();
    // This holds for a run that completed as well: after SIGTERM, success still ends as
    // ExitTerminated.
    if (stopping())
        code = stopCode();
    // Requests are cancelled while the port is still open. Both pointers are null when the setup
    // was refused before they were made.
    if (m_link)
        m_link->cancelAll();
    if (m_port)
        m_port->setPortOpen(false);
    emit finished(code);
}

} // namespace kx::cli
