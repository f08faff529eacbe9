// Replies checked before they are decoded, the result line of the status
// frame and the link monitor, on the window with a memory port.
#include "moduleanswer.h"
#include "linkrecords.h"
#include "testfiles.h"
#include "toolfixture.h"

#include "core/acquisition/temperaturedecode.h"
#include "core/monitor/linkmonitor.h"
#include "core/monitor/traffictext.h"
#include "core/protocol/crc16.h"
#include "core/protocol/frames.h"
#include "core/serials/observationtext.h"
#include "link/linkmaster.h"
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/acquisition/displaygrid.h"
#include "ui/monitor/monitorwindow.h"
#include "ui/serials/importcontroller.h"
#include "ui/serials/observationwindow.h"
#include "ui/shell/controls.h"
#include "ui/shell/statusview.h"
#include "ui/shell/texts.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace kx;

namespace {

// The reply of module `address` to a read of `count` registers; register k
// holds 20.00 + k/100 degrees.
QByteArray TemperatureReply(int address, int count, int base = 2000)
{
    // A frame is three head bytes, two bytes for a register with the high byte first, and two CRC
    // bytes. With 40 registers that makes 3 + 80 + 2 = 85 bytes, the length the tests below count
    // on.
    QByteArray reply;
    reply.append(char(address));
    reply.append('\x03');
    // The byte count has a single byte to go in, so `count` must stay at 127 or below; 40
    // registers give 80.
    reply.append(char(2 * count));
    for (int k = 0; k < count; ++k) {
        // With the default base, register 0 is 2000 = 0x07D0 and goes out as 07 D0; register 39 is
        // 2039 = 0x07F7.
        reply.append(char((base + k) >> 8));
        reply.append(char((base + k) & 0xFF));
    }
    return WithCrc(reply);
}

// The expected text takes its decimal point from the system locale, so a comparison with a box
// holds on a machine that writes 20,00 as well as on one that writes 20.00.
QString Text(int raw)
{
    return TemperatureText(quint16(raw), QLocale::system().decimalPoint());
}

// One tool on a memory port, with what the link reports collected beside it. `records` keeps the
// order in which the link recorded requests, replies and stray bytes; `decoded` counts channels
// whose values were taken over. A test makes its own Rig, so no count or text carries over from
// another.
struct Rig {
    AnsweringPort port; // outlives the window
    ToolFixture tool;
    QList<LinkRecord> records;
    int decoded = 0; // readingDecoded

    Rig()
    {
        tool.start(&port);
        // Together these ask station 1 for 40 registers, so a full reply has 85 bytes. readOnce()
        // adds the channel.
        tool.setText("txtStationID", "1");
        tool.setText("txtFunID", "3");
        tool.setText("txtStartID", "1");
        tool.setText("txtDataLength", "40");
        // With no context object given, the lambda runs directly inside the emitting call, so a
        // record is in the list before the link carries on.
        QObject::connect(tool.link(), &LinkMaster::recorded,
                         [this](const LinkRecord& r) { records.append(r); });
        QObject::connect(tool.window().acquisition(), &AcquisitionController::readingDecoded,
                         [this](const ChannelReading&) { ++decoded; });
    }
    LinkMonitor& monitor() { return tool.window().linkMonitor(); }
    Light light() { return tool.status()->lights()->front(); }
    QString result() { return tool.status()->linkResultText(); }
    QList<LinkRecord> ofType(LinkRecord::Type type) const { return RecordsOf(records, type); }
    // Group g holds the values of TemperatureReply(.., base) in black.
    bool holds(int group, int base = 2000)
    {
        // The colour counts as well as the text: the right number in red would still be a group
        // that was not filled by a good reply.
        for (int k = 0; k < tool.sensors(); ++k) {
            QLineEdit* box = tool.grid()->box(group, k);
            if (box->text() != Text(base + k) || TextColor(box) != QColor(Qt::black))
                return false;
        }
        return true;
    }
    // Empty and red is how a read leaves the group until a good reply fills it, so a rejected
    // reply must leave exactly this behind.
    bool blank(int group)
    {
        for (int k = 0; k < tool.sensors(); ++k) {
            QLineEdit* box = tool.grid()->box(group, k);
            if (!box->text().isEmpty() || TextColor(box) != QColor(Qt::red))
                return false;
        }
        return true;
    }
    // click() comes back when the exchange is over, so a test may look at records and boxes
    // straight after; press() leaves the exchange running. The function returns void because
    // QVERIFY leaves the function it stands in with a plain return.
    void readOnce(int channel)
    {
        tool.setText("txtChannel", QString::number(channel));
        QVERIFY(tool.click("comDoOnce"));
    }
    // The module answers every request with `reply`.
    void answerWith(const QByteArray& reply)
    {
        // `reply` is captured by value, since the handler is called long after the argument has
        // gone. Setting it replaces the handler before, which lets a test change the answer
        // between two reads.
        port.answer = [this, reply](const QByteArray&) { AnswerAsModule(port, reply); };
    }
    QStringList trafficColumn(int column)
    {
        // Rows reach the model some time after the link's record, so wait for the expected row
        // count before calling this.
        QStringList texts;
        for (int r = 0; r < monitor().traffic().rowCount(); ++r)
            texts << monitor().traffic().text(r, column);
        return texts;
    }
};

// Inverts all eight bits of one byte and leaves the CRC as it was, so the two no longer agree. The
// argument is a copy; the caller's frame stays good.
QByteArray Corrupted(QByteArray bytes, int index)
{
    bytes[index] = char(~quint8(bytes.at(index)));
    return bytes;
}

} // namespace

