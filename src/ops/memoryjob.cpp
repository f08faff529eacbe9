/*
 * Backs up, verifies or restores serial numbers as a chain of single requests. begin() resets the
 * state, next() picks the write or the read phase, send() submits one request, and writeDone() or
 * readDone() takes its verdict, moves the index on and calls next() again. A restore works through
 * m_writes first and then reads back like the other two kinds. Results gather in m_outcome, which
 * end() hands out with finished.
 */
#include "ops/memoryjob.h"

#include "core/protocol/requests.h"
#include "link/commport.h"

#include <QDateTime>

namespace kx {

namespace {
constexpr int kTries = 2; // a failed request is tried once more

QString ExchangeFault(const LinkExchange& exchange)
{
    switch (exchange.end) {
    case RequestEnd::Answered: return VerdictText(exchange.reply.verdict, exchange.reply.elapsedMs);
    case RequestEnd::PortClosed:
    case RequestEnd::Lost: return QStringLiteral("串口已关闭");
    case RequestEnd::Refused: return QStringLiteral("串口拒绝发送");
    case RequestEnd::LineBusy: return QStringLiteral("线路一直忙");
    case RequestEnd::Cancelled: return QStringLiteral("程序正在退出");
    }
    return QString();
}

// These ends leave no link to go on with, so they end the job at once; other failures cost just
// the one request its tries.
bool PortGone(const LinkExchange& exchange)
{
    return exchange.end == RequestEnd::PortClosed || exchange.end == RequestEnd::Lost
        || exchange.end == RequestEnd::Cancelled;
}
} // namespace

MemoryJob::MemoryJob(LinkMaster& link, QObject* parent)
    : QObject(parent)
    , m_link(link)
{
}

bool MemoryJob::begin(Kind kind, const Plan& plan)
{
    // Nothing is changed before this check, so a refused call leaves a running job and its outcome
    // intact. The limit of 160 also keeps the position count within the quint8 of the requests.
    if (m_running || !m_link.port().portOpen() || plan.channels.isEmpty() || plan.positions < 1
        || plan.positions > 160)
        return false;
    m_plan = plan;
    m_outcome = Outcome{};
    m_outcome.kind = kind;
    m_outcome.image.address = plan.address;
    m_outcome.image.taken = QDateTime::currentDateTime();
    m_writes.clear();
    m_nextWrite = 0;
    m_nextRead = 0;
    m_tries = 0;
    m_reading = kind != Kind::Restore;
    m_stopRequested = false;
    m_running = true;
    return true;
}

bool MemoryJob::backup(const Plan& plan)
{
    if (!begin(Kind::Backup, plan))
        return false;
    // Queued, so the caller gets its return value before the first progress or finished signal
    // arrives. A stop() made in between ends the job with nothing sent.
    QMetaObject::invokeMethod(this, &MemoryJob::next, Qt::QueuedConnection);
    return true;
}

bool MemoryJob::verify(const Plan& plan, const MemoryImage& expected)
{
    if (!begin(Kind::Verify, plan))
        return false;
    m_expected = expected;
    QMetaObject::invokeMethod(this, &MemoryJob::next, Qt::QueuedConnection);
    return true;
}

bool MemoryJob::restore(const Plan& plan, const MemoryImage& image)
{
    if (!begin(Kind::Restore, plan))
        return false;
    // The expected image is built from what will really be written, so the verify afterwards does
    // not compare positions outside the plan.
    m_expected = MemoryImage{};
    m_expected.address = plan.address;
    for (int channel : plan.channels) {
        const QStringList serials = image.channels.value(channel);
        QStringList& expected = m_expected.channels[channel];
        // The shorter of plan and record sets the end: 50 serials with 40 positions in the plan
        // give 40 writes, 30 serials give 30. Positions count from 1, the list from 0.
        for (int position = 1; position <= qMin(plan.positions, int(serials.size())); ++position) {
            const QString serial = serials.at(position - 1);
            const std::optional<SerialBytes> bytes = StoredSerialBytes(serial);
            if (!bytes)
                continue; // ParseMemoryFile lets no such text through
            m_writes.append({channel, position, *bytes});
            expected.append(serial);
        }
    }
    QMetaObject::invokeMethod(this, &MemoryJob::next, Qt::QueuedConnection);
    return true;
}

int MemoryJob::total() const
{
    // One step for each write and one for each channel read back: 80 writes on 2 channels make 82.
    // A backup or verify has no writes.
    return int(m_writes.size()) + int(m_plan.channels.size());
}

void MemoryJob::next()
{
    if (!m_running)
        return;
    if (m_stopRequested) {
        m_outcome.stopped = true;
        return end(false, QStringLiteral("已停止"));
    }
    if (!m_reading)
        return writeNext();
    readNext();
}

// Submits a request whose verdict goes to the given member. requestDone is emitted before that
// member runs, so listeners see this exchange before the progress of the next step. When the link
// takes no request, the job has already ended by the time false is returned.
bool MemoryJob::send(const Request& request, void (MemoryJob::*done)(const LinkExchange&))
{
    LinkMaster::Handlers handlers;
    handlers.written = [this](const LinkExchange& exchange) { emit requestWritten(exchange); };
    handlers.done = [this, done](const LinkExchange& exchange) {
        emit requestDone(exchange);
        (this->*done)(exchange);
    };
    if (m_link.submit(request, this, std::move(handlers)) != 0)
        return true;
    end(false, QStringLiteral("串口已关闭"));
    return false;
}

void MemoryJob::writeNext()
{
    // Past the last write the restore turns into a read-back. A restore with no writes comes here
    // on its first step.
    if (m_nextWrite >= m_writes.size()) {
        m_reading = true; // then the verify
        return readNext();
    }
    const Write& w = m_writes.at(m_nextWrite);
    emit progress(m_nextWrite, total(), QStringLiteral("写入 通道%1 %2#").arg(w.channel).arg(w.position));
    send(WriteSerialRequest(quint8(m_plan.address), quint8(w.channel), quint8(w.position), w.bytes),
         &MemoryJob::writeDone);
}

void MemoryJob::writeDone(const LinkExchange& exchange)
{
    if (PortGone(exchange))
        return end(false, ExchangeFault(exchange));
    const Write& w = m_writes.at(m_nextWrite);
    // An answer alone is not enough: the reply bytes must also show that the module stored these
    // bytes. An answered write that was not stored gets the refusal text below, any other failure
    // the text of its exchange.
    const bool stored = exchange.ok() && WriteStored(exchange.reply.bytes, w.bytes);
    ++m_tries;
    // The index stays put, so next() sends the same write again. The first failure makes m_tries
    // 1, below kTries, and is repeated; the second makes it 2 and is listed. After stop() a first
    // failure is listed at once.
    if (!stored && m_tries < kTries && !m_stopRequested)
        return next();
    if (stored)
        ++m_outcome.written;
    else
        m_outcome.failedWrites.append(
            {w.channel, w.position, exchange.ok() ? QStringLiteral("模块拒绝写入") : ExchangeFault(exchange)});
    m_tries = 0;
    ++m_nextWrite;
    next();
}

void MemoryJob::readNext()
{
    const int base = int(m_writes.size());
    if (m_nextRead >= m_plan.channels.size()) {
        emit progress(total(), total(), QString());
        // A backup has nothing to compare with. For a restore this runs even after failed writes,
        // so those positions can show up as differences too.
        if (m_outcome.kind != Kind::Backup)
            m_outcome.differences = VerifyMemory(m_expected, m_outcome.image);
        // Tells whether the requests went through, not whether the contents match: a verify that
        // finds differences can still be complete.
        const bool whole = m_outcome.fault.isEmpty() && m_outcome.failedWrites.isEmpty();
        return end(whole, m_outcome.fault);
    }
    const int channel = m_plan.channels.at(m_nextRead);
    // Reads count on after the writes: with 80 writes, the second channel reports 81.
    emit progress(base + m_nextRead, total(), QStringLiteral("读回 通道%1").arg(channel));
    send(ReadBackRequest(quint8(m_plan.address), quint8(channel), quint8(m_plan.positions)), &MemoryJob::readDone);
}

void MemoryJob::readDone(const LinkExchange& exchange)
{
    if (PortGone(exchange))
        return end(false, ExchangeFault(exchange));
    const int channel = m_plan.channels.at(m_nextRead);
    ++m_tries;
    if (!exchange.ok() && m_tries < kTries && !m_stopRequested)
        return next();
    if (exchange.ok()) {
        m_outcome.image.channels.insert(channel, ReadBackSerials(exchange.reply.bytes, m_plan.positions));
    } else {
        const QString fault = QStringLiteral("通道%1 读回失败：%2").arg(channel).arg(ExchangeFault(exchange));
        // An unread channel does not end the job. Its text is added on a new line and the next
        // channel is read.
        m_outcome.fault = m_outcome.fault.isEmpty() ? fault : m_outcome.fault + QLatin1Char('\n') + fault;
    }
    m_tries = 0;
    ++m_nextRead;
    next();
}

void MemoryJob::end(bool complete, const QString& fault)
{
    if (!m_running)
        return;
    m_running = false;
    m_outcome.complete = complete;
    // A given fault replaces the gathered channel texts; an empty one leaves them in place.
    if (!fault.isEmpty())
        m_outcome.fault = fault;
    emit finished(m_outcome);
}

} // namespace kx
