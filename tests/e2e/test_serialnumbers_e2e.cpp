#include "link/commport.h"
#include "link/linkmaster.h"
#include "ui/serials/observationwindow.h"
#include "ui/serials/serialnumbercontroller.h"
#include "simtool.h"
#include "testfiles.h"

#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QTest>

using namespace kx;

namespace {

constexpr int kTimeoutMs = 10000;

// Every module channel holds 40 sensors but channel 2, which holds one, so a
// manual read-in has a single sensor to read there.
const QStringList kSimArgs{QStringLiteral("--baud"), QStringLiteral("9600"), QStringLiteral("--sensors"),
                           QStringLiteral("40,1,40,40,40,40,40,40,40,40")};

struct SimSensor {
    QString serial;
    bool wired = true;
};

// The simulator's sensors per channel, in sensor order.
QMap<int, QList<SimSensor>> SimSensors()
{
    QMap<int, QList<SimSensor>> channels;
    for (const QString& line : SimProcess::listSerials(KX_SIM_PATH, kSimArgs)) {
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 11 || f.at(0) != QLatin1String("1"))
            continue;
        channels[f.at(1).toInt()].append(
            SimSensor{f.mid(3, 8).join(QLatin1Char(' ')), !f.contains(QStringLiteral("not-wired"))});
    }
    return channels;
}

} // namespace

class TestSerialNumbersEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void searchReadBackAndSave();
};

void TestSerialNumbersEndToEnd::searchReadBackAndSave()
{
    const QMap<int, QList<SimSensor>> sensors = SimSensors();
    QCOMPARE(sensors.size(), 10);

    SimTool line;
    QVERIFY(line.start(kSimArgs));
    ToolFixture& tool = line.tool;
    ObservationText& window = tool.observation()->text();
    int replies = 0;
    QObject::connect(tool.link(), &LinkMaster::finished, [&](const LinkExchange& e) { replies += e.ok(); });

    // The search of channels 1 to 10 finds every sensor on a bus.
    tool.setText("txtSearchAdd", "1");
    tool.setText("txtSearchChannel", "1");
    tool.setText("txtSearchNum", "10");
    QVERIFY(tool.click("cmdAutoSearch"));
    QTRY_COMPARE_WITH_TIMEOUT(replies, 1, kTimeoutMs);
    QString expected = QStringLiteral("01#设备下：\r\n");
    for (int channel = 1; channel <= 10; ++channel) {
        int wired = 0;
        for (const SimSensor& sensor : sensors.value(channel))
            wired += sensor.wired;
        expected += QStringLiteral("通道%1 发现传感器个数为：%2\r\n").arg(channel).arg(wired, 2, 10, QLatin1Char('0'));
    }
    QCOMPARE(window.text(), expected);

    // The module now holds each channel's sensors on the bus from position
    // 1 on; channel 3 has one off the bus, so its later sensors moved up.
    QList<QString> stored;
    for (const SimSensor& sensor : sensors.value(3))
        if (sensor.wired)
            stored.append(sensor.serial);
    QVERIFY(stored.size() >= 20);
    QVERIFY(stored.at(19) != sensors.value(3).at(19).serial);

    tool.setText("txtSta", "1");
    tool.setText("txtChnId", "3");
    tool.setText("TXTsensorID", "20");
    QVERIFY(tool.click("cmdReadSensorID"));
    QTRY_COMPARE_WITH_TIMEOUT(replies, 2, kTimeoutMs);
    QByteArray file = "20\r\n";
    QString listing = QStringLiteral("01#设备,通道03下：\r\n20\r\n");
    for (int k = 0; k < 20; ++k) {
        file += '"' + stored.at(k).toLatin1() + "\"\r\n";
        listing += QLatin1Char('"') + stored.at(k) + QStringLiteral("\"\r\n");
    }
    QCOMPARE(window.text(), listing);

    tool.dialogs.saveAnswers << tool.filePath("channel3");
    QVERIFY(tool.click("cmdSaveSn"));
    QCOMPARE(ReadFileBytes(tool.filePath("channel3.txt")), file);
    QVERIFY(tool.dialogs.messages.isEmpty());

    // The manual read-in of the one sensor on channel 2 recognises it.
    tool.setText("txtObjStationID", "1");
    tool.setText("txtObjChnid", "2");
    tool.setText("txtSensorReadID", "5");
    QVERIFY(tool.click("cmdAutoInput"));
    QTRY_COMPARE_WITH_TIMEOUT(replies, 3, kTimeoutMs);
    QCOMPARE(window.text(), QStringLiteral("01#设备下：\r\n通道 02 编号05 ->序列号：识别  [成功]\r\n\"")
                                + sensors.value(2).at(0).serial + QStringLiteral("\"\r\n"));
    QCOMPARE(tool.box("txtSensorReadID")->text(), QStringLiteral("6"));
    QVERIFY(tool.dialogs.messages.isEmpty());
}

QTEST_MAIN(TestSerialNumbersEndToEnd)
#include "test_serialnumbers_e2e.moc"
