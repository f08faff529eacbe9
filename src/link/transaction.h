#pragma once
#include "core/monitor/linkrecord.h"
#include "core/protocol/linetiming.h"
#include "core/protocol/replycheck.h"
#include "link/linerules.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

namespace kx {

class CommPort;

// Kinds of request; the kind of a request picks the decoder of its reply.
enum PendingKind : int {
    PendingNone = 0,
    PendingTemperature = 1,
    PendingManualRead = 2,
    PendingReadBack = 3,
    PendingWriteSerial = 6,
    PendingSearch = 10,
    PendingAddress = 16,
};

// What a request of a PendingRequest value asks for (Other for a value
// without a decoder of its own).
RequestKind KindOfPending(int pendingRequest);

enum class Light { Green, Yellow, Red };

// Where the transaction shows itself: the status frame and the status lights.
class LinkView {
public:
    virtual ~LinkView() = default;
    virtual void setCommandText(const QString& text) = 0; // txtCommand
    virtual void setStateText(const QString& text) = 0;   // txtState
    virtual void showWaiting() = 0;                       // txtState: the request is out
    virtual void showLight(Light light) = 0;              // brought to the front
    // The result line: the verdict on the reply to the request last
    // written (nullptr: that request waits for its reply).
    virtual void showLinkResult(const LinkRecord* reply) { Q_UNUSED(reply); }
};

// One request in flight at a time. Every request, whoever sends it, is one
// exchange with the line rules of the all-channel pass:
//  - before the frame goes out the exchange before it ends, the receive
//    buffer is emptied and the line must fall quiet: for the frame gap
//    after a good reply, for the short quiet-line wait when the request
//    replaces one still open, and for the whole deadline of the exchange
//    before it after a missing or failed reply (a late reply must not be
//    taken for the next request's);
//  - every byte is taken as it arrives; the reply is checked (CheckReply)
//    once all the bytes its request expects are in, once an exception reply
//    is whole, or when its deadline has passed, whichever comes first;
//  - only a reply that passes the check is decoded; the exchange then ends,
//    and bytes that come when no exchange waits for them are stray bytes.
// Every frame written, every verdict and all stray bytes are recorded
// (recorded()) for the link monitor.
class Transaction : public QObject {
    Q_OBJECT
public:
    // A decoder returns false when it ended the handling early (the light
    // then stays as it is).
    using Decoder = std::function<bool(const QByteArray& reply)>;

    Transaction(CommPort& port, LinkView& view, QObject* parent = nullptr);
    ~Transaction() override;

    // The kind of the request being prepared or last sent; send() takes the
    // decoder of its reply from it.
    int PendingRequest = PendingNone;
    int ExpectedReplyLength = 0;
    QString RequestHexText;

    void setDecoder(int pendingRequest, Decoder decoder);

    // Resets the port for a new request: unread bytes discarded, reads take
    // the whole buffer, binary input, no receive event.
    void resetPort();

    enum class InputLenRule { WholeBuffer, ReplyLength };
    // The designed sending of the requests whose reply the receive event
    // handles: records the expected reply length, builds and shows the
    // request line, arms the receive threshold and, when the port is open,
    // brings the green light to the front, writes the frame as an exchange
    // of PendingRequest's kind (transmit()) and shows the waiting text; when
    // it is closed, the red light and nothing is sent. A write the port
    // refuses brings the red light too, without the waiting text. Returns
    // true when the frame was written. The reply, when it passes the check,
    // goes to the decoder of PendingRequest as it was when the frame went out.
    bool send(const QByteArray& frame, int expectedLength, int threshold,
              InputLenRule inputLen = InputLenRule::WholeBuffer);

