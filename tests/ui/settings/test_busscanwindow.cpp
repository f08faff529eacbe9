// frmBusScan on a memory line: its button on the page "仪器设置", the range
// it refuses, a scan that finds the modules on the line, and what
// "使用这些模块" keeps.
#include "moduleanswer.h"
#include "core/common/boxnumber.h"
#include "core/config/busscan.h"
#include "core/protocol/crc16.h"
#include "core/settings/modulelist.h"
#include "freespace.h"
#include "readonlyfolder.h"
#include "testfiles.h"
#include "toolfixture.h"
#include "ui/shell/statusview.h"
#include "ui/settings/busscanwindow.h"
#include "ui/shell/tabcontrol.h"
#include "ui/shell/texts.h"
#include "unixonly.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>

using namespace kx;

namespace {

// The window on a memory line where modules at 1, 5 and 9 answer the probe
// and 7 answers with an exception.
struct Rig {
    // Declared before the tool and so destroyed after it, because the tool works on a pointer to
    // this port.
    AnsweringPort port;
    ToolFixture tool{"1,10,40,1", "4,9600"};
    // The address of every request the port saw, in order, including those that get no answer.
    QList<int> asked;
    // Called while a probe is being written and before its answer, so a test can look at the
    // window or press a button in the middle of a scan. May be left empty.
    std::function<void(int address)> onAsked;

    Rig()
    {
        port.answer = [this](const QByteArray& request) {
            const int address = quint8(request.at(0));
            asked.append(address);
            if (onAsked)
                onAsked(address);
            // Addresses 1, 5 and 9 send a normal reply to function 03. Address 7 sends an
            // exception: 83 is 03 with the high bit set, and 04 is its code. The others stay
            // silent, so their probes run until the deadline.
            if (address == 1 || address == 5 || address == 9)
                AnswerAsModule(port, WithCrc(request.left(1) + Hex("03 02 07 D0")));
            else if (address == 7)
                AnswerAsModule(port, WithCrc(request.left(1) + Hex("83 04")));
        };
        // The tool has to be started before the button can open the scan window that the tests
        // work on.
        tool.start(&port);
        tool.click("cmdScanBus");
    }
    BusScanWindow& window() { return *tool.window().busScanWindow(); }
    QString progress() { return window().findChild<QProgressBar*>("prgScan")->text(); }
    QStringList rows()
    {
        QStringList texts;
        const QAbstractItemModel* m = window().findChild<QTableView*>("tblModules")->model();
        // Joins the first two columns of each row, address and result, as in "7 异常应答 04".
        for (int r = 0; r < m->rowCount(); ++r)
            texts << QStringLiteral("%1 %2").arg(m->index(r, 0).data().toString(), m->index(r, 1).data().toString());
        return texts;
    }
    void scan(const QString& first, const QString& last)
    {
        tool.setText("txtScanFirst", first);
        tool.setText("txtScanLast", last);
        tool.press("cmdScanStart");
        // Waits for the link as well as the window, so no probe is still out when the checks
        // begin. The limit is long because each silent address costs a timeout. A refused range
        // starts no scan and ends the wait at once. QVERIFY returns only from this helper: after a
        // failure the calling test still goes on.
        QVERIFY(QTest::qWaitFor([this] { return !window().scanning() && tool.link()->idle(); }, 60000));
    }
    QString listFile() const { return tool.filePath(QString::fromLatin1(ModuleListFileName())); }
};

} // namespace

class TestBusScanWindow : public QObject {
    Q_OBJECT
private slots:
    void buttonStandsInFreeSpace();
    void badRangeSendsNothing_data();
    void badRangeSendsNothing();
    void scanFindsTheModulesAndStopsTheCycles();
    void useModulesKeepsTheList();
    void useModulesThatCannotWriteKeepsTheOldList_data();
    void useModulesThatCannotWriteKeepsTheOldList();
};

void TestBusScanWindow::buttonStandsInFreeSpace()
{
    Rig rig;
    // Page index 2 is the settings page, where the button stands.
    QWidget* page = rig.tool.window().tabs()->page(2);
    QPushButton* button = rig.tool.button("cmdScanBus");
    QCOMPARE(button->text(), QStringLiteral("扫描总线"));
    QVERIFY(button->isVisibleTo(page));
    QVERIFY(button->parentWidget()->rect().contains(button->geometry()));
    const QWidget* other = OverlappingWidget(button, page);
    // The name is built even when nothing overlaps, so the null pointer has to be handled here.
    QVERIFY2(!other, qPrintable("covers " + (other ? other->objectName() : QString())));
    // It opens the scan window, with the whole range of addresses.
    QVERIFY(rig.window().isVisible());
    QCOMPARE(rig.window().objectName(), QStringLiteral("frmBusScan"));
    QCOMPARE(rig.tool.box("txtScanFirst")->text(), QStringLiteral("1"));
    QCOMPARE(rig.tool.box("txtScanLast")->text(), QStringLiteral("247"));
}

