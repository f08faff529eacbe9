/*
 * Drives the serial-number controls of the tool's window over a port held in memory, and checks
 * the frames written as well as what the window, the status texts, the dialogs and the saved files
 * then show. A test builds its own Rig, fills boxes by name and presses a button. The module's
 * reply is then sent by hand after pressAndSend(), or comes by itself when answerWith() was called
 * before the click. Made-up replies carry a running number inside each serial, so the text or a
 * file shows which entries got through. File dialogs and questions take their answers from lists
 * filled before the click, and what they were asked is compared afterwards.
 */
#include "ui/acquisition/displaygrid.h"
#include "core/common/boxnumber.h"
#include "ui/shell/controls.h"
#include "ui/shell/statusview.h"
#include "ui/shell/texts.h"
#include "core/protocol/frames.h"
#include "link/linkmaster.h"
#include "moduleanswer.h"
#include "readonlyfolder.h"
#include "ui/serials/observationwindow.h"
#include "core/serials/serialfilewriter.h"
#include "ui/serials/serialfiledialog.h"
#include "ui/serials/serialnumbercontroller.h"
#include "serialnumbertestsupport.h"
#include "testfiles.h"
#include "toolfixture.h"
#include "unixonly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace kx;
using snt::Hex;

namespace {

// A read-back reply of module `address` with `count` serial numbers
// 28 k 11 22 33 00 00 k.
QByteArray ReadBackReply(int count, int address = 1)
{
    // The first byte only holds the place for the address, which the next statement writes over
    // it.
    QByteArray reply = Hex("01 22 02");
    reply[0] = char(address);
    for (int k = 1; k <= count; ++k) {
        // The number k goes into the second and the last byte, so no two serials are alike: k = 20
        // gives 28 14 11 22 33 00 00 14.
        QByteArray serial = Hex("28 00 11 22 33 00 00 00");
        serial[1] = char(k);
        serial[7] = char(k);
        reply += serial;
    }
    // The CRC comes last because it covers the address and all serials. For 20 serials the reply
    // has 3 + 20 * 8 + 2 = 165 bytes, the length the request expects.
    return WithCrc(reply);
}

// A fixed time for the dialog's clock; it shows up in proposed file names as 20261215_120133.
const QDateTime kMade(QDate(2026, 12, 15), QTime(12, 1, 33));

// The window of a test: started on a memory port that is open. The module
// says nothing unless a test gives it an answer.
struct Rig {
    // Members are destroyed in reverse order, so this one has to stay declared above the tool,
    // which gets a pointer to it in the constructor.
    AnsweringPort port; // outlives the window
    ToolFixture tool;
    Rig() { tool.start(&port); }
    ToolFixture& ctx() { return tool; }
    ObservationText& window() { return ctx().observation()->text(); }
    // The module answers every request with `reply`.
    void answerWith(const QByteArray& reply)
    {
        // The reply is captured by value because the function runs later, once for every request,
        // when the caller's array may be gone. It stays in force until another answer is set.
        port.answer = [this, reply](const QByteArray&) { AnswerAsModule(port, reply); };
    }
    // Clicks the button; true once its request is out and waits for the
    // answer (the waiting text shown).
    bool pressAndSend(const QString& button)
    {
        // Counted before the press, so that frames written earlier in the test are not taken for
        // the new one.
        const int before = int(port.written.size());
        tool.press(button);
        // Both conditions are needed: the count shows that a new frame went out, the text that its
        // answer is still awaited. With an automatic answer set, the waiting text could be gone
        // before it is seen, so this is for tests that answer by hand. Gives false when the time
        // runs out.
        return QTest::qWaitFor([&] { return port.written.size() > before && tool.stateText() == WaitingText(); });
    }
    // The answer to the request just written, as the module sends it.
    void answer(const QByteArray& reply) { AnswerAsModule(port, reply); }
    // Carries the kind and the expected reply length, which the bytes on the port do not tell.
    const Request& sent() const { return tool.link()->lastWritten(); }
    SerialNumberController& serials() { return *tool.window().serialNumbers(); }
    // An empty array when nothing was written, so a comparison fails with a message instead of
    // last() being called on an empty list.
    QByteArray lastWritten() const { return port.written.isEmpty() ? QByteArray() : port.written.last(); }
    Light light() { return ctx().status()->lights()->front(); }
};

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test of its own: it supplies the rows for the slot of the same name, which then runs once per
// row.
class TestSerialNumbersWindow : public QObject {
    Q_OBJECT
private slots:
    void searchSendsAndLists();
    void searchGuardSendsNothing();
    void refusedBoxSendsNothing_data();
    void refusedBoxSendsNothing();
    void readBackSendsAndLists();
    void readBackReplyEndingEarlyKeepsTheLight();
    void readBackOnClosedPort();
    void readBackTellsWhatItWasFor();
    void manualReadInSendsListsAndAdvances();
    void positionAdvance_data();
    void positionAdvance();
    void saveWritesTheReadBack();
    void saveAsksBeforeReplacingTheFileItAddsTxtTo();
    void openProposesOnlyWhatCanBeOpened();
    void saveClipsAbove65AndSaysSo();
    void saveRefusalsWriteNothing();
    void saveWritesANegativeCount();
    void saveThatCannotWriteKeepsOldFile();
};

// Sends a search for one channel and leaves it unanswered to see the state while waiting, then a
// search for ten channels that is answered at once to see the listing.
void TestSerialNumbersWindow::searchSendsAndLists()
{
    Rig rig;
    rig.window().setGutterVisible(true); // as a read-back left it
    // Both timers run beforehand, so finding them stopped below is the work of the search.
    rig.ctx().Timer2()->start(1000);
    rig.ctx().Timer7()->start(1000);
    rig.tool.setText("txtSearchAdd", "1");
    QVERIFY(rig.pressAndSend("cmdAutoSearch"));

    // The sixth byte is the number of channels, 1 here; the search for ten channels further down
    // has 0A in its place.
    QCOMPARE(rig.lastWritten(), Hex("01 06 0C 01 01 01 1B 0A"));
    QCOMPARE(rig.sent().kind, RequestKind::Search);
    // Three bytes of header, one count byte per channel and two of CRC: 3 + 1 + 2 = 6.
    QCOMPARE(rig.sent().replyLength, 6);
    QCOMPARE(rig.tool.commandText(), QStringLiteral("01 06 0C 01 01 01 1B 0A "));
    QCOMPARE(rig.tool.stateText(), WaitingText());
    QVERIFY(!rig.window().gutterVisible());
    QVERIFY(!rig.ctx().Timer2()->isActive());
    QVERIFY(!rig.ctx().Timer7()->isActive());
    QCOMPARE(TextColor(rig.ctx().grid()->box(1, 39)), QColor(Qt::red));

    // The search waits for the operator's answer or its deadline: the next
    // one goes out behind it.
    QVERIFY(rig.tool.settle());
    rig.tool.setText("txtSearchNum", "10");
    const QByteArray reply = snt::Reply("01 06 0C 28 28 27 28 28 28 28 27 28 28");
    rig.answerWith(reply);
    QVERIFY(rig.tool.click("cmdAutoSearch"));
    QCOMPARE(rig.lastWritten(), Hex("01 06 0C 01 01 0A 5A CD"));
    // Ten channels now: 3 + 10 + 2 = 15 bytes.
    QCOMPARE(rig.sent().replyLength, 15);
    QCOMPARE(rig.tool.stateText(), ReplyLine(reply));
    const QString text = rig.window().text();
    // The count bytes of channels 1 and 10 are 28 hex, which is 40. Checking the first and the
    // last line shows that the list runs through all ten channels in order.
    QVERIFY(text.startsWith(QStringLiteral("01#设备下：\r\n通道1 发现传感器个数为：40\r\n")));
    QVERIFY(text.endsWith(QStringLiteral("通道10 发现传感器个数为：40\r\n")));
    QCOMPARE(snt::LineStyles(rig.window()).count(QStringLiteral("nb")), 10);
    QCOMPARE(rig.light(), Light::Green);
}

// A channel below 1 gets the guard's own message, not the range message that 300 gets.
void TestSerialNumbersWindow::searchGuardSendsNothing()
{
    Rig rig;
    // 0.9 would round to 1, a channel that is accepted, so the guard cannot be looking at the
    // rounded value.
    rig.tool.setText("txtSearchChannel", "0.9");
    rig.tool.click("cmdAutoSearch");
    QCOMPARE(rig.tool.dialogs.texts(), QStringList{ChannelGuardMessage()});
    QCOMPARE(rig.tool.dialogs.messages.first().title, AppTitle());
    QVERIFY(rig.port.written.isEmpty());
    // An empty port alone would not rule out a request still waiting its turn in the link.
    QVERIFY(rig.tool.link()->idle());
}

// Each row spoils a single box and leaves the others as the tool filled them, so the one message
// expected must name that box and its range.
void TestSerialNumbersWindow::refusedBoxSendsNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString address = BoxRangeMessage(QStringLiteral("地址"), 0, 255);
    QTest::newRow("search address 256") << "cmdAutoSearch" << "txtSearchAdd" << "256" << address;
    // The text is less than one above the limit: cut off it would be 255 and pass, rounded it is
    // 256 and refused.
    QTest::newRow("search address rounds to 256") << "cmdAutoSearch" << "txtSearchAdd" << "255.5" << address;
    QTest::newRow("search count no number") << "cmdAutoSearch" << "txtSearchNum" << "zehn"
                                            << BoxRangeMessage(QStringLiteral("通道数"), 0, 255);
    QTest::newRow("search channel 300") << "cmdAutoSearch" << "txtSearchChannel" << "300"
                                        << BoxRangeMessage(QStringLiteral("通道号"), 0, 255);
    QTest::newRow("read-back address negative") << "cmdReadSensorID" << "txtSta" << "-1" << address;
    QTest::newRow("read-back channel no number") << "cmdReadSensorID" << "txtChnId" << "x"
                                                 << BoxRangeMessage(QStringLiteral("通道号"), 0, 255);
    QTest::newRow("read-back count 256") << "cmdReadSensorID" << "TXTsensorID" << "256"
                                         << BoxRangeMessage(QStringLiteral("读取总数"), 0, 255);
    QTest::newRow("read-in address") << "cmdAutoInput" << "txtObjStationID" << "1e3" << address;
    QTest::newRow("read-in position no number") << "cmdAutoInput" << "txtSensorReadID" << "vier"
                                                << BoxRangeMessage(QStringLiteral("位置编号"), 0, 255);
    QTest::newRow("read-in position 256") << "cmdAutoInput" << "txtSensorReadID" << "256"
                                          << BoxRangeMessage(QStringLiteral("位置编号"), 0, 255);
}

