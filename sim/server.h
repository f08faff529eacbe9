#pragma once

#include "faults.h"
#include "framing.h"
#include "module.h"

#include <QElapsedTimer>
#include <QObject>
#include <QQueue>
#include <QTimer>
#include <QVector>

class QSocketNotifier;

namespace kxsim {

class TrafficLog;

struct LineTiming {
    int baud = 9600;
    int answerDelayMs = 10;
    int deliverEveryMs = 0; // > 0: what is due is written in blocks at most this often
};

// Request bytes that ran into the modules' own sending on a half-duplex
// line, over the whole run: a server on a new terminal carries on counting.
struct Collisions {
    int count = 0;
    QString summary() const { return QStringLiteral("COLLISIONS %1").arg(count); }
};

// Serves the modules of a line on one file descriptor: reads requests, takes
// them one at a time, and sends each reply at the line rate of the baud rate,
// shaped by the faults that apply to it. Ends with its terminal.
//
// The line is modelled at 10 bits a byte both ways, although a terminal
// carries bytes at once: a request is on the line from the arrival of its
// first byte for its own line time (longer if its bytes come slower), and
// the reply starts the answer delay after that, or, when the line is busy
// then, right behind what is on it. What the server writes
// occupies the line for its line time from the moment of writing; the line
// is quiet again when the last byte written has ended on it. From the moment
// a request is taken until then, request bytes that come in are a collision.
class SimServer : public QObject {
    Q_OBJECT
public:
    // `line` and `faults` outlive the server: a new server on a new terminal
    // carries on with them.
    SimServer(int fd, Line& line, FaultSet& faults, const LineTiming& timing, const QElapsedTimer& clock,
        TrafficLog& log, Collisions& collisions, QObject* parent = nullptr);
    ~SimServer() override;

private:
    // A request as it was on the line.
    struct Request {
        QByteArray bytes;
        qint64 startNs = 0; // its first byte began
        qint64 endNs = 0; // its last byte ended
    };
    // One block of bytes that goes out: the echo, the reply or its copy.
    struct Part {
        const char* name = "reply";
        QByteArray bytes;
        qint64 earliestNs = 0; // not before this ...
        qint64 gapNs = 0; // ... nor before the line has been quiet this long
        int pieceSize = 0;
        qint64 pauseNs = 0;
        int tiedTail = 0;
        QVector<qint64> dueNs; // when each byte is to go out, set as the part starts
        int sent = 0;
        qint64 firstNs = -1;
    };
    // What one request brings about, from its taking until the line is quiet.
    struct Transmission {
        QList<Part> parts;
        int current = 0;
        bool active = false;
        bool collided = false; // counted once, however many bytes run into it
        bool overtaken = false; // noted once
    };

    void readAvailable();
    int waitingInput() const; // request bytes the terminal holds, not yet read
    bool m_readingFirst = false; // sendDue() is reading those before a part begins
    void lineSilent();
    void take(const QList<FrameSplitter::Piece>& pieces);
    void startNext();
    void begin(const Request& request, const TxPlan& plan);
    void startPart();
    void sendDue();
    void collide(const QByteArray& incoming);
    QString lineState() const;

    int m_fd;
    Line& m_line;
    FaultSet& m_faults;
    LineTiming m_timing;
    const QElapsedTimer& m_clock;
    TrafficLog& m_log;
    Collisions& m_collisions;
    qint64 m_byteNs;
    QSocketNotifier* m_notifier;
    FrameSplitter m_splitter;
    QVector<qint64> m_rxEndNs; // when each byte the splitter holds ended on the line
    qint64 m_rxLineNs = 0; // the end of the last byte received
    qint64 m_txLineNs = 0; // the end of the last byte written (bytes are written as they end on the line)
    QTimer m_silence;
    QTimer m_pace;
    QTimer m_retryRead;
    QQueue<Request> m_requests;
    Transmission m_tx;
};

} // namespace kxsim
