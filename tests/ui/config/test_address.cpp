/*
 * Exercises reading a module's address, from the bare reply decoder up to the button press, its
 * request frame, the boxes it fills and the status it leaves. The tests that use the window each
 * build an AddressRig, which starts the tool on a port whose answers the test supplies. A reply
 * has to be installed before the click, because the port looks it up when a request arrives. The
 * rest covers the paths with no reply: a channel number the guard refuses and a closed port.
 */
#include "moduleanswer.h"
#include "toolfixture.h"

#include "ui/acquisition/displaygrid.h"
#include "core/common/boxnumber.h"
#include "ui/shell/controls.h"
#include "ui/shell/statusview.h"
#include "ui/shell/texts.h"
#include "core/config/addressreply.h"
#include "core/protocol/crc16.h"
#include "link/linkmaster.h"

#include <QLineEdit>
#include "testfiles.h"

#include <QTest>
#include <QTimer>

using namespace kx;

namespace {
// A decoded address goes into all four of these boxes; the three below must keep their texts.
const QStringList kFilled{"txtCurrentAdd", "txtStationID", "txtObjStationID", "txtSta"};
const QStringList kUntouched{"txtInputAddid", "txtSearchAdd", "txtDoADDress"};

struct AddressRig {
    // Declared before the tool, which is handed a pointer to it: members are destroyed in reverse
    // order, so the port outlives the tool.
    AnsweringPort port;
    ToolFixture tool{"3,10,40,1"}; // default address 3
    AddressRig() { tool.start(&port); }
    // The module answers every request with `reply`.
    void answerWith(const QByteArray& reply)
    {
        // The reply is captured by value because the lambda runs after this call has returned. It
        // also holds `this`, so a rig must stay where it was built.
        port.answer = [this, reply](const QByteArray&) { AnswerAsModule(port, reply); };
    }
    // Texts come back in the order of the names, so two snapshots of the same list can be compared
    // as a whole.
    QStringList texts(const QStringList& boxes) const
    {
        QStringList result;
        for (const QString& name : boxes)
            result.append(tool.box(name)->text());
        return result;
    }
};
} // namespace

class TestAddress : public QObject {
    Q_OBJECT
private slots:
    void addressFromReply_data();
    void addressFromReply();
    void readsThroughTheWildcardAddress();
    void replyFillsTheAddressBoxes_data();
    void replyFillsTheAddressBoxes();
    void guardRefusesTheRequest_data();
    void guardRefusesTheRequest();
    void closedPortShowsTheRequestAndRed();
    void aStoppedCycleIsSaid();
};

void TestAddress::addressFromReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("address"); // empty: nothing
    QTest::newRow("address 7") << Hex("FA 25 02 07 00 00 00") << "7";
    // The address is the fourth byte, read as unsigned: F9 is 15 * 16 + 9 = 249.
    QTest::newRow("address 249 in decimal") << Hex("FA 25 02 F9 00") << "249";
    // The first byte is 01 here and FA above: the decoder accepts either.
    QTest::newRow("four bytes are enough") << Hex("01 25 02 05") << "5";
    QTest::newRow("other function code") << Hex("FA 06 02 07 00 00 00") << QString();
    // A5 is function code 25 with its high bit set, the Modbus mark of an exception.
    QTest::newRow("exception reply") << Hex("FA A5 02 00 00") << QString();
    QTest::newRow("three bytes") << Hex("FA 25 02") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestAddress::addressFromReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, address);
    const std::optional<QString> decoded = AddressFromReply(reply);
    QCOMPARE(decoded.value_or(QString()), address);
    // value_or turns "nothing" into an empty text, so only this check tells a missing address from
    // an empty one.
    QCOMPARE(decoded.has_value(), !address.isEmpty());
}

void TestAddress::readsThroughTheWildcardAddress()
{
    AddressRig rig;
    rig.tool.setText("txtStationID", "x"); // the address boxes play no part
    rig.tool.Timer2()->start(1000);
    rig.tool.Timer7()->start(1000);
    rig.tool.press("cmdReadAdd");
    // Polls while events are processed, so the request need not have been written by the time
    // press returns.
    QTRY_COMPARE(rig.port.written, QList<QByteArray>{Hex("FA 25 02 00 00 01 99 FE")});
    QCOMPARE(rig.tool.commandText(), QStringLiteral("FA 25 02 00 00 01 99 FE "));
    QCOMPARE(rig.tool.stateText(), WaitingText());
    // The request waits for the 7 bytes of an address reply from any module.
    const Request& sent = rig.tool.link()->lastWritten();
    QCOMPARE(sent.kind, RequestKind::ReadAddress);
    QCOMPARE(sent.replyLength, 7);
    QVERIFY(sent.expected().anyAddress);
    QVERIFY(!rig.tool.Timer2()->isActive());
    QVERIFY(!rig.tool.Timer7()->isActive());
    // Boxes count from 0, so 39 is the last of the 40 sensors: the red reaches the end of the
    // group.
    QCOMPARE(TextColor(rig.tool.grid()->box(1, 39)), QColor(Qt::red));
    QVERIFY(rig.tool.dialogs.messages.isEmpty());
}