// A refused box has to stop the action before anything happens: one message, no frame, and the
// position box left alone.
void TestSerialNumbersWindow::refusedBoxSendsNothing()
{
    QFETCH(QString, button);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Rig rig;
    rig.tool.setText(box, text);
    // Read after the bad text is set, because in some rows the position box is the one spoiled:
    // "vier" has to stay "vier".
    const QString position = rig.tool.box("txtSensorReadID")->text();
    rig.tool.click(button);
    QCOMPARE(rig.tool.dialogs.texts(), QStringList{message});
    QVERIFY(rig.port.written.isEmpty());
    QCOMPARE(rig.tool.box("txtSensorReadID")->text(), position); // not advanced
}

void TestSerialNumbersWindow::readBackSendsAndLists()
{
    Rig rig;
    rig.ctx().Timer2()->start(1000);
    QVERIFY(rig.pressAndSend("cmdReadSensorID"));
    const QByteArray frame = rig.lastWritten();
    // The sixth byte is the count, 14 hex for 20. The CRC is left out here and covered by the
    // comparison with the whole frame below.
    QCOMPARE(frame.left(6), Hex("01 22 02 01 00 14"));
    QCOMPARE(frame, ReadBackFrame(1, 1, 20));
    QCOMPARE(rig.sent().kind, RequestKind::ReadBack);
    QCOMPARE(rig.sent().replyLength, 165);
    QVERIFY(rig.window().gutterVisible());
    // The timer was running before the press, so the read-back stopped it.
    QVERIFY(!rig.ctx().Timer2()->isActive());
    QCOMPARE(rig.tool.stateText(), WaitingText());

    // The reply comes in two pieces, as the line carries it: after the
    // first, nothing is decided yet.
    QSignalSpy arrived(&rig.port, &CommPort::bytesArrived);
    AnswerInTwoPieces(rig.port, ReadBackReply(20), 100);
    // Returns at the first piece; the second is still to come, which is why the waiting text must
    // still stand.
    QVERIFY(arrived.wait());
    QCOMPARE(rig.tool.stateText(), WaitingText());
    QVERIFY(rig.tool.settle());
    // Two arrivals prove that the reply really was split and that the check in between saw half of
    // it.
    QCOMPARE(arrived.size(), 2);
    QVERIFY(rig.window().text().startsWith(QStringLiteral("01#设备,通道01下：\r\n20\r\n\"28 01 11 22 33 00 00 01\"\r\n")));
    // One line for the heading, one for the count and 20 for the serials make 22.
    QCOMPARE(rig.window().text().count(QStringLiteral("\r\n")), 22);
    // Index 19 is the twentieth serial, and 20 is 14 hex.
    QCOMPARE(rig.serials().ReadBackSerials()[19], QStringLiteral("28 14 11 22 33 00 00 14"));
    QCOMPARE(rig.light(), Light::Green);

    // The clear button empties the text and leaves the gutter as it was.
    const QString gutter = rig.window().gutterText();
    // The listing is known to be filled at this point, so an empty text can only come from the
    // button.
    rig.tool.click("cmdClearSn");
    QVERIFY(rig.window().text().isEmpty());
    QCOMPARE(rig.window().gutterText(), gutter);
    QVERIFY(rig.window().gutterVisible());
}