// Qt Test runs the private slots one by one and feeds singleReadChecksItsReply() from the slot of
// the same name ending in _data.
class TestMonitorWindow : public QObject {
    Q_OBJECT
private slots:
    void buttonAndResultLineStandInFreeSpace();
    void singleReadChecksItsReply_data();
    void singleReadChecksItsReply();
    void tailOfALateReplyIsNotReadIntoTheNext();
    void writeReplyIsCheckedWithAllFourteenBytes();
    void addressReadWaitsForItsSeventhByte();
    void exceptionToASearchIsNamedAndNotListed();
    void readBackWithoutReplyTimesOut();
    void monitorRecordsFromStartUp();
    void echoOfTheRequestIsARowOfItsOwn();
    void pauseClearAndSave();
};

void TestMonitorWindow::buttonAndResultLineStandInFreeSpace()
{
    Rig rig;
    auto* frame = rig.tool.window().findChild<QGroupBox*>("Frame1(0)");
    auto* button = frame->findChild<QPushButton*>("cmdMonitor");
    auto* result = frame->findChild<QLabel*>("lblLinkResult");
    // Both pointers are checked first because QVERIFY returns on null, before the lines below use
    // them.
    QVERIFY(button);
    QVERIFY(result);
    QCOMPARE(button->text(), QStringLiteral("通讯监视"));
    // Right of txtCommand, above txtState, inside the frame.
    const QRect free = TwipsRect(11655, 200, 15255 - 11655, 580 - 200);
    // The free area is 3600 by 380 twips. contains() asks for the whole widget, so one that sticks
    // out by a pixel fails, and the widget's name is printed.
    for (const QWidget* w : std::initializer_list<const QWidget*>{button, result}) {
        QVERIFY2(free.contains(w->geometry()), qPrintable(w->objectName()));
        for (const char* designed : {"Label7", "txtCommand", "txtState"})
            QVERIFY(!w->geometry().intersects(frame->findChild<QWidget*>(designed)->geometry()));
    }
    QVERIFY(!button->geometry().intersects(result->geometry()));

    // The monitor window exists from the start as a hidden top-level window; the button merely
    // shows it. That is why it can be found before the click.
    auto* window = rig.tool.window().findChild<QWidget*>("frmMonitor");
    QVERIFY(window);
    QVERIFY(window->isWindow());
    QVERIFY(!window->isVisible());
    rig.tool.click("cmdMonitor");
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("通讯监视"));
    QVERIFY(window->findChild<QTableView*>("tblTraffic"));
    QVERIFY(window->findChild<QTableView*>("tblLinkStats"));
}

