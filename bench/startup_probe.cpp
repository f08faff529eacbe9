// Start-up probe: the tool's window started as the program starts it (the
// tool's font, the settings files of FOLDER, the real serial port and message
// boxes), shown, and the process ended as soon as the window has been
// painted. bench/startup-time.sh times whole runs of it from outside.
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

namespace {

// Ends the application after the first paint of the window it watches.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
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
