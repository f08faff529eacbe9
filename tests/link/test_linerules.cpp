// The line rules of an exchange on the in-memory port: the reply deadline,
// the early end of a whole reply, and the quiet line before the next request.
#include "core/protocol/linetiming.h"
#include "link/eventwait.h"
#include "link/linerules.h"
#include "memorycommport.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace kx;

namespace {
struct Line {
    MemoryCommPort port;
    LineRules rules{port};
    explicit Line(int baud = 9600)
    {
        port.setCommPort(4);
        port.setSettings(LineSettingsText(baud));
        port.setPortOpen(true);
    }
    // Bytes that arrive `ms` from now, while a wait runs.
    void arriveIn(int ms, const QByteArray& bytes)
    {
        QTimer::singleShot(ms, &port, [this, bytes] { port.inject(bytes); });
    }
};
} // namespace

class TestLineRules : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { EventWait::resetAbort(); }
    void deadlineCoversTheLineTime_data();
    void deadlineCoversTheLineTime();
    void wholeReplyEndsTheWait();
    void replyInPiecesEndsTheWaitWhenWhole();
    void missingBytesWaitForTheDeadline();
    void settleDropsWhatFollowsAReply_data();
    void settleDropsWhatFollowsAReply();
    void quietLineWaitsOutAStream();
    void bytesNotYetHandedOnKeepTheLineBusy();
    void closingEndsEveryWait();
};

void TestLineRules::deadlineCoversTheLineTime_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("replyBytes");
    QTest::addColumn<int>("requestBytes");
    QTest::addColumn<int>("deadline");
    // 40 registers at 9600: 93 bytes need 97 ms, plus 100: the designed 300 stands.
    QTest::newRow("40 registers at 9600") << 9600 << 85 << 8 << 300;
    // 160 registers at 9600: 333 bytes, 347 ms on the line, plus 100.
    QTest::newRow("160 registers at 9600") << 9600 << 325 << 8 << 447;
    QTest::newRow("160 registers at 4800") << 4800 << 325 << 8 << 794;
    QTest::newRow("160 registers at 19200") << 19200 << 325 << 8 << 300;
    // A write's request is 15 bytes.
    QTest::newRow("write at 4800") << 4800 << 14 << 15 << 300;
    QTest::newRow("65 serial numbers at 4800") << 4800 << 525 << 8 << 1211;
}

void TestLineRules::deadlineCoversTheLineTime()
{
    QFETCH(int, baud);
    QFETCH(int, replyBytes);
    QFETCH(int, requestBytes);
    QFETCH(int, deadline);
    Line line(baud);
    QCOMPARE(int(line.rules.deadlineMs(300, replyBytes, requestBytes)), deadline);
}

void TestLineRules::wholeReplyEndsTheWait()
{
    Line line;
    line.port.inject(QByteArray(85, '\x11'));
    QVERIFY(line.rules.awaitReply(85, 60000));
}

void TestLineRules::replyInPiecesEndsTheWaitWhenWhole()
{
    Line line;
    line.arriveIn(5, QByteArray(40, '\x11'));
    line.arriveIn(15, QByteArray(45, '\x22'));
    // The deadline is a minute: only the whole reply can end the wait.
    QVERIFY(line.rules.awaitReply(85, 60000));
    QCOMPARE(line.port.inBufferCount(), 85);
}

void TestLineRules::missingBytesWaitForTheDeadline()
{
    Line line;
    line.port.inject(QByteArray(84, '\x11'));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!line.rules.awaitReply(85, 50));
    QVERIFY(clock.elapsed() >= 50);
    QCOMPARE(line.port.inBufferCount(), 84); // the caller decides what to do with them
}

void TestLineRules::settleDropsWhatFollowsAReply_data()
{
    QTest::addColumn<bool>("whole");
    QTest::newRow("after a whole reply") << true;
    QTest::newRow("after a reply that missed its deadline") << false;
}

void TestLineRules::settleDropsWhatFollowsAReply()
{
    QFETCH(bool, whole);
    Line line;
    line.port.inject(QByteArray(3, '\xA5'));
    line.arriveIn(0, QByteArray(2, '\xA5'));
    line.rules.settle(whole);
    QCOMPARE(line.port.inBufferCount(), 0);
    // The line was quiet for at least the gap: the bytes that were due came.
    QVERIFY(!QTest::qWaitFor([&] { return line.port.inBufferCount() > 0; }, 0));
}

void TestLineRules::quietLineWaitsOutAStream()
{
    Line line;
    // A byte, and as soon as it is handled the next one, eight times: each
    // is due before the quiet time that the one before it started, however
    // slow the machine, so the wait lasts until the stream ends.
    int sent = 0;
    std::function<void()> next = [&] {
        line.port.inject(QByteArray(1, '\x55'));
        if (++sent < 8)
            QTimer::singleShot(0, &line.port, next);
    };
    QTimer::singleShot(0, &line.port, next);
    line.rules.waitForQuietLine(30);
    QCOMPARE(sent, 8);
    QCOMPARE(line.port.inBufferCount(), 0);
}

void TestLineRules::bytesNotYetHandedOnKeepTheLineBusy()
{
    Line line;
    // The last byte heard is long past, but the device holds bytes that
    // came since, while the program was busy: they are heard with its next
    // receive event, and the line must then be quiet for the whole time.
    line.port.onTheWay = QByteArray(3, '\x55');
    QTimer::singleShot(0, &line.port, [&] { line.port.handOn(); });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(line.rules.waitForQuietLine(30, 1000));
    QVERIFY(line.port.onTheWay.isEmpty());
    QCOMPARE(line.port.inBufferCount(), 0);
    QVERIFY(clock.elapsed() >= 30);
}

void TestLineRules::closingEndsEveryWait()
{
    Line line;
    QTimer::singleShot(10, [] { EventWait::abortAll(); });
    QVERIFY(!line.rules.awaitReply(85, 60000));
    QVERIFY(EventWait::aborted());
    // A wait asked for while the program closes ends at once.
    QVERIFY(!line.rules.awaitReply(85, 60000));
    line.rules.waitForQuietLine(60000);
}

QTEST_GUILESS_MAIN(TestLineRules)
#include "test_linerules.moc"
