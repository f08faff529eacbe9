// Memory benchmark: frmMemory's back-up of 10 channels of 160 positions
// against the module simulator.
//
// It prints, for each back-up, how long it took from the click to the file
// saved, the line time of its read-backs (each request and its 1,285-byte
// reply at 10 bits a byte), the ratio of the two, the time beyond the line
// per channel and the processor time the process spent.
//
// Goal: the back-up costs little beyond the line (ratio near 1); what is
// left is the module's answer time and the frame gaps.
//
// Usage: memory_benchmark [--baud B] [--repeats R]
#include "benchsupport.h"
#include "core/protocol/requests.h"
#include "fakedialogs.h"
#include "link/linkmaster.h"
#include "link/serialcommport.h"
#include "simprocess.h"
#include "ui/acquisition/temperaturecycles.h"
#include "ui/serials/memorywindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace kx;

namespace {

constexpr int kChannels = 10;
constexpr int kPositions = 160;
constexpr int kJobLimitMs = 300000;

class NoCycles : public TemperatureCycles {
public:
    void stopCycles() override { }
    void paintFirstGroupRed() override { }
};

class NoFiles : public MemoryFileChooser {
public:
    QString openBackup(const QString&, const QString&) override { return QString(); }
    QString saveDifferences(const QString&, const QString&) override { return QString(); }
};

} // namespace

int main(int argc, char* argv[])
{
    PreferOffscreen();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"baud", "line rate (default 9600)", "B", "9600"});
    parser.addOption({"repeats", "back-ups to time (default 3)", "R", "3"});
    parser.process(app);
    const int baud = parser.value("baud").toInt();
    const int repeats = std::max(1, parser.value("repeats").toInt());

    QTemporaryDir dir;
    SimProcess sim;
    QString error;
    if (!sim.start(KX_SIM_PATH, dir.path(), 4, {"--baud", QString::number(baud), "--sensors", "160"}, &error)) {
        std::fprintf(stderr, "the simulator did not start: %s\n", qPrintable(error));
        return 1;
    }
    SerialCommPort port(dir.path());
    port.setCommPort(4);
    port.setSettings(QStringLiteral("%1,N,8,1").arg(baud));
    if (!port.setPortOpen(true)) {
        std::fprintf(stderr, "COM4 did not open\n");
        return 1;
    }
    LinkMaster link(port);
    NoCycles cycles;
    FakeDialogs dialogs;
    NoFiles files;
    MemoryWindow window(
        MemoryWindowLinks{link, cycles, dialogs, files, dir.path(), ModuleSettings{1, kChannels, kPositions, 1}, {}},
        nullptr);

    // The line time of the read-backs: request and reply, 10 bits a byte.
    quint32 lineMs = 0;
    for (int channel = 1; channel <= kChannels; ++channel) {
        const Request r = ReadBackRequest(1, quint8(channel), kPositions);
        lineMs += LineTimeMs(int(r.frame.size()) + r.replyLength, baud);
    }
    std::printf("back-up of %d channels x %d positions at %d baud; line time of the read-backs %.2f s\n", kChannels,
        kPositions, baud, lineMs / 1000.0);
    std::printf("%6s %12s %8s %22s %9s  %s\n", "run", "time (s)", "ratio", "beyond line/channel", "CPU (s)", "saved");
    int failures = 0;
    for (int r = 1; r <= repeats; ++r) {
        bool shown = false;
        const QMetaObject::Connection c = QObject::connect(&window, &MemoryWindow::jobShown, &app, [&] {
            shown = true;
            app.quit();
        });
        QTimer::singleShot(kJobLimitMs, &app, &QApplication::quit);
        const double cpu0 = CpuSeconds();
        QElapsedTimer clock;
        clock.start();
        window.backup();
        if (window.running())
            app.exec();
        const qint64 ms = clock.elapsed();
        const double cpu = CpuSeconds() - cpu0;
        QObject::disconnect(c);
        const bool saved = shown && !window.lastBackup().isEmpty()
            && dialogs.texts().value(r - 1).startsWith(QStringLiteral("序列号备份保存成功"));
        failures += !saved;
        std::printf("%6d %12.2f %8.3f %19.1f ms %9.2f  %s\n", r, ms / 1000.0, double(ms) / lineMs,
            double(ms - qint64(lineMs)) / kChannels, cpu, saved ? "yes" : qPrintable(dialogs.texts().join(" / ")));
    }
    return failures == 0 ? 0 : 1;
}
