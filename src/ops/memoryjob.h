#pragma once
#include "core/serials/memoryimage.h"
#include "link/linkmaster.h"

#include <QList>
#include <QObject>
#include <QString>

namespace kx {

// The module's serial-number memory as a whole, one request at a time
// through the link's queue:
//  - back up: every channel of the plan read back, all its positions in
//    one request (a failed read-back is tried once more);
//  - verify: back up, then compared position by position with what was
//    expected;
//  - restore: the record's serial numbers written to their positions (an
//    empty position is written as all FF), a write the module refuses or
//    does not answer tried once more and then listed; then verify.
// stop() ends the job once the request on the line has its verdict:
// nothing is written after it.
class MemoryJob : public QObject {
    Q_OBJECT
public:
    enum class Kind { Backup, Verify, Restore };
    Q_ENUM(Kind)

    struct Plan {
        int address = 1;
        QList<int> channels; // 1 to 10
        int positions = 40;  // per channel, 1 to 160
    };
    struct FailedWrite {
        int channel = 0;
        int position = 0;
        QString reason; // the verdict, or "模块拒绝写入"
    };
    struct Outcome {
        Kind kind = Kind::Backup;
        bool complete = false; // every request of the job went out and was answered
        bool stopped = false;
        QString fault;         // why it ended early or a channel went unread
        MemoryImage image;     // what was read back
        QList<MemoryDifference> differences;
        QList<FailedWrite> failedWrites;
        int written = 0;
    };

    explicit MemoryJob(LinkMaster& link, QObject* parent = nullptr);

    // False when the port is closed, a job runs or the plan is empty.
    bool backup(const Plan& plan);
    bool verify(const Plan& plan, const MemoryImage& expected);
    bool restore(const Plan& plan, const MemoryImage& image);
    void stop() { m_stopRequested = true; }
    bool running() const { return m_running; }

signals:
    // `done` of `total` steps (a channel read back, a position written).
    void progress(int done, int total, const QString& step);
    void requestWritten(const kx::LinkExchange& exchange);
    void requestDone(const kx::LinkExchange& exchange);
    void finished(const kx::MemoryJob::Outcome& outcome);

private:
    struct Write {
        int channel;
        int position;
        SerialBytes bytes;
    };
    bool begin(Kind kind, const Plan& plan);
    void next();
    void readNext();
    void writeNext();
    void readDone(const LinkExchange& exchange);
    void writeDone(const LinkExchange& exchange);
    bool send(const Request& request, void (MemoryJob::*done)(const LinkExchange&));
    void end(bool complete, const QString& fault = QString());
    int total() const;

    LinkMaster& m_link;
    Plan m_plan;
    Outcome m_outcome;
    MemoryImage m_expected;
    QList<Write> m_writes;
    int m_nextWrite = 0;
    int m_nextRead = 0;
    int m_tries = 0;
    bool m_reading = false;
    bool m_running = false;
    bool m_stopRequested = false;
};

} // namespace kx