// The listing takes its count from the box when the reply comes, not from the request. Here it
// looks for a third serial in a reply that holds two: the received bytes are shown, but the light
// is not set.
void TestSerialNumbersWindow::readBackReplyEndingEarlyKeepsTheLight()
{
    Rig rig;
    rig.tool.setText("TXTsensorID", "2");
    QVERIFY(rig.pressAndSend("cmdReadSensorID"));
    rig.tool.setText("TXTsensorID", "3"); // raised while waiting
    // A complete read-back turns the light green and a closed port turns it red, so yellow shows
    // whether anything touched it.
    rig.ctx().status()->showLight(Light::Yellow);
    rig.answer(ReadBackReply(2));
    QVERIFY(rig.tool.settle());
    QVERIFY(rig.tool.stateText().startsWith(QStringLiteral(" 01 22 02 28 01")));
    // Numbers up to 03 although the request asked for 2: the box was read again after it was
    // raised.
    QCOMPARE(rig.window().gutterText(), QStringLiteral("  \r\n\r\n01\r\n02\r\n03\r\n"));
    QCOMPARE(rig.light(), Light::Yellow);
}

// With the port closed the window still prepares for the read-back: the gutter appears and the
// command line shows the frame. Nothing is written or queued, and the red light is the only
// complaint, with no dialog.
void TestSerialNumbersWindow::readBackOnClosedPort()
{
    Rig rig;
    rig.port.setPortOpen(false);
    rig.tool.click("cmdReadSensorID");
    QVERIFY(rig.port.written.isEmpty());
    QCOMPARE(rig.light(), Light::Red);
    QCOMPARE(rig.tool.commandText(), RequestLine(ReadBackFrame(1, 1, 20)));
    QVERIFY(rig.tool.stateText().isEmpty());
    QVERIFY(rig.tool.link()->idle());
    QVERIFY(rig.window().gutterVisible());
    QVERIFY(rig.tool.dialogs.messages.isEmpty());
}