void TestAddress::replyFillsTheAddressBoxes_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("filled"); // empty: the boxes keep their texts
    // Five bytes and a two-byte CRC make the seven the request waits for.
    QTest::newRow("address 7") << WithCrc(Hex("FA 25 02 07 00")) << "7";
    QTest::newRow("function code 06") << WithCrc(Hex("FA 06 02 07 00")) << QString();
    // A few bytes of noise behind the reply: the reply stands.
    QTest::newRow("extra bytes") << WithCrc(Hex("FA 25 02 0C 00")) + Hex("AA 55 AA") << "12";
    // A module on another address answers the wildcard request too.
    QTest::newRow("module 249") << WithCrc(Hex("F9 25 02 F9 00")) << "249";
}

void TestAddress::replyFillsTheAddressBoxes()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, filled);
    AddressRig rig;
    const QStringList before = rig.texts(kFilled);
    const QStringList untouched = rig.texts(kUntouched);
    rig.answerWith(reply);
    // A reply of another function code is not the answer: the request waits
    // out its deadline.
    QVERIFY(rig.tool.click("cmdReadAdd"));
    QCOMPARE(rig.port.written.size(), 1);
    // Only the first seven bytes are shown: of the ten in "extra bytes", the three of noise are
    // dropped.
    QCOMPARE(rig.tool.stateText(), ReplyLine(reply.left(7)));
    // For "7" the expected list is four times "7"; with no address it is the snapshot taken before
    // the click.
    QCOMPARE(rig.texts(kFilled), filled.isEmpty() ? before : QStringList(kFilled.size(), filled));
    QCOMPARE(rig.texts(kUntouched), untouched);
}

void TestAddress::guardRefusesTheRequest_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("message");
    QTest::newRow("0") << "0" << ChannelGuardMessage();
    // 0.5 is a number, so it gets the same message as 0; only "abc" gets the one that names the
    // box.
    QTest::newRow("fraction below 1") << "0.5" << ChannelGuardMessage();
    QTest::newRow("no number") << "abc" << BoxNotNumberMessage(QStringLiteral("通道号"));
}

void TestAddress::guardRefusesTheRequest()
{
    QFETCH(QString, channel);
    QFETCH(QString, message);
    AddressRig rig;
    rig.tool.Timer2()->start(1000);
    rig.tool.setText("txtObjChnid", channel);
    rig.tool.click("cmdReadAdd");
    QVERIFY(rig.port.written.isEmpty());
    QCOMPARE(rig.tool.dialogs.messages.size(), 1);
    QVERIFY2(rig.tool.dialogs.messages.first().text.contains(message),
             qPrintable(rig.tool.dialogs.messages.first().text));
    QCOMPARE(rig.tool.dialogs.messages.first().title, AppTitle());
    // The steps before the guard are done.
    QVERIFY(!rig.tool.Timer2()->isActive());
    QCOMPARE(TextColor(rig.tool.grid()->box(1, 0)), QColor(Qt::red));
}

void TestAddress::closedPortShowsTheRequestAndRed()
{
    AddressRig rig;
    rig.port.setPortOpen(false);
    QVERIFY(rig.tool.click("cmdReadAdd"));
    QVERIFY(rig.port.written.isEmpty());
    // The frame is shown as the command although nothing was written; the failure appears as a red
    // light, with no dialog.
    QCOMPARE(rig.tool.commandText(), QStringLiteral("FA 25 02 00 00 01 99 FE "));
    QCOMPARE(rig.tool.stateText(), QString());
    QCOMPARE(rig.tool.status()->lights()->front(), Light::Red);
    QVERIFY(rig.tool.dialogs.messages.isEmpty());
}

// The address read stops a running cycle, as every sender of the other
// pages does: the status frame, on every page, says so until a cycle runs
// again.
void TestAddress::aStoppedCycleIsSaid()
{
    AddressRig rig;
    // Every request gets this reply, the cycle's own included, since the answer ignores what was
    // asked.
    rig.answerWith(WithCrc(Hex("03 25 02 03 00")));
    rig.tool.setText("txtTimerSet(1)", "60000");
    QVERIFY(rig.tool.click("CmdReadDataCircle"));
    QVERIFY(rig.tool.Timer7()->isActive());
    QVERIFY(rig.tool.click("cmdReadAdd"));
    QVERIFY(!rig.tool.Timer7()->isActive());
    QCOMPARE(rig.tool.box("txtCurrentAdd")->text(), QStringLiteral("3"));
    // The note stands in front of the link result, which is still the normal one because the
    // address read succeeded.
    QVERIFY2(rig.tool.status()->linkResultText().startsWith(QStringLiteral("循环已停止　正常")),
             qPrintable(rig.tool.status()->linkResultText()));
    // Started again: the note goes.
    QVERIFY(rig.tool.click("CmdReadDataCircle"));
    QVERIFY(!rig.tool.status()->linkResultText().contains(QStringLiteral("循环已停止")));
    // Stopping a cycle on its own page says nothing of the kind.
    QVERIFY(rig.tool.click("cmdStopCircle"));
    QVERIFY(!rig.tool.status()->linkResultText().contains(QStringLiteral("循环已停止")));
}

QTEST_MAIN(TestAddress)
#include "test_address.moc"