void TestMonitorWindow::singleReadChecksItsReply_data()
{
    QTest::addColumn<QByteArray>("reply"); // arrives as a module sends it
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<QString>("result");    // the monitor's result of the reply
    QTest::addColumn<QString>("line");      // lblLinkResult, when it is not "正常 N ms"
    QTest::addColumn<int>("stray");         // bytes recorded as stray
    // The rows below change this one frame in a single respect each, so that one check at a time
    // has to catch it.
    const QByteArray good = TemperatureReply(1, 40);
    QTest::newRow("good") << good << true << "正常" << QString() << 0;
    // Index 40 is the low byte of register 18: (40 - 3) / 2 = 18, remainder 1. Its 0xE2 becomes
    // 0x1D under an unchanged CRC.
    QTest::newRow("one byte flipped") << Corrupted(good, 40) << false << "CRC 校验错误" << "CRC 校验错误" << 0;
    // The CRC is right for these bytes, so the address alone gives the reply away.
    QTest::newRow("another module") << TemperatureReply(2, 40) << false << "地址不符" << "地址不符" << 0;
    // The first 83 bytes are the frame without its CRC. It is computed again after the change, as
    // otherwise the row would end as a CRC error.
    QByteArray otherFunction = good.left(83);
    otherFunction[1] = 0x04;
    QTest::newRow("another function code") << WithCrc(otherFunction) << false << "功能码不符" << "功能码不符" << 0;
    // The monitor's result names the kind of fault, while the status line adds the counts, so the
    // two columns differ here.
    QTest::newRow("cut short") << good.left(40) << false << "长度不符" << "长度不符 (收到 40/85 字节)" << 0;
    // 0x83 is function 03 with its top bit set, the Modbus form of a refusal, followed by the
    // exception code. With its CRC the frame has 5 bytes, far fewer than 85, and must still not
    // count as cut short.
    QTest::newRow("exception") << WithCrc(Hex("01 83 02")) << false << "异常应答 02" << "异常应答 02 非法数据地址"
                               << 0;
    QTest::newRow("no answer") << QByteArray() << false << "超时" << "超时" << 0;
    // The reply is whole and good; what follows it belongs to no request.
    QTest::newRow("bytes beyond the reply") << good + Hex("A5 A5 A5") << true << "正常" << QString() << 3;
}

void TestMonitorWindow::singleReadChecksItsReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, decoded);
    QFETCH(QString, result);
    QFETCH(QString, line);
    QFETCH(int, stray);
    Rig rig;
    // With no handler set the port stays silent, and the read runs into its timeout.
    if (!reply.isEmpty())
        rig.answerWith(reply);
    rig.readOnce(4);

    // One request and no more: a bad or missing reply is not followed by a second try.
    QCOMPARE(rig.port.written.size(), 1);
    const QList<LinkRecord> replies = rig.ofType(LinkRecord::Type::Reply);
    // A timeout also leaves a record of type Reply, with no bytes behind it, so the count is 1 in
    // the row without an answer too.
    QCOMPARE(replies.size(), 1);
    QCOMPARE(RecordResult(replies[0]), result);
    QCOMPARE(rig.decoded, decoded ? 1 : 0);
    if (decoded) {
        QVERIFY(rig.holds(4));
        QCOMPARE(rig.light(), Light::Green);
        QVERIFY(rig.result().startsWith(QStringLiteral("正常 ")));
        QVERIFY(rig.result().endsWith(QStringLiteral(" ms")));
    } else {
        // Nothing of the reply reaches the group: it stays as the read left it.
        QVERIFY(rig.blank(4));
        QCOMPARE(rig.result(), line);
        // Silence and a bad reply look different to the user: silence keeps the waiting text and a
        // yellow light, a bad reply shows its bytes and a red light.
        if (reply.isEmpty()) {
            QCOMPARE(rig.tool.stateText(), WaitingText());
            QCOMPARE(rig.light(), Light::Yellow);
        } else {
            QCOMPARE(rig.tool.stateText(), ReplyLine(reply));
            QCOMPARE(rig.light(), Light::Red);
        }
    }
    // Stray bytes may be counted after the read has ended, hence the waiting comparison. In the
    // last row 88 bytes arrive, 85 are the reply and 3 are left over.
    QTRY_COMPARE(rig.monitor().stats().strayBytes(), qint64(stray));

    // The counts of channel 4.
    const LinkCounters counters = rig.monitor().stats().counters(LinkStatsModel::ChannelKey(1, 4));
    QCOMPARE(counters.requests, 1);
    QCOMPARE(counters.ok, decoded ? 1 : 0);
    QCOMPARE(counters.timeouts, reply.isEmpty() ? 1 : 0);
    QCOMPARE(counters.crcErrors, result == QStringLiteral("CRC 校验错误") ? 1 : 0);
    // The four outcomes exclude each other: a request adds to one of them. Address, function,
    // length and exception faults all land in otherErrors.
    QCOMPARE(counters.ok + counters.timeouts + counters.crcErrors + counters.otherErrors, 1);
}

