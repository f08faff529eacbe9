#include "ui/shell/listcombo.h"
#include "ui/settings/portcontroller.h"
#include "ui/shell/statusview.h"
#include "memorycommport.h"
#include "readonlyfolder.h"
#include "testfiles.h"
#include "toolfixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace kx;

namespace {
ListCombo* Combo(ToolFixture& tool, const char* name)
{
    return tool.window().findChild<ListCombo*>(QLatin1String(name));
}

// The operator picks a row from the list.
void Choose(ToolFixture& tool, const char* combo, int row)
{
    ListCombo* box = Combo(tool, combo);
    box->setCurrentIndex(row);
    emit box->activated(row);
}

// The operator types into the box: no row is selected then.
void Type(ToolFixture& tool, const char* combo, const QString& text)
{
    ListCombo* box = Combo(tool, combo);
    box->setFocus();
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
    void unpluggedAdapterClosesThePort();
};

void TestPortControls::startUpOpensTheStoredPort_data()
{
    QTest::addColumn<QByteArray>("comm");
    QTest::addColumn<int>("portRow");
    QTest::addColumn<QString>("portText");
    QTest::addColumn<int>("baudRow");
    QTest::addColumn<QString>("baudText");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("lineBaud");
    QTest::newRow("designed") << QByteArray("4,9600") << 3 << "COM4" << 1 << "9600" << true << 9600;
    QTest::newRow("COM12 at 19200") << QByteArray("12,19200") << 11 << "COM12" << 3 << "19200" << true << 19200;
    QTest::newRow("no row for COM30") << QByteArray("30,9600") << -1 << "COM4" << 1 << "9600" << false << 9600;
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
    QVERIFY(tool.portFlag());
    QVERIFY(tool.dialogs.messages.isEmpty());
    if (open) {
        QCOMPARE(port.lastOpenedBaud, lineBaud);
        QVERIFY(tool.window().findChild<QLabel*>("lblDevice")->text().contains(QStringLiteral("已打开")));
    }
}

void TestPortControls::startUpWithAMissingPortIsSilent()
{
    ToolFixture tool;
    MemoryCommPort port;
    port.missing.insert(4);
    tool.start(&port);
    QVERIFY(!port.portOpen());
    QVERIFY(tool.dialogs.messages.isEmpty());
    QVERIFY(tool.window().findChild<QLabel*>("lblDevice")->text().contains(QStringLiteral("COM4")));
}

void TestPortControls::choosingARowMovesTheOpenPort()
{
    ToolFixture tool("1,1,40,1", "3,14400");
    MemoryCommPort port;
    tool.start(&port);
    QCOMPARE(port.commPort(), 3);
    Choose(tool, "Combo2", 0); // a baud row alone changes nothing yet
    Choose(tool, "Combo1", 6);
    QVERIFY(port.portOpen());
    QCOMPARE(port.commPort(), 7);
    QCOMPARE(port.lastOpenedBaud, 14400); // the line settings COM3 had
    QCOMPARE(tool.comm().PortNumber, 3); // only a save or open takes the number
    QCOMPARE(port.rThreshold(), 1);
}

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
    QTest::addColumn<bool>("typedPort");
    QTest::addColumn<QString>("message");
    QTest::newRow("no row") << true << QStringLiteral("请检查串口端口,串口端口0无法打开!");
    QTest::newRow("busy device") << false << QStringLiteral("请检查串口端口,串口端口5无法打开!");
}

void TestPortControls::openWithoutRowOrDeviceIsRefused()
{
    QFETCH(bool, typedPort);
    QFETCH(QString, message);
    ToolFixture tool;
    MemoryCommPort port;
    port.busy.insert(5);
    tool.start(&port);
    if (typedPort)
        Type(tool, "Combo1", "COM99");
    else
        Choose(tool, "Combo1", 4);
    tool.dialogs.clear();
    tool.click("cmdOpenComm");
    QVERIFY(!port.portOpen());
    QVERIFY(!tool.portFlag());
    QCOMPARE(tool.dialogs.texts(), QStringList{message});
    QCOMPARE(tool.dialogs.messages[0].title, QStringLiteral("系统提示"));
}

void TestPortControls::closeTwiceDoesNothingMore()
{
    ToolFixture tool;
    MemoryCommPort port;
    tool.start(&port);
    tool.click("cmdCloseComm");
    QVERIFY(!port.portOpen());
    QVERIFY(!tool.portFlag());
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
    tool.dialogs.clear();
    tool.click("cmdCom");
    QCOMPARE(ReadFileBytes(tool.filePath("comm.set")), QByteArray("3,19200\r\n"));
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
    ToolFixture tool;
    MemoryCommPort port;
    tool.start(&port);
    QFile::setPermissions(tool.folder(), QFile::permissions(tool.folder()) | QFile::ExeOther | QFile::ReadOther);
    Choose(tool, "Combo1", 2);
    {
        ReadOnlyFolder readOnly(tool.folder());
        tool.click("cmdCom");
    }
    QCOMPARE(tool.dialogs.messages.size(), 1);
    QVERIFY(tool.dialogs.messages[0].text.contains(QStringLiteral("comm.set")));
    QCOMPARE(ReadFileBytes(tool.filePath("comm.set")), QByteArray("4,9600\r\n"));
    QVERIFY(port.portOpen()); // the port itself was applied
}

void TestPortControls::unpluggedAdapterClosesThePort()
{
    ToolFixture tool;
    MemoryCommPort port;
    tool.start(&port);
    tool.status()->showLight(Light::Green);
    port.unplug(QStringLiteral("设备已移除"));
    QVERIFY(!port.portOpen());
    QVERIFY(!tool.portFlag());
    QCOMPARE(tool.status()->lights()->front(), Light::Red);
    QVERIFY(tool.window().findChild<QLabel*>("lblDevice")->text().contains(QStringLiteral("连接中断")));
    // Back in: opening again works.
    tool.click("cmdOpenComm");
    QVERIFY(port.portOpen());
    QVERIFY(tool.portFlag());
}

QTEST_MAIN(TestPortControls)
#include "test_portcontrols.moc"
