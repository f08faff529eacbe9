// Scan benchmark: the bus scan of frmBusScan against the module simulator
// with modules at 1, 5 and 9 (and garbage at 3, unless --no-garbage).
//
// It prints how long the scan of the whole range took, the mean cost of an
// address next to what the line rules make the cost of one where nothing
// answers (the probe's deadline and as long again for a quiet line), the
// processor time the tool's process spent meanwhile and the modules found.
//
// Goal: 247 addresses at 9600 baud in under 60 s.
//
// Usage: scan_benchmark [--baud B] [--first A] [--last A] [--repeats R] [--no-garbage]
#include "benchsupport.h"
#include "core/config/busscan.h"
#include "simtool.h"
#include "ui/settings/busscanwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace kx;

namespace {
constexpr qint64 kGoalMs = 60000;
constexpr int kWaitMs = 30 * 60 * 1000; // a scan of every address at 1200 baud, and then some
} // namespace

int main(int argc, char* argv[])
{
    PreferOffscreen();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"baud", "line rate (default 9600)", "B", "9600"});
    parser.addOption({"first", "first address (default 1)", "A", "1"});
    parser.addOption({"last", "last address (default 247)", "A", "247"});
    parser.addOption({"repeats", "scans to time (default 1)", "R", "1"});
    parser.addOption({"no-garbage", "no garbage at address 3"});
    parser.process(app);
    const int baud = parser.value("baud").toInt();
    const int repeats = std::max(1, parser.value("repeats").toInt());

    SimTool line("1,1,40,1", baud);
    QStringList simArgs{"--module", "1", "--module", "5", "--module", "9"};
    if (!parser.isSet("no-garbage"))
        simArgs << "--fault" << "garbage:7,addr=3";
    if (!line.start(simArgs)) {
        std::fprintf(stderr, "the simulator or the tool did not come up\n");
        return 1;
    }
    line.tool.click("cmdScanBus");
    line.tool.setText("txtScanFirst", parser.value("first"));
    line.tool.setText("txtScanLast", parser.value("last"));
    const Result<ScanRange> range = ParseScanRange(parser.value("first"), parser.value("last"));
    if (!range) {
        std::fprintf(stderr, "%s\n", qPrintable(range.refusal()));
        return 2;
    }
    const BusScanWindow& window = *line.tool.window().busScanWindow();

    std::printf("bus scan of addresses %d to %d at %d baud, modules at 1, 5, 9%s\n", range->first, range->last,
                baud, parser.isSet("no-garbage") ? "" : ", garbage at 3");
    std::printf("%6s %14s %16s %22s %10s  %s\n", "scan", "duration (s)", "per address (ms)",
                "silent address (ms)", "CPU (s)", "found");
    qint64 longest = 0;
    for (int r = 1; r <= repeats; ++r) {
        const double cpu0 = CpuSeconds();
        QElapsedTimer clock;
        clock.start();
        // The click returns at once; the scan runs on the link's queue.
        const bool ended = line.tool.click("cmdScanStart", kWaitMs);
        const qint64 ms = clock.elapsed();
        const double cpu = CpuSeconds() - cpu0;
        if (!ended) {
            std::fprintf(stderr, "the scan did not end within %d s\n", kWaitMs / 1000);
            return 1;
        }
        longest = std::max(longest, ms);
        QStringList found;
        for (const FoundModule& m : window.found().modules())
            found << QString::number(m.address);
        // What an address where nothing answers costs by the line rules.
        std::printf("%6d %14.2f %16.1f %22u %10.2f  %s\n", r, ms / 1000.0, double(ms) / range->count(),
                    ScanSilentAddressMs(baud), cpu, qPrintable(found.join(", ")));
    }
    const bool full = range->count() == kScanHighest - kScanLowest + 1;
    std::printf("longest %.2f s%s\n", longest / 1000.0,
                full ? (longest < kGoalMs ? ": within goal (under 60 s)" : ": OVER GOAL (60 s)") : "");
    return 0;
}
