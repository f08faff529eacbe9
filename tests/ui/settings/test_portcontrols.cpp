/*
 * Plays the operator at the serial port controls against a port kept in memory, then checks the
 * port, the numbers in use, comm.set, the device label and the messages. Most tests prepare the
 * port's failures before start(), because start-up itself tries the stored port. Choose() then
 * acts as a pick from a list, Type() as typing that leaves no row selected, and tool.click() as a
 * button press. Choosing a port row moves the open port at once, while the open and save buttons
 * also take the numbers over. The last tests unplug the adapter and plug it back in, and run the
 * event loop where the tool has to act by itself.
 */
#include "link/reconnectwatch.h"
#include "ui/shell/listcombo.h"
#include "ui/settings/portcontroller.h"
#include "ui/shell/statusview.h"
#include "memorycommport.h"
#include "readonlyfolder.h"
#include "testfiles.h"
#include "toolfixture.h"
#include "unixonly.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace kx;

namespace {
// Null when no list has this name; the callers use the result unchecked, so a wrong name crashes
// the test instead of failing it.
ListCombo* Combo(ToolFixture& tool, const char* name)
{
    return tool.window().findChild<ListCombo*>(QLatin1String(name));
}

// The operator picks a row from the list.
void Choose(ToolFixture& tool, const char* combo, int row)
{
    ListCombo* box = Combo(tool, combo);
    box->setCurrentIndex(row);
    // Qt sends activated only for a user's own choice, not for setCurrentIndex(), so without this
    // line the tool would never hear of the pick.
    emit box->activated(row);
}

QString DeviceLabel(ToolFixture& tool)
{
    return tool.window().findChild<QLabel*>(QStringLiteral("lblDevice"))->text();
}

// The operator types into the box: no row is selected then.
void Type(ToolFixture& tool, const char* combo, const QString& text)
{
    ListCombo* box = Combo(tool, combo);
    box->setFocus();
    // The keys replace the selected text; without the selection they would be added to what the
    // box already holds.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), text);
}
} // namespace

class TestPortControls : public QObject {
    Q_OBJECT
private slots:
    void startUpOpensTheStoredPort_data();
    void startUpOpensTheStoredPort();
    void startUpWithAMissingPortIsSilent();
    void choosingARowMovesTheOpenPort();
    void openButton();
    void openWithoutRowOrDeviceIsRefused_data();
    void openWithoutRowOrDeviceIsRefused();
    void closeTwiceDoesNothingMore();
    void saveWritesCommSet();
    void saveThatCannotWriteSaysSo();
    void unpluggedAdapterIsOpenedAgainWhenBack();
    void closeEndsTheWatching_data();
    void closeEndsTheWatching();
    void cycleWaitsForTheAdapter();
    void labelNamesTheAdapter();
};

void TestPortControls::startUpOpensTheStoredPort_data()
{
    QTest::addColumn<QByteArray>("comm");
    // Rows count from 0, so COM4 is row 3 and COM12 is row 11; -1 means that no row is selected.
    QTest::addColumn<int>("portRow");
    QTest::addColumn<QString>("portText");
    QTest::addColumn<int>("baudRow");
    QTest::addColumn<QString>("baudText");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("lineBaud");
    QTest::newRow("designed") << QByteArray("4,9600") << 3 << "COM4" << 1 << "9600" << true << 9600;
    QTest::newRow("COM12 at 19200") << QByteArray("12,19200") << 11 << "COM12" << 3 << "19200" << true << 19200;
    // A stored number without a row leaves the box with its designed text: it reads COM4, yet
    // nothing is open, COM4 included.
    QTest::newRow("no row for COM30") << QByteArray("30,9600") << -1 << "COM4" << 1 << "9600" << false << 9600;
    // A rate without a row is still used: the line opens at 38400 while the box goes on showing
    // 9600.
    QTest::newRow("no row for 38400") << QByteArray("4,38400") << 3 << "COM4" << -1 << "9600" << true << 38400;
}