// The module and channel the request asked, even when the boxes change while
// waiting; every serial number listed, beyond the 65 the table keeps.
void TestSerialNumbersWindow::readBackTellsWhatItWasFor()
{
    Rig rig;
    // Set up before the press, since a spy records only the signals sent after it was made.
    QSignalSpy spy(&rig.serials(), &SerialNumberController::serialsReadBack);
    rig.tool.setText("txtSta", "3");
    rig.tool.setText("txtChnId", "5");
    rig.tool.setText("TXTsensorID", "70");
    QVERIFY(rig.pressAndSend("cmdReadSensorID"));
    // The reply is still out, so a controller that read the boxes on arrival would report module 1
    // and channel 2 instead of 3 and 5.
    rig.tool.setText("txtSta", "1");
    rig.tool.setText("txtChnId", "2");
    rig.answer(ReadBackReply(70, 3));
    QVERIFY(rig.tool.settle());
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 3);
    QCOMPARE(spy.at(0).at(1).toInt(), 5);
    const QStringList serials = spy.at(0).at(2).toStringList();
    QCOMPARE(serials.size(), 70);
    QCOMPARE(serials.first(), QStringLiteral("28 01 11 22 33 00 00 01"));
    // 70 is 46 hex, so the list reaches the last serial of the reply.
    QCOMPARE(serials.last(), QStringLiteral("28 46 11 22 33 00 00 46"));
}