void TestMonitorWindow::tailOfALateReplyIsNotReadIntoTheNext()
{
    // Channel 4's reply runs past its deadline: 40 bytes in time, the other
    // 45 still coming when channel 5 is read. Channel 5's request waits for
    // the line to fall quiet, and its reply alone is decoded.
    Rig rig;
    // Values from 76.00 up, well away from the 20.00 of channel 5, so a mix of the two replies
    // would show in holds(5).
    const QByteArray late = TemperatureReply(1, 40, 7600);
    // The third byte of a read request is the channel, which is how the handler tells the two
    // reads apart.
    rig.port.answer = [&](const QByteArray& request) {
        AnswerAsModule(rig.port, request.at(2) == 4 ? late.left(40) : TemperatureReply(1, 40));
    };
    rig.readOnce(4);
    QVERIFY(rig.blank(4));
    QCOMPARE(rig.result(), QStringLiteral("长度不符 (收到 40/85 字节)"));

    // The tail comes a byte at a time, each due before the quiet time the one
    // before it started: it lasts as long as it takes, however slow the machine.
    int tailSent = 40;
    bool tailDoneBeforeRequest = false;
    // Each call sends one byte and queues the next, from index 40 to 84. The timer gets a copy of
    // the function, but that copy refers back to `next` and `tailSent`, so both must live until
    // the last byte is out.
    std::function<void()> next = [&] {
        rig.port.inject(late.mid(tailSent++, 1));
        if (tailSent < late.size())
            QTimer::singleShot(0, &rig.port, next);
    };
    // This only queues the first byte. It arrives once readOnce(5) runs the event loop, so the
    // tail and the wait of channel 5's request overlap.
    QTimer::singleShot(0, &rig.port, next);
    rig.port.answer = [&](const QByteArray&) {
        // The handler runs when channel 5's request is written, so this notes whether the whole
        // tail was out by then.
        tailDoneBeforeRequest = tailSent == late.size();
        AnswerAsModule(rig.port, TemperatureReply(1, 40));
    };
    rig.readOnce(5);
    QVERIFY(tailDoneBeforeRequest);
    QVERIFY(rig.holds(5));
    QVERIFY(rig.blank(4));
    QCOMPARE(rig.decoded, 1);
    // The tail is one row of stray bytes, before channel 5's request.
    const QList<LinkRecord> stray = rig.ofType(LinkRecord::Type::Stray);
    QCOMPARE(stray.size(), 1);
    // The 45 bytes came in 45 pieces and are still recorded as one.
    QCOMPARE(stray[0].bytes, late.mid(40));
    int strayIndex = -1, requestIndex = -1;
    for (int i = 0; i < rig.records.size(); ++i) {
        if (rig.records[i].type == LinkRecord::Type::Stray)
            strayIndex = i;
        if (rig.records[i].type == LinkRecord::Type::Request && rig.records[i].request.at(2) == 5)
            requestIndex = i;
    }
    QVERIFY(strayIndex >= 0 && strayIndex < requestIndex);
}

