#pragma once
// A link master on a memory line at 9600 baud, with a record of what it
// did: every record, every request that ended, and when frames went out and
// bytes came (ms on the line's own clock). Shared by the link and the
// operation tests.
#include "answeringport.h"
#include "registersreply.h"
#include "core/protocol/crc16.h"
#include "core/protocol/requests.h"
#include "link/linkmaster.h"

#include <QElapsedTimer>
#include <QList>
#include <QSignalSpy>
#include <functional>

// Something happened on the line: a record, a frame out, bytes in, a request
// ended.
class LineEvents : public QObject {
    Q_OBJECT
signals:
    void happened();
};

// When a module's reply to a request of `requestBytes` is whole: once the
// line has carried the request and the reply, and `moreMs` later.
inline int ReplyDueMs(int requestBytes, int replyBytes, int moreMs = 3, int baud = 9600)
{
    return int(kx::LineTimeMs(requestBytes + replyBytes, baud)) + moreMs;
}

struct MemoryLine {
    AnsweringPort port;
    kx::LinkMaster link{port};
    LineEvents events;
    QElapsedTimer clock;
    QList<kx::LinkRecord> records;
    QList<kx::LinkExchange> ended;  // finished(), in order
    QList<qint64> writtenAtMs;      // each frame the port took
    QList<qint64> arrivedAtMs;      // each piece of bytes that came

    explicit MemoryLine(int baud = 9600)
    {
        clock.start();
        port.setCommPort(4);
        port.setSettings(kx::LineSettingsText(baud));
        if (!port.setPortOpen(true))
            qFatal("COM4 does not open");
        QObject::connect(&link, &kx::LinkMaster::recorded, &events, [this](const kx::LinkRecord& r) {
            records.append(r);
            emit events.happened();
        });
        QObject::connect(&link, &kx::LinkMaster::finished, &events, [this](const kx::LinkExchange& e) {
            ended.append(e);
            emit events.happened();
        });
        QObject::connect(&link, &kx::LinkMaster::written, &events, [this](const kx::LinkExchange&) {
            writtenAtMs.append(clock.elapsed());
            emit events.happened();
        });
        QObject::connect(&port, &kx::CommPort::bytesArrived, &events, [this](const QByteArray&) {
            arrivedAtMs.append(clock.elapsed());
            emit events.happened();
        });
    }

    // Waits until `done` holds, checked whenever something happened on the
    // line. (The event loop runs on, so the link's timers fire on time.)
    [[nodiscard]] bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        QElapsedTimer waited;
        waited.start();
        QSignalSpy happened(&events, &LineEvents::happened);
        while (!done()) {
            const qint64 left = timeoutMs - waited.elapsed();
            if (left <= 0)
                return false;
            happened.wait(int(left));
        }
        return true;
    }
    [[nodiscard]] bool waitIdle(int timeoutMs = 10000)
    {
        return waitUntil([this] { return link.idle(); }, timeoutMs);
    }
    [[nodiscard]] bool waitEnded(int count, int timeoutMs = 10000)
    {
        return waitUntil([this, count] { return ended.size() >= count; }, timeoutMs);
    }
    // The module answers with `bytes` once they can have come whole.
    void replyLater(const QByteArray& bytes, int moreMs = 3)
    {
        port.injectLater(bytes, ReplyDueMs(int(port.written.value(port.written.size() - 1).size()),
                                           int(bytes.size()), moreMs));
    }
    QList<kx::LinkRecord> recordsOf(kx::LinkRecord::Type type) const
    {
        QList<kx::LinkRecord> found;
        for (const kx::LinkRecord& r : records)
            if (r.type == type)
                found.append(r);
        return found;
    }
    // Every byte received, in the order the records list it.
    QByteArray receivedBytes() const
    {
        QByteArray bytes;
        for (const kx::LinkRecord& r : records)
            if (r.type != kx::LinkRecord::Type::Request)
                bytes += r.bytes;
        return bytes;
    }
};

// A temperature read of `count` registers of module `address`, channel
// `channel`, waiting `waitMs` for its reply.
inline kx::Request ReadRequest(int address, int channel, int count = 3, quint32 waitMs = 120)
{
    return kx::TemperatureReadRequest({quint8(address), 3, quint8(channel), 1, quint8(count)}, waitMs);
}

// The reply a module at its own address gives to a temperature read frame.
inline QByteArray ReplyTo(const QByteArray& readFrame, int base = 2000)
{
    return RegistersReply(quint8(readFrame.at(0)), quint8(readFrame.at(2)), quint8(readFrame.at(5)), base);
}
