// Soak: the tool cycling all channels for a long time against the simulator
// with fixed temperatures, faults mixed in at random and the adapter pulled
// out and plugged in again now and then. After every pass each box of the
// grid is checked against the simulator's formula: a box shows its sensor's
// value or is left blank (red, empty) by a reply that failed; anything else
// is a wrong value.
//
// Usage: soak [--minutes M] [--faults PERCENT] [--unplug-every SECONDS]
//             [--seed S] [--max-wrong N]
// The run is split in two halves: 10 x 40 sensors at 9600 baud, then
// 10 x 160 at 19200. It prints the figures, with the requests the module
// heard while it was still sending (collisions, as the simulator counts
// them on its last line "COLLISIONS N"; "unknown" from a simulator that
// does not), and exits 1 when a value was wrong, a request collided or a
// pass did not end in time (a hang).
#include "core/acquisition/temperaturedecode.h"
#include "sensors.h"
#include "simtool.h"
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/acquisition/displaygrid.h"
#include "ui/shell/controls.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

using namespace kx;

namespace {

constexpr int kChannels = 10;
constexpr int kAddress = 1;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double ResidentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Figures {
    int passes = 0;
    qint64 shown = 0;
    qint64 wrong = 0;
    qint64 blank = 0;
    int hangs = 0;
    int collisions = -1; // as the simulator reports them; -1: not reported
    QStringList collisionNotes; // the simulator's notes of them, what the module was doing
    QMap<QString, int> faults;
    double rssStart = 0;
    double rssEnd = 0;
    double cpu = 0;
    double wall = 0;
};

// Counts what the grid shows after a pass.
void CheckGrid(const DisplayGrid& grid, int sensors, Figures& f, int maxWrong)
{
    const QString point = QLocale::system().decimalPoint();
    for (int g = 1; g <= kChannels; ++g) {
        for (int k = 0; k < sensors; ++k) {
            const QLineEdit* box = grid.box(g, k);
            if (box->text().isEmpty() && TextColor(box) == QColor(Qt::red)) {
                ++f.blank;
                continue;
            }
            ++f.shown;
            const QString expected = TemperatureText(
                kxsim::temperatureRegister(kxsim::fixedTemperature(kAddress, g, k + 1)), point);
            if (box->text() != expected || TextColor(box) != QColor(Qt::black)) {
                if (++f.wrong <= maxWrong)
                    std::printf("  WRONG group %d sensor %d: \"%s\" (expected %s)\n", g, k + 1,
                                qPrintable(box->text()), qPrintable(expected));
            }
        }
    }
}

// One half of the soak: cycles until `seconds` have passed.
Figures Run(int sensors, int baud, double seconds, double faults, double unplugEvery, int seed, int maxWrong)
{
    Figures f;
    SimTool line(QByteArray("1,10,") + QByteArray::number(sensors) + ",1", baud);
    const QStringList args{QStringLiteral("--fixed"),
                           QStringLiteral("--sensors"),
                           QString::number(sensors),
                           QStringLiteral("--random-faults"),
                           QStringLiteral("%1:%2").arg(faults).arg(seed),
                           QStringLiteral("--unplug-every"),
                           QStringLiteral("%1:1000").arg(unplugEvery)};
    if (!line.start(args)) {
        ++f.hangs;
        return f;
    }
    AcquisitionController& readers = *line.tool.window().acquisition();
    const DisplayGrid& grid = *line.tool.grid();
    bool passEnded = false;
    QObject::connect(&readers, &AcquisitionController::passFinished, [&](bool) { passEnded = true; });
    line.tool.setText(QStringLiteral("txtDataLength"), QString::number(sensors));
    line.tool.setText(QStringLiteral("txtTimerSet(1)"), QStringLiteral("100"));
    line.tool.press(QStringLiteral("CmdReadDataCircle"));

    QElapsedTimer wall;
    wall.start();
    double cpu0 = CpuSeconds();
    // A pass ends within the deadlines of its ten channels and the quiet
    // line after each, plus an unplug: far less than this.
    constexpr int kPassTimeoutMs = 60000;
    while (wall.elapsed() < seconds * 1000) {
        passEnded = false;
        if (!QTest::qWaitFor([&] { return passEnded; }, kPassTimeoutMs)) {
            ++f.hangs;
            std::printf("  HANG: no pass ended in %d s\n", kPassTimeoutMs / 1000);
            break;
        }
        ++f.passes;
        const qint64 wrongBefore = f.wrong;
        CheckGrid(grid, sensors, f, maxWrong);
        if (f.wrong > wrongBefore && wrongBefore < maxWrong) {
            // What the module saw and did just before: the end of its log.
            const QStringList log = line.sim.logLines();
            std::printf("  the simulator's last lines before the check:\n");
            for (const QString& l : log.mid(qMax(0, int(log.size()) - 40)))
                std::printf("    %s\n", qPrintable(l));
        }
        if (f.passes == 1) {
            f.rssStart = ResidentMb();
            cpu0 = CpuSeconds();
            wall.restart();
        }
    }
    f.cpu = CpuSeconds() - cpu0;
    f.wall = wall.elapsed() / 1000.0;
    f.rssEnd = ResidentMb();
    readers.stopCycles();
    line.sim.stop();
    f.collisions = line.sim.reportedCollisions();
    f.collisionNotes = line.sim.collisionNotes();
    static const QRegularExpression note(QStringLiteral(" NOTE fault ([a-z-]+)"));
    for (const QString& l : line.sim.logLines()) {
        const QRegularExpressionMatch m = note.match(l);
        if (m.hasMatch())
            ++f.faults[m.captured(1)];
    }
    f.faults[QStringLiteral("unplug")] = line.sim.logLines().filter(QStringLiteral(" NOTE unplugged")).size();
    return f;
}

void Print(const char* title, const Figures& f)
{
    qint64 injected = 0;
    QStringList kinds;
    for (auto it = f.faults.cbegin(); it != f.faults.cend(); ++it) {
        if (it.key() != QLatin1String("unplug"))
            injected += it.value();
        kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    }
    std::printf("%s\n", title);
    std::printf("  passes %d, values shown %lld, values wrong %lld, boxes left empty %lld, hangs %d\n", f.passes,
                f.shown, f.wrong, f.blank, f.hangs);
    std::printf("  faults injected %lld (%s)\n", injected, qPrintable(kinds.join(QStringLiteral(", "))));
    std::printf("  requests written while the module was sending (collisions): %s\n",
                f.collisions < 0 ? "unknown (the simulator does not count them)"
                                 : qPrintable(QString::number(f.collisions)));
    for (const QString& note : f.collisionNotes.mid(0, 10))
        std::printf("    %s\n", qPrintable(note.section(QLatin1Char(' '), 2).left(160)));
    std::printf("  resident memory %.1f MB after the first pass, %.1f MB at the end (%+.1f MB)\n", f.rssStart,
                f.rssEnd, f.rssEnd - f.rssStart);
    std::printf("  processor %.1f s in %.0f s: %.1f %% of one core\n", f.cpu, f.wall,
                f.wall > 0 ? 100.0 * f.cpu / f.wall : 0.0);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("minutes"), QStringLiteral("length of the whole run"), QStringLiteral("M"),
                      QStringLiteral("60")});
    parser.addOption({QStringLiteral("faults"), QStringLiteral("percent of replies per fault kind"),
                      QStringLiteral("PERCENT"), QStringLiteral("3")});
    parser.addOption({QStringLiteral("unplug-every"), QStringLiteral("seconds between unplugs"), QStringLiteral("S"),
                      QStringLiteral("150")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("seed of the faults"), QStringLiteral("S"),
                      QStringLiteral("1")});
    parser.addOption({QStringLiteral("max-wrong"), QStringLiteral("wrong values listed"), QStringLiteral("N"),
                      QStringLiteral("20")});
    parser.process(app);
    const double minutes = parser.value(QStringLiteral("minutes")).toDouble();
    const double faults = parser.value(QStringLiteral("faults")).toDouble();
    const double unplug = parser.value(QStringLiteral("unplug-every")).toDouble();
    const int seed = parser.value(QStringLiteral("seed")).toInt();
    const int maxWrong = parser.value(QStringLiteral("max-wrong")).toInt();

    std::printf("soak: %.1f min, faults %.1f %% of replies per kind, unplug every %.0f s\n", minutes, faults,
                unplug);
    const double half = minutes * 30.0;
    const Figures a = Run(40, 9600, half, faults, unplug, seed, maxWrong);
    Print("10 x 40 sensors at 9600 baud", a);
    const Figures b = Run(160, 19200, half, faults, unplug, seed + 1, maxWrong);
    Print("10 x 160 sensors at 19200 baud", b);
    const bool sound = a.wrong == 0 && b.wrong == 0 && a.hangs == 0 && b.hangs == 0 && a.passes > 0 && b.passes > 0
        && a.collisions <= 0 && b.collisions <= 0;
    std::printf("%s\n", sound ? "no wrong value, no collision, no hang" : "FAILED: wrong values, collisions or a hang");
    return sound ? 0 : 1;
}