void TestPortControls::startUpOpensTheStoredPort()
{
    QFETCH(QByteArray, comm);
    QFETCH(int, portRow);
    QFETCH(QString, portText);
    QFETCH(int, baudRow);
    QFETCH(QString, baudText);
    QFETCH(bool, open);
    QFETCH(int, lineBaud);
    ToolFixture tool("1,1,40,1", comm);
    MemoryCommPort port;
    tool.start(&port);
    QCOMPARE(Combo(tool, "Combo1")->selectedRow(), portRow);
    QCOMPARE(Combo(tool, "Combo1")->currentText(), portText);
    QCOMPARE(Combo(tool, "Combo2")->selectedRow(), baudRow);
    QCOMPARE(Combo(tool, "Combo2")->currentText(), baudText);
    QCOMPARE(port.portOpen(), open);
    QCOMPARE(port.baudRate(), lineBaud);
    // Expected of each row, also of COM30, whose port did not open at start-up.
    QVERIFY(tool.portFlag());
    QVERIFY(tool.dialogs.messages.isEmpty());
    if (open) {
        QCOMPARE(port.lastOpenedBaud, lineBaud);
        QVERIFY(DeviceLabel(tool).contains(QStringLiteral("已打开")));
    }
}

void TestPortControls::startUpWithAMissingPortIsSilent()
{
    ToolFixture tool;
    MemoryCommPort port;
    // Has to come before start(), which is when the stored COM4 is tried.
    port.missing.insert(4);
    tool.start(&port);
    QVERIFY(!port.portOpen());
    QVERIFY(tool.dialogs.messages.isEmpty());
    // No message is shown, so the label is where the operator can see which port was meant.
    QVERIFY(DeviceLabel(tool).contains(QStringLiteral("COM4")));
}

void TestPortControls::choosingARowMovesTheOpenPort()
{
    ToolFixture tool("1,1,40,1", "3,14400");
    MemoryCommPort port;
    tool.start(&port);
    QCOMPARE(port.commPort(), 3);
    Choose(tool, "Combo2", 0); // a baud row alone changes nothing yet
    // Row 6 is COM7. The open port moves there at once, without the open button.
    Choose(tool, "Combo1", 6);
    QVERIFY(port.portOpen());
    QCOMPARE(port.commPort(), 7);
    QCOMPARE(port.lastOpenedBaud, 14400); // the line settings COM3 had
    QCOMPARE(tool.comm().PortNumber, 3); // only a save or open takes the number
}

// Unlike a pick from the list, the open button also changes the numbers in use: from the stored
// COM4 at 9600 to COM2 at 4800.
void TestPortControls::openButton()
{
    ToolFixture tool;
    MemoryCommPort port;
    tool.start(&port);
    Choose(tool, "Combo1", 1);
    Type(tool, "Combo2", "9600"); // typed: no row selected, so the first row's rate
    tool.click("cmdOpenComm");
    QVERIFY(port.portOpen());
    QCOMPARE(port.commPort(), 2);
    QCOMPARE(port.baudRate(), 4800);
    QCOMPARE(tool.comm().PortNumber, 2);
    QCOMPARE(tool.comm().BaudRate, 4800);
    QVERIFY(tool.portFlag());
    QVERIFY(tool.dialogs.messages.isEmpty());
}

void TestPortControls::openWithoutRowOrDeviceIsRefused_data()
{
    QTest::addColumn<QString>("failure"); // how COM5 fails
    QTest::addColumn<bool>("typedPort");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("label"); // its first line
    const QString com5 = QStringLiteral("请检查串口端口,串口端口5无法打开!");
    // With no row selected the message speaks of port 0, one above row -1, and not of the typed
    // COM99. That COM5 is busy plays no part here.
    QTest::newRow("no row") << "busy" << true << QStringLiteral("请检查串口端口,串口端口0无法打开!")
                            << QStringLiteral("未从列表中选择串口");
    QTest::newRow("busy device") << "busy" << false << com5 << QStringLiteral("被其他程序占用");
#ifdef Q_OS_WIN
    // Windows' own words for it (the memory port's here).
    QTest::newRow("no rights") << "denied" << false << com5 << QStringLiteral("无权限：Permission denied");
#else
    QTest::newRow("no rights") << "denied" << false << com5
                               << QStringLiteral("无权限：请将当前用户加入 dialout 组后重新登录");
#endif
    QTest::newRow("device gone") << "absent" << false << com5 << QStringLiteral("设备不存在");
}