// Follows one manual read-in from the frame to the listing, then sends bytes nobody asked for,
// then repeats the read-in with a reply that has to be listed as failed.
void TestSerialNumbersWindow::manualReadInSendsListsAndAdvances()
{
    Rig rig;
    rig.window().setGutterVisible(true);
    QVERIFY(rig.pressAndSend("cmdAutoInput"));
    // The fifth byte is the position, still 1: the frame is built from the value before the box
    // moves on.
    QCOMPARE(rig.lastWritten(), Hex("01 22 01 01 01 04 A9 A2"));
    QCOMPARE(rig.sent().kind, RequestKind::ManualRead);
    // Three bytes of header, the eight of one serial and two of CRC make 13.
    QCOMPARE(rig.sent().replyLength, 13);
    // The box moves on with the sending, not with the answer, which has not come yet.
    QCOMPARE(rig.tool.box("txtSensorReadID")->text(), QStringLiteral("2"));
    QVERIFY(!rig.window().gutterVisible());

    // The listing names what the request carried, not what the boxes say now.
    rig.tool.setText("txtObjStationID", "9");
    rig.tool.setText("txtObjChnid", "9");
    rig.answer(snt::Reply("01 22 01 28 FF 4C 1A 00 16 02 9B"));
    QVERIFY(rig.tool.settle());
    QCOMPARE(rig.window().text(), QStringLiteral("01#设备下：\r\n通道 01 编号01 ->序列号：识别  [成功]\r\n"
                                                 "\"28 FF 4C 1A 00 16 02 9B\"\r\n"));
    // One style per line: the heading keeps its own, and the two lines of a successful read-in
    // share another. A failed one has "Br" in their place.
    QCOMPARE(snt::LineStyles(rig.window()), (QStringList{"Bk", "Bb", "Bb"}));
    // A second reply comes when no request waits for it: stray bytes, not decoded.
    QSignalSpy recorded(rig.tool.link(), &LinkMaster::recorded);
    rig.port.inject(snt::Reply("01 22 01 FF FF FF FF FF FF FF FF"));
    // Waiting for the record makes sure the bytes were taken in. Without it the unchanged window
    // below could just mean that they had not been looked at yet.
    QVERIFY(recorded.wait());
    QCOMPARE(recorded.first().first().value<LinkRecord>().bytes, snt::Reply("01 22 01 FF FF FF FF FF FF FF FF"));
    QCOMPARE(snt::LineStyles(rig.window()), (QStringList{"Bk", "Bb", "Bb"}));
    // The same read-in again, answered with bytes of no temperature sensor.
    rig.tool.setText("txtObjStationID", "1");
    rig.tool.setText("txtObjChnid", "1");
    // The first read-in moved this box on to 2, and the listing expected below names position 01.
    rig.tool.setText("txtSensorReadID", "1");
    rig.answerWith(snt::Reply("01 22 01 FF FF FF FF FF FF FF FF"));
    QVERIFY(rig.tool.click("cmdAutoInput"));
    // Three styles and not six: a new listing replaces the one before.
    QCOMPARE(snt::LineStyles(rig.window()), (QStringList{"Bk", "Br", "Br"}));
    QVERIFY(rig.window().text().contains(QStringLiteral("编号01 ->序列号：识别  [失败]")));
}

