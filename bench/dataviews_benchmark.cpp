// Data views benchmark: what the readings store, the data window and the
// record file add to each reply of a 10-channel, 160-sensor pass.
//
// It feeds the window's readers' signals (a blank, a decoded reply) as a
// pass does, without a line, and prints per reply:
//   - the store and the two tables with frmData closed,
//   - the same with recording on (the day's file, flushed each reply),
//   - the same with frmData open and repainted after each reply (an upper
//     bound: in a pass the repaint falls into the wait for the next reply),
// and once: the time to watch the grid for tool tips and double-clicks
// (start-up), and the bytes a pass adds to the record file.
//
// Goal: well under 1 ms a reply, against the 300 ms a channel of a pass
// waits; the window and the file must not slow the cycle.
//
// Usage: dataviews_benchmark [--passes P]
#include "core/acquisition/readings.h"
#include "memorycommport.h"
#include "toolfixture.h"
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/acquisition/displaygrid.h"
#include "ui/data/dataviews.h"
#include "ui/data/gridwatcher.h"
#include "ui/shell/tabcontrol.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

using namespace kx;

namespace {

constexpr int kChannels = 10;
constexpr int kSensors = 160;

// Runs `passes` passes of blank + reply for every channel; microseconds a reply.
double PerReply(AcquisitionController& acq, int passes, bool paint)
{
    QVector<quint16> registers(kSensors);
    QElapsedTimer timer;
    timer.start();
    for (int p = 0; p < passes; ++p) {
        emit acq.passStarted();
        for (int ch = 1; ch <= kChannels; ++ch) {
            emit acq.groupBlanked(ch);
            for (int k = 0; k < kSensors; ++k)
                registers[k] = quint16(2000 + 10 * ch + k + p);
            emit acq.readingDecoded(ChannelReading{1, ch, registers, QDateTime::currentDateTime()});
            if (paint)
                QApplication::processEvents();
        }
        emit acq.passFinished(true);
        if (paint)
            QApplication::processEvents();
    }
    return double(timer.nsecsElapsed()) / 1000.0 / (passes * kChannels);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"passes", "passes a figure is taken over (default 50)", "P", "50"});
    parser.process(app);
    const int passes = std::max(1, parser.value("passes").toInt());

    MemoryCommPort port;
    ToolFixture tool("1,10,160,1", "4,9600");
    tool.start(&port);
    tool.window().tabs()->setCurrentIndex(0);
    tool.window().show();
    QApplication::processEvents();
    AcquisitionController& acq = *tool.window().acquisition();
    DataViews& views = *tool.window().dataViews();

    std::printf("data views, %d channels x %d sensors, %d passes a figure\n", kChannels, kSensors, passes);
    {
        QElapsedTimer timer;
        timer.start();
        GridWatcher watcher(tool.window().grid(), views.readings(), [](int, int) {});
        std::printf("  watching the grid (start-up):         %8.2f ms\n", double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("  a reply, frmData closed:               %8.1f us\n", PerReply(acq, passes, false));
    views.chkRecord()->setChecked(true);
    std::printf("  a reply, frmData closed, recording:    %8.1f us\n", PerReply(acq, passes, false));
    const QString file = QDir(tool.folder()).filePath("records/" + QDate::currentDate().toString("yyyy-MM-dd") + ".csv");
    std::printf("  record file, a pass:                   %8.1f kB\n",
                double(QFileInfo(file).size()) / 1024.0 / passes);
    views.chkRecord()->setChecked(false);
    views.openDataWindow(1);
    QApplication::processEvents();
    std::printf("  a reply, frmData open and repainted:   %8.1f us\n", PerReply(acq, passes, true));
    return 0;
}
