#include "core/protocol/crc16.h"
#include "core/protocol/frames.h"
#include "link/transaction.h"
#include "linkrecords.h"
#include "memorycommport.h"

#include "testfiles.h"

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <utility>

using namespace kx;

namespace {
const QString kWaiting = QStringLiteral("<waiting>");

class RecordingView : public LinkView {
public:
    void setCommandText(const QString& text) override { command = text; }
    void setStateText(const QString& text) override { state = text; }
    void showWaiting() override { state = kWaiting; }
    void showLight(Light l) override { light = l; }
    QString command;
    QString state = QStringLiteral("<untouched>");
    Light light = Light::Yellow;
};

// A port that holds its receive events back as a terminal with VMIN does:
// what arrives while a hold is set is kept until the hold is met or lifted,
// then delivered at the next turn of the event loop.
class HoldingPort : public MemoryCommPort {
public:
    void holdReceive(int bytes) override
    {
        holds.append(bytes);
        m_hold = bytes;
        release();
    }
    bool receiveHeld() const override { return m_hold > 0; }
    void arrive(const QByteArray& bytes)
    {
        m_kept += bytes;
        release();
    }
    QList<int> holds; // every hold set, in order

private:
    void release()
    {
        QTimer::singleShot(0, this, [this] {
            if (!m_kept.isEmpty() && m_kept.size() >= m_hold)
                inject(std::exchange(m_kept, QByteArray()));
        });
    }
    QByteArray m_kept;
    int m_hold = 0;
};

struct Rig {
    MemoryCommPort port;
    RecordingView view;
    Transaction transaction{port, view};
    QList<QByteArray> decoded;
    QList<LinkRecord> records; // what the transaction recorded for the monitor
    Rig()
    {
        port.setCommPort(4);
        port.setPortOpen(true);
        port.OpenOnComm();
        QObject::connect(&transaction, &Transaction::recorded, [this](const LinkRecord& r) { records.append(r); });
    }
    QList<LinkRecord> recordsOf(LinkRecord::Type type) const { return RecordsOf(records, type); }
    void decodeAs(int pending, bool finished = true)
    {
        transaction.setDecoder(pending, [this, finished](const QByteArray& reply) {
            decoded.append(reply);
            return finished;
        });
    }
    // A request of kind `pending` as the full transaction sends it.
    void request(int pending, const QByteArray& frame, int expected, int threshold)
    {
        transaction.PendingRequest = pending;
        transaction.resetPort();
        transaction.send(frame, expected, threshold);
    }
};
} // namespace

class TestTransaction : public QObject {
    Q_OBJECT
private slots:
    void receiveEventFollowsTheThreshold();
    void inputTakesAtMostInputLen();
    void sendOnOpenPort();
    void sendOnClosedPortShowsRedAndRequest();
    void refusedWriteShowsRedWithoutWaitingText();
    void replyIsShownDecodedAndCutToItsLength();
    void decoderThatEndsEarlyKeepsTheLight();
    void replyWithoutDecoderIsOnlyShown();
    void lateBytesCountTowardTheNewRequest();
    void resetDiscardsUnreadBytes();
    void emptyReadChangesNothing();
    void recordedReplyKeepsNoRoomOfTheRead();
    void heldBytesAreJudgedAtTheDeadline();
};

void TestTransaction::receiveEventFollowsTheThreshold()
{
    MemoryCommPort port;
    port.setCommPort(1);
    QVERIFY(port.setPortOpen(true));
    int events = 0;
    QObject::connect(&port, &CommPort::onComm, [&](int e) { events += (e == CommPort::kComEvReceive); });
    port.setRThreshold(0);
    port.inject(Hex("01 02 03"));
    QCOMPARE(events, 0); // threshold 0: no event at all
    port.setInBufferCount(0);
    port.setRThreshold(4);
    port.inject(Hex("01 02 03"));
    QCOMPARE(events, 0);
    port.inject(Hex("04"));
    QCOMPARE(events, 1);
    QCOMPARE(port.inBufferCount(), 4);
    port.inject(Hex("05")); // still at or above the threshold: raised again
    QCOMPARE(events, 2);
}

void TestTransaction::inputTakesAtMostInputLen()
{
    MemoryCommPort port;
    QVERIFY(port.setPortOpen(true));
    port.inject(Hex("01 02 03 04 05"));
    port.setInputLen(2);
    QCOMPARE(port.input(), Hex("01 02"));
    port.setInputLen(0);
    QCOMPARE(port.input(), Hex("03 04 05"));
    QCOMPARE(port.inBufferCount(), 0);
}