void TestMonitorWindow::writeReplyIsCheckedWithAllFourteenBytes()
{
    Rig rig;
    // `window` is the text shown in the observation window, where the verdict on a write is added.
    ObservationText& window = rig.tool.observation()->text();
    const QStringList serial = QStringLiteral("28 FF 12 34 56 00 00 AB").split(' ');
    for (int i = 0; i < 8; ++i)
        rig.tool.setText(QStringLiteral("txtSenseSn(%1)").arg(i), serial[i]);
    rig.tool.setText("txtInputAddid", "1");
    rig.tool.setText("txtObjChannelID", "1");
    rig.tool.setText("txtObjSensorid", "3");
    QVERIFY(rig.tool.window().importer()->WriteSensorID());
    QTRY_COMPARE(rig.tool.stateText(), WaitingText());
    // The link has to know the full length before the answer comes, as that tells it when the
    // reply is complete.
    QCOMPARE(rig.tool.link()->lastWritten().replyLength, kWriteReplyLength);
    // 12 bytes, the last 8 of them the serial entered above, and 2 of CRC make 14.
    const QByteArray reply = WithCrc(Hex("01 22 0C 28 28 FF 12 34 56 00 00 AB"));
    QCOMPARE(reply.size(), kWriteReplyLength);
    QSignalSpy arrived(&rig.port, &CommPort::bytesArrived);
    // Called after the request is out, because it works out its delays from the last frame
    // written. The first 13 bytes lack just the second CRC byte, the hardest case to tell from a
    // whole reply.
    AnswerInTwoPieces(rig.port, reply, 13);
    // Waits for the first piece. Nothing may be reported yet, although the serial is already
    // complete.
    QVERIFY(arrived.wait());
    QVERIFY(window.text().isEmpty());
    QCOMPARE(rig.tool.stateText(), WaitingText());
    QVERIFY(rig.tool.settle());
    QCOMPARE(window.text(), QStringLiteral("导入到 01通道 03#位置 [成功]\r\n"));
    QCOMPARE(rig.tool.stateText(), ReplyLine(reply));
    // If the reply had been taken at 13 bytes, its last byte would turn up here, or at the head of
    // the next reply.
    QVERIFY(rig.ofType(LinkRecord::Type::Stray).isEmpty());

    // The next request's reply is read from its first byte.
    rig.tool.setText("txtSearchAdd", "1");
    // The count found is the last byte before the CRC: 0x28 = 40.
    rig.answerWith(WithCrc(Hex("01 06 0C 28")));
    QVERIFY(rig.tool.click("cmdAutoSearch"));
    QVERIFY(window.text().contains(QStringLiteral("通道1 发现传感器个数为：40")));
}

void TestMonitorWindow::addressReadWaitsForItsSeventhByte()
{
    Rig rig;
    rig.tool.press("cmdReadAdd");
    QTRY_COMPARE(rig.tool.stateText(), WaitingText());
    // 5 bytes and 2 of CRC make 7. The address 07 is already in the first piece of 6, yet the
    // boxes must not change until the CRC can be checked.
    const QByteArray reply = WithCrc(Hex("FA 25 02 07 00"));
    QSignalSpy arrived(&rig.port, &CommPort::bytesArrived);
    AnswerInTwoPieces(rig.port, reply, 6);
    QVERIFY(arrived.wait());
    QCOMPARE(rig.tool.box("txtCurrentAdd")->text(), QStringLiteral("0"));
    QVERIFY(rig.tool.settle());
    QCOMPARE(rig.tool.box("txtCurrentAdd")->text(), QStringLiteral("7"));
    QCOMPARE(rig.tool.box("txtStationID")->text(), QStringLiteral("7"));
    QVERIFY(rig.ofType(LinkRecord::Type::Stray).isEmpty());
    QCOMPARE(RecordContent(rig.ofType(LinkRecord::Type::Reply).last()), QStringLiteral("读地址"));
}

