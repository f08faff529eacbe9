// The tool on the simulated module when the line goes away in the middle of
// a temperature cycle and comes back: the simulator is stopped and a new one
// started on the same link, as when an adapter is pulled out and plugged in.
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/acquisition/displaygrid.h"
#include "ui/shell/controls.h"
#include "core/acquisition/temperaturedecode.h"
#include "link/commport.h"
#include "sensors.h"
#include "simtool.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QTimer>

using namespace kx;

namespace {

constexpr int kAddress = 1;
constexpr int kChannels = 3;
constexpr int kSensors = 40;

quint16 Expected(int channel, int position)
{
    return kxsim::temperatureRegister(kxsim::fixedTemperature(kAddress, channel, position));
}

} // namespace

class TestReconnectE2e : public QObject {
    Q_OBJECT
private slots:
    void cycleGoesOnWhenTheLineIsBack_data();
    void cycleGoesOnWhenTheLineIsBack();
};

void TestReconnectE2e::cycleGoesOnWhenTheLineIsBack_data()
{
    QTest::addColumn<QString>("start");        // the button that starts the cycle
    QTest::addColumn<QString>("stop");         // the button that stops it
    QTest::addColumn<QString>("intervalBox");
    QTest::addColumn<QList<int>>("groups");    // the groups the cycle fills
    QTest::newRow("single-channel cycle") << "cmdOneM" << "cmdStopOnce" << "txtTimerSet(0)" << QList<int>{2};
    QTest::newRow("all-channel cycle") << "CmdReadDataCircle" << "cmdStopCircle" << "txtTimerSet(1)" << QList<int>{1, 2, 3};
}

void TestReconnectE2e::cycleGoesOnWhenTheLineIsBack()
{
    QFETCH(QString, start);
    QFETCH(QString, stop);
    QFETCH(QString, intervalBox);
    QFETCH(QList<int>, groups);
    const QStringList simArgs{"--baud", "9600", "--fixed", "--sensors", QString::number(kSensors)};
    SimTool line(QByteArray("1,") + QByteArray::number(kChannels) + "," + QByteArray::number(kSensors) + ",1");
    QVERIFY(line.start(simArgs.mid(2)));
    ToolFixture& tool = line.tool;
    CommPort& port = *tool.port();

    // Every value decoded into a group must be the value of that group's
    // channel, before the line goes, while it is away and after it is back.
    QStringList wrong;
    QList<int> decoded;
    connect(tool.window().acquisition(), &AcquisitionController::readingDecoded, this,
            [&](const ChannelReading& reading) {
                decoded << reading.channel;
                for (int k = 0; k < reading.registers.size(); ++k) {
                    if (reading.registers.at(k) != Expected(reading.channel, k + 1))
                        wrong << QStringLiteral("group %1 box %2").arg(reading.channel).arg(k);
                }
            });

    tool.setText("txtChannel", "2");
    tool.setText(intervalBox, "200");
    tool.press(start);
    QTRY_VERIFY_WITH_TIMEOUT(decoded.size() >= 2, 10000);

    // The line goes in the middle of the cycle.
    line.sim.stop();
    QTRY_VERIFY(!port.portOpen());
    const QLabel* label = tool.window().findChild<QLabel*>(QStringLiteral("lblDevice"));
    QVERIFY(label->text().startsWith(QStringLiteral("已断开，等待重新连接…")));
    for (int g = 1; g <= kChannels; ++g)
        tool.grid()->blank(g);
    decoded.clear();

    // A new module on the same link: the port opens again by itself and the
    // cycle goes on without a click.
    QString error;
    QVERIFY2(line.sim.start(KX_SIM_PATH, tool.folder(), 4, simArgs, &error), qPrintable(error));
    QTRY_VERIFY(port.portOpen());
    for (int g : groups)
        QTRY_VERIFY_WITH_TIMEOUT(decoded.contains(g), 10000);
    // Stopped before the boxes are looked at: each read blanks its group
    // when its request goes out. A pass that is running finishes.
    QVERIFY(tool.click(stop));

    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
    for (int g = 1; g <= kChannels; ++g) {
        for (int k = 0; k < kSensors; ++k) {
            QLineEdit* box = tool.grid()->box(g, k);
            if (groups.contains(g)) {
                QCOMPARE(box->text(), TemperatureText(Expected(g, k + 1), QLocale::system().decimalPoint()));
                QCOMPARE(TextColor(box), QColor(Qt::black));
            } else {
                QVERIFY(box->text().isEmpty()); // blanked above, never filled
            }
        }
    }
    QVERIFY(tool.portFlag());
    QVERIFY(label->text().contains(QStringLiteral("已打开")));
    QVERIFY(tool.dialogs.messages.isEmpty());
}

QTEST_MAIN(TestReconnectE2e)
#include "test_reconnect_e2e.moc"
