// The all-channel pass sharing the line: an operator's request clicked while
// a pass runs, and a round of every module whose displayed module is silent.
#include "acquisitionrig.h"

#include "core/protocol/frames.h"
#include "core/settings/modulelist.h"
#include "core/serials/observationtext.h"
#include "link/linkmaster.h"
#include "ui/serials/observationwindow.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace kx;
using namespace acq;

class TestPassRequests : public QObject {
    Q_OBJECT
private slots:
    void operatorRequestGoesOutBetweenTwoChannels_data();
    void operatorRequestGoesOutBetweenTwoChannels();
    void silentDisplayedModuleLeavesEveryGroupBlank();
};

void TestPassRequests::operatorRequestGoesOutBetweenTwoChannels_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("shown"); // what its decoder put in the observation window (start), or txtCurrentAdd
    QTest::newRow("自动搜索") << "cmdAutoSearch" << SearchFrame(1, 1, 1) << "01#设备下：\r\n通道1 发现传感器个数为：40\r\n";
    QTest::newRow("读序列号 (40)") << "cmdReadSensorID" << ReadBackFrame(1, 1, 40)
                                  << "01#设备,通道01下：\r\n40\r\n\"28 01 11 22 33 00 00 01\"\r\n";
    QTest::newRow("手动读入") << "cmdAutoInput" << ManualReadFrame(1, 1, 1) << "01#设备下：\r\n通道 01 编号01 ->序列号：识别  [成功]\r\n";
    QTest::newRow("读取地址") << "cmdReadAdd" << ReadAddressFrame() << "1";
}

// The request goes out when the channel on the line has its verdict, is
// decoded by its own decoder, and the pass then asks the channels left.
// Like every sender of the serial-number and address pages it stops the
// cycle; the pass under way finishes.
void TestPassRequests::operatorRequestGoesOutBetweenTwoChannels()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, frame);
    QFETCH(QString, shown);
    Rig rig("1,3,40,1");
    rig.tool.setText("TXTsensorID", "40");
    rig.port.answer = [&](const QByteArray& request) {
        // Clicked while channel 1's reply is on its way.
        if (quint8(request.at(1)) == 0x03 && request.at(2) == 1)
            QTimer::singleShot(0, &rig.port, [&] { rig.tool.press(button); });
        rig.port.answerAny(request);
    };
    QSignalSpy passes(&rig.acq(), &AcquisitionController::passFinished);
    QVERIFY(rig.tool.click("CmdReadDataCircle"));
    rig.acq().Timer7Tick();
    QVERIFY(rig.tool.settle());

    QCOMPARE(rig.port.written.size(), 4);
    QCOMPARE(rig.port.written.at(0), TemperatureReadFrame({1, 3, 1, 1, 40}));
    QCOMPARE(rig.port.written.at(1), frame);
    QCOMPARE(rig.port.written.at(2), TemperatureReadFrame({1, 3, 2, 1, 40}));
    QCOMPARE(rig.port.written.at(3), TemperatureReadFrame({1, 3, 3, 1, 40}));
    QCOMPARE(passes.size(), 1);
    QCOMPARE(passes.first().first().toBool(), true);
    QVERIFY(!rig.ctx().Timer7()->isActive());
    for (int g = 2; g <= 3; ++g)
        QVERIFY(rig.holds(g, g, 40));
    if (button == QLatin1String("cmdReadAdd"))
        QCOMPARE(rig.tool.box("txtCurrentAdd")->text(), shown);
    else
        QVERIFY2(rig.ctx().observation()->text().text().startsWith(shown),
                 qPrintable(rig.ctx().observation()->text().text()));
    QVERIFY(rig.tool.dialogs.messages.isEmpty());
}

// In a round of modules 1 and 2 the grid shows the module "设备地址" names.
// Once that is a module that does not answer, no group may keep values of
// the module shown before: every group is blank.
void TestPassRequests::silentDisplayedModuleLeavesEveryGroupBlank()
{
    Rig rig("1,10,40,1");
    rig.tool.window().moduleList().setAddresses({1, 2});
    rig.acq().setAllModules(true);
    rig.port.answer = [&](const QByteArray& request) {
        if (request.at(0) == 1)
            rig.port.answerRead(request);
    };
    rig.setRequest("1", "3", "1", "40", "1");
    QVERIFY(rig.tool.click("cmdOnceDo1"));
    for (int g = 1; g <= 10; ++g)
        QVERIFY(rig.holds(g, g, 40, 1));

    QList<QList<QVariant>> modules;
    QObject::connect(&rig.acq(), &AcquisitionController::modulePassFinished,
                     [&](int address, bool complete, bool answered) { modules << QList<QVariant>{address, complete, answered}; });
    rig.tool.setText("txtStationID", "2");
    rig.port.written.clear();
    QVERIFY(rig.tool.click("cmdOnceDo1"));
    for (int g = 1; g <= 10; ++g)
        QVERIFY2(rig.blank(g), qPrintable(QString::number(g)));
    QCOMPARE(modules, (QList<QList<QVariant>>{{1, true, true}, {2, false, false}}));
    // Module 2 was asked once, then passed over.
    int asked2 = 0;
    for (const QByteArray& request : rig.port.written)
        asked2 += request.at(0) == 2 ? 1 : 0;
    QCOMPARE(asked2, 1);
}

QTEST_MAIN(TestPassRequests)
#include "test_passrequests.moc"
