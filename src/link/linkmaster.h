#pragma once
#include "core/monitor/linkrecord.h"
#include "core/protocol/arrivals.h"
#include "core/protocol/replyframing.h"
#include "core/protocol/requests.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

namespace kx {

class CommPort;

// How a request ended.
enum class RequestEnd {
    Answered,   // it went out; the verdict is in (Timeout when nothing came)
    PortClosed, // not written: the port was closed when its turn came
    Refused,    // not written: the port refused the bytes
    LineBusy,   // not written: the line did not fall quiet
    Lost,       // written, but the port was lost before the verdict
    Cancelled,  // the program is closing
};

// One request on its way through the link, and once done what came of it.
struct LinkExchange {
    quint64 serial = 0;
    Request request;
    RequestEnd end = RequestEnd::Answered;
    LinkRecord reply; // Answered: the verdict and the bytes it is on
    bool ok() const { return end == RequestEnd::Answered && reply.verdict.ok(); }
};

// The MODBUS master of the line: a queue of requests, one on the line at a
// time, driven by the port's arrivals and a few timers; it never waits in an
// event loop of its own. Its line rules:
//  - a request is written only once the line has been quiet: for the frame
//    gap after a good reply, for the deadline of the one before (at most
//    kQuietLineMaxMs) after a reply that failed or did not come; a line
//    that stays busy for kQuietLineMaxMs is not written to (LineBusy);
//  - every byte that comes is taken and recorded, none is thrown away:
//    what comes for a request is judged by the rules of AssessReply (its
//    echo, the answer, well-formed replies that are not the answer, stray
//    bytes); bytes no request waits for are stray, one record for each
//    frame (FrameSilenceMs);
//  - the answer counts once the line has been quiet for the frame gap after
//    it, which is also the gap the next request needs: the next one can go
//    out at once;
//  - otherwise the request waits for its deadline (ReplyDeadlineMs), and, if
//    bytes are still coming then, for them to stop (at most kQuietLineMaxMs
//    longer); the verdict (EndExchange) names what came.
// Every frame written, every verdict, echo and stray bytes are recorded
// (recorded()) for the link monitor.
class LinkMaster : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(const LinkExchange&)> written; // the frame went out
        std::function<void(const LinkExchange&)> done;    // the verdict is in, or it was never written
    };

    explicit LinkMaster(CommPort& port, QObject* parent = nullptr);
    ~LinkMaster() override;

    // Queues the request behind those already waiting. Its handlers are
    // called from the event loop, never from inside submit(); once
    // `context` is gone they are not called. 0 when the port is closed:
    // nothing is queued.
    quint64 submit(const Request& request, QObject* context, Handlers handlers);
    // Ends every request, on the line and waiting (Cancelled): the program
    // is closing.
    void cancelAll();

    // Nothing on the line and nothing waiting.
    bool idle() const { return !m_current && m_queue.empty(); }
    int waiting() const { return int(m_queue.size()); }
    // The request is waiting or on the line.
    bool pending(quint64 serial) const;
    // The last request written.
    const Request& lastWritten() const { return m_lastWritten; }

    CommPort& port() { return m_port; }

signals:
    // A frame written, a verdict, an echo, stray bytes.
    void recorded(const kx::LinkRecord& record);
    void written(const kx::LinkExchange& exchange);
    void finished(const kx::LinkExchange& exchange);
    // Nothing on the line and nothing waiting any more.
    void becameIdle();

private:
    struct Entry {
        LinkExchange exchange;
        QPointer<QObject> context;
        bool hasContext = false;
        Handlers handlers;
        bool alive() const { return !hasContext || context; }
    };
    enum class Phase { Idle, Awaiting, Confirming, Overdue };

    qint64 nowUs() const { return m_clock.nsecsElapsed() / 1000; }
    qint64 wallMs(qint64 us) const { return m_epochMs + us / 1000; }
    void onBytes(const QByteArray& bytes);
    void onPortClosed();
    void dispatch();
    void write(std::unique_ptr<Entry> entry);
    void assess();
    void deadlinePassed();
    void settle();
    void conclude();
    qint64 confirmationUs(const QByteArray& answer) const;
    void noteWhatCame(const ExchangeEnd& end);
    void finish(std::unique_ptr<Entry> entry, RequestEnd end);
    void flushStray();
    void record(LinkRecord r);

    CommPort& m_port;
    QElapsedTimer m_clock;
    qint64 m_epochMs = 0;
    std::deque<std::unique_ptr<Entry>> m_queue;
    std::unique_ptr<Entry> m_current;
    Phase m_phase = Phase::Idle;
    ExchangeLine m_line;
    Arrivals m_received;
    Request m_lastWritten;
    quint64 m_serial = 0;

    qint64 m_lastHeardUs = 0;    // the last byte, or the end of the last exchange
    qint64 m_quietNeededUs = 0;  // what the next request waits for
    qint64 m_headWaitsSinceUs = -1; // when the request first in the queue began to wait for its turn
    int m_inHandlers = 0;
    // The line is watched closely for this many more exchanges after one
    // that brought a duplicate, an early or another excluded reply.
    static constexpr int kWatchfulExchanges = 20;
    int m_watchful = 0;
    QByteArray m_lastAnswer;        // the bytes of the last answer that passed the check
    QByteArray m_lastAnswerRequest; // the request it answered
    qint64 m_confirmUs = 0;  // the quiet that confirms the answer now waited for
    bool m_heldBack = false; // the device held bytes back until the deadline
    bool m_closing = false;

    QTimer m_dispatch;  // the next request's turn (also: the quiet line it waits for)
    QTimer m_deadline;  // the reply's deadline
    QTimer m_settle;    // the line's silence after the last byte
    Arrivals m_stray;   // stray bytes not yet recorded
    QTimer m_strayEnd;  // records them once the frame has ended
};

} // namespace kx
