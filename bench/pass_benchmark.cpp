// Pass benchmark: the all-channel pass against the module simulator.
//
// For 10-channel passes of 40 and 160 sensors at 9600 and 19200 baud it
// prints the time a pass takes next to the time the line physically needs
// for its bytes (10 bits a byte) and the simulator's answer delays; then the
// processor time the tool uses while the all-channel cycle runs.
//
// Goals: a pass within 1.25 x line time + answer delays; under 5 % of one
// core while cycling.
//
// Usage: pass_benchmark [--seconds S] [--passes P] [--cycle-sensors N]
//                       [--cycle-baud B] [--interval MS]
#include "ui/acquisition/acquisitioncontroller.h"
#include "link/commport.h"
#include "link/eventwait.h"
#include "simprocess.h"
#include "toolfixture.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace kx;

namespace {

constexpr int kChannels = 10;
constexpr int kRequestBytes = 8;
constexpr int kBitsPerByte = 10;

double LineMs(int bytes, int baud)
{
    return double(bytes) * kBitsPerByte * 1000.0 / baud;
}

// The silence after which the simulator takes a request as complete.
double RequestEndMs(int baud)
{
    return std::max(5.0, 3.5 * kBitsPerByte * 1000.0 / baud);
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Seconds from the simulator's log: each request's RX time and the time of
// its reply's first byte.
struct Exchange {
    double rx = -1;
    double txFirst = -1;
};

QList<Exchange> Exchanges(const SimProcess& sim)
{
    QList<Exchange> exchanges;
    for (const QString& line : sim.logLines()) {
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 4)
            continue;
        if (f[2] == QLatin1String("RX"))
            exchanges.append({f[0].toDouble(), -1});
        else if (f[2] == QLatin1String("TX") && f[3].startsWith(QLatin1Char('@')) && !exchanges.isEmpty())
            exchanges.last().txFirst = f[3].mid(1).toDouble();
    }
    return exchanges;
}

// The tool started on a simulator's line.
class Bench {
public:
    Bench(int sensors, int baud)
        : m_tool("1,10," + QByteArray::number(sensors) + ",1", "4," + QByteArray::number(baud))
        , m_sensors(sensors)
        , m_baud(baud)
    {
    }
    bool start()
    {
        // The window of the setting before ended every wait on its way out.
        EventWait::resetAbort();
        QString error;
        const QStringList args{"--fixed", "--sensors", QString::number(m_sensors), "--baud", QString::number(m_baud)};
        if (!m_sim.start(KX_SIM_PATH, m_tool.folder(), 4, args, &error)) {
            std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
            return false;
        }
        m_tool.start();
        m_tool.window().show();
        if (!m_tool.port()->portOpen()) {
            std::fprintf(stderr, "the tool did not open the simulator's port\n");
            return false;
        }
        return true;
    }

    ToolFixture& tool() { return m_tool; }
    const SimProcess& sim() const { return m_sim; }

    // Runs passes; prints one line of figures.
    bool passes(int count)
    {
        QList<double> times;
        for (int i = 0; i < count; ++i) {
            const int before = int(Exchanges(m_sim).size());
            QElapsedTimer clock;
            clock.start();
            m_tool.click("cmdOnceDo1");
            times << clock.nsecsElapsed() / 1e6;
            QTest::qWait(50); // the log catches up
            const QList<Exchange> all = Exchanges(m_sim);
            if (all.size() - before != kChannels) {
                std::fprintf(stderr, "pass %d: %d requests logged\n", i + 1, int(all.size() - before));
                return false;
            }
            double delays = 0;
            for (int k = before; k < all.size(); ++k)
                delays += all[k].txFirst - all[k].rx;
            m_answerMs = delays * 1000.0 + kChannels * RequestEndMs(m_baud);
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        const int replyBytes = 2 * m_sensors + 5;
        const double lineMs = kChannels * LineMs(kRequestBytes + replyBytes, m_baud);
        const double goal = 1.25 * lineMs + m_answerMs;
        std::printf("%8d %6d %10.0f %10.0f %10.0f %10.0f %8.2f  %s\n", m_sensors, m_baud, median, times.last(), lineMs,
                    m_answerMs, median / (lineMs + m_answerMs), median <= goal ? "within goal" : "OVER GOAL");
        return true;
    }

private:
    ToolFixture m_tool;
    SimProcess m_sim;
    int m_sensors;
    int m_baud;
    double m_answerMs = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("All-channel pass benchmark against kx7300e-sim"));
    parser.addHelpOption();
    const QCommandLineOption secondsOption("seconds", "Duration of the cycle measurement.", "S", "60");
    const QCommandLineOption passesOption("passes", "Passes timed per setting.", "P", "5");
    const QCommandLineOption sensorsOption("cycle-sensors", "Sensors per channel while cycling.", "N", "40");
    const QCommandLineOption baudOption("cycle-baud", "Baud rate while cycling.", "B", "9600");
    const QCommandLineOption intervalOption("interval", "Cycle interval in ms (txtTimerSet(1)).", "MS", "3000");
    parser.addOptions({secondsOption, passesOption, sensorsOption, baudOption, intervalOption});
    parser.process(app);
    const int seconds = std::max(1, parser.value(secondsOption).toInt());
    const int passCount = std::max(1, parser.value(passesOption).toInt());

    std::printf("10-channel pass, %d passes per setting, times in ms\n", passCount);
    std::printf("(line: request and reply bytes at 10 bits a byte; answer: the simulator's delay to the first reply\n"
                " byte, including the silence that ends a request; goal: median <= 1.25 x line + answer;\n"
                " the pseudo-terminal does not pace the requests, so a pass may take less than line + answer)\n\n");
    std::printf("%8s %6s %10s %10s %10s %10s %8s\n", "sensors", "baud", "median", "slowest", "line", "answer",
                "ratio");
    bool ok = true;
    for (int sensors : {40, 160}) {
        for (int baud : {9600, 19200}) {
            Bench bench(sensors, baud);
            ok = bench.start() && bench.passes(passCount) && ok;
        }
    }

    const int cycleSensors = parser.value(sensorsOption).toInt();
    const int cycleBaud = parser.value(baudOption).toInt();
    Bench bench(cycleSensors, cycleBaud);
    if (!bench.start())
        return 1;
    bench.tool().setText("txtTimerSet(1)", parser.value(intervalOption));
    const int requestsBefore = int(bench.sim().requests().size());
    const double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    bench.tool().click("CmdReadDataCircle");
    QTest::qWait(seconds * 1000);
    bench.tool().click("cmdStopCircle");
    const double cpu = CpuSeconds() - cpu0;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const int passes = (int(bench.sim().requests().size()) - requestsBefore) / kChannels;
    std::printf("\nall-channel cycle, %d sensors at %d baud, interval %s ms, window shown (offscreen):\n", cycleSensors,
                cycleBaud, qPrintable(parser.value(intervalOption)));
    std::printf("  %.1f s, %d passes, processor time %.2f s = %.2f %% of one core (goal: under 5 %%) %s\n", elapsed,
                passes, cpu, 100.0 * cpu / elapsed, cpu / elapsed < 0.05 ? "within goal" : "OVER GOAL");
    return ok ? 0 : 1;
}
