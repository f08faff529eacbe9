/*
 * Drives the acquisition window through its buttons, boxes and timer ticks, then checks the frames
 * written to the port and what the window shows. A rig holds the window and a port that records
 * requests in `written`, while `port.answer` decides what comes back, so a test that sets no
 * answer sees a timeout. Single reads, timed cycles and passes over several channels share the
 * same boxes, link and ten groups, and most tests check how these interfere. Steps that leave a
 * request running need `settle()` before the written frames are counted.
 */
#include "acquisitionrig.h"

#include "core/common/boxnumber.h"
#include "core/protocol/frames.h"
#include "link/linkmaster.h"
#include "ui/shell/texts.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

using namespace kx;
using namespace acq;

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot of the same name. Each test builds its own rig, so no box text, timer or
// recorded frame carries over from one to the next.
class TestAcquisition : public QObject {
    Q_OBJECT
private slots:
    void singleReadSendsTheFrameAndFillsTheGroup();
    void unansweredReadLeavesTheGroupBlank();
    void singleReadCutsTowardMinusInfinity_data();
    void singleReadCutsTowardMinusInfinity();
    void replyGoesToTheGroupNamedAtReplyTime_data();
    void replyGoesToTheGroupNamedAtReplyTime();
    void doDataOnTheGrid_data();
    void doDataOnTheGrid();
    void counterWrapsPast65536();
    void cyclesExcludeEachOther();
    void badBoxIsRefused_data();
    void badBoxIsRefused();
    void badBoxAtATickStopsItsCycle();
    void boxTurningBadEndsThePassWithOneMessage();
    void tickWhileItsCycleWaitsIsSkipped();
    void passFillsEveryChannelInTurn();
    void passRoundsHalfToEven_data();
    void passRoundsHalfToEven();
    void stopDuringAPassLetsItFinish();
    void closingTheWindowEndsAPass();
};

void TestAcquisition::singleReadSendsTheFrameAndFillsTheGroup()
{
    Rig rig;
    // The arguments run station, function, start, length, channel, while the frame puts the
    // channel third: 02 03 04 01 00 28 is station 2, function 3, channel 4, start 1, length 40.
    rig.setRequest("2", "3", "1", "40", "4");
    rig.port.answerEveryRead();
    QVERIFY(rig.tool.click("comDoOnce"));

    const QByteArray frame = WithCrc(QByteArray::fromHex("020304010028"));
    QCOMPARE(rig.port.written, QList<QByteArray>{frame});
    const Request& sent = rig.ctx().link()->lastWritten();
    QCOMPARE(sent.kind, RequestKind::Temperature);
    // Two bytes for each of the 40 registers plus 5 bytes around them: 2 * 40 + 5 = 85.
    QCOMPARE(sent.replyLength, 85);
    QCOMPARE(sent.waitMs, kSingleReadWaitMs);
    QCOMPARE(rig.tool.commandText(), RequestLine(frame));
    QCOMPARE(rig.tool.stateText(), ReplyLine(Reply(2, 4, 40)));
    QVERIFY(rig.holds(4, 4, 40, 2));
    QCOMPARE(rig.light(), Light::Green);
    // A sample of the other groups, with both neighbours of group 4 and the first and last group,
    // shows that the reply went nowhere else.
    for (int g : {1, 2, 3, 5, 10})
        QVERIFY(rig.untouched(g));
}

