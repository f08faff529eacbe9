/*
 * Starts the whole main window on given settings files and checks what the operator finds: the
 * texts in the boxes, the places of frames and labels, the sensor grid, the warning for broken
 * files, and what the saves write or refuse. ToolFixture takes the contents of ModSet.set first
 * and of comm.set second, and start() reads them. Designed places are given in twips and go
 * through the tool's own conversion before they are compared with pixels. Files are read back as
 * raw bytes, so line ends count too. The last test builds the window without the fixture, because
 * it needs a folder that does not exist yet.
 */
#include "ui/acquisition/displaygrid.h"
#include "ui/serials/serialfiledialog.h"
#include "ui/shell/controls.h"
#include "ui/shell/statusview.h"
#include "ui/shell/tabcontrol.h"
#include "memorycommport.h"
#include "readonlyfolder.h"
#include "testfiles.h"
#include "toolfixture.h"
#include "link/linkmaster.h"
#include "unixonly.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

using namespace kx;

// Qt Test runs each private slot as a test; a slot ending in _data only fills the table for the
// test of the same name, which then runs once per row.
class TestStartUp : public QObject {
    Q_OBJECT
private slots:
    void storedValuesGoIntoTheBoxes_data();
    void storedValuesGoIntoTheBoxes();
    void windowOpensOnTheSettingsPageWithTheRedLight();
    void framesStandWhereDesigned_data();
    void framesStandWhereDesigned();
    void gridHasEveryBoxInEveryGroup();
    void labelsStandBeneathOverlappingControls_data();
    void labelsStandBeneathOverlappingControls();
    void buttonDescriptionsAreNeverShown();
    void brokenSettingsNeverStopStartUp_data();
    void brokenSettingsNeverStopStartUp();
    void moduleSaveWritesTheFile();
    void moduleSaveRefusalsWriteNothing();
    void moduleSaveThatCannotWriteKeepsOldFile();
    void settingsFolderIsShownAndMadeOnTheFirstSave();
};

void TestStartUp::storedValuesGoIntoTheBoxes_data()
{
    // ModSet.set holds the address, the number of channels, the sensors per channel and the module
    // number, in this order.
    QTest::addColumn<QByteArray>("modSet");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("channelBoxes"); // txtObjChnid, txtChnId
    QTest::addColumn<QString>("sensors");
    QTest::newRow("one channel: channel boxes 1") << QByteArray("1,1,40,1") << "1" << "1/1" << "40";
    // With two channels neither box is filled from the file: they keep "1" and "01", and the zero
    // in front shows that the second text is the designed one.
    QTest::newRow("two channels: designed texts stay") << QByteArray("5,2,160,3") << "5" << "1/01" << "160";
    QTest::newRow("no file: designed values") << QByteArray() << "1" << "1/1" << "40";
}

void TestStartUp::storedValuesGoIntoTheBoxes()
{
    QFETCH(QByteArray, modSet);
    QFETCH(QString, address);
    QFETCH(QString, channelBoxes);
    QFETCH(QString, sensors);
    ToolFixture tool(modSet);
    MemoryCommPort port;
    tool.start(&port);
    // One stored address goes into six boxes, so a box left out of the start-up would keep its old
    // text and fail here.
    for (const char* name : {"txtStationID", "txtObjStationID", "txtSta", "txtDoADDress", "txtInputAddid",
                             "txtSearchAdd"})
        QCOMPARE(tool.box(QLatin1String(name))->text(), address);
    // Joined by a slash so that one column of the table covers both boxes.
    QCOMPARE(tool.box("txtObjChnid")->text() + "/" + tool.box("txtChnId")->text(), channelBoxes);
    QCOMPARE(tool.box("txtMaxofSensor")->text(), sensors);
    QCOMPARE(tool.box("txtDataLength")->text(), sensors);
    // Boxes the start-up leaves alone keep their designed texts.
    QCOMPARE(tool.box("txtStartID")->text(), QStringLiteral("1"));
    QCOMPARE(tool.box("txtChannel")->text(), QStringLiteral("4"));
    // Holds for the row without a file too: a missing ModSet.set is no reason for a message, while
    // a broken one is.
    QVERIFY(tool.dialogs.messages.isEmpty());
}