// The position box moves on by one after each read-in and starts again at 1 after the last sensor.
// The rows pair the byte sent with the text left in the box.
void TestSerialNumbersWindow::positionAdvance_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<int>("positionByte"); // -1: nothing sent
    QTest::addColumn<QString>("after");
    // The box is read as a number and written back as one, so the leading zero is lost.
    QTest::newRow("01 becomes 2") << "1" << "01" << true << 1 << "2";
    QTest::newRow("40 of 40 becomes 1") << "1" << "40" << true << 40 << "1";
    QTest::newRow("0 becomes 1") << "1" << "0" << true << 0 << "1";
    // No frame goes out, yet the box moves on, because the advance does not depend on the port.
    QTest::newRow("port closed: still advances") << "1" << "5" << false << -1 << "6";
    // Channel 0 is stopped by the guard, which comes before both the sending and the advance.
    QTest::newRow("guard: no advance") << "0" << "5" << true << -1 << "5";
}

void TestSerialNumbersWindow::positionAdvance()
{
    QFETCH(QString, channel);
    QFETCH(QString, position);
    QFETCH(bool, portOpen);
    QFETCH(int, positionByte);
    QFETCH(QString, after);
    Rig rig;
    rig.port.setPortOpen(portOpen);
    rig.tool.setText("txtObjChnid", channel);
    rig.tool.setText("txtSensorReadID", position);
    rig.answerWith(snt::Reply("01 22 01 28 FF 4C 1A 00 16 02 9B"));
    QVERIFY(rig.tool.click("cmdAutoInput"));
    QCOMPARE(rig.tool.box("txtSensorReadID")->text(), after);
    if (positionByte < 0) {
        QVERIFY(rig.port.written.isEmpty());
    } else {
        // Has to hold before the next check, which reads a byte of the last frame and needs one to
        // be there.
        QCOMPARE(rig.port.written.size(), 1);
        QCOMPARE(int(quint8(rig.lastWritten().at(4))), positionByte);
    }
}

// Saves three times in one window: a list under a name without ending, a cancelled dialog, and a
// count of 0 over the first file.
void TestSerialNumbersWindow::saveWritesTheReadBack()
{
    Rig rig;
    // The proposed name contains the time, so the clock has to stand still for an exact
    // comparison.
    rig.tool.window().serialFileDialog().setClock([] { return kMade; });
    rig.answerWith(ReadBackReply(20));
    QVERIFY(rig.tool.click("cmdReadSensorID"));
    // Started only now, after the read-back, so that it is the save that must stop it.
    rig.ctx().Timer7()->start(1000);

    const QString folder = rig.tool.folder();
    rig.tool.dialogs.saveAnswers << folder + "/list";
    rig.tool.click("cmdSaveSn");
    QVERIFY(!rig.ctx().Timer7()->isActive());
    QByteArray expected = "20\r\n";
    // The table can have entries without a serial; they are skipped here, as the file has no lines
    // for them.
    for (const QString& serial : rig.serials().ReadBackSerials())
        if (!serial.isEmpty())
            expected += '"' + serial.toLatin1() + "\"\r\n";
    QCOMPARE(ReadFileBytes(folder + "/list.txt"), expected);
    // The count line and 20 serials. The expected bytes come from the controller's own table, so
    // this makes sure the table was not empty.
    QCOMPARE(expected.count('\n'), 21);
    QVERIFY(rig.tool.dialogs.messages.isEmpty());

    // The dialog opened in txt/, made for it, and proposed a name that says
    // what the file holds.
    QCOMPARE(rig.tool.dialogs.fileRequests.size(), 1);
    const Dialogs::FileRequest first = rig.tool.dialogs.fileRequests.first();
    QVERIFY(first.title.isEmpty());
    QCOMPARE(first.folder, folder + "/txt/");
    QVERIFY(QDir(first.folder).exists());
    QCOMPARE(first.fileName, folder + QStringLiteral("/txt/序列号_地址1_通道1_20261215_120133.txt"));
    QCOMPARE(first.filter, QStringLiteral("txt (*.txt)"));
    QVERIFY(first.confirmOverwrite);

    // The next use of the shared dialog starts in the folder chosen last;
    // a cancel writes nothing and says nothing.
    rig.tool.setText("TXTsensorID", "0");
    // No save answer is left in the list, which stands for a cancel. The count is already 0, so a
    // write by mistake would show as a changed file.
    rig.tool.click("cmdSaveSn");
    QCOMPARE(rig.tool.dialogs.fileRequests.last().fileName,
             folder + QStringLiteral("/序列号_地址1_通道1_20261215_120133.txt"));
    QCOMPARE(ReadFileBytes(folder + "/list.txt"), expected);
    QVERIFY(rig.tool.dialogs.messages.isEmpty());

    rig.tool.dialogs.saveAnswers << folder + "/list.txt";
    rig.tool.click("cmdSaveSn");
    // The count is taken from the box at the time of saving, not from the read-back: 0 leaves the
    // count line alone.
    QCOMPARE(ReadFileBytes(folder + "/list.txt"), QByteArray("0\r\n"));
    QCOMPARE(rig.ctx().lastFileName(), folder + "/list.txt");
}