// Each row has one thing wrong, except the wildcard row, where both boxes are out of range and
// only the first is reported.
void TestBusScanWindow::badRangeSendsNothing_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("portOpen");
    const QString first = BoxRangeMessage(QStringLiteral("起始地址"), 1, 247, true);
    const QString last = BoxRangeMessage(QStringLiteral("结束地址"), 1, 247, true);
    QTest::newRow("no number") << "x" << "247" << first << true;
    QTest::newRow("empty") << "1" << "" << last << true;
    QTest::newRow("0") << "0" << "10" << first << true;
    QTest::newRow("248") << "1" << "248" << last << true;
    QTest::newRow("the wildcard") << "250" << "250" << first << true;
    // Both numbers are within 1 to 247; it is their order that is refused.
    QTest::newRow("first above last") << "9" << "5" << QStringLiteral("起始地址（9）大于结束地址（5），请检查后再扫描。")
                                      << true;
    QTest::newRow("port closed") << "1" << "247"
                                 << QStringLiteral("串口未打开，无法扫描总线。请先在“仪器设置”页打开串口。") << false;
}

void TestBusScanWindow::badRangeSendsNothing()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, message);
    QFETCH(bool, portOpen);
    Rig rig;
    if (!portOpen)
        rig.tool.click("cmdCloseComm");
    // A list that no scan here would produce, so any write to the file would show.
    QVERIFY(WriteFileBytes(rig.listFile(), "2,3\r\n"));
    rig.scan(first, last);
    QCOMPARE(rig.tool.dialogs.texts(), QStringList{message});
    QCOMPARE(rig.tool.dialogs.messages.first().title, AppTitle());
    QVERIFY(rig.port.written.isEmpty());
    QVERIFY(!rig.window().scanning());
    // After a refusal the operator can correct the range and start again.
    QVERIFY(rig.tool.button("cmdScanStart")->isEnabled());
    QCOMPARE(ReadFileBytes(rig.listFile()), QByteArray("2,3\r\n"));
}