void TestStartUp::windowOpensOnTheSettingsPageWithTheRedLight()
{
    ToolFixture tool;
    MemoryCommPort port;
    MainWindow& window = tool.start(&port);
    QCOMPARE(window.windowTitle(), QStringLiteral("KX7300E-160 温度采集模块工具软件 V15.06.26"));
    // Pages count from 0, so this is the third one, just before 关于软件 at 3.
    QCOMPARE(window.tabs()->currentIndex(), 2);
    QCOMPARE(window.tabs()->tabBar()->tabText(0), QStringLiteral("数据查询"));
    QCOMPARE(window.tabs()->tabBar()->tabText(3), QStringLiteral("关于软件"));
    QCOMPARE(window.size(), QSize(TwipsToPixels(15765), TwipsToPixels(11115)));
    QCOMPARE(tool.status()->lights()->front(), Light::Red);
    QVERIFY(tool.link()->idle());
}

void TestStartUp::framesStandWhereDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // Left, top, width and height in twips, relative to the frame's parent; a QRect is used only
    // to carry the four numbers.
    QTest::addColumn<QRect>("twips");
    QTest::newRow("Frame10") << "Frame10" << "MODBUS设置" << QRect(120, 360, 11535, 735);
    QTest::newRow("Frame6") << "Frame6" << "运行状态指示" << QRect(11760, 360, 3735, 735);
    QTest::newRow("Frame11") << "Frame11" << "单通道操作" << QRect(120, 7800, 7695, 1215);
    QTest::newRow("Frame18") << "Frame18" << "4通道操作" << QRect(7920, 7800, 7575, 1215);
    QTest::newRow("frmView") << "frmView" << "状态观察窗" << QRect(120, 480, 6375, 8415);
    QTest::newRow("Frame4") << "Frame4" << "传感器序列号自动搜索" << QRect(6720, 480, 8775, 975);
    QTest::newRow("Frame9") << "Frame9" << "写传感器序列号" << QRect(6720, 1800, 8775, 1095);
    QTest::newRow("Frame13") << "Frame13" << "读传感器序列号" << QRect(6720, 3360, 8775, 1215);
    QTest::newRow("Frame16") << "Frame16" << "批量导入序列号到设备" << QRect(6720, 4920, 8835, 3915);
    QTest::newRow("Frame5") << "Frame5" << "串口设置" << QRect(120, 600, 15375, 1215);
    QTest::newRow("Frame12") << "Frame12" << "设备ID修改操作(子功能号0x0B )" << QRect(120, 2040, 7815, 2775);
    QTest::newRow("Frame17") << "Frame17" << "模块设置" << QRect(120, 5040, 15375, 3735);
    QTest::newRow("status frame") << "Frame1(0)" << "命令执行状态" << QRect(120, 9120, 15375, 1815);
}

void TestStartUp::framesStandWhereDesigned()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    ToolFixture tool;
    MemoryCommPort port;
    MainWindow& window = tool.start(&port);
    auto* frame = window.findChild<QGroupBox*>(name);
    // Ends the test here when the frame is not found, before the null pointer would be used.
    QVERIFY(frame);
    QCOMPARE(frame->title(), caption);
    // Both sides go through TwipsRect's rounding only once: the designed numbers are converted
    // here, and the frame is compared in pixels.
    QCOMPARE(frame->geometry(), TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
}