// With no answer set the read runs into its timeout. The group was blanked for the request and
// stays so, the waiting text is not replaced, and the light stays yellow instead of turning green.
void TestAcquisition::unansweredReadLeavesTheGroupBlank()
{
    Rig rig;
    rig.setRequest("1", "3", "1", "40", "7");
    QList<LinkRecord> records;
    QObject::connect(rig.ctx().link(), &LinkMaster::recorded, [&](const LinkRecord& r) { records << r; });
    rig.port.inject("\x01\x02"); // stale bytes: recorded as stray, never taken for the reply
    QVERIFY(rig.tool.click("comDoOnce"));
    QCOMPARE(rig.port.written.size(), 1);
    QVERIFY(rig.blank(7));
    QCOMPARE(rig.tool.stateText(), WaitingText());
    QCOMPARE(rig.light(), Light::Yellow);
    // The order matters as well as the count: the stray bytes are recorded before the request, and
    // the timeout is recorded as a reply whose verdict carries the status.
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0].type, LinkRecord::Type::Stray);
    QCOMPARE(records[0].bytes, QByteArray("\x01\x02"));
    QCOMPARE(records[1].type, LinkRecord::Type::Request);
    QCOMPARE(records[2].type, LinkRecord::Type::Reply);
    QCOMPARE(records[2].verdict.status, ReplyStatus::Timeout);
    QCOMPARE(rig.tool.status()->linkResultText(), QStringLiteral("超时"));
}

void TestAcquisition::singleReadCutsTowardMinusInfinity_data()
{
    QTest::addColumn<QStringList>("texts"); // station, function, start, length, channel
    QTest::addColumn<QByteArray>("fields");
    // Cutting gives station 2, function 3, start 1, length 40 and channel 4. Rounding to nearest
    // would turn 2.7 into 3 and 3.99 into 4, so this row tells the two rules apart.
    QTest::newRow("fractions") << QStringList{"2.7", "3.99", "1.5", "40.9", "4.5"}
                               << QByteArray::fromHex("020304010028");
    // Spaces around a number are accepted, and so is an exponent: 2e1 is 20, sent as 00 14.
    // Channel 10 goes out as 0A.
    QTest::newRow("blanks and exponent") << QStringList{" 1 ", "3", "0", "2e1", "10"}
                                         << QByteArray::fromHex("0103 0A 00 00 14");
}

void TestAcquisition::singleReadCutsTowardMinusInfinity()
{
    QFETCH(QStringList, texts);
    QFETCH(QByteArray, fields);
    Rig rig;
    rig.setRequest(texts[0], texts[1], texts[2], texts[3], texts[4]);
    QVERIFY(rig.tool.click("comDoOnce"));
    QCOMPARE(rig.port.written, QList<QByteArray>{WithCrc(fields)});
    QVERIFY(rig.tool.dialogs.messages.isEmpty());
}

// The group is looked up from txtChannel when the reply is decoded, not remembered from the
// request. Editing 4 to 6 in between leaves group 4 blank and puts the values in group 6; a text
// that names no group drops the values.
void TestAcquisition::replyGoesToTheGroupNamedAtReplyTime_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("atReply");
    QTest::addColumn<int>("group"); // 0: no group
    QTest::newRow("edited to 6") << "4" << "6" << 6;
    QTest::newRow("edited to 6.8") << "4" << "6.8" << 6;
    QTest::newRow("edited to no number") << "4" << "x" << 0;
    QTest::newRow("edited past a byte") << "4" << "300" << 0;
    // Channels 0 and 11 fit in a byte, so the request is sent, but no group has that number and
    // nothing is blanked or filled.
    QTest::newRow("channel 0") << "0" << "0" << 0;
    QTest::newRow("channel 11") << "11" << "11" << 0;
}

