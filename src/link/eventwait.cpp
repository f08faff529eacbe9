/*
 * Blocks the caller in a nested event loop until the done test holds, the time is up or the waits
 * are aborted. Signals given to wakeOn() lead to checkDone(), which quits the loop. Running loops
 * are kept in one shared list, since a handler may start a further wait inside the first, and
 * abortAll() must reach them all.
 */
#include "link/eventwait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace kx {

namespace {
bool g_aborted = false;
QList<QEventLoop*>& RunningLoops()
{
    static QList<QEventLoop*> loops;
    return loops;
}
} // namespace

quint32 TickCount()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return static_cast<quint32>(clock.elapsed());
}

EventWait::EventWait(std::function<bool()> done)
    : m_done(std::move(done))
    , m_clock(&TickCount)
{
}

EventWait::~EventWait()
{
    for (const QMetaObject::Connection& c : m_connections)
        QObject::disconnect(c);
}

void EventWait::checkDone()
{
    if (m_done && m_done()) {
        m_finished = true;
        if (m_loop)
            m_loop->quit();
    }
}

bool EventWait::wait(quint32 ms)
{
    // Taken before the first event pass, so time spent in handlers there counts towards ms.
    const quint32 t0 = m_clock();
    m_finished = false;
    // At least one pass of event handling, also for 0 ms.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The test may hold already, and then no later signal need come to wake the loop.
    checkDone();
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    bool deadlineFired = false;
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        deadlineFired = true;
        loop.quit();
    });
    m_loop = &loop;
    RunningLoops().append(&loop);
    while (!m_finished && !g_aborted) {
        const quint32 elapsed = TicksElapsed(t0, m_clock());
        if (elapsed >= ms)
            break;
        deadlineFired = false;
        // Long waits sleep in slices, which also keeps the cast in range: 150000 ms runs as 60000,
        // 60000 and 30000.
        deadline.start(static_cast<int>(qMin<quint32>(ms - elapsed, 60000)));
        loop.exec();
        // Neither the deadline nor the done test ended the loop: the
        // application is quitting all its loops, so the wait ends too.
        if (!deadlineFired && !m_finished)
            break;
    }
    // The loop lives on this stack frame, so it must leave the list before abortAll() could reach
    // a dead pointer.
    RunningLoops().removeOne(&loop);
    m_loop = nullptr;
    return m_finished;
}

void EventWait::abortAll()
{
    g_aborted = true;
    for (QEventLoop* loop : RunningLoops())
        loop->quit();
}

bool EventWait::aborted()
{
    return g_aborted;
}

void EventWait::resetAbort()
{
    g_aborted = false;
}

void WaitWithEvents(quint32 ms)
{
    EventWait().wait(ms);
}

} // namespace kx