void TestStartUp::gridHasEveryBoxInEveryGroup()
{
    // Three channels of 21 sensors. All ten groups are still made, each with 21 boxes, but only
    // the first three are to be seen.
    ToolFixture tool("1,3,21,1");
    MemoryCommPort port;
    tool.start(&port);
    DisplayGrid& grid = *tool.grid();
    for (int g = 1; g <= 10; ++g) {
        QVERIFY(grid.box(g, 20));
        // Boxes count from 0 and groups from 1: index 20 is the last of 21 boxes and carries the
        // label "21#", and index 21 gives null.
        QVERIFY(!grid.box(g, 21));
        QCOMPARE(grid.box(g, 20)->objectName(), QStringLiteral("txtValue%1(20)").arg(g));
        QCOMPARE(grid.label(g, 20)->text(), QStringLiteral("21#"));
        QCOMPARE(grid.box(g, 20)->text(), QStringLiteral("0"));
        // Asks whether the group would show if Frame3 did. Plain isVisible() would also depend on
        // which page is in front, and start-up shows the settings page.
        QCOMPARE(grid.groupFrame(g)->isVisibleTo(tool.window().findChild<QWidget*>("Frame3")), g <= 3);
    }
    QCOMPARE(grid.groupFrame(10)->title(), QStringLiteral("温度组10"));
    // Sensor 21 starts the second column at top P, left Wc + 420.
    const auto& geometry = grid.geometry();
    // Index 20 is the first box of the second column, one column width further right and one pitch
    // down. Only the corner is compared, so the size passed is 0.
    QCOMPARE(grid.box(1, 20)->pos(),
             TwipsRect(geometry.columnWidth + 420, geometry.pitch, 0, 0).topLeft());
}

void TestStartUp::labelsStandBeneathOverlappingControls_data()
{
    QTest::addColumn<QByteArray>("modSet");
    // The least number of overlaps the layout must have. Without it, a test that found no
    // overlapping pair would pass having checked nothing.
    QTest::addColumn<int>("minOverlaps");
    QTest::newRow("1 x 1") << QByteArray("1,1,1,1") << 0;
    QTest::newRow("10 x 40") << QByteArray("1,10,40,1") << 10;
    QTest::newRow("10 x 160") << QByteArray("1,10,160,1") << 1000;
}

void TestStartUp::labelsStandBeneathOverlappingControls()
{
    QFETCH(QByteArray, modSet);
    QFETCH(int, minOverlaps);
    ToolFixture tool(modSet);
    MemoryCommPort port;
    MainWindow& window = tool.start(&port);
    // Where a label and a box, button or list of the same container overlap,
    // the label is beneath: earlier in its parent's stacking order.
    int overlaps = 0;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        // The designed places, in the main window itself (windows of their
        // own lay themselves out when shown).
        if (label->window() != &window)
            continue;
        // Qt keeps child widgets in stacking order, the last on top, so the position in this list
        // tells which of two siblings covers the other.
        const QObjectList siblings = label->parent()->children();
        for (QObject* object : siblings) {
            auto* control = qobject_cast<QWidget*>(object);
            // Frames and other labels are passed over: only controls that the operator types into,
            // clicks or scrolls must not be covered.
            if (!control || !(qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractButton*>(control)
                              || qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractScrollArea*>(control)))
                continue;
            // Label and control have the same parent, so their rectangles share one origin and can
            // be compared as they are.
            if (!control->geometry().intersects(label->geometry()))
                continue;
            ++overlaps;
            // A label later in the list would lie over the control, hiding part of it and taking
            // the clicks meant for it.
            QVERIFY2(siblings.indexOf(label) < siblings.indexOf(object),
                     qPrintable(label->objectName() + " above " + control->objectName()));
        }
    }
    QVERIFY2(overlaps >= minOverlaps, qPrintable(QString::number(overlaps)));
}

void TestStartUp::buttonDescriptionsAreNeverShown()
{
    ToolFixture tool;
    MemoryCommPort port;
    tool.start(&port);
    // The descriptions stay with the buttons and can be read through Description(), but none of
    // the three texts Qt would show the operator may carry them.
    const struct {
        const char* button;
        const char* description;
    } described[] = {
        {"cmdAutoSearch", "对选定1个或多个通道进行序列号自动搜索并写入到模块序列号存储器"},
        {"cmdAutoInput", "操作前请确保传感器已接入到需要操作的设备指定通道"},
        {"cmdWriteAllSn", "将文件导入的传感器序列号一次性写入到模块存储器"},
    };
    for (const auto& d : described) {
        QPushButton* button = tool.button(QLatin1String(d.button));
        QCOMPARE(Description(button), QString::fromUtf8(d.description));
        QVERIFY(button->whatsThis().isEmpty());
        QVERIFY(button->toolTip().isEmpty());
        QVERIFY(button->statusTip().isEmpty());
    }
}