// A file saved as "list" is list.txt: the open dialog proposes that, which
// can be opened, and no name once it is gone. Both dialogs start in txt/,
// made when missing, whatever folder another dialog of the tool used.
void TestSerialNumbersWindow::openProposesOnlyWhatCanBeOpened()
{
    Rig rig;
    rig.tool.window().serialFileDialog().setClock([] { return kMade; });
    const QString txt = rig.tool.folder() + QStringLiteral("/txt/");
    // The folder must be missing at first, or finding it after the click would prove nothing.
    QVERIFY(!QDir(txt).exists());
    rig.tool.click("cmdOpenFile");
    QCOMPARE(rig.tool.dialogs.fileRequests.last().folder, txt);
    QVERIFY(rig.tool.dialogs.fileRequests.last().fileName.isEmpty());
    QVERIFY(QDir(txt).exists());
    // Forgets the first request, so the later checks see only what comes after.
    rig.tool.dialogs.clear();

    rig.answerWith(ReadBackReply(2));
    QVERIFY(rig.tool.click("cmdReadSensorID"));
    rig.tool.setText("TXTsensorID", "2");
    rig.tool.dialogs.saveAnswers << txt + "list";
    rig.tool.click("cmdSaveSn");
    QVERIFY(QFileInfo::exists(txt + "list.txt"));
    // The name remembered is that of the file written, with its ending, not the "list" that was
    // chosen.
    QCOMPARE(rig.tool.lastFileName(), txt + "list.txt");

    rig.tool.click("cmdOpenFile");
    QCOMPARE(rig.tool.dialogs.fileRequests.last().fileName, txt + "list.txt");
    rig.tool.dialogs.clear();

    // Deleted behind the tool's back: the remembered name has to be checked on disk each time the
    // dialog opens.
    QVERIFY(QFile::remove(txt + "list.txt"));
    rig.tool.click("cmdOpenFile");
    QCOMPARE(rig.tool.dialogs.fileRequests.last().folder, txt);
    QVERIFY(rig.tool.dialogs.fileRequests.last().fileName.isEmpty());
}

void TestSerialNumbersWindow::saveAsksBeforeReplacingTheFileItAddsTxtTo()
{
    // The dialog asked about "list"; the file written is "list.txt", which
    // holds another list already.
    Rig rig;
    const QString path = rig.tool.filePath("list.txt");
    // The content differs from the "0" that the save would write, so a replaced file can be told
    // from a kept one.
    QVERIFY(WriteFileBytes(path, "1\r\n\"28 01 02 03 04 00 00 05\"\r\n"));
    rig.tool.setText("TXTsensorID", "0");
    rig.tool.dialogs.saveAnswers << rig.tool.filePath("list");
    // Answers the tool's own question, which comes after the file dialog has been accepted.
    rig.tool.dialogs.confirmAnswers << false;
    rig.tool.click("cmdSaveSn");
    QCOMPARE(rig.tool.dialogs.messages.size(), 1);
    QCOMPARE(rig.tool.dialogs.messages[0].buttons, Dialogs::Buttons::OkCancel);
    // The question has to name the file that would be lost, not the name typed.
    QVERIFY(rig.tool.dialogs.messages[0].text.contains(QStringLiteral("list.txt")));
    QCOMPARE(ReadFileBytes(path), QByteArray("1\r\n\"28 01 02 03 04 00 00 05\"\r\n"));

    // The same save again, this time agreed to, shows that the refusal above was what kept the
    // file.
    rig.tool.dialogs.saveAnswers << rig.tool.filePath("list");
    rig.tool.dialogs.confirmAnswers << true;
    rig.tool.click("cmdSaveSn");
    QCOMPARE(ReadFileBytes(path), QByteArray("0\r\n"));
}

