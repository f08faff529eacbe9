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
};

// Serves the modules of a line on one file descriptor: reads requests, takes
// them one at a time, and sends each reply at the line rate of the baud rate,
// shaped by the faults that apply to it. Ends with its terminal.
class SimServer : public QObject {
    Q_OBJECT
public:
    // `line` and `faults` outlive the server: a new server on a new terminal
    // carries on with them.
    SimServer(int fd, Line& line, FaultSet& faults, const LineTiming& timing, const QElapsedTimer& clock,
        TrafficLog& log, QObject* parent = nullptr);
    ~SimServer() override;

private:
    struct Transmission {
        QByteArray bytes;
        QVector<qint64> dueNs; // when each byte is to go out
        int sent = 0;
        qint64 firstNs = -1;
        bool active = false;
    };

    void readAvailable();
    void lineSilent();
    void take(const QList<FrameSplitter::Piece>& pieces);
    void startNext();
    void begin(const TxPlan& plan);
    void sendDue();

    int m_fd;
    Line& m_line;
    FaultSet& m_faults;
    LineTiming m_timing;
    const QElapsedTimer& m_clock;
    TrafficLog& m_log;
    qint64 m_byteNs;
    QSocketNotifier* m_notifier;
    FrameSplitter m_splitter;
    QTimer m_silence;
    QTimer m_pace;
    QTimer m_retryRead;
    QQueue<QByteArray> m_requests;
    Transmission m_tx;
};

} // namespace kxsim