void TestMonitorWindow::exceptionToASearchIsNamedAndNotListed()
{
    Rig rig;
    ObservationText& window = rig.tool.observation()->text();
    // Text that is already there shows both kinds of mistake: a search that clears the window and
    // one that adds a line for the exception.
    window.writeText(QStringLiteral("before"));
    rig.tool.setText("txtSearchAdd", "1");
    rig.tool.setText("txtSearchNum", "10");
    // 0x86 is the search's function 06 with the top bit set.
    const QByteArray exception = WithCrc(Hex("01 86 02"));
    rig.answerWith(exception);
    QVERIFY(rig.tool.click("cmdAutoSearch"));
    QCOMPARE(window.text(), QStringLiteral("before"));
    QCOMPARE(rig.tool.stateText(), ReplyLine(exception));
    QCOMPARE(rig.result(), QStringLiteral("异常应答 02 非法数据地址"));
    QCOMPARE(rig.light(), Light::Red);
    // A search is not tied to one channel, so it is counted under the shared key for other
    // requests.
    QCOMPARE(rig.monitor().stats().counters(LinkStatsModel::kOtherRequests).otherErrors, 1);
    QCOMPARE(RecordContent(rig.ofType(LinkRecord::Type::Request).last()), QStringLiteral("搜索 通道1–10"));
}

void TestMonitorWindow::readBackWithoutReplyTimesOut()
{
    Rig rig;
    rig.tool.press("cmdReadSensorID");
    // press() has returned with the exchange still open; the link falls idle only after the
    // timeout.
    QVERIFY(!rig.tool.link()->idle());
    // As designed for a missing reply: the waiting text and the light stay.
    QTRY_COMPARE_WITH_TIMEOUT(rig.result(), QStringLiteral("超时"), 10000);
    QCOMPARE(rig.tool.stateText(), WaitingText());
    QCOMPARE(rig.light(), Light::Green);
    QCOMPARE(rig.monitor().stats().counters(LinkStatsModel::kOtherRequests).timeouts, 1);
    // A reply that comes now belongs to no request.
    rig.port.inject(WithCrc(Hex("01 22 02") + QByteArray(160, '\x28')));
    QVERIFY(rig.tool.observation()->text().text().isEmpty());
    QTRY_COMPARE(rig.monitor().stats().strayFrames(), 1);
}

void TestMonitorWindow::monitorRecordsFromStartUp()
{
    Rig rig;
    rig.answerWith(TemperatureReply(1, 40));
    rig.readOnce(4);
    // Another channel's values (a copy of channel 4's reply would be no
    // answer to channel 6).
    rig.answerWith(TemperatureReply(1, 40, 2100));
    rig.readOnce(6);
    rig.port.inject(Hex("A5")); // no request waits
    // The window was never open; it shows what happened.
    rig.tool.click("cmdMonitor");
    // Two reads give four rows, and the lone byte a fifth.
    QTRY_COMPARE(rig.monitor().traffic().rowCount(), 5);
    const TrafficModel& t = rig.monitor().traffic();
    QStringList directions, contents, results;
    for (int r = 0; r < t.rowCount(); ++r) {
        directions << t.text(r, TrafficModel::Direction);
        contents << t.text(r, TrafficModel::Content);
        results << t.text(r, TrafficModel::Result);
    }
    QCOMPARE(directions, (QStringList{"发送", "接收", "发送", "接收", "接收"}));
    // The stray row is left out of this comparison. A reply carries the content of its request, so
    // the texts come in pairs.
    QCOMPARE(contents.mid(0, 4), (QStringList{"读温度 设备1 通道4 1–40#", "读温度 设备1 通道4 1–40#",
                                              "读温度 设备1 通道6 1–40#", "读温度 设备1 通道6 1–40#"}));
    QCOMPARE(results, (QStringList{"", "正常", "", "正常", "多余字节"}));
    QCOMPARE(t.text(0, TrafficModel::Data), HexBytes(rig.port.written[0]));
    QVERIFY(!t.text(1, TrafficModel::Elapsed).isEmpty());
    // Statistics have a row for a channel, not for a record, and the stray byte adds none.
    QCOMPARE(rig.monitor().stats().rowCount(), 2); // channels 4 and 6
}