void TestAcquisition::replyGoesToTheGroupNamedAtReplyTime()
{
    QFETCH(QString, requested);
    QFETCH(QString, atReply);
    QFETCH(int, group);
    Rig rig;
    rig.setRequest("1", "3", "1", "40", requested);
    const QByteArray reply = Reply(1, 4, 40);
    rig.port.answer = [&](const QByteArray&) {
        // The edit is queued instead of made at once, so that it runs from the event loop after
        // the request has been written with the old channel.
        QTimer::singleShot(0, &rig.port, [&] { rig.tool.setText("txtChannel", atReply); });
        AnswerAsModule(rig.port, reply);
    };
    QVERIFY(rig.tool.click("comDoOnce"));

    QCOMPARE(rig.port.written.size(), 1);
    // Byte 2 of the frame is the channel, which must still be the one asked for, whatever the box
    // says by the time of the reply.
    QCOMPARE(quint8(rig.port.written[0].at(2)), quint8(BoxByte(requested, Rounding::Floor, QString()).value()));
    QCOMPARE(rig.tool.stateText(), ReplyLine(reply));
    // Three outcomes are told apart: the group named at reply time holds the values, the one named
    // at request time was blanked and stays blank, and the others were not touched. In the rows
    // for channels 0 and 11 all ten groups fall in the last case.
    for (int g = 1; g <= 10; ++g) {
        if (g == group)
            QVERIFY(rig.holds(g, 4, 40));
        else if (QString::number(g) == requested)
            QVERIFY(rig.blank(g));
        else
            QVERIFY(rig.untouched(g));
    }
}

// DoData is called directly with replies that are odd in length or kind, so the port and the link
// take no part.
void TestAcquisition::doDataOnTheGrid_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("sno");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("written"); // values in group 4
    const QByteArray full = Reply(1, 4, 40);
    // Function 03 with its high bit set, 83, marks a Modbus exception reply. It carries no
    // registers and is not put in the state text either.
    QTest::newRow("exception reply") << QByteArray::fromHex("0183023E12") << 4 << 40 << false << 0;
    QTest::newRow("6 bytes") << full.left(6) << 4 << 40 << true << 0;
    // Of 50 bytes, 5 are not register data; the other 45 hold 22 whole values and one byte over,
    // which is dropped. The 6-byte row leaves a single byte and so no value.
    QTest::newRow("cut after 50 bytes") << full.left(50) << 4 << 40 << true << 22;
    QTest::newRow("MaxLength 20") << full << 4 << 20 << true << 20;
    QTest::newRow("more registers than boxes") << Reply(1, 4, 60) << 4 << 40 << true << 40;
    // A group number outside 1 to 10 writes no values, yet the reply is still shown in the state
    // text.
    QTest::newRow("Sno 0") << full << 0 << 40 << true << 0;
    QTest::newRow("Sno 11") << full << 11 << 40 << true << 0;
}

void TestAcquisition::doDataOnTheGrid()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, sno);
    QFETCH(int, maxLength);
    QFETCH(bool, shown);
    QFETCH(int, written);
    Rig rig;
    // Blanking first makes the boxes past the last written value checkable, and the text "before"
    // reveals whether DoData touched the state text at all.
    rig.ctx().grid()->blank(4);
    rig.ctx().status()->setStateText("before");
    rig.acq().DoData(reply, sno, maxLength);
    QCOMPARE(rig.tool.stateText(), shown ? ReplyLine(reply) : QStringLiteral("before"));
    QVERIFY(rig.holds(4, 4, written));
    QVERIFY(rig.blank(4, written));
}

// The count reaches 65536 before it wraps. The tick after that sets it back to 0 and then counts
// itself, so the counter goes from 65536 to 1; the 0 shows when the port flag is off and the
// counting step is left out.
void TestAcquisition::counterWrapsPast65536()
{
    Rig rig;
    rig.setRequest("1", "3", "1", "40", "4");
    QVERIFY(rig.ctx().portFlag());
    rig.counter()->setText("65535");
    rig.port.answerEveryRead();
    QStringList shown;
    for (int tick = 0; tick < 3; ++tick) {
        rig.acq().Timer2Tick();
        shown << rig.counter()->text();
        // Each read has to finish before the next tick, because a tick that comes while the
        // request waits is skipped and would not count.
        QVERIFY(rig.tool.settle());
    }
    QCOMPARE(shown, (QStringList{"65536", "1", "2"}));
    QCOMPARE(rig.port.written.size(), 3);

    // Without the open flag a tick sends nothing and does not count, but
    // the wrap still happens.
    rig.ctx().portFlag() = false;
    rig.counter()->setText("65536");
    rig.acq().Timer2Tick();
    QCOMPARE(rig.counter()->text(), QStringLiteral("0"));
    QCOMPARE(rig.port.written.size(), 3);
}

