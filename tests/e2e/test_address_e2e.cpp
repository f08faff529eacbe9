/*
 * Clicks the address read against a simulated module started as number 7 and checks the request
 * sent, the boxes filled and that no message appears.
 */
#include "link/commport.h"
#include "simtool.h"

#include <QLineEdit>
#include <QTest>

using namespace kx;

class TestAddressEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void readsTheAddressOfTheModuleOnTheLine();
};

void TestAddressEndToEnd::readsTheAddressOfTheModuleOnTheLine()
{
    SimTool line;
    QVERIFY(line.start({QStringLiteral("--module"), QStringLiteral("7")}));
    ToolFixture& tool = line.tool;
    QVERIFY(tool.click("cmdReadAdd"));
    // The reply comes in through the event loop, so each box is polled, for up to ten seconds.
    for (const char* name : {"txtCurrentAdd", "txtStationID", "txtObjStationID", "txtSta"})
        QTRY_COMPARE_WITH_TIMEOUT(tool.box(name)->text(), QStringLiteral("7"), 10000);
    QCOMPARE(tool.box("txtInputAddid")->text(), QStringLiteral("1"));
    QCOMPARE(line.sim.requests().value(0), QByteArray::fromHex("FA2502000001" "99FE"));
    QVERIFY(tool.dialogs.messages.isEmpty());
}

QTEST_MAIN(TestAddressEndToEnd)
#include "test_address_e2e.moc"
