// Pass benchmark: the all-channel pass against the module simulator.
//
// First, for 10-channel passes of 40 and 160 sensors at 9600 and 19200 baud,
// the time a pass takes next to the time the line physically needs for its
// bytes (10 bits a byte) and the simulator's answer delays. Then the
// processor time the tool's process spends while the all-channel cycle runs
// with the page "数据查询" in front, as an operator has it: per pass and as a
// share of one core, for 10 x 160 at 19200 and 10 x 40 at 9600, next to the
// figures of the tool before the grid was made cheap to update.
//
// The processor time is the process's own (getrusage), so other programs on
// the machine do not count; each measurement is repeated and printed as
// min / median / max.
//
// Goals: a pass within 1.05 x line time + answer delays; at the designed
// 3000 ms interval under 2 % of one core for 10 x 160 at 19200 and under 1 %
// for 10 x 40 at 9600; under 5 % with other windows open (--open).
//
// Usage: pass_benchmark [--passes P] [--seconds S] [--repeats R] [--interval MS]
//                       [--cycle-sensors N] [--cycle-baud B] [--open NAME]... [--count-paints]
//                       [--warm-up S]
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/shell/tabcontrol.h"
#include "link/linkmaster.h"
#include "simtool.h"
#include "benchsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace kx;

namespace {

constexpr int kChannels = 10;
constexpr int kRequestBytes = 8;
constexpr int kBitsPerByte = 10;
constexpr int kDesignedInterval = 3000;
// A pass at line speed: its time at most this much of the line time and the
// module's answer delays.
constexpr double kRatioGoal = 1.05;

// The cycle measured with this program on the tool as it was before the grid
// was made cheap to update (3 x 10 passes: median, min to max in brackets);
// kept so every run shows where it started. (Waiting with QTest::qWait, as
// this program once did, added about 1 % of a core of its own: 7.9 % and
// 3.8 %.)
struct CycleFigure {
    int sensors;
    int baud;
    double msPerPass;
    double share; // % of one core
    const char* spread;
    double goal; // % of one core
};
constexpr CycleFigure kBefore[] = {
    {160, 19200, 228, 7.59, "(6.88-8.04)", 2.0},
    {40, 9600, 84, 2.80, "(2.70-2.89)", 1.0},
};
constexpr double kGoalWithWindows = 5.0;

const CycleFigure* Before(int sensors, int baud)
{
    for (const CycleFigure& f : kBefore) {
        if (f.sensors == sensors && f.baud == baud)
            return &f;
    }
    return nullptr;
}

double LineMs(int bytes, int baud)
{
    return double(bytes) * kBitsPerByte * 1000.0 / baud;
}

// Runs an event loop of its own, as the tool does, from a click on `button`
// until the pass it started has finished and the link is idle; false after
// `timeoutMs`. (QTest::qWaitFor would sleep 10 ms between its looks, and
// every reply that came meanwhile would wait for it.)
bool RunPass(ToolFixture& tool, const QString& button, int timeoutMs)
{
    QEventLoop loop;
    AcquisitionController& acquisition = *tool.window().acquisition();
    const auto quitWhenDone = [&] {
        if (!acquisition.passRunning() && tool.link()->idle())
            loop.quit();
    };
    QObject::connect(&acquisition, &AcquisitionController::passFinished, &loop, quitWhenDone, Qt::QueuedConnection);
    QObject::connect(tool.link(), &LinkMaster::becameIdle, &loop, quitWhenDone, Qt::QueuedConnection);
    QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
    tool.press(button);
    if (!acquisition.passRunning() && tool.link()->idle())
        return true; // nothing was under way, or it is done already
    return loop.exec() == 0;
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

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

Spread SpreadOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.first(), values[values.size() / 2], values.last()};
}