// The single-channel cycle runs on Timer2 and the all-channel cycle on Timer7. Starting one stops
// the other, so the two do not compete for the link.
void TestAcquisition::cyclesExcludeEachOther()
{
    Rig rig("1,1,40,1");
    QTimer* timer2 = rig.ctx().Timer2();
    QTimer* timer7 = rig.ctx().Timer7();
    rig.port.answerEveryRead();

    // Any number other than the expected one will do: the counter must read 1 after the start, not
    // 78, since a new cycle counts afresh.
    rig.counter()->setText("77");
    rig.tool.click("cmdOneM");
    QVERIFY(timer2->isActive());
    QCOMPARE(timer2->interval(), 60000);
    QCOMPARE(rig.counter()->text(), QStringLiteral("1"));

    rig.tool.click("CmdReadDataCircle");
    QVERIFY(timer7->isActive());
    QVERIFY(!timer2->isActive());

    rig.tool.click("cmdOneM");
    QVERIFY(timer2->isActive());
    QVERIFY(!timer7->isActive());

    // A once read stops the all-channel cycle, not its own.
    rig.tool.click("comDoOnce");
    QVERIFY(timer2->isActive());
    rig.tool.click("CmdReadDataCircle");
    rig.tool.click("comDoOnce");
    QVERIFY(!timer7->isActive());

    // Every pass stops the single-channel cycle.
    rig.tool.click("cmdOneM");
    rig.tool.click("cmdOnceDo1");
    QVERIFY(!timer2->isActive());

    rig.tool.click("cmdOneM");
    rig.tool.click("cmdStopOnce");
    QVERIFY(!timer2->isActive());
    rig.tool.click("CmdReadDataCircle");
    rig.tool.click("cmdStopCircle");
    QVERIFY(!timer7->isActive());

    // Interval 0: the cycle does not run.
    rig.tool.setText("txtTimerSet(0)", "0");
    // Each cycle has its own interval box, index 0 for the single-channel cycle and 1 for the
    // all-channel one. Zero is a valid entry that leaves the timer off without a message.
    rig.tool.setText("txtTimerSet(1)", "0");
    rig.tool.click("cmdOneM");
    QVERIFY(!timer2->isActive());
    rig.tool.click("CmdReadDataCircle");
    QVERIFY(!timer7->isActive());
    QVERIFY(rig.tool.dialogs.messages.isEmpty());
}

void TestAcquisition::badBoxIsRefused_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const auto byteBox = [](const QString& name) { return BoxRangeMessage(name, 0, 255); };
    // The interval is handled more strictly than the byte boxes: a fraction such as 1.5 is
    // refused, not cut or rounded.
    const QString interval = BoxRangeMessage(QStringLiteral("定时时长(ms)"), 0, 65535, true);
    QTest::newRow("once: address no number")
        << "comDoOnce" << "txtStationID" << "abc" << byteBox(QStringLiteral("设备地址"));
    QTest::newRow("once: channel past a byte") << "comDoOnce" << "txtChannel" << "256"
                                               << byteBox(QStringLiteral("通道号"));
    // A single read cuts toward minus infinity, so -0.5 becomes -1 and falls below 0. Cutting
    // toward zero would have let it through as 0.
    QTest::newRow("once: -0.5 cut to -1") << "comDoOnce" << "txtDataLength" << "-0.5"
                                          << byteBox(QStringLiteral("数据长度"));
    // A pass rounds half to even, so 255.5 becomes 256 and is out of range, whereas the cut of a
    // single read would give a valid 255.
    QTest::newRow("pass: 255.5 rounds to 256") << "cmdOnceDo1" << "txtFunID" << "255.5"
                                               << byteBox(QStringLiteral("功 能 码"));
    QTest::newRow("pass: empty start") << "cmdOnceDo1" << "txtStartID" << ""
                                       << byteBox(QStringLiteral("超始地址"));
    QTest::newRow("cycle: interval with fraction") << "cmdOneM" << "txtTimerSet(0)" << "1.5" << interval;
    QTest::newRow("cycle: channel no number") << "cmdOneM" << "txtChannel" << "x"
                                              << byteBox(QStringLiteral("通道号"));
    QTest::newRow("all cycle: interval too long") << "CmdReadDataCircle" << "txtTimerSet(1)" << "65536"
                                                  << interval;
    // The second character is the letter O, not a zero, so the text is not a number.
    QTest::newRow("all cycle: length no number") << "CmdReadDataCircle" << "txtDataLength" << "4O"
                                                 << byteBox(QStringLiteral("数据长度"));
}