void TestStartUp::brokenSettingsNeverStopStartUp_data()
{
    QTest::addColumn<QByteArray>("modSet");
    QTest::addColumn<QByteArray>("comm");
    // Each row names the broken file and the values used instead, so the message must tell the
    // operator both.
    QTest::addColumn<QStringList>("mentioned"); // texts the one message must hold, per file
    // Two of four numbers are there; the sensors per channel are missing, and the message gives 40
    // for them.
    QTest::newRow("module file short") << QByteArray("5,2") << QByteArray("4,9600")
                                       << QStringList{"ModSet.set", "每个通道支持传感器数：40"};
    // Eleven channels are more than the grid's ten groups, and 0 sensors would leave it without a
    // box; the message gives 1 channel.
    QTest::newRow("module ranges would break the grid") << QByteArray("0,11,0,1") << QByteArray("4,9600")
                                                       << QStringList{"ModSet.set", "通道数：1"};
    QTest::newRow("comm not numbers") << QByteArray("1,1,40,1") << QByteArray("COM4,fast")
                                      << QStringList{"comm.set", "串口号：4", "波特率：9600"};
}

void TestStartUp::brokenSettingsNeverStopStartUp()
{
    QFETCH(QByteArray, modSet);
    QFETCH(QByteArray, comm);
    QFETCH(QStringList, mentioned);
    ToolFixture tool(modSet, comm);
    // Taken from the disk before the start and not from the table, because the fixture's files end
    // in a line break that the table's texts lack.
    const QByteArray modBefore = ReadFileBytes(tool.filePath("ModSet.set"));
    const QByteArray commBefore = ReadFileBytes(tool.filePath("comm.set"));
    MemoryCommPort port;
    tool.start(&port);
    // One message in all, even where several numbers of a file are bad.
    QCOMPARE(tool.dialogs.messages.size(), 1);
    QCOMPARE(tool.dialogs.messages[0].title, QStringLiteral("KX7300E多通道温度采集模块工具软件"));
    for (const QString& text : mentioned)
        QVERIFY2(tool.dialogs.messages[0].text.contains(text), qPrintable(tool.dialogs.messages[0].text));
    // The grid stands and the files are untouched.
    QVERIFY(tool.grid()->box(1, tool.sensors() - 1));
    QCOMPARE(ReadFileBytes(tool.filePath("ModSet.set")), modBefore);
    QCOMPARE(ReadFileBytes(tool.filePath("comm.set")), commBefore);
}

void TestStartUp::moduleSaveWritesTheFile()
{
    ToolFixture tool("1,10,40,1");
    MemoryCommPort port;
    tool.start(&port);
    tool.setText("txtDoADDress", "5");
    tool.setText("txtChnnelNum", "2");
    tool.setText("txtMaxofSensor", "160");
    // The fraction is dropped, not rounded: 1.9 is saved as 1.
    tool.setText("txtModuleNum", "1.9");
    tool.click("cmdSaveSet");
    QCOMPARE(ReadFileBytes(tool.filePath("ModSet.set")), QByteArray("5,2,160,1\r\n"));
    QCOMPARE(tool.dialogs.messages.size(), 1);
    QCOMPARE(tool.dialogs.messages[0].text, QStringLiteral("设备初始设置保存成功"));
    QCOMPARE(tool.dialogs.messages[0].title, QStringLiteral("系统提示"));
    // The running window keeps its start-up values.
    QCOMPARE(tool.channels(), 10);
    QCOMPARE(tool.sensors(), 40);
}

void TestStartUp::moduleSaveRefusalsWriteNothing()
{
    ToolFixture tool("1,10,40,1");
    MemoryCommPort port;
    tool.start(&port);
    // Each of the three numbers is just out of range, and each gets its own message in a single
    // save: 0 channels, address 251 and 161 sensors.
    tool.setText("txtChnnelNum", "0");
    tool.setText("txtDoADDress", "251");
    tool.setText("txtMaxofSensor", "161");
    tool.click("cmdSaveSet");
    QCOMPARE(tool.dialogs.messages.size(), 3);
    QCOMPARE(tool.dialogs.messages[2].text, QStringLiteral("一个通道最多接传感器数为160，最少为1，请检查后再保存"));
    tool.setText("txtChnnelNum", "two");
    tool.click("cmdSaveSet");
    // One more message, not three: the text "two" is reported alone, though the address and the
    // sensors are still out of range.
    QCOMPARE(tool.dialogs.messages.size(), 4);
    QVERIFY(tool.dialogs.messages[3].text.contains(QStringLiteral("通道数")));
    // Still the line the fixture wrote, so neither refused save touched the file.
    QCOMPARE(ReadFileBytes(tool.filePath("ModSet.set")), QByteArray("1,10,40,1\r\n"));
}

