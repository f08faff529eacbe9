/*
 * Runs waits on the real event loop and checks both how long they last and what gets handled
 * meanwhile. Lower bounds on the elapsed time are exact, while upper bounds such as 9000 ms only
 * tell an early end from a full 10000 ms wait, so a slow machine still passes. The abort is static
 * state that outlives a single wait, so the test that raises it also resets it.
 */
#include "link/eventwait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace kx;

class TestEventWait : public QObject {
    Q_OBJECT
private slots:
    void elapsedIsSafeAcrossTheWrap();
    void waitHandlesEventsAndLastsAtLeastItsTime();
    void waitStartedJustBeforeTheWrap();
    void doneTestEndsTheWaitEarly();
    void zeroWaitStillHandlesEvents();
    void abortEndsWaits();
};

void TestEventWait::elapsedIsSafeAcrossTheWrap()
{
    QCOMPARE(TicksElapsed(100, 300), 200u);
    // Unsigned subtraction wraps modulo 2^32: 100 - 0xFFFFFF9C gives 200.
    QCOMPARE(TicksElapsed(0xFFFFFF9Cu, 100u), 200u); // 100 ms before the wrap, 100 after
    QCOMPARE(TicksElapsed(5, 5), 0u);
}

void TestEventWait::waitHandlesEventsAndLastsAtLeastItsTime()
{
    bool timerRan = false;
    QTimer::singleShot(20, [&] { timerRan = true; });
    QElapsedTimer clock;
    clock.start();
    WaitWithEvents(120);
    QVERIFY(clock.elapsed() >= 120);
    QVERIFY(timerRan);
}

void TestEventWait::waitStartedJustBeforeTheWrap()
{
    // The counter is 100 ms before its wrap when the wait begins: it must
    // neither return at once nor wait for the counter to come round again.
    QElapsedTimer real;
    real.start();
    EventWait wait;
    // The cast cuts the sum to 32 bits, so this clock reads 0 after 100 ms, halfway through the
    // wait.
    wait.setClock([&] { return static_cast<quint32>(0xFFFFFF9Cu + real.elapsed()); });
    wait.wait(200);
    QVERIFY(real.elapsed() >= 200);
    QVERIFY(real.elapsed() < 20000);
}

void TestEventWait::doneTestEndsTheWaitEarly()
{
    QObject source;
    bool done = false;
    QTimer::singleShot(30, [&] {
        // Set before the signal, so the condition already holds when the name change wakes the
        // wait.
        done = true;
        source.setObjectName(QStringLiteral("poke"));
    });
    EventWait wait([&] { return done; });
    wait.wakeOn(&source, &QObject::objectNameChanged);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(wait.wait(10000));
    QVERIFY(clock.elapsed() < 9000);
}

void TestEventWait::zeroWaitStillHandlesEvents()
{
    bool ran = false;
    // Queued, so it runs only if the zero-length wait processes events.
    QMetaObject::invokeMethod(qApp, [&] { ran = true; }, Qt::QueuedConnection);
    WaitWithEvents(0);
    QVERIFY(ran);
}

void TestEventWait::abortEndsWaits()
{
    QTimer::singleShot(30, [] { EventWait::abortAll(); });
    QElapsedTimer clock;
    clock.start();
    WaitWithEvents(10000);
    QVERIFY(clock.elapsed() < 9000);
    QVERIFY(EventWait::aborted());
    WaitWithEvents(10000); // a wait after the abort returns at once
    QVERIFY(clock.elapsed() < 9000);
    // Left set, the abort would cut short waits in any test run afterwards.
    EventWait::resetAbort();
}

QTEST_GUILESS_MAIN(TestEventWait)
#include "test_eventwait.moc"
