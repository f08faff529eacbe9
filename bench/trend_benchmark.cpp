// Trend benchmark: the history of every read, the trend window and the
// report for 10 channels of 160 sensors read every 3 s.
//
// It prints
//   - the history alone: microseconds to append a reply, and the memory and
//     span it holds after --hours of a 3 s pass;
//   - frmTrend over that history: milliseconds to draw the lines again (what
//     happens at most once a second while reads come in) and to paint the
//     chart, for 16 sensors and for a channel's figures;
//   - a cycle in real time for --seconds: a pass every 3 s of ten replies
//     300 ms apart, fed to the window's readers' signals without a line, and
//     the CPU time the process took, in % of one core, with frmTrend closed
//     and open (16 sensors);
//   - the report of that session with 160 serial numbers read back per
//     channel: milliseconds to make it and its size.
//
// Goal: the window open adds well under 5 % of one core to a 10 x 160
// cycle; the history stays bounded however long the cycle runs.
//
// Usage: trend_benchmark [--hours H] [--seconds S]
#include "core/acquisition/trendhistory.h"
#include "memorycommport.h"
#include "toolfixture.h"
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/data/dataviews.h"
#include "ui/data/reportcontroller.h"
#include "ui/data/trendchart.h"
#include "ui/data/trendwindow.h"
#include "ui/serials/serialnumbercontroller.h"

#include <QApplication>
#include <QChartView>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <ctime>

using namespace kx;