// A refusal comes before any effect: one message appears, no frame is written, neither timer runs,
// and no group has been blanked.
void TestAcquisition::badBoxIsRefused()
{
    QFETCH(QString, button);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Rig rig;
    rig.tool.setText(box, text);
    rig.tool.click(button);
    QCOMPARE(rig.tool.dialogs.texts(), QStringList{message});
    QCOMPARE(rig.tool.dialogs.messages[0].title, AppTitle());
    QVERIFY(rig.port.written.isEmpty());
    QVERIFY(!rig.ctx().Timer2()->isActive());
    QVERIFY(!rig.ctx().Timer7()->isActive());
    QVERIFY(rig.allUntouched());
}

// The boxes are read again at each tick, so a box spoiled after the start is found there. The tick
// must stop its timer as well as report, or the message would come back at every interval.
void TestAcquisition::badBoxAtATickStopsItsCycle()
{
    Rig rig;
    rig.tool.click("cmdOneM");
    rig.tool.setText("txtStationID", "x");
    rig.acq().Timer2Tick();
    QVERIFY(!rig.ctx().Timer2()->isActive());
    QCOMPARE(rig.tool.dialogs.messages.size(), 1);

    // The station is made valid again first, since the second cycle would otherwise be refused at
    // its start and its tick would not be tested.
    rig.tool.setText("txtStationID", "1");
    rig.tool.click("CmdReadDataCircle");
    rig.tool.setText("txtDataLength", "-1");
    rig.acq().Timer7Tick();
    QVERIFY(!rig.ctx().Timer7()->isActive());
    QCOMPARE(rig.tool.dialogs.messages.size(), 2);
    // No frame in the whole test also means that pressing either start button sends nothing by
    // itself; the requests come from the ticks.
    QVERIFY(rig.port.written.isEmpty());
}

// A pass reads the boxes anew for each channel. The length is spoiled while channel 2 is being
// answered, so channels 1 and 2 still fill their groups, and channel 3 is refused before its group
// is blanked or its frame sent.
void TestAcquisition::boxTurningBadEndsThePassWithOneMessage()
{
    Rig rig("1,3,40,1");
    rig.port.answer = [&](const QByteArray& request) {
        rig.port.answerRead(request);
        if (request[2] == 2)
            rig.tool.setText("txtDataLength", "x");
    };
    QVERIFY(rig.tool.click("cmdOnceDo1"));
    QCOMPARE(rig.port.written.size(), 2);
    QCOMPARE(rig.tool.dialogs.texts(), QStringList{BoxRangeMessage(QStringLiteral("数据长度"), 0, 255)});
    QVERIFY(rig.holds(1, 1, 40));
    QVERIFY(rig.holds(2, 2, 40));
    QVERIFY(rig.untouched(3));
}