void TestPortControls::openWithoutRowOrDeviceIsRefused()
{
    QFETCH(QString, failure);
    QFETCH(bool, typedPort);
    QFETCH(QString, message);
    QFETCH(QString, label);
    ToolFixture tool;
    MemoryCommPort port;
    if (failure == QLatin1String("busy"))
        port.busy.insert(5);
    else if (failure == QLatin1String("denied"))
        port.denied.insert(5);
    else
        port.absent.insert(QStringLiteral("mem:COM5"));
    // The stored COM4 has no fault and opens here, so the refusals below come from the operator's
    // own choice.
    tool.start(&port);
    if (typedPort)
        Type(tool, "Combo1", "COM99");
    else
        Choose(tool, "Combo1", 4);
    // The choice from the list passes over the failure without a message;
    // the label says why.
    QVERIFY(tool.dialogs.messages.isEmpty());
    // The label's parts are divided by the full-width space U+3000: part 0 is the reason, and the
    // port with its device follows. The typed case picked nothing from the list, so its reason is
    // checked only after the button.
    if (!typedPort)
        QCOMPARE(DeviceLabel(tool).section(QChar(0x3000), 0, 0), label);
    tool.click("cmdOpenComm");
    QVERIFY(!port.portOpen());
    QVERIFY(!tool.portFlag());
    // Compared as a whole list, so a second message for the same failure would fail the test too.
    QCOMPARE(tool.dialogs.texts(), QStringList{message});
    QCOMPARE(tool.dialogs.messages[0].title, QStringLiteral("系统提示"));
    QCOMPARE(DeviceLabel(tool).section(QChar(0x3000), 0, 0), label);
    if (!typedPort)
        QVERIFY(DeviceLabel(tool).contains(QStringLiteral("COM5 = mem:COM5")));
}

void TestPortControls::closeTwiceDoesNothingMore()
{
    ToolFixture tool;
    MemoryCommPort port;
    tool.start(&port);
    tool.click("cmdCloseComm");
    QVERIFY(!port.portOpen());
    QVERIFY(!tool.portFlag());
    // The second press finds the port closed already and must pass without a message.
    tool.click("cmdCloseComm");
    QVERIFY(!tool.portFlag());
    QVERIFY(tool.dialogs.messages.isEmpty());
}

void TestPortControls::saveWritesCommSet()
{
    ToolFixture tool;
    MemoryCommPort port;
    tool.start(&port);
    Choose(tool, "Combo1", 2);
    Choose(tool, "Combo2", 3);
    // Drops whatever the choices above may have said, so that the list compared below holds the
    // save's message alone.
    tool.dialogs.clear();
    tool.click("cmdCom");
    QCOMPARE(ReadFileBytes(tool.filePath("comm.set")), QByteArray("3,19200\r\n"));
    // A save also applies the settings: COM3 is open, and was last opened at the new 19200.
    QVERIFY(port.portOpen());
    QCOMPARE(port.commPort(), 3);
    QCOMPARE(port.lastOpenedBaud, 19200);
    QCOMPARE(tool.dialogs.texts(), QStringList{QStringLiteral("串口设置保存成功")});
    QCOMPARE(tool.dialogs.messages[0].title, QStringLiteral("系统提示"));

    // Typed baud text: no row, so 4800.
    Type(tool, "Combo2", "9600");
    tool.click("cmdCom");
    QCOMPARE(ReadFileBytes(tool.filePath("comm.set")), QByteArray("3,4800\r\n"));
}

