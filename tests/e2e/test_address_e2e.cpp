#include "link/commport.h"
#include "simprocess.h"
#include "toolfixture.h"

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
    ToolFixture tool("1,10,40,1", "4,9600");
    SimProcess sim;
    QString error;
    QVERIFY2(sim.start(KX_SIM_PATH, tool.folder(), 4, {QStringLiteral("--module"), QStringLiteral("7")}, &error),
             qPrintable(error));
    tool.start();
    QVERIFY(tool.port()->portOpen());
    tool.click("cmdReadAdd");
    for (const char* name : {"txtCurrentAdd", "txtStationID", "txtObjStationID", "txtSta"})
        QTRY_COMPARE_WITH_TIMEOUT(tool.box(name)->text(), QStringLiteral("7"), 10000);
    QCOMPARE(tool.box("txtInputAddid")->text(), QStringLiteral("1"));
    QCOMPARE(sim.requests().value(0), QByteArray::fromHex("FA2502000001" "99FE"));
    QVERIFY(tool.dialogs.messages.isEmpty());
}

QTEST_MAIN(TestAddressEndToEnd)
#include "test_address_e2e.moc"