void TestSerialNumbersWindow::saveClipsAbove65AndSaysSo()
{
    Rig rig;
    rig.tool.setText("TXTsensorID", "70");
    rig.answerWith(ReadBackReply(70));
    QVERIFY(rig.tool.click("cmdReadSensorID"));
    QCOMPARE(rig.sent().replyLength, 565);
    // Heading, count and 70 serials: the window lists them all, and only the file is cut.
    QCOMPARE(rig.window().text().count(QStringLiteral("\r\n")), 72);

    rig.tool.dialogs.saveAnswers << rig.tool.filePath("many.txt");
    rig.tool.click("cmdSaveSn");
    const QByteArray file = ReadFileBytes(rig.tool.filePath("many.txt"));
    // The count line says 65, the number of serials that follow, not the 70 in the box.
    QVERIFY(file.startsWith("65\r\n\"28 01 11 22 33 00 00 01\"\r\n"));
    // 41 hex is 65, so the first 65 are kept and the rest dropped.
    QVERIFY(file.endsWith("\"28 41 11 22 33 00 00 41\"\r\n"));
    QCOMPARE(file.count('\n'), 66);
    QCOMPARE(rig.tool.dialogs.texts(), QStringList{SaveClippedMessage("70")});
}

void TestSerialNumbersWindow::saveRefusalsWriteNothing()
{
    Rig rig;
    // An answer is ready although no dialog should open: if the save got that far, it would write
    // this file and the last check would find it.
    rig.tool.dialogs.saveAnswers = QStringList{rig.tool.filePath("list.txt")};
    rig.tool.setText("TXTsensorID", "zwanzig");
    rig.tool.click("cmdSaveSn");
    QCOMPARE(rig.tool.dialogs.texts(), QStringList{BoxNotNumberMessage(QStringLiteral("读取总数"))});
    // The count is checked before the user is asked for a name.
    QVERIFY(rig.tool.dialogs.fileRequests.isEmpty());
    QVERIFY(!QFile::exists(rig.tool.filePath("list.txt")));
}

void TestSerialNumbersWindow::saveWritesANegativeCount()
{
    Rig rig;
    rig.tool.dialogs.saveAnswers = QStringList{rig.tool.filePath("list.txt")};
    rig.tool.setText("TXTsensorID", "-1");
    rig.tool.click("cmdSaveSn");
    // On failure this prints the messages that came up, which tell why the save was refused.
    QVERIFY2(rig.tool.dialogs.messages.isEmpty(), qPrintable(rig.tool.dialogs.texts().join('|')));
    // Saving has no lower limit for the count, unlike reading back: the number is written as it
    // stands, with no serials after it.
    QCOMPARE(ReadFileBytes(rig.tool.filePath("list.txt")), QByteArray("-1\r\n"));
}

void TestSerialNumbersWindow::saveThatCannotWriteKeepsOldFile()
{
    KX_UNIX_ONLY("an unwritable folder: Unix permission bits and seteuid");
    Rig rig;
    QDir(rig.tool.folder()).mkdir("kept");
    const QString path = rig.tool.filePath("kept/list.txt");
    {
        // The block closes the file before the save, so the old bytes are on disk by then.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("1\r\n\"28 01 02 03 04 00 00 05\"\r\n");
    }
    rig.tool.dialogs.saveAnswers << path;
    {
        // The folder is unwritable only while this object lives, so the click has to stay inside
        // the block and the checks come after it.
        ReadOnlyFolder readOnly(rig.tool.filePath("kept"));
        rig.tool.click("cmdSaveSn");
    }
    // A failed save must leave the old list whole, neither emptied nor half replaced.
    QCOMPARE(ReadFileBytes(path), QByteArray("1\r\n\"28 01 02 03 04 00 00 05\"\r\n"));
    QCOMPARE(rig.tool.dialogs.messages.size(), 1);
    QVERIFY(rig.tool.dialogs.messages.first().text.contains(QDir::toNativeSeparators(path)));
    QCOMPARE(rig.tool.dialogs.messages.first().title, AppTitle());
}

// Supplies main(). The moc file included below is needed because the class with Q_OBJECT is
// declared in a source file and not in a header.
QTEST_MAIN(TestSerialNumbersWindow)
#include "test_serialnumbers_window.moc"