void TestPortControls::saveThatCannotWriteSaysSo()
{
    KX_UNIX_ONLY("an unwritable folder: Unix permission bits and seteuid");
    ToolFixture tool;
    MemoryCommPort port;
    tool.start(&port);
    // Adds read and enter rights for other users to those the folder has, so a process under
    // another effective user could still reach comm.set without gaining the right to write.
    QFile::setPermissions(tool.folder(), QFile::permissions(tool.folder()) | QFile::ExeOther | QFile::ReadOther);
    Choose(tool, "Combo1", 2);
    {
        // Lives for this block only, so the folder is unwritable during the save and not while the
        // checks below read the file.
        ReadOnlyFolder readOnly(tool.folder());
        tool.click("cmdCom");
    }
    QCOMPARE(tool.dialogs.messages.size(), 1);
    QVERIFY(tool.dialogs.messages[0].text.contains(QStringLiteral("comm.set")));
    // A failed save must leave the old contents whole, neither emptied nor half written.
    QCOMPARE(ReadFileBytes(tool.filePath("comm.set")), QByteArray("4,9600\r\n"));
    QVERIFY(port.portOpen()); // the port itself was applied
}

void TestPortControls::unpluggedAdapterIsOpenedAgainWhenBack()
{
    ToolFixture tool;
    MemoryCommPort port;
    tool.start(&port);
    // The light is red after start-up, so it is turned green first; otherwise the red below would
    // prove nothing.
    tool.status()->showLight(Light::Green);
    port.unplug(QStringLiteral("设备已移除"));
    QVERIFY(!port.portOpen());
    QVERIFY(!tool.portFlag());
    QCOMPARE(tool.status()->lights()->front(), Light::Red);
    QVERIFY(DeviceLabel(tool).startsWith(QStringLiteral("已断开，等待重新连接…")));
    QVERIFY(tool.window().portController()->reconnectWatch().watching());
    // Said where the operator works too: the status frame is on every page.
    QCOMPARE(tool.status()->linkResultText(), QStringLiteral("COM4 已断开，等待重新连接…"));
    QCOMPARE(tool.status()->lblLinkResult()->palette().color(QPalette::WindowText), QColor(Qt::red));

    // Back in: opened again by itself, set up as the open button sets it up.
    port.plugIn(QStringLiteral("mem:COM4"));
    // The port is opened again from the event loop and not inside plugIn(), so the test waits for
    // it.
    QTRY_VERIFY(port.portOpen());
    QVERIFY(tool.portFlag());
    QCOMPARE(port.commPort(), 4);
    QVERIFY(DeviceLabel(tool).contains(QStringLiteral("已打开")));
    QCOMPARE(tool.status()->linkResultText(), QStringLiteral("COM4 已重新连接"));
    QVERIFY(tool.dialogs.messages.isEmpty());
}

// The operator's close (or any choice of a port) ends the wait for a lost
// device; nothing opens behind the operator's back afterwards.
void TestPortControls::closeEndsTheWatching_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("close") << "cmdCloseComm";
    // The open button fails while the device is away, yet it ends the waiting just as the close
    // button does.
    QTest::newRow("open") << "cmdOpenComm";
}

void TestPortControls::closeEndsTheWatching()
{
    QFETCH(QString, button);
    ToolFixture tool;
    MemoryCommPort port;
    tool.start(&port);
    port.unplug();
    ReconnectWatch& watch = tool.window().portController()->reconnectWatch();
    QVERIFY(watch.watching());
    tool.click(button);
    QVERIFY(!watch.watching());
    QVERIFY(!port.portOpen());
    QVERIFY(!tool.portFlag());
    QVERIFY(!DeviceLabel(tool).contains(QStringLiteral("等待重新连接")));
    QVERIFY(!tool.status()->linkResultText().contains(QStringLiteral("等待重新连接")));
    port.plugIn(QStringLiteral("mem:COM4"));
    // Polls by hand with the device back in place: an ended watch finds nothing to do, and the
    // test needs no waiting time to show it.
    QVERIFY(!watch.poll());
    QVERIFY(!port.portOpen());
}