namespace {

constexpr int kChannels = 10;
constexpr int kSensors = 160;
constexpr int kPassMs = 3000;
constexpr int kReplyMs = 300;

// Temperatures that drift by a few degrees over an hour, with a little
// noise, and sensor 21 not wired now and then.
QVector<quint16> Registers(int pass, int channel)
{
    QVector<quint16> registers(kSensors);
    for (int k = 0; k < kSensors; ++k)
        registers[k] = quint16(1500 + 10 * channel + k + int(300 * std::sin(pass / 190.0 + k))
                               + (pass * 7 + k * 13) % 20);
    if (pass % 97 == 0)
        registers[20] = kRegisterNotWired;
    return registers;
}

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void HistoryAlone(int passes, const QDateTime& start)
{
    TrendHistory history(kSensors);
    QElapsedTimer timer;
    timer.start();
    for (int p = 0; p < passes; ++p)
        for (int ch = 1; ch <= kChannels; ++ch)
            history.record(ChannelReading{1, ch, Registers(p, ch), start.addMSecs(qint64(p) * kPassMs)});
    const double us = double(timer.nsecsElapsed()) / 1000.0 / (double(passes) * kChannels);
    const double hours = double(history.lastTimeMs() - history.firstTimeMs()) / 3.6e6;
    std::printf("history alone, %d passes:\n", passes);
    std::printf("  a reply appended:                      %8.2f us\n", us);
    std::printf("  memory:                                %8.1f MB\n", double(history.memoryBytes()) / 1e6);
    std::printf("  samples a channel:                     %8d\n", history.sampleCount(1));
    std::printf("  span held:                             %8.1f h\n", hours);
}

// Milliseconds a refresh and a paint take, over `rounds` with a new pass each.
void DrawCost(const char* what, AcquisitionController& acq, QDateTime& clock, TrendWindow& trend, int& pass,
              const QDateTime& start)
{
    constexpr int rounds = 10;
    qint64 refreshNs = 0;
    qint64 paintNs = 0;
    QElapsedTimer timer;
    for (int r = 0; r < rounds; ++r, ++pass) {
        clock = start.addMSecs(qint64(pass) * kPassMs);
        for (int ch = 1; ch <= kChannels; ++ch)
            emit acq.readingDecoded(ChannelReading{1, ch, Registers(pass, ch), clock});
        timer.start();
        trend.refreshNow();
        refreshNs += timer.nsecsElapsed();
        timer.start();
        trend.chartView()->grab();
        paintNs += timer.nsecsElapsed();
    }
    std::printf("  %-38s %8.1f ms draw, %6.1f ms paint\n", what, double(refreshNs) / 1e6 / rounds,
                double(paintNs) / 1e6 / rounds);
}

// Runs a cycle in real time for `seconds`; % of one core the process took.
double LiveCycle(AcquisitionController& acq, QDateTime& clock, int& pass, int seconds)
{
    int channel = 0;
    QTimer replies;
    replies.setInterval(kReplyMs);
    QObject::connect(&replies, &QTimer::timeout, [&] {
        if (channel == 0) {
            clock = QDateTime::currentDateTime();
            emit acq.passStarted();
        }
        ++channel;
        emit acq.groupBlanked(channel);
        emit acq.readingDecoded(ChannelReading{1, channel, Registers(pass, channel), QDateTime::currentDateTime()});
        if (channel == kChannels) {
            emit acq.passFinished(true);
            replies.stop();
            channel = 0;
            ++pass;
        }
    });
    QTimer passes;
    passes.setInterval(kPassMs);
    QObject::connect(&passes, &QTimer::timeout, [&] { replies.start(); });
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    const double cpu = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    passes.start();
    replies.start();
    loop.exec();
    passes.stop();
    replies.stop();
    return 100.0 * (CpuSeconds() - cpu) / (double(wall.elapsed()) / 1000.0);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"hours", "hours of a 3 s cycle in the history (default 24)", "H", "24"});
    parser.addOption({"seconds", "seconds of each real-time cycle (default 15)", "S", "15"});
    parser.process(app);
    const int passes = std::max(1, int(parser.value("hours").toDouble() * 3600 * 1000 / kPassMs));
    const int seconds = std::max(3, parser.value("seconds").toInt());

    // The history ends now, so the real-time cycle goes on from its end.
    const QDateTime start = QDateTime::currentDateTime().addMSecs(-qint64(passes + 20) * kPassMs);
    std::printf("trend, %d channels x %d sensors, a pass every %d ms\n", kChannels, kSensors, kPassMs);
    HistoryAlone(passes, start);

    MemoryCommPort port;
    ToolFixture tool("1,10,160,1", "4,9600");
    tool.start(&port);
    tool.window().show();
    AcquisitionController& acq = *tool.window().acquisition();
    DataViews& views = *tool.window().dataViews();
    QDateTime clock = start;
    views.setClock([&clock] { return clock; });
    for (int p = 0; p < passes; ++p) {
        clock = start.addMSecs(qint64(p) * kPassMs);
        for (int ch = 1; ch <= kChannels; ++ch)
            emit acq.readingDecoded(ChannelReading{1, ch, Registers(p, ch), clock});
    }
    int pass = passes;

    std::printf("frmTrend over that history:\n");
    TrendWindow& trend = views.trendWindow();
    QList<SensorRef> cells;
    for (int k = 0; k < 8; ++k)
        cells << SensorRef{1, k * 20} << SensorRef{2, k * 20 + 1};
    trend.showSensors(cells, 1);
    trend.resize(1200, 700);
    QApplication::processEvents();
    DrawCost("16 sensors of 2 channels, whole history:", acq, clock, trend, pass, start);
    trend.showChannel(5);
    QApplication::processEvents();
    DrawCost("a channel's figures, whole history:", acq, clock, trend, pass, start);
    trend.showSensors(cells, 1);

    std::printf("a real-time cycle of %d s each:\n", seconds);
    views.setClock({});
    trend.hide();
    const double closed = LiveCycle(acq, clock, pass, seconds);
    std::printf("  frmTrend closed:                       %8.2f %% of a core\n", closed);
    trend.show();
    const double open = LiveCycle(acq, clock, pass, seconds);
    std::printf("  frmTrend open, 16 sensors:             %8.2f %% of a core\n", open);
    std::printf("  added by the open window:              %8.2f %% of a core\n", open - closed);

    QStringList serials;
    for (int k = 0; k < kSensors; ++k)
        serials << QStringLiteral("28 %1 11 22 33 00 00 00").arg(k, 2, 16, QLatin1Char('0')).toUpper();
    for (int ch = 1; ch <= kChannels; ++ch)
        emit tool.window().serialNumbers()->serialsReadBack(1, ch, serials);
    QElapsedTimer timer;
    timer.start();
    const QByteArray pdf = views.report().pdf();
    std::printf("the report, %d serial numbers a channel:\n", kSensors);
    std::printf("  made in:                               %8.0f ms\n", double(timer.nsecsElapsed()) / 1e6);
    std::printf("  size:                                  %8.0f kB\n", double(pdf.size()) / 1024.0);
    return 0;
}
