// Start-up probe: the tool's window started as the program starts it (the
// tool's font, the settings files of FOLDER, the real serial port and message
// boxes), shown, and the process ended as soon as the window has been
// painted. bench/startup-time.sh times runs of it from outside; the moment
// the window is up, the probe prints on stdout:
//   painted <clock time, ns since the epoch> <processor time so far, s>
//
// Usage: startup_probe FOLDER [--phases]
//   --phases   prints on stderr when each step ended, in ms from main()
#include "ui/shell/mainwindow.h"
#include "ui/shell/toolfont.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <ctime>

#include <sys/resource.h>

namespace {

void PrintUp()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const double processor = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                             + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("painted %lld %.4f\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, processor);
    std::fflush(stdout);
}

// Ends the application after the first paint of the window it watches.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Once the paint is done, the window is up.
            QTimer::singleShot(0, qApp, [] {
                PrintUp();
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }
    bool seen() const { return m_seen; }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer clock;
    clock.start();
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_probe FOLDER [--phases]\n");
        return 2;
    }
    const bool phases = argc > 2 && std::strcmp(argv[2], "--phases") == 0;
    const auto phase = [&](const char* what) {
        if (phases)
            std::fprintf(stderr, "%7.1f ms  %s\n", clock.nsecsElapsed() / 1e6, what);
    };

    QApplication app(argc, argv);
    kx::UseToolFont();
    phase("application and font");

    kx::MainWindow::Options options;
    options.programFolder = QString::fromLocal8Bit(argv[1]);
    kx::MainWindow window(options);
    phase("window built");
    window.StartUp();
    phase("start-up sequence (settings, grid, port)");
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    FirstPaint firstPaint;
    window.installEventFilter(&firstPaint);
    window.show();
    phase("shown");
    // A window that is never painted ends the run with an error.
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
    app.exec();
    phase("painted");
    return firstPaint.seen() ? 0 : 1;
}