// An adapter that hears what it sends: the request comes back as it goes
// out, and the module's reply after it. The echo is a row of its own, named
// as such; the reply is decoded as usual.
void TestMonitorWindow::echoOfTheRequestIsARowOfItsOwn()
{
    Rig rig;
    rig.port.answer = [&](const QByteArray& request) {
        // The echo is due when the request's last byte has left the line, ahead of the reply,
        // which needs the time of its own 85 bytes as well.
        rig.port.injectLater(request, int(LineTimeMs(int(request.size()), rig.port.baudRate())));
        AnswerAsModule(rig.port, TemperatureReply(1, 40));
    };
    rig.tool.click("cmdMonitor");
    rig.readOnce(4);
    QVERIFY(rig.holds(4));
    QCOMPARE(rig.decoded, 1);
    QVERIFY(rig.result().startsWith(QStringLiteral("正常 ")));
    QTRY_COMPARE(rig.monitor().traffic().rowCount(), 3);
    QCOMPARE(rig.trafficColumn(TrafficModel::Direction), (QStringList{"发送", "接收", "接收"}));
    QCOMPARE(rig.trafficColumn(TrafficModel::Result), (QStringList{"", "回显", "正常"}));
    // The echo row holds the bytes sent and nothing of the reply, so the two were split at the
    // right place.
    QCOMPARE(rig.monitor().traffic().text(1, TrafficModel::Data), HexBytes(rig.port.written[0]));
    QCOMPARE(rig.monitor().traffic().text(2, TrafficModel::Data), HexBytes(TemperatureReply(1, 40)));
    // The echo is no stray bytes and no fault of the line.
    QCOMPARE(rig.monitor().stats().strayBytes(), qint64(0));
    const LinkCounters counters = rig.monitor().stats().counters(LinkStatsModel::ChannelKey(1, 4));
    QCOMPARE(counters.requests, 1);
    QCOMPARE(counters.ok, 1);
}

void TestMonitorWindow::pauseClearAndSave()
{
    Rig rig;
    rig.answerWith(TemperatureReply(1, 40));
    rig.tool.click("cmdMonitor");
    rig.readOnce(4);
    // Both rows must be in the table before the pause, or they would be held back with the later
    // ones.
    QTRY_COMPARE(rig.monitor().traffic().rowCount(), 2);

    auto* window = rig.tool.window().monitorWindow();
    auto* pause = window->findChild<QPushButton*>("cmdPause");
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("继续"));
    rig.answerWith(TemperatureReply(1, 40, 2100));
    rig.readOnce(5);
    // Brings in whatever is still pending, so that the unchanged count of 2 is due to the pause
    // and not to a row on its way.
    rig.monitor().flush();
    QCOMPARE(rig.monitor().traffic().rowCount(), 2);
    // The pause stops the table alone; the statistics go on counting.
    QCOMPARE(rig.monitor().stats().counters(LinkStatsModel::ChannelKey(1, 5)).ok, 1);
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("暂停"));
    // The two rows held back appear at once on resuming, so no traffic is lost by a pause.
    QCOMPARE(rig.monitor().traffic().rowCount(), 4);

    // The name is given without an extension, and the file is then read as traffic.csv.
    rig.tool.dialogs.saveAnswers << rig.tool.filePath("traffic");
    window->findChild<QPushButton*>("cmdSave")->click();
    const QByteArray csv = ReadFileBytes(rig.tool.filePath("traffic.csv"));
    QVERIFY(csv.startsWith(QStringLiteral("时间,方向,内容,数据,结果,用时(ms)\r\n").toUtf8()));
    // A header and four rows. The count of bare '\n' is the same, so no line ends without its
    // '\r'.
    QCOMPARE(csv.count("\r\n"), 5);
    QCOMPARE(csv.count('\n'), 5);
    QVERIFY(QString::fromUtf8(csv).contains(QStringLiteral(",接收,读温度 设备1 通道5 1–40#,")));
    QCOMPARE(rig.tool.dialogs.fileRequests.last().filter, QStringLiteral("CSV (*.csv)"));

    window->findChild<QPushButton*>("cmdClear")->click();
    // Clearing empties the table and the statistics together.
    QCOMPARE(rig.monitor().traffic().rowCount(), 0);
    QCOMPARE(rig.monitor().stats().rowCount(), 0);
    QVERIFY(rig.tool.dialogs.messages.isEmpty());
}

QTEST_MAIN(TestMonitorWindow)
#include "test_monitorwindow.moc"
