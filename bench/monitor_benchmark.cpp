// Link monitor benchmark: frames fed to the monitor's model as the link
// master records them, a temperature request and its 85-byte reply at a
// time, with now and then stray bytes; the table takes them in batches as
// the event loop would hand them over.
//
// Prints the append rate and the growth of the resident memory from before
// the first frame to after the last (goal: under 20 MB for 1,000,000 frames;
// the table keeps the last 10,000).
//
// Usage: monitor_benchmark [--frames N] [--batch N] [--view]
//   --batch N  frames per batch handed to the table (default 100: about what
//              a 200 ms batch holds at the most)
//   --view     a table view shows the model (offscreen), as with the
//              monitor's window open; each batch is painted
#include "core/monitor/linkmonitor.h"
#include "core/protocol/crc16.h"
#include "core/protocol/frames.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTableView>

#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace kx;

namespace {

// Resident memory in MB, from /proc/self/statm.
double ResidentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The records of one exchange: a request, its reply (every byte its own, as
// from the line), and every 50th time three stray bytes after it.
void Feed(LinkMonitor& monitor, quint64 serial, int& fed)
{
    const int channel = int(serial % 10) + 1;
    const QByteArray frame = TemperatureReadFrame({1, 3, quint8(channel), 1, 40});
    const qint64 now = QDateTime::currentMSecsSinceEpoch();

    LinkRecord request;
    request.type = LinkRecord::Type::Request;
    request.kind = RequestKind::Temperature;
    request.time = now;
    request.serial = serial;
    request.request = frame;
    request.bytes = frame;
    monitor.record(request);

    QByteArray reply(83, '\0');
    reply[0] = 1;
    reply[1] = 3;
    reply[2] = 80;
    for (int i = 3; i < 83; ++i)
        reply[i] = char((serial + quint64(i)) & 0xFF);
    LinkRecord answer = request;
    answer.type = LinkRecord::Type::Reply;
    answer.bytes = WithCrc(reply);
    answer.verdict = CheckReply(ExpectedReplyFor(RequestKind::Temperature, frame, 85), answer.bytes);
    answer.elapsedMs = 52;
    monitor.record(answer);
    fed += 2;

    if (serial % 50 == 0) {
        LinkRecord stray;
        stray.type = LinkRecord::Type::Stray;
        stray.time = now;
        stray.bytes = QByteArray(3, char(0xA5));
        monitor.record(stray);
        ++fed;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Link monitor model benchmark"));
    parser.addHelpOption();
    const QCommandLineOption framesOption("frames", "Frames to feed.", "N", "1000000");
    const QCommandLineOption batchOption("batch", "Frames per batch handed to the table.", "N", "100");
    const QCommandLineOption viewOption("view", "Show the model in a table view (offscreen).");
    parser.addOptions({framesOption, batchOption, viewOption});
    parser.process(app);
    const int frames = qMax(1, parser.value(framesOption).toInt());
    const int batch = qMax(1, parser.value(batchOption).toInt());

    LinkMonitor monitor;
    std::unique_ptr<QTableView> view;
    if (parser.isSet(viewOption)) {
        view = std::make_unique<QTableView>();
        view->setModel(&monitor.traffic());
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->resize(960, 480);
        view->show();
    }
    QApplication::processEvents();
    const double before = ResidentMb();

    QElapsedTimer clock;
    clock.start();
    int fed = 0;
    int sinceFlush = 0;
    for (quint64 serial = 1; fed < frames; ++serial) {
        const int was = fed;
        Feed(monitor, serial, fed);
        sinceFlush += fed - was;
        if (sinceFlush >= batch) {
            monitor.flush();
            if (view) {
                view->scrollToBottom();
                view->repaint();
            }
            sinceFlush = 0;
        }
    }
    monitor.flush();
    const double seconds = clock.nsecsElapsed() / 1e9;
    QApplication::processEvents();
    const double after = ResidentMb();

    std::printf("link monitor model: %d frames in batches of %d%s\n", fed, batch,
                view ? ", shown in a table view" : "");
    std::printf("  %.2f s, %.0f frames/s appended\n", seconds, fed / seconds);
    std::printf("  rows kept: %d (capacity %d)\n", monitor.traffic().rowCount(), monitor.traffic().capacity());
    std::printf("  resident memory: %.1f MB before, %.1f MB after, growth %.1f MB (goal: under 20 MB) %s\n", before,
                after, after - before, after - before < 20.0 ? "within goal" : "OVER GOAL");
    return after - before < 20.0 ? 0 : 1;
}