void TestTransaction::sendOnOpenPort()
{
    Rig rig;
    QVERIFY(rig.transaction.send(ReadAddressFrame(), 7, 6));
    QCOMPARE(rig.port.written, QList<QByteArray>{Hex("FA 25 02 00 00 01 99 FE")});
    QCOMPARE(rig.view.command, QStringLiteral("FA 25 02 00 00 01 99 FE "));
    QCOMPARE(rig.transaction.RequestHexText, rig.view.command);
    QCOMPARE(rig.view.state, kWaiting);
    QCOMPARE(rig.view.light, Light::Green);
    QCOMPARE(rig.transaction.ExpectedReplyLength, 7);
    QCOMPARE(rig.port.rThreshold(), 6);
}

void TestTransaction::sendOnClosedPortShowsRedAndRequest()
{
    Rig rig;
    rig.port.setPortOpen(false);
    rig.view.state.clear();
    QVERIFY(!rig.transaction.send(ReadAddressFrame(), 7, 6));
    QVERIFY(rig.port.written.isEmpty());
    QCOMPARE(rig.view.light, Light::Red);
    QCOMPARE(rig.view.command, QStringLiteral("FA 25 02 00 00 01 99 FE "));
    QCOMPARE(rig.view.state, QString());
}

void TestTransaction::refusedWriteShowsRedWithoutWaitingText()
{
    Rig rig;
    rig.port.failWrites = true;
    rig.view.state.clear();
    QVERIFY(!rig.transaction.send(SearchFrame(1, 1, 1), 6, 6));
    QCOMPARE(rig.view.light, Light::Red);
    QCOMPARE(rig.view.state, QString());
}

void TestTransaction::replyIsShownDecodedAndCutToItsLength()
{
    Rig rig;
    rig.decodeAs(PendingAddress);
    rig.request(PendingAddress, ReadAddressFrame(), 7, 6);
    // Ten bytes wholly buffered before the handler runs: it takes seven.
    const QByteArray reply = WithCrc(Hex("FA 25 02 07 00"));
    rig.port.setRThreshold(0);
    rig.port.inject(reply + Hex("33 44 55"));
    rig.port.setRThreshold(6);
    rig.port.inject(QByteArray());
    rig.transaction.onComm(CommPort::kComEvReceive);
    QCOMPARE(rig.decoded, QList<QByteArray>{reply});
    QCOMPARE(rig.view.state, ReplyLine(reply));
    QCOMPARE(rig.view.light, Light::Green);
    QCOMPARE(rig.port.inBufferCount(), 0); // the other three were discarded
    QTRY_COMPARE(rig.recordsOf(LinkRecord::Type::Stray).size(), 1);
    QCOMPARE(rig.recordsOf(LinkRecord::Type::Stray).first().bytes, Hex("33 44 55"));

    // The reply ended the exchange: a second reply belongs to no request and
    // is not decoded; it is recorded as stray bytes.
    rig.port.inject(WithCrc(Hex("FA 25 02 09 00")));
    QCOMPARE(rig.decoded.size(), 1);
    QTRY_COMPARE(rig.recordsOf(LinkRecord::Type::Stray).size(), 2);
    QCOMPARE(rig.transaction.PendingRequest, int(PendingAddress));
}

void TestTransaction::decoderThatEndsEarlyKeepsTheLight()
{
    Rig rig;
    rig.decodeAs(PendingReadBack, false);
    rig.request(PendingReadBack, ReadBackFrame(1, 1, 1), 13, 13);
    rig.view.light = Light::Yellow;
    rig.port.inject(WithCrc(Hex("01 22 02 28 FF 4C 1A 00 16 02 9B")));
    QCOMPARE(rig.decoded.size(), 1);
    QCOMPARE(rig.view.light, Light::Yellow);
}

void TestTransaction::replyWithoutDecoderIsOnlyShown()
{
    Rig rig;
    rig.request(42, SearchFrame(1, 1, 1), 6, 6);
    rig.port.inject(WithCrc(Hex("01 06 0C 05")));
    QCOMPARE(rig.view.state, ReplyLine(WithCrc(Hex("01 06 0C 05"))));
    QCOMPARE(rig.view.light, Light::Green);
}