// Runs a full scan while a reading cycle is on, looks at the window halfway through, then starts a
// second scan and stops it at its first probe.
void TestBusScanWindow::scanFindsTheModulesAndStopsTheCycles()
{
    Rig rig;
    rig.tool.setText("txtTimerSet(1)", "50");
    rig.tool.click("CmdReadDataCircle");
    QVERIFY(rig.tool.Timer7()->isActive());
    // Whatever the window shows while it scans, it is still responsive.
    QString during;
    bool stopEnabled = false;
    // Address 6 gives no answer, so the window is seen while a probe is out and the scan is far
    // from its end.
    rig.onAsked = [&](int address) {
        if (address != 6)
            return;
        during = rig.progress();
        stopEnabled = rig.tool.button("cmdScanStop")->isEnabled() && !rig.tool.button("cmdScanStart")->isEnabled();
    };
    rig.scan("1", "12");
    QVERIFY(!rig.tool.Timer7()->isActive());
    // Each address asked once, in turn: no cycle came between.
    QCOMPARE(rig.asked, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // The module that answers with an exception counts as found, which makes four; silent
    // addresses get no row.
    QCOMPARE(rig.rows(), (QStringList{"1 正常", "5 正常", "7 异常应答 04", "9 正常"}));
    // Only the start is compared, because the remaining time varies from run to run.
    QVERIFY2(during.startsWith(QStringLiteral("地址 6，剩余约 ")), qPrintable(during));
    QVERIFY(stopEnabled);
    QCOMPARE(rig.progress(), QStringLiteral("扫描完成，找到 4 个模块"));
    // The status frame, on every page, tells the outcome, not the last empty
    // probe's timeout; and a cycle the scan stopped is said there too.
    QCOMPARE(rig.tool.status()->linkResultText(), QStringLiteral("循环已停止　扫描结束：发现 4 个模块"));
    QVERIFY(rig.tool.button("cmdUseModules")->isEnabled());
    QVERIFY(rig.tool.dialogs.messages.isEmpty());

    // Stopped at once: the probe out gets its verdict, nothing after it.
    rig.asked.clear();
    // Presses stop from within the first request, the earliest moment possible. Address 1 is still
    // finished, and 2 is never asked.
    rig.onAsked = [&](int) { rig.tool.press("cmdScanStop"); };
    rig.scan("1", "247");
    QCOMPARE(rig.asked, QList<int>{1});
    QVERIFY2(rig.progress().startsWith(QStringLiteral("扫描已在地址 1 停止")), qPrintable(rig.progress()));
}

void TestBusScanWindow::useModulesKeepsTheList()
{
    Rig rig;
    // Read before any scan, to show at the end that taking over the modules left this file alone.
    const QByteArray modSet = ReadFileBytes(rig.tool.filePath("ModSet.set"));
    // Nothing found: nothing to keep, and the list stays.
    QVERIFY(WriteFileBytes(rig.listFile(), "2,3\r\n"));
    // None of the addresses 10 to 12 answers.
    rig.scan("10", "12");
    QVERIFY(!rig.tool.button("cmdUseModules")->isEnabled());
    // Called directly because the disabled button would not pass a click on; the method has to
    // refuse an empty result by itself.
    rig.window().useModules();
    QCOMPARE(rig.tool.dialogs.texts(), QStringList{QStringLiteral("没有找到应答的模块，模块列表未更改。")});
    QCOMPARE(ReadFileBytes(rig.listFile()), QByteArray("2,3\r\n"));
    // Drops the first notice, so that the count of one message further down belongs to the second
    // scan.
    rig.tool.dialogs.clear();

    rig.scan("1", "9");
    rig.tool.click("cmdUseModules");
    // The new list replaces "2,3" as a whole, and address 7 is in it although it answered with an
    // exception.
    QCOMPARE(ReadFileBytes(rig.listFile()), QByteArray("1,5,7,9\r\n"));
    QCOMPARE(rig.tool.window().moduleList().addresses(), (QList<int>{1, 5, 7, 9}));
    QCOMPARE(rig.tool.box("txtModuleNum")->text(), QStringLiteral("4"));
    // ModSet.set keeps its own form; the count is saved with "保存设置".
    QCOMPARE(ReadFileBytes(rig.tool.filePath("ModSet.set")), modSet);
    QCOMPARE(rig.tool.dialogs.messages.size(), 1);
    QCOMPARE(rig.tool.dialogs.messages.first().title, SystemNoticeTitle());
}

// Both rows must end as they began: the old file unchanged in one, still no file in the other.
void TestBusScanWindow::useModulesThatCannotWriteKeepsTheOldList_data()
{
    QTest::addColumn<bool>("withOldList");
    QTest::newRow("a list before") << true;
    QTest::newRow("no list before") << false;
}

void TestBusScanWindow::useModulesThatCannotWriteKeepsTheOldList()
{
    KX_UNIX_ONLY("an unwritable folder: Unix permission bits and seteuid");
    QFETCH(bool, withOldList);
    Rig rig;
    if (withOldList)
        QVERIFY(WriteFileBytes(rig.listFile(), "2,3\r\n"));
    // The list in memory is set in both rows, so that it can be seen to stay as it was when the
    // file cannot be written.
    rig.tool.window().moduleList().setAddresses({2, 3});
    // Finds only address 5, which is in neither old list, so a list taken over by mistake would be
    // noticed.
    rig.scan("4", "6");
    OpenTheWayThrough(rig.tool.folder());
    {
        // Lasts to the end of the block: only the click meets the unwritable folder, while the
        // scan before and the checks after do not.
        ReadOnlyFolder readOnly(rig.tool.folder());
        rig.tool.click("cmdUseModules");
    }
    QCOMPARE(rig.tool.dialogs.messages.size(), 1);
    QVERIFY(rig.tool.dialogs.messages.first().text.contains(QStringLiteral("ModList.set")));
    // "<missing>" stands for a file that does not exist, so the second row also shows that no
    // partly written list was left behind.
    QCOMPARE(ReadFileBytes(rig.listFile()), withOldList ? QByteArray("2,3\r\n") : QByteArray("<missing>"));
    QCOMPARE(rig.tool.window().moduleList().addresses(), (QList<int>{2, 3}));
    QCOMPARE(rig.tool.box("txtModuleNum")->text(), QStringLiteral("1"));
}

QTEST_MAIN(TestBusScanWindow)
#include "test_busscanwindow.moc"