// The tool started on a simulator's line: fixed temperatures for the pass
// times, temperatures drifting as on a site (as the simulator's sensors
// drift when not fixed) for the cycle.
class Bench {
public:
    Bench(int sensors, int baud)
        : m_line("1,10," + QByteArray::number(sensors) + ",1", baud)
        , m_sensors(sensors)
        , m_baud(baud)
    {
    }
    bool start(bool fixedTemperatures)
    {
        QStringList args{"--sensors", QString::number(m_sensors)};
        if (fixedTemperatures)
            args << "--fixed";
        if (!m_line.start(args))
            return false;
        m_line.tool.window().show();
        return true;
    }

    ToolFixture& tool() { return m_line.tool; }

    // Runs passes; prints one line of figures.
    bool passes(int count)
    {
        QList<double> times;
        for (int i = 0; i < count; ++i) {
            const int before = int(Exchanges(m_line.sim).size());
            QElapsedTimer clock;
            clock.start();
            if (!RunPass(tool(), "cmdOnceDo1", 60000)) {
                std::fprintf(stderr, "pass %d did not end\n", i + 1);
                return false;
            }
            times << clock.nsecsElapsed() / 1e6;
            // The log catches up.
            if (!QTest::qWaitFor([&] { return Exchanges(m_line.sim).size() - before >= kChannels
                                              && Exchanges(m_line.sim).last().txFirst >= 0; }, 5000)) {
                std::fprintf(stderr, "pass %d: %d requests logged\n", i + 1,
                             int(Exchanges(m_line.sim).size() - before));
                return false;
            }
            const QList<Exchange> all = Exchanges(m_line.sim);
            // The module's own delay: from the end of the request on the line
            // to its reply's first byte (the simulator logs a request as soon
            // as its last byte is in, which on a pseudo-terminal is when it
            // was written).
            double delays = 0;
            for (int k = before; k < all.size(); ++k)
                delays += std::max(0.0, (all[k].txFirst - all[k].rx) * 1000.0 - LineMs(kRequestBytes, m_baud));
            m_answerMs = delays;
        }
        const Spread t = SpreadOf(times);
        const int replyBytes = 2 * m_sensors + 5;
        const double lineMs = kChannels * LineMs(kRequestBytes + replyBytes, m_baud);
        const double goal = kRatioGoal * (lineMs + m_answerMs);
        std::printf("%8d %6d %10.0f %10.0f %10.0f %10.0f %8.2f  %s\n", m_sensors, m_baud, t.median, t.max, lineMs,
                    m_answerMs, t.median / (lineMs + m_answerMs), t.median <= goal ? "within goal" : "OVER GOAL");
        return true;
    }

    // Clicks the buttons named, so their windows stay open while the cycle
    // runs; a name that is not there is said and passed over.
    void open(const QStringList& buttons)
    {
        for (const QString& name : buttons) {
            auto* button = tool().window().findChild<QAbstractButton*>(name);
            if (!button) {
                std::fprintf(stderr, "--open %s: the window has no such button; passed over\n", qPrintable(name));
                continue;
            }
            button->click();
        }
    }

    struct Cycle {
        double cpu = 0;  // seconds
        double wall = 0; // seconds
        int passes = 0;
    };

    // Runs the all-channel cycle for `count` whole periods: from the start
    // of its first pass to the start of pass count + 1. The program waits in
    // an event loop of its own, as the tool does, and adds no work to the
    // process while the cycle runs.
    bool cycle(int count, int intervalMs, Cycle* figures)
    {
        AcquisitionController& acquisition = *tool().window().acquisition();
        QEventLoop loop;
        int started = 0;
        double cpu0 = 0;
        QElapsedTimer wall;
        const QMetaObject::Connection onStart =
            QObject::connect(&acquisition, &AcquisitionController::passStarted, [&] {
                ++started;
                if (started == 1) {
                    cpu0 = CpuSeconds();
                    wall.start();
                } else if (started == count + 1) {
                    figures->cpu = CpuSeconds() - cpu0;
                    figures->wall = wall.nsecsElapsed() / 1e9;
                    figures->passes = count;
                    loop.quit(); // once this pass is done
                }
            });
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        timeout.start((count + 2) * std::max(intervalMs, 10000));
        tool().setText("txtTimerSet(1)", QString::number(intervalMs));
        tool().press("CmdReadDataCircle");
        loop.exec();
        // A pass that is running finishes.
        if (!RunPass(tool(), "cmdStopCircle", 60000))
            std::fprintf(stderr, "the last pass of the cycle did not end\n");
        QObject::disconnect(onStart);
        if (started <= count) {
            std::fprintf(stderr, "the cycle ran %d of %d passes\n", started, count + 1);
            return false;
        }
        return true;
    }

private:
    SimTool m_line;
    int m_sensors;
    int m_baud;
    double m_answerMs = 0;
};