// A running single-channel cycle sends nothing while the adapter is away,
// shows no message, and goes on without a click once it is back.
void TestPortControls::cycleWaitsForTheAdapter()
{
    ToolFixture tool;
    MemoryCommPort port;
    tool.start(&port);
    tool.setText("txtTimerSet(0)", "50");
    tool.click("cmdOneM");
    QTRY_VERIFY(!port.written.isEmpty());
    port.unplug();
    const int sent = port.written.size();
    // Made after the unplugging, so it counts only the ticks that pass while the adapter is away.
    QSignalSpy ticks(tool.Timer2(), &QTimer::timeout);
    // Three ticks show that the cycle kept running; without them, an unchanged count of sent data
    // could just mean that no tick had come yet.
    QTRY_VERIFY(ticks.count() >= 3);
    QCOMPARE(port.written.size(), sent);
    QVERIFY(tool.Timer2()->isActive());

    port.plugIn(QStringLiteral("mem:COM4"));
    // No button is pressed in between: the cycle that was kept running sends again once the port
    // is back.
    QTRY_VERIFY(port.written.size() > sent);
    QVERIFY(tool.dialogs.messages.isEmpty());
}

// The label names the adapter as the system lists it, and the list is read
// again when Combo1 drops down: an adapter plugged in after the start is found.
void TestPortControls::labelNamesTheAdapter()
{
    ToolFixture tool("1,10,40,1", "5,9600");
    MemoryCommPort port;
    // COM5 is the stored port and has no device at start-up; the system's list below holds only
    // COM4.
    port.missing.insert(5);
    port.listed = {SystemPort{QStringLiteral("mem:COM4"), QStringLiteral("COM4"), QStringLiteral("FTDI"),
                              QStringLiteral("FT232R USB UART"), QStringLiteral("A10K1234")}};
    tool.start(&port);
    QCOMPARE(DeviceLabel(tool), QStringLiteral("COM5：本机没有对应的串口设备"));

    port.missing.clear();
    port.listed.append(SystemPort{QStringLiteral("mem:COM5"), QStringLiteral("COM5"), QStringLiteral("wch.cn"),
                                  QStringLiteral("USB Serial"), QString()});
    ListCombo* combo = Combo(tool, "Combo1");
    // Dropping the list down is what reads the system's ports again; it is closed at once, as no
    // row is to be chosen.
    combo->showPopup();
    combo->hidePopup();
    // Reading the list again finds COM5 but does not open it. Its serial number is empty, so the
    // label leaves that part out.
    QCOMPARE(DeviceLabel(tool), QStringLiteral("COM5 = mem:COM5（未打开）　wch.cn USB Serial"));
    QCOMPARE(combo->itemData(3, Qt::ToolTipRole).toString(),
             QStringLiteral("mem:COM4，FTDI FT232R USB UART，序列号 A10K1234"));
    // Row 5 is COM6, which the system does not list, so its tip holds the device name alone.
    QCOMPARE(combo->itemData(5, Qt::ToolTipRole).toString(), QStringLiteral("mem:COM6"));

    Choose(tool, "Combo1", 3);
    QCOMPARE(DeviceLabel(tool), QStringLiteral("COM4 = mem:COM4（已打开）　FTDI FT232R USB UART，序列号 A10K1234"));
    // Lost: the label keeps the adapter's serial number while it waits.
    port.unplug();
    QCOMPARE(DeviceLabel(tool), QStringLiteral("已断开，等待重新连接…　COM4 = mem:COM4，序列号 A10K1234"));
}

QTEST_MAIN(TestPortControls)
#include "test_portcontrols.moc"
