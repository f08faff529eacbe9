// kx7300e-sim: a virtual KX7300E temperature module on a pseudo-terminal.

#include "connection.h"
#include "options.h"
#include "trafficlog.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Global because a signal handler receives only the signal number; both ends stay -1 until
// catchStopSignals() creates the pipe.
int g_signalPipe[2] = {-1, -1};

// A handler may call only async-signal-safe functions such as write(), so it just puts a byte in
// the pipe and leaves the quitting to the notifier in the event loop.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM, SIGINT and SIGHUP end the event loop, so that the link is removed
// on the way out.
bool catchStopSignals(QCoreApplication& app)
{
    // The pipe must exist before the handlers are installed, because they write to it. O_NONBLOCK
    // makes a write to a full pipe fail instead of hanging the handler; the bytes already waiting
    // are enough to wake the loop.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    // A signal that comes before app.exec() leaves its byte in the pipe, so the loop still ends
    // soon after it starts.
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
    // With SIGPIPE ignored, writing to a closed pipe returns an error instead of killing the
    // process before main() can clean up.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

void printLine(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    // Stdout is buffered in blocks when it is not a terminal, so without the flush a program
    // waiting for a line could wait for long.
    std::fflush(stream);
}

void listSerials(const kxsim::LineSetup& setup)
{
    const kxsim::Line line(setup);
    for (const kxsim::Module& module : line.modules()) {
        for (int channel = 1; channel <= kxsim::kChannelCount; ++channel) {
            int number = 0;
            for (const kxsim::Sensor& sensor : module.sensors(channel)) {
                QString text = QStringLiteral("%1 %2 %3 %4")
                                   .arg(module.address())
                                   .arg(channel)
                                   .arg(++number)
                                   .arg(kxsim::serialText(sensor.serial));
                // A sensor marked both ways shows only as not wired, the same precedence as in
                // Module::temperatureRegister().
                if (!sensor.onBus)
                    text += QStringLiteral(" not-wired");
                else if (!sensor.recognised)
                    text += QStringLiteral(" not-recognised");
                printLine(stdout, text);
            }
        }
    }
}

// Code 2 stands for a bad command line and adds the hint; 1 is used for failures while starting.
int fail(const QString& message, int code)
{
    printLine(stderr, QStringLiteral("kx7300e-sim: %1").arg(message));
    if (code == 2)
        printLine(stderr, QStringLiteral("Try 'kx7300e-sim --help'."));
    return code;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    kxsim::SimConfig config;
    QString error;
    if (!kxsim::parseCommandLine(QCoreApplication::arguments(), &config, &error))
        return fail(error, 2);
    if (config.help) {
        std::fputs(kxsim::helpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (config.listSerials) {
        listSerials(config.line);
        return 0;
    }

    QElapsedTimer clock;
    clock.start();
    kxsim::TrafficLog log(clock);
    if (!log.open(config.logFile, &error))
        return fail(error, 1);
    // Done before connection.open(), so that a stop signal arriving during or after the opening
    // still leads to connection.close().
    if (!catchStopSignals(app))
        return fail(QStringLiteral("cannot catch signals"), 1);

    kxsim::Line line(config.line);
    kxsim::FaultSet faults;
    for (const kxsim::Fault& fault : config.faults)
        faults.add(fault);
    faults.setRandom(config.randomFaults);
    // Declared before the connection, like the faults, so both outlive it and can be summed up
    // after it is closed.
    kxsim::Collisions collisions;
    kxsim::Connection connection(config, line, faults, clock, log, collisions);
    if (!connection.open(&error))
        return fail(error, 1);

    QStringList addresses;
    for (const kxsim::Module& module : line.modules())
        addresses << QString::number(module.address());
    log.note(QStringLiteral("modules %1 on %2 at %3 baud")
                 .arg(addresses.join(QLatin1Char(',')), connection.devicePath())
                 .arg(config.baud));
    printLine(stdout, QStringLiteral("READY %1 %2").arg(connection.linkPath(), connection.devicePath()));

    app.exec();
    connection.close();
    log.note(QStringLiteral("stopped"));
    printLine(stderr, faults.summary());
    printLine(stderr, collisions.summary());
    return 0;
}
