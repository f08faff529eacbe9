/*
 * Turns the command line into one Run object and lets it work inside Qt's event loop. Bad
 * arguments, the version and the help are answered before any command exists. Otherwise main()
 * builds the command, ties its finished() signal to the end of the loop and returns the code that
 * signal carries.
 */
#include "cli/cliargs.h"
#include "cli/console.h"
#include "cli/linecommands.h"
#include "cli/memorycommands.h"
#include "cli/readcommand.h"
#include "cli/stopsignals.h"

#include <QCoreApplication>
#include <QTimer>

using namespace kx::cli;

namespace {

std::unique_ptr<kx::cli::Run> MakeCommand(const Options& options, Console& console, StopSignals& stops)
{
    // Backup, verify and restore share MemoryCommand, which looks at options.command again. A new
    // Command value needs a case here, because main() needs an object to start, not null.
    switch (options.command) {
    case Command::Ports: return std::make_unique<PortsCommand>(options, console, stops);
    case Command::Read: return std::make_unique<ReadCommand>(options, console, stops);
    case Command::Scan: return std::make_unique<ScanCommand>(options, console, stops);
    case Command::Address:
    case Command::Search: return std::make_unique<RequestCommand>(options, console, stops);
    case Command::Backup:
    case Command::Verify:
    case Command::Restore: return std::make_unique<MemoryCommand>(options, console, stops);
    case Command::Compare: return std::make_unique<CompareCommand>(options, console, stops);
    case Command::None: break;
    }
    return nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kx7300e-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KX_TOOL_VERSION));
    Console console;
    const kx::Result<Options> options = ParseArguments(QCoreApplication::arguments().mid(1));
    if (!options) {
        console.error(options.refusal());
        console.error(QStringLiteral("Try 'kx7300e-cli --help'."));
        return ExitUsage;
    }
    if (options->version) {
        console.data(QStringLiteral("kx7300e-cli %1").arg(QStringLiteral(KX_TOOL_VERSION)));
        return ExitOk;
    }
    if (options->help) {
        console.data(HelpText(options->command).toUtf8());
        return ExitOk;
    }
    console.setQuiet(options->quiet);

    StopSignals stops;
    // Declared after console and stops, so it is destroyed before the objects it was given.
    const std::unique_ptr<kx::cli::Run> command = MakeCommand(*options, console, stops);
    QObject::connect(command.get(), &kx::cli::Run::finished, &app, [](int code) { QCoreApplication::exit(code); },
                     Qt::QueuedConnection);
    // Started from the loop, since QCoreApplication::exit() has no effect before exec() runs. The
    // queued connection above likewise lets a command return from its own code before the loop is
    // told to end.
    QTimer::singleShot(0, command.get(), &kx::cli::Run::start);
    return app.exec();
}