struct CycleOptions {
    int intervalMs = kDesignedInterval;
    int passes = 10;
    int repeats = 3;
    QStringList open;
    bool countPaints = false;
    int warmUpPasses = 0;
};

// Counts the paint events each widget gets (by objectName, else its class),
// for the widgets a pass repaints: a diagnosis, not part of the figures (the
// counting itself takes processor time).
class PaintsByWidget : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // An unnamed widget by its class, in its parent.
            QString name = watched->objectName();
            if (name.isEmpty()) {
                name = QString::fromLatin1(watched->metaObject()->className());
                if (watched->parent())
                    name += QLatin1String(" in ") + watched->parent()->objectName();
            }
            ++m_counts[name];
        }
        return false;
    }
    void print(int passes) const
    {
        QList<std::pair<int, QString>> sorted;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            sorted.append({it.value(), it.key()});
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        std::printf("paint events per pass:");
        for (const auto& [count, name] : sorted)
            std::printf(" %s %.1f", qPrintable(name), double(count) / passes);
        std::printf("\n");
    }

private:
    QHash<QString, int> m_counts;
};

bool MeasureCycle(int sensors, int baud, const CycleOptions& options)
{
    Bench bench(sensors, baud);
    if (!bench.start(false))
        return false;
    // The operator reads temperatures with their page in front.
    bench.tool().window().tabs()->setCurrentIndex(0);
    bench.open(options.open);
    QTest::qWait(1000); // the windows are up and painted before the measurement
    QList<double> perPass;
    QList<double> shares;
    // Passes first that are not measured: the grid keeps boxes as drawn
    // while it meets values for the first time, work a tool that runs all
    // day does once.
    if (options.warmUpPasses > 0) {
        Bench::Cycle warmUp;
        if (!bench.cycle(options.warmUpPasses, options.intervalMs, &warmUp))
            return false;
    }
    PaintsByWidget paints;
    if (options.countPaints)
        qApp->installEventFilter(&paints);
    for (int r = 0; r < options.repeats; ++r) {
        Bench::Cycle c;
        if (!bench.cycle(options.passes, options.intervalMs, &c))
            return false;
        perPass << 1000.0 * c.cpu / c.passes;
        shares << 100.0 * c.cpu / c.wall;
    }
    if (options.countPaints) {
        qApp->removeEventFilter(&paints);
        paints.print(options.passes * options.repeats);
    }
    const Spread ms = SpreadOf(perPass);
    const Spread share = SpreadOf(shares);
    const CycleFigure* before = Before(sensors, baud);
    const bool designed = options.intervalMs == kDesignedInterval;
    const double goal = !options.open.isEmpty() ? kGoalWithWindows : (designed && before ? before->goal : 0);
    std::printf("%8d %6d %5.0f %5.0f %5.0f %6.2f %6.2f %6.2f", sensors, baud, ms.min, ms.median, ms.max, share.min,
                share.median, share.max);
    if (designed && before && options.open.isEmpty() && before->msPerPass > 0)
        std::printf("  %5.0f ms %5.2f %% %-14s", before->msPerPass, before->share, before->spread);
    else
        std::printf("  %-31s", "-");
    if (goal > 0)
        std::printf(" < %.0f %%  %s", goal, share.median < goal ? "within goal" : "OVER GOAL");
    std::printf("\n");
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    PreferOffscreen();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("All-channel pass benchmark against kx7300e-sim"));
    parser.addHelpOption();
    const QCommandLineOption passesOption("passes", "Passes timed per setting (0: none).", "P", "5");
    const QCommandLineOption secondsOption("seconds", "Length of one cycle measurement.", "S", "30");
    const QCommandLineOption repeatsOption("repeats", "Cycle measurements per setting.", "R", "3");
    const QCommandLineOption intervalOption("interval", "Cycle interval in ms (txtTimerSet(1)).", "MS",
                                            QString::number(kDesignedInterval));
    const QCommandLineOption sensorsOption("cycle-sensors", "Cycle only this many sensors per channel.", "N");
    const QCommandLineOption baudOption("cycle-baud", "Cycle only at this baud rate.", "B");
    const QCommandLineOption openOption("open", "Click this button (objectName) before the cycle, to keep its "
                                                "window open; repeatable.", "NAME");
    const QCommandLineOption warmUpOption("warm-up", "Run the cycle this long before measuring it.", "S", "0");
    const QCommandLineOption paintsOption("count-paints", "Print the paint events per pass by widget (adds "
                                                          "work of its own to the figures).");
    parser.addOptions({passesOption, secondsOption, repeatsOption, intervalOption, sensorsOption, baudOption,
                       openOption, paintsOption, warmUpOption});
    parser.process(app);
    const int passCount = std::max(0, parser.value(passesOption).toInt());
    CycleOptions cycle;
    cycle.intervalMs = std::max(1, parser.value(intervalOption).toInt());
    cycle.passes = std::max(1, int(std::lround(parser.value(secondsOption).toDouble() * 1000 / cycle.intervalMs)));
    cycle.repeats = std::max(1, parser.value(repeatsOption).toInt());
    cycle.open = parser.values(openOption);
    cycle.countPaints = parser.isSet(paintsOption);
    cycle.warmUpPasses = std::max(0, int(std::lround(parser.value(warmUpOption).toDouble() * 1000 / cycle.intervalMs)));

    bool ok = true;
    if (passCount > 0) {
        std::printf("10-channel pass, %d passes per setting, times in ms\n", passCount);
        std::printf("(line: request and reply bytes at 10 bits a byte; answer: the simulator's delay to the first\n"
                    " reply byte after the request has ended on the line; ratio: median / (line + answer),\n"
                    " goal <= 1.05)\n\n");
        std::printf("%8s %6s %10s %10s %10s %10s %8s\n", "sensors", "baud", "median", "slowest", "line", "answer",
                    "ratio");
        for (int sensors : {40, 160}) {
            for (int baud : {9600, 19200}) {
                Bench bench(sensors, baud);
                ok = bench.start(true) && bench.passes(passCount) && ok;
            }
        }
        std::printf("\n");
    }

    QList<std::pair<int, int>> settings{{160, 19200}, {40, 9600}};
    if (parser.isSet(sensorsOption) || parser.isSet(baudOption))
        settings = {{parser.isSet(sensorsOption) ? parser.value(sensorsOption).toInt() : 40,
                     parser.isSet(baudOption) ? parser.value(baudOption).toInt() : 9600}};
    std::printf("all-channel cycle, 10 channels, interval %d ms, temperatures drifting, page 数据查询 in front "
                "(offscreen)%s%s\n",
                cycle.intervalMs, cycle.open.isEmpty() ? "" : ", open: ",
                qPrintable(cycle.open.join(QLatin1Char(' '))));
    std::printf("processor time of the tool's process, %d measurements of %d passes: min / median / max",
                cycle.repeats, cycle.passes);
    if (cycle.warmUpPasses > 0)
        std::printf(", after %d passes not measured", cycle.warmUpPasses);
    std::printf("\n\n");
    std::printf("%8s %6s %17s %20s  %-31s %s\n", "sensors", "baud", "ms per pass", "% of one core",
                "before: per pass, share", "goal");
    std::printf("%15s %5s %5s %5s %6s %6s %6s  %-31s\n", "", "min", "med", "max", "min", "med", "max",
                "      median (min-max)");
    for (const auto& [sensors, baud] : settings)
        ok = MeasureCycle(sensors, baud, cycle) && ok;
    return ok ? 0 : 1;
}
