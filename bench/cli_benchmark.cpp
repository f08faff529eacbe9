// What kx7300e-cli read --every costs beside the line time: the program runs
// passes of 10 channels x 160 sensors against the simulator, its output going
// nowhere, and its processor time (user + system, from the kernel's account
// of the finished child) is set against the time the passes took, which is
// almost all line time: a 160-register reply is 325 bytes, 339 ms at 9600
// baud. The start-up is measured apart (a run of one pass) and taken off.
// Goal: under 1 % of a core.
//
// The system time is mostly the kernel waking the port's poll for every
// byte: the simulator writes each byte to its pseudo-terminal when it is due,
// where a USB adapter hands them over in blocks.
//   cli_benchmark [--baud B] [--passes N] [--format csv|json] [--mqtt URL]
#include "core/protocol/linetiming.h"
#include "simprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

struct Cpu {
    double user = 0;
    double system = 0;
    double total() const { return user + system; }
};

// What the finished children have used.
Cpu ChildrenCpu()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return Cpu{seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

QString Option(const QStringList& args, const QString& name, const QString& fallback)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

struct Run {
    bool ok = false;
    int exitCode = -1;
    double wallSeconds = 0;
    Cpu cpu;
};

Run RunCli(const QString& folder, QStringList args, int passes)
{
    args << "--count" << QString::number(passes);
    QProcess cli;
    cli.setWorkingDirectory(folder);
    cli.setStandardOutputFile(QProcess::nullDevice());
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const Cpu before = ChildrenCpu();
    QElapsedTimer wall;
    wall.start();
    cli.start(QStringLiteral(KX_CLI_PATH), args);
    Run run;
    run.ok = cli.waitForFinished(passes * 60000 + 30000) && cli.exitStatus() == QProcess::NormalExit;
    run.wallSeconds = wall.elapsed() / 1000.0;
    const Cpu after = ChildrenCpu();
    run.cpu = Cpu{after.user - before.user, after.system - before.system};
    run.exitCode = cli.exitCode();
    return run;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int baud = Option(args, "--baud", "9600").toInt();
    const int passes = Option(args, "--passes", "5").toInt();
    const QString format = Option(args, "--format", "json");
    const QString mqtt = Option(args, "--mqtt", QString());
    // How the simulated adapter hands bytes over: 0, each byte as it ends on
    // the line (a pseudo-terminal wakes the reader for every byte); a USB
    // adapter hands them over in blocks, every 1 to 16 ms.
    const QString deliverEvery = Option(args, "--deliver-every", "0");
    constexpr int kChannels = 10;
    constexpr int kSensors = 160;

    QTemporaryDir dir;
    SimProcess sim;
    QString error;
    if (!sim.start(QStringLiteral(KX_SIM_PATH), dir.path(), 4,
                   {"--fixed", "--sensors", QString::number(kSensors), "--baud", QString::number(baud),
                    "--deliver-every", deliverEvery},
                   &error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    QStringList cliArgs{"read", "--port", "COM4", "--baud", QString::number(baud), "--channels",
                        QStringLiteral("1-%1").arg(kChannels), "--sensors", QString::number(kSensors), "--every",
                        "0.1", "--format", format, "--quiet"};
    if (!mqtt.isEmpty())
        cliArgs << "--mqtt" << mqtt << "--topic" << "bench";
    // One pass, then all of them: the difference is what the passes cost
    // once the program is up (a read --every runs for hours).
    const Run one = RunCli(dir.path(), cliArgs, 1);
    const Run all = RunCli(dir.path(), cliArgs, passes + 1);
    if (!one.ok || !all.ok || one.exitCode != 0 || all.exitCode != 0) {
        std::fprintf(stderr, "kx7300e-cli failed (exit codes %d, %d)\n", one.exitCode, all.exitCode);
        return 1;
    }
    const double wall = all.wallSeconds - one.wallSeconds;
    const Cpu cpu{all.cpu.user - one.cpu.user, all.cpu.system - one.cpu.system};
    // The line time of the passes: each channel's request and its reply.
    const double line = passes * kChannels * kx::LineTimeMs(8 + 2 * kSensors + 5, baud) / 1000.0;
    const double share = 100.0 * cpu.total() / wall;
    std::printf("kx7300e-cli read --every, %d x %d sensors, %d baud, %s%s, bytes handed over %s\n", kChannels,
                kSensors, baud, qPrintable(format), mqtt.isEmpty() ? "" : " + MQTT",
                deliverEvery == QLatin1String("0") ? "one by one"
                                                   : qPrintable(QStringLiteral("every %1 ms").arg(deliverEvery)));
    std::printf("  start-up and one pass  %.3f s processor in %.2f s\n", one.cpu.total(), one.wallSeconds);
    std::printf("  %d more passes          %.2f s (line time of requests and replies %.2f s)\n", passes, wall, line);
    std::printf("  processor time         %.3f s: user %.3f s, system %.3f s\n", cpu.total(), cpu.user,
                cpu.system);
    std::printf("  cost of the passes     %.2f %% of a core (user %.2f %%, system %.2f %%; goal: under 1 %%) %s\n",
                share, 100.0 * cpu.user / wall, 100.0 * cpu.system / wall, share < 1.0 ? "OK" : "OVER");
    return share < 1.0 ? 0 : 1;
}