    // Who decodes a reply that passes the check.
    enum class Delivery {
        Decoder, // the receive handler: shown, decoded by the request's decoder, the green light
        Caller,  // the caller, after awaitReply() (the all-channel pass)
    };
    struct Request {
        QByteArray frame;
        RequestKind kind = RequestKind::Other;
        int expectedLength = 0;                 // the whole reply
        quint32 designedWaitMs = kAnswerWaitMs; // the least the reply is waited for
        Delivery delivery = Delivery::Decoder;
    };
    // Ends the exchange before it (a request still waiting for its reply is
    // given up: its verdict is taken on what came), waits for a quiet line,
    // writes the frame and begins its exchange. Returns the exchange's
    // number; 0 when nothing was written: the port is closed or refused the
    // frame, another request went out during the wait, the program is closing.
    quint64 transmit(const Request& request);

    // Waits with events until exchange `serial` has its verdict; the record
    // of its reply. Nothing when a later request replaced it first, or the
    // program is closing.
    std::optional<LinkRecord> awaitReply(quint64 serial);

    // The last transmit() wrote nothing because the port is closed or
    // refused the frame, or the line did not fall quiet (not because a later
    // request replaced it).
    bool lastTransmitRefused() const { return m_refused; }
    // A request is waiting for a quiet line to be written.
    bool transmitting() const { return m_quietWaits > 0; }
    // The exchange of the last frame written still waits for its reply.
    bool waitingForReply() const { return m_exchange.open; }
    // Bytes taken for the exchange that waits (for tests and the pty check).
    int receivedCount() const { return m_exchange.open ? int(m_exchange.received.size()) : 0; }

    // The receive handler (the port's receive event): takes what arrived.
    void onComm(int commEvent);

    CommPort& port() { return m_port; }
    LinkView& view() { return m_view; }

signals:
    // After a reply was shown and its decoder ran.
    void replyHandled();
    // A frame written, a verdict, stray bytes.
    void recorded(const kx::LinkRecord& record);
    // Exchange `serial` has its verdict (or was replaced).
    void exchangeEnded(quint64 serial);

private:
    enum class End { Complete, Deadline, Replaced };

    struct Exchange {
        quint64 serial = 0;
        bool open = false;
        bool whole = false; // every byte it expected came
        Request request;
        int pending = PendingNone; // whose decoder takes the reply
        ExpectedReply expected;
        QByteArray received;
        QElapsedTimer clock;       // since the frame was written
        qint64 sentAt = 0;         // ms since the epoch
        qint64 lastByteMs = -1;    // since the frame was written
        bool overdue = false;      // its deadline has passed: nothing is held back any more
    };

    // What the line rules drop while the line falls quiet: the stray bytes.
    class StrayBytes : public ReceivedBytes {
    public:
        explicit StrayBytes(Transaction& t) : m_t(t) {}
        int count() override;
        void drop() override;

    private:
        Transaction& m_t;
    };

    void takeArrivals();
    void evaluate();
    void holdUntilDecisive();
    void finish(const QByteArray& reply, End end);
    void deliver(const LinkRecord& reply, int pending, Delivery delivery);
    void addStray(const QByteArray& bytes, qint64 when);
    void flushStray();
    void record(const LinkRecord& record);

    CommPort& m_port;
    LinkView& m_view;
    QHash<int, Decoder> m_decoders;
    StrayBytes m_strayBytes{*this};
    LineRules m_rules;

    Exchange m_exchange;
    quint64 m_exchangeSerial = 0;
    quint64 m_transmitSerial = 0;
    bool m_lastWhole = true;  // the last exchange ended with a whole good reply
    // The quiet line the next request waits for, and when the line was last
    // heard or the last exchange ended.
    quint32 m_quietNeededMs = 0;
    quint32 m_lastHeardTick = 0;
    bool m_writing = false;   // the frame is being written: arrivals wait
    bool m_refused = false;   // the last transmit() found the port closed or was refused
    int m_quietWaits = 0;
    QTimer m_deadline;
    // The last verdict, for awaitReply().
    LinkRecord m_lastReply;
    bool m_lastReplaced = false;

    QByteArray m_stray;       // stray bytes not yet recorded
    qint64 m_strayAt = 0;     // when the first of them came
    int m_strayUndropped = 0; // of them, arrived since the line rules last dropped
    QTimer m_strayGap;        // records them once the line has been quiet
};

} // namespace kx
