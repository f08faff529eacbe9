#include "cli/stopsignals.h"

#include <csignal>

#ifdef Q_OS_WIN
#include <QMetaObject>
#include <windows.h>
#else
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kx::cli {

namespace {
#ifdef Q_OS_WIN
StopSignals* g_stops = nullptr;

// Runs on a thread of its own, which Windows starts for the event: the
// event loop's thread is told, as a queued call. Ctrl+C stands for SIGINT;
// Ctrl+Break, and the console closing, for SIGTERM. When the console
// closes, Windows ends the program as soon as this returns: it waits a
// moment for the cycle to end (the program then exits on its own).
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    const int number = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    if (StopSignals* stops = g_stops)
        QMetaObject::invokeMethod(stops, [stops, number] { stops->take(number); }, Qt::QueuedConnection);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(4000);
    return TRUE;
}
#else
int g_pipe[2] = {-1, -1};

extern "C" void OnSignal(int number)
{
    const int saved = errno;
    const char byte = char(number);
    // The pipe is non-blocking: a full pipe loses a signal, never hangs.
    [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
    errno = saved;
}
#endif
} // namespace

StopSignals::StopSignals(QObject* parent)
    : QObject(parent)
{
#ifdef Q_OS_WIN
    g_stops = this;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    if (g_pipe[0] < 0) {
        if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

StopSignals::~StopSignals()
{
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    g_stops = nullptr;
#else
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
#endif
}

void StopSignals::take(int signalNumber)
{
    ++m_count;
    if (m_first == 0)
        m_first = signalNumber;
    emit received(signalNumber, m_count);
}

void StopSignals::readPipe()
{
#ifndef Q_OS_WIN
    char bytes[16];
    ssize_t n;
    while ((n = read(g_pipe[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            take(bytes[i]);
    }
#endif
}

} // namespace kx::cli