void TestTransaction::lateBytesCountTowardTheNewRequest()
{
    // The address read, then the search before the address reply came: the
    // reply's bytes arriving after the search was written count toward the
    // search's reply, and are checked as that: they are not decoded.
    Rig rig;
    rig.decodeAs(PendingSearch);
    rig.decodeAs(PendingAddress);
    rig.request(PendingAddress, ReadAddressFrame(), 7, 6);
    rig.request(PendingSearch, SearchFrame(1, 1, 1), 6, 6);
    rig.port.inject(Hex("FA 25 02 07 00 C1 C2"));
    QVERIFY(rig.decoded.isEmpty());
    const QList<LinkRecord> replies = rig.recordsOf(LinkRecord::Type::Reply);
    QCOMPARE(replies.size(), 2);
    QCOMPARE(replies[0].kind, RequestKind::ReadAddress); // given up for the search
    QCOMPARE(replies[0].verdict.status, ReplyStatus::Timeout);
    QCOMPARE(replies[1].kind, RequestKind::Search);
    QCOMPARE(replies[1].bytes, Hex("FA 25 02 07 00 C1"));
    QCOMPARE(replies[1].verdict.status, ReplyStatus::CrcError);
    QCOMPARE(rig.view.state, QStringLiteral(" FA 25 02 07 00 C1"));
    QCOMPARE(rig.view.light, Light::Red);
    QCOMPARE(rig.transaction.PendingRequest, int(PendingSearch));
}

void TestTransaction::resetDiscardsUnreadBytes()
{
    Rig rig;
    rig.decodeAs(PendingSearch);
    rig.port.setRThreshold(0);
    rig.port.inject(Hex("01 02 03")); // an old, unread reply
    rig.request(PendingSearch, SearchFrame(1, 1, 1), 6, 6);
    QCOMPARE(rig.port.inBufferCount(), 0);
    rig.port.inject(Hex("01 06 0C 05 AA"));
    QVERIFY(rig.decoded.isEmpty()); // five of six bytes: nothing happens
}

void TestTransaction::emptyReadChangesNothing()
{
    Rig rig;
    rig.decodeAs(PendingAddress);
    rig.request(PendingAddress, ReadAddressFrame(), 7, 6);
    rig.transaction.onComm(CommPort::kComEvReceive); // nothing buffered
    rig.transaction.onComm(7);                       // not a receive event
    QVERIFY(rig.decoded.isEmpty());
    QCOMPARE(rig.view.state, kWaiting);
}

QTEST_GUILESS_MAIN(TestTransaction)
#include "test_transaction.moc"

// A serial port's read hands over its bytes in a block with room for many
// kilobytes; the reply kept for the monitor (10,000 of them) must not keep
// that room.
void TestTransaction::recordedReplyKeepsNoRoomOfTheRead()
{
    Rig rig;
    rig.decodeAs(PendingAddress);
    rig.request(PendingAddress, ReadAddressFrame(), 7, 7);
    QByteArray read;
    read.reserve(64 * 1024);
    read += WithCrc(Hex("01 25 02 01 00"));
    rig.port.inject(read);
    const QList<LinkRecord> replies = rig.recordsOf(LinkRecord::Type::Reply);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies[0].bytes, WithCrc(Hex("01 25 02 01 00")));
    QVERIFY2(replies[0].bytes.capacity() < 1024, qPrintable(QString::number(replies[0].bytes.capacity())));
}

// A reply that stops short is held back by the port until its deadline;
// there the hold is lifted, the verdict waits for the held bytes and is
// taken on them, and nothing is held back again for that reply.
void TestTransaction::heldBytesAreJudgedAtTheDeadline()
{
    HoldingPort port;
    RecordingView view;
    Transaction transaction(port, view);
    port.setCommPort(4);
    port.setPortOpen(true);
    const QByteArray frame = TemperatureReadFrame({1, 3, 1, 0, 3});
    const quint64 serial = transaction.transmit(
        {frame, RequestKind::Temperature, RegisterReplyLength(3), 50, Transaction::Delivery::Caller});
    QVERIFY(serial != 0);
    // Nothing can be decided before an exception reply could be whole.
    QCOMPARE(port.holds, QList<int>{5});
    port.arrive(Hex("01 03 06"));
    const std::optional<LinkRecord> reply = transaction.awaitReply(serial);
    QVERIFY(reply);
    QCOMPARE(reply->bytes, Hex("01 03 06"));
    QCOMPARE(reply->verdict.status, ReplyStatus::WrongLength);
    QStringList holds;
    for (int h : std::as_const(port.holds))
        holds << QString::number(h);
    QVERIFY2(std::all_of(port.holds.begin() + 1, port.holds.end(), [](int h) { return h == 0; }),
             qPrintable(QStringLiteral("holds set: ") + holds.join(QLatin1Char(','))));
    QVERIFY(!port.receiveHeld());
}
