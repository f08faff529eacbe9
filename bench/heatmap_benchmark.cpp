// Heat map benchmark: frmHeatMap over 10 channels of 160 sensors read
// every 3 s.
//
// It prints
//   - the cost of one paint of the map (all 1,600 cells) in milliseconds;
//   - a cycle in real time for --seconds: a pass every 3 s of ten replies
//     300 ms apart, fed to the readings store as the readers feed it, and
//     the processor time the process took, in % of one core, with the
//     window closed and open, and the paints the map made meanwhile.
//
// Goal: the window open adds well under 1 % of one core to the cycle.
//
// Usage: heatmap_benchmark [--seconds S] [--png FILE]
#include "benchsupport.h"
#include "core/acquisition/readings.h"
#include "paintcounter.h"
#include "ui/data/heatmapwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <cmath>
#include <cstdio>

using namespace kx;

namespace {

constexpr int kChannels = 10;
constexpr int kSensors = 160;
constexpr int kReplyMs = 300; // ten replies: a pass every 3 s
constexpr double kGoalPercent = 1.0;

// Temperatures that drift, a few beyond the limits, now and then a sensor
// not wired and one without a valid reading.
QVector<quint16> Registers(int pass, int channel)
{
    QVector<quint16> registers(kSensors);
    for (int k = 0; k < kSensors; ++k)
        registers[k] = quint16(qint16(1800 + 40 * channel + 8 * k / 10 + int(400 * std::sin(pass / 20.0 + k))));
    registers[(pass + channel) % kSensors] = kRegisterNotWired;
    registers[(3 * pass + channel) % kSensors] = kRegisterNoReading;
    return registers;
}

// Feeds the readings for `seconds`; gives the processor time it took.
double Cycle(QApplication& app, Readings& readings, int seconds)
{
    int reply = 0;
    QTimer feed;
    feed.setInterval(kReplyMs);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        const int pass = reply / kChannels;
        const int channel = reply % kChannels + 1;
        if (channel == 1)
            readings.passStarted();
        readings.blank(channel);
        readings.record(ChannelReading{1, channel, Registers(pass, channel), QDateTime::currentDateTime()});
        if (channel == kChannels)
            readings.passFinished(true);
        ++reply;
    });
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    const double cpu0 = CpuSeconds();
    feed.start();
    app.exec();
    return CpuSeconds() - cpu0;
}

} // namespace

int main(int argc, char* argv[])
{
    PreferOffscreen();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"seconds", "seconds of each real-time cycle (default 60)", "S", "60"});
    parser.addOption({"png", "save a picture of the window after the cycle", "FILE"});
    parser.process(app);
    const int seconds = std::max(3, parser.value("seconds").toInt());

    Readings readings(kSensors);
    AlarmLimits limits;
    limits.all = LimitPair{30.0, 15.0};
    limits.channels.insert(10, LimitPair{25.0, std::nullopt});
    HeatMapWindow window(readings, 1, limits, kChannels, nullptr);
    window.resize(1200, 420);
    for (int channel = 1; channel <= kChannels; ++channel)
        readings.record(ChannelReading{1, channel, Registers(0, channel), QDateTime::currentDateTime()});

    // One paint of every cell.
    window.show();
    window.refreshNow();
    constexpr int kPaints = 200;
    QElapsedTimer clock;
    clock.start();
    QImage target(window.view()->size(), QImage::Format_RGB32);
    for (int i = 0; i < kPaints; ++i)
        window.view()->render(&target);
    const double paintMs = double(clock.nsecsElapsed()) / 1e6 / kPaints;
    std::printf("heat map of %d x %d sensors, %d x %d pixels\n", kChannels, kSensors, window.view()->width(),
        window.view()->height());
    std::printf("one paint of the map: %.3f ms\n", paintMs);

    window.hide();
    const double closed = Cycle(app, readings, seconds);
    PaintCounter count;
    count.watch(window.view());
    window.show();
    const double open = Cycle(app, readings, seconds);
    const double closedPercent = 100.0 * closed / seconds;
    const double openPercent = 100.0 * open / seconds;
    std::printf("cycle of %d s, a pass every %d ms:\n", seconds, kChannels * kReplyMs);
    std::printf("  window closed: %.3f %% of one core\n", closedPercent);
    std::printf("  window open:   %.3f %% of one core (%d paints, %.2f a second)\n", openPercent, count.paints,
        double(count.paints) / seconds);
    const double added = openPercent - closedPercent;
    std::printf("the open window adds %.3f %% of one core: %s\n", added,
        added < kGoalPercent ? "within goal (under 1 %)" : "OVER GOAL (1 %)");
    if (parser.isSet("png"))
        window.grab().save(parser.value("png"));
    return 0;
}
