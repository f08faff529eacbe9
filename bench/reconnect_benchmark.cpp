// Reconnect benchmark: the tool on a simulated module whose line is pulled
// out and plugged in again and again (kx7300e-sim --unplug-every), with the
// all-channel cycle running.
//
// It prints, for each return of the line, the time from the simulator's
// "NOTE replugged" to the tool's port being open again, and the median and
// largest of them. Goal: within 2 s. It also counts the readings decoded and
// any that landed in a wrong group.
//
// Then the cost of waiting: the simulator is stopped (its link goes, as when
// the adapter is pulled out), and the processor time of the tool's process
// (getrusage, its own only) is measured while it waits, the cycle still on,
// in an event loop of its own as the tool's; then a new simulator comes on
// the same link, and the time until the port is open again is printed.
// Goal: under 0.5 % of one core.
//
// Usage: reconnect_benchmark [--returns N] [--every SECONDS] [--down MS]
//                            [--away SECONDS]
#include "ui/acquisition/acquisitioncontroller.h"
#include "link/commport.h"
#include "sensors.h"
#include "simprocess.h"
#include "toolfixture.h"
#include "benchsupport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace kx;

namespace {

constexpr int kGoalMs = 2000;
constexpr double kWaitGoalShare = 0.5; // % of one core

// Wall-clock times (ms since the epoch) of the simulator's replugs.
QList<qint64> Replugs(const SimProcess& sim)
{
    QList<qint64> times;
    for (const QString& line : sim.logLines()) {
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() >= 4 && f[2] == QLatin1String("NOTE") && f[3] == QLatin1String("replugged"))
            times << QDateTime::fromString(f[1], QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")).toMSecsSinceEpoch();
    }
    return times;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"returns", "returns of the line to measure (default 10)", "N", "10"});
    parser.addOption({"every", "seconds between unplugs (default 3)", "SECONDS", "3"});
    parser.addOption({"down", "milliseconds the line stays away (default 500)", "MS", "500"});
    parser.addOption({"away", "seconds the tool waits for the pulled line, measured (default 20)", "SECONDS", "20"});
    parser.process(app);
    const int returns = parser.value("returns").toInt();

    ToolFixture tool("1,3,40,1", "4,9600");
    SimProcess sim;
    QString error;
    const QStringList args{"--fixed", "--sensors", "40", "--unplug-every",
                           parser.value("every") + ":" + parser.value("down")};
    if (!sim.start(KX_SIM_PATH, tool.folder(), 4, args, &error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    tool.start();
    if (!tool.port()->portOpen()) {
        std::fprintf(stderr, "the tool did not open the simulator's port\n");
        return 1;
    }

    QList<qint64> reopened;
    QObject::connect(tool.port(), &CommPort::openChanged, [&](bool open) {
        if (open)
            reopened << QDateTime::currentMSecsSinceEpoch();
    });
    int readings = 0;
    int wrong = 0;
    QObject::connect(tool.window().acquisition(), &AcquisitionController::readingDecoded,
                     [&](const ChannelReading& reading) {
                         ++readings;
                         for (int k = 0; k < reading.registers.size(); ++k) {
                             if (reading.registers[k]
                                 != kxsim::temperatureRegister(kxsim::fixedTemperature(1, reading.channel, k + 1))) {
                                 ++wrong;
                                 break;
                             }
                         }
                     });
    tool.setText("txtTimerSet(1)", "200");
    tool.press("CmdReadDataCircle");

    const int limitMs = returns * (parser.value("every").toDouble() * 1000 + parser.value("down").toInt() + 3000);
    (void)QTest::qWaitFor([&] { return reopened.size() >= returns; }, limitMs);
    // The log catches up.
    (void)QTest::qWaitFor([&] { return Replugs(sim).size() >= reopened.size(); }, 2000);
    const QList<qint64> replugs = Replugs(sim);

    std::printf("%6s %12s\n", "return", "reopen (ms)");
    QList<qint64> latencies;
    for (qint64 replug : replugs) {
        const auto after = std::find_if(reopened.begin(), reopened.end(), [&](qint64 t) { return t >= replug; });
        if (after == reopened.end())
            break;
        latencies << *after - replug;
        std::printf("%6d %12lld\n", int(latencies.size()), static_cast<long long>(latencies.last()));
    }
    if (latencies.isEmpty()) {
        std::fprintf(stderr, "no return of the line was measured\n");
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    const qint64 largest = latencies.last();
    std::printf("median %lld ms, largest %lld ms: %s (goal %d ms)\n",
                static_cast<long long>(latencies[latencies.size() / 2]), static_cast<long long>(largest),
                largest <= kGoalMs ? "within goal" : "OVER GOAL", kGoalMs);
    std::printf("readings decoded %d, in a wrong group %d, messages shown %d\n", readings, wrong,
                int(tool.dialogs.messages.size()));
    std::fflush(stdout);

    // The line pulled out for good: what waiting for it costs.
    sim.stop();
    if (!QTest::qWaitFor([&] { return !tool.port()->portOpen(); }, 10000)) {
        std::fprintf(stderr, "the tool did not see the line go\n");
        return 1;
    }
    const double awayS = std::max(1.0, parser.value("away").toDouble());
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit); // the loss handled before the measurement
    loop.exec();
    const double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(int(awayS * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = CpuSeconds() - cpu0;
    const double share = 100.0 * cpu / (wall.nsecsElapsed() / 1e9);
    std::printf("waiting for the pulled line, cycle on: %.3f s of processor time in %.1f s: %.2f %% of one core: "
                "%s (goal < %.1f %%)\n",
                cpu, wall.nsecsElapsed() / 1e9, share, share < kWaitGoalShare ? "within goal" : "OVER GOAL",
                kWaitGoalShare);

    // And back after the long wait.
    const int reopenedBefore = int(reopened.size());
    if (!sim.start(KX_SIM_PATH, tool.folder(), 4, args.mid(0, 3), &error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    // From the simulator's READY: its link is there (the tool's loop did not
    // run while the start was awaited).
    const qint64 back = QDateTime::currentMSecsSinceEpoch();
    if (!QTest::qWaitFor([&] { return reopened.size() > reopenedBefore; }, 10000)) {
        std::fprintf(stderr, "the port did not open again within 10 s\n");
        return 1;
    }
    const qint64 afterLongWait = reopened.last() - back;
    std::printf("back after the long wait: port open %lld ms after the line came back: %s (goal %d ms)\n",
                static_cast<long long>(afterLongWait), afterLongWait <= kGoalMs ? "within goal" : "OVER GOAL",
                kGoalMs);
    const bool sound = largest <= kGoalMs && afterLongWait <= kGoalMs && share < kWaitGoalShare && wrong == 0;
    return sound ? 0 : 1;
}
