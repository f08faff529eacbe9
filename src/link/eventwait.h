#pragma once
#include <QObject>
#include <QtGlobal>
#include <functional>

class QEventLoop;

namespace kx {

// The system's millisecond tick count: a 32-bit counter that wraps.
quint32 TickCount();

// Milliseconds from t0 to t, correct across one wrap of the counter.
constexpr quint32 TicksElapsed(quint32 t0, quint32 t) { return t - t0; }

// Waits at least `ms` milliseconds while the event loop runs, so the receive
// event, timers and clicks are handled meanwhile. The wait sleeps in the event
// loop until an event or its deadline; it never spins. With a `done` test it
// ends as soon as the test holds, checked after each wake-up from a source
// given with wakeOn(). Returns true when `done` ended the wait.
class EventWait {
public:
    explicit EventWait(std::function<bool()> done = {});
    ~EventWait();

    template <typename Sender, typename Signal>
    void wakeOn(const Sender* sender, Signal signal)
    {
        m_connections.append(QObject::connect(sender, signal, &m_context, [this] { checkDone(); }));
    }

    bool wait(quint32 ms);

    // For tests: where the tick count comes from.
    void setClock(std::function<quint32()> clock) { m_clock = std::move(clock); }

    // Ends every wait under way and makes later waits return at once: the
    // program is closing.
    static void abortAll();
    static bool aborted();
    static void resetAbort(); // for tests

private:
    void checkDone();

    std::function<bool()> m_done;
    std::function<quint32()> m_clock;
    QObject m_context;
    QList<QMetaObject::Connection> m_connections;
    QEventLoop* m_loop = nullptr;
    bool m_finished = false;
};

// Waits at least ms milliseconds while handling events.
void WaitWithEvents(quint32 ms);

} // namespace kx