void TestAcquisition::tickWhileItsCycleWaitsIsSkipped()
{
    Rig rig("1,2,40,1");
    // Nothing answers; the next tick comes while the first request waits.
    rig.counter()->setText("5");
    rig.acq().Timer2Tick(); // no reply: waits its whole deadline
    // The request goes out from the event loop, so the test waits until it has been written; the
    // second tick then really falls into the wait.
    QTRY_COMPARE(rig.port.written.size(), 1);
    rig.acq().Timer2Tick();
    // The skipped tick does not count: 5 became 6 with the first tick and stays there.
    QCOMPARE(rig.counter()->text(), QStringLiteral("6"));
    QVERIFY(rig.tool.settle());
    // Counting after settle() also catches a second request that had merely been held back until
    // the first one ended.
    QCOMPARE(rig.port.written.size(), 1);

    rig.port.written.clear();
    rig.acq().Timer7Tick();
    QTRY_COMPARE(rig.port.written.size(), 1);
    rig.acq().Timer7Tick();
    QVERIFY(rig.tool.settle());
    QCOMPARE(rig.port.written.size(), 2); // one pass of two channels
}

void TestAcquisition::passFillsEveryChannelInTurn()
{
    Rig rig("1,3,40,1");
    // Channel 9 lies outside the three channels of the pass, so the values of the single read and
    // those of the pass land in different groups.
    rig.setRequest("1", "3", "1", "40", "9");
    rig.port.answerEveryRead();
    // A single read first: its decoder must not catch the pass's replies.
    QVERIFY(rig.tool.click("comDoOnce"));
    QVERIFY(rig.holds(9, 9, 40));

    // As each request goes out: the channel shown and its group blanked.
    QStringList channelShown;
    // Starts true and is combined with each check, so one group that was not blank when its
    // request went out fails the test at the end.
    bool blankedBeforeRequest = true;
    QObject::connect(rig.ctx().link(), &LinkMaster::written, [&](const LinkExchange& exchange) {
        channelShown << rig.tool.box("txtChannel")->text();
        blankedBeforeRequest = blankedBeforeRequest && rig.blank(exchange.request.frame[2]);
    });
    rig.port.written.clear();
    // What the readers tell the views that follow them.
    QList<int> blanked;
    QList<ChannelReading> readings;
    QList<bool> passes;
    QObject::connect(&rig.acq(), &AcquisitionController::groupBlanked, [&](int g) { blanked << g; });
    QObject::connect(&rig.acq(), &AcquisitionController::readingDecoded,
                     [&](const ChannelReading& r) { readings << r; });
    QObject::connect(&rig.acq(), &AcquisitionController::passFinished, [&](bool complete) { passes << complete; });
    // What is put in txtState in turn: empty as the pass starts, the waiting
    // text, which stays for every channel, and a reply only when no request
    // follows it (the pass writes the next request and its waiting text with
    // no paint between).
    QStringList stateShown;
    QPlainTextEdit* state = rig.ctx().status()->txtState();
    QObject::connect(state->document(), &QTextDocument::contentsChanged,
                     [&] { stateShown << state->toPlainText(); });
    QVERIFY(rig.tool.click("cmdOnceDo1"));
    QCOMPARE(stateShown,
             (QStringList{QString(), WaitingText(), ReplyLine(Reply(1, 3, 40))}));
    QCOMPARE(blanked, (QList<int>{1, 2, 3}));
    QCOMPARE(readings.size(), 3);
    for (int ch = 1; ch <= 3; ++ch) {
        // The channel and address come from the decoded reading, so this also shows that replies
        // were matched to channels in the order asked.
        QCOMPARE(readings[ch - 1].channel, ch);
        QCOMPARE(readings[ch - 1].address, 1);
        QCOMPARE(readings[ch - 1].registers.size(), 40);
    }
    QCOMPARE(passes, QList<bool>{true});

    QList<QByteArray> frames;
    for (int ch = 1; ch <= 3; ++ch)
        frames << TemperatureReadFrame({1, 3, quint8(ch), 1, 40});
    QCOMPARE(rig.port.written, frames);
    QCOMPARE(channelShown, (QStringList{"1", "2", "3"}));
    QVERIFY(blankedBeforeRequest);
    for (int g = 1; g <= 3; ++g)
        QVERIFY(rig.holds(g, g, 40));
    // The pass writes each channel number into the box and does not put the earlier 9 back.
    QCOMPARE(rig.tool.box("txtChannel")->text(), QStringLiteral("3"));
    QCOMPARE(rig.tool.commandText(), RequestLine(frames.last()));
    QCOMPARE(rig.tool.stateText(), ReplyLine(Reply(1, 3, 40)));
    // The pass keeps its yellow light.
    QCOMPARE(rig.light(), Light::Yellow);
    QCOMPARE(rig.ctx().link()->lastWritten().kind, RequestKind::Temperature);
    QCOMPARE(rig.ctx().link()->lastWritten().waitMs, kPassChannelWaitMs);
}