void TestStartUp::moduleSaveThatCannotWriteKeepsOldFile()
{
    KX_UNIX_ONLY("an unwritable folder: Unix permission bits and seteuid");
    ToolFixture tool("1,10,40,1");
    MemoryCommPort port;
    tool.start(&port);
    // Differs from the stored 10, so a write that went through would show in the file.
    tool.setText("txtChnnelNum", "2");
    // Other users may read and enter the folder but gain no right to write, so under another
    // effective user the save alone would fail.
    QFile::setPermissions(tool.folder(), QFile::permissions(tool.folder()) | QFile::ExeOther | QFile::ReadOther);
    {
        ReadOnlyFolder readOnly(tool.folder());
        tool.click("cmdSaveSet");
    }
    QCOMPARE(tool.dialogs.messages.size(), 1);
    QVERIFY(tool.dialogs.messages[0].text.contains(QStringLiteral("ModSet.set")));
    // A failed write is shown under the tool's name, unlike 系统提示, the title of a successful save.
    QCOMPARE(tool.dialogs.messages[0].title, QStringLiteral("KX7300E多通道温度采集模块工具软件"));
    QCOMPARE(ReadFileBytes(tool.filePath("ModSet.set")), QByteArray("1,10,40,1\r\n"));
}

// The user's data folder of an installed tool does not exist before the
// first save: the start-up reads nothing and says nothing, the page
// "关于软件" names the folder, and each save makes it.
void TestStartUp::settingsFolderIsShownAndMadeOnTheFirstSave()
{
    QTemporaryDir top;
    // Two levels below the temporary folder and neither of them made, so the first save has to
    // create the whole path.
    const QString folder = top.filePath(QStringLiteral("share/kx7300e-tool"));
    FakeDialogs dialogs;
    MemoryCommPort port;
    MainWindow::Options options;
    options.programFolder = folder;
    // The window gets pointers to objects of this test. They are declared before the window and so
    // destroyed after it, which keeps them valid for its whole life.
    options.port = &port;
    options.dialogs = &dialogs;
    MainWindow window(options);
    window.StartUp();
    QVERIFY(dialogs.messages.isEmpty());
    // Start-up must not make the folder, not even empty; that is left to the first save.
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblSettingsFolder"))->text(),
             QStringLiteral("设置和文件保存位置：%1").arg(QDir::toNativeSeparators(folder)));
    // Serial number files have a txt folder of their own below the settings, and its path is set
    // before it exists.
    QCOMPARE(window.serialFileDialog().folder(), folder + QStringLiteral("/txt/"));

    window.findChild<QPushButton*>(QStringLiteral("cmdCom"))->click();
    // Nothing was stored or changed, so the designed values are written: COM4 at 9600.
    QCOMPARE(ReadFileBytes(folder + QStringLiteral("/comm.set")), QByteArray("4,9600\r\n"));
    window.findChild<QPushButton*>(QStringLiteral("cmdSaveSet"))->click();
    // The second save finds the folder made by the first and puts its own file beside comm.set.
    QCOMPARE(ReadFileBytes(folder + QStringLiteral("/ModSet.set")), QByteArray("1,1,40,1\r\n"));
    // The parentheses around the list are needed: the macro would otherwise take the comma inside
    // the braces as the start of another argument.
    QCOMPARE(dialogs.texts(), (QStringList{QStringLiteral("串口设置保存成功"), QStringLiteral("设备初始设置保存成功")}));
}

QTEST_MAIN(TestStartUp)
#include "test_startup.moc"