void TestAcquisition::passRoundsHalfToEven_data()
{
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QByteArray>("fields");
    QTest::newRow("2.5") << "2.5" << "1" << QByteArray::fromHex("010301010002");
    QTest::newRow("3.5") << "3.5" << "1" << QByteArray::fromHex("010301010004");
    QTest::newRow("2.7") << "2.7" << "1" << QByteArray::fromHex("010301010003");
    QTest::newRow("station 1.5") << "40" << "1.5" << QByteArray::fromHex("020301010028");
    // 0.5 rounds to 0, which is within the byte range, so the frame is sent to station 0 instead
    // of being refused.
    QTest::newRow("station 0.5") << "40" << "0.5" << QByteArray::fromHex("000301010028");
}

void TestAcquisition::passRoundsHalfToEven()
{
    QFETCH(QString, length);
    QFETCH(QString, station);
    QFETCH(QByteArray, fields);
    Rig rig("1,1,40,1");
    rig.setRequest(station, "3", "1", length, "x"); // the pass does not read txtChannel
    QVERIFY(rig.tool.click("cmdOnceDo1"));
    QCOMPARE(rig.port.written, QList<QByteArray>{WithCrc(fields)});
    // fields[5] is the low byte of the length, enough here because lengths stop at 255. A length
    // of 2 expects 9 bytes and one of 4 expects 13.
    QCOMPARE(rig.ctx().link()->lastWritten().replyLength, 2 * quint8(fields[5]) + 5);
    QVERIFY(rig.tool.dialogs.messages.isEmpty());
}

// Stopping the cycle turns off its timer but does not cancel the pass under way: all three
// channels are still read, and no further pass follows.
void TestAcquisition::stopDuringAPassLetsItFinish()
{
    Rig rig("1,3,40,1");
    rig.port.answerEveryRead();
    QVERIFY(rig.tool.click("CmdReadDataCircle"));
    // Stop is pressed while channel 1 waits for its reply.
    rig.port.answer = [&](const QByteArray& request) {
        if (request[2] == 1)
            QTimer::singleShot(0, &rig.port, [&] { rig.tool.press("cmdStopCircle"); });
        rig.port.answerRead(request);
    };
    // The tick is called directly so that the test need not wait out the interval.
    rig.acq().Timer7Tick();
    QVERIFY(rig.tool.settle());
    QCOMPARE(rig.port.written.size(), 3);
    QVERIFY(!rig.ctx().Timer7()->isActive());
    QVERIFY(rig.holds(3, 3, 40));
}

// Closing the window must end the wait for channel 1 and keep the pass from going on to the next
// channel; one written frame and passRunning() being false show both.
void TestAcquisition::closingTheWindowEndsAPass()
{
    Rig rig;
    // Closed while channel 1 waits for a reply that never comes.
    rig.port.answer = [&](const QByteArray&) {
        QTimer::singleShot(0, &rig.port, [&] { rig.tool.window().close(); });
    };
    QVERIFY(rig.tool.click("cmdOnceDo1")); // nothing answers: every channel would wait
    QCOMPARE(rig.port.written.size(), 1);
    QVERIFY(!rig.acq().passRunning());
}

// QTEST_MAIN supplies main() with the application object that widgets need. The moc file is
// included after it because a class with Q_OBJECT is declared in this source file, and its
// generated code has to see that declaration.
QTEST_MAIN(TestAcquisition)
#include "test_acquisition.moc"
