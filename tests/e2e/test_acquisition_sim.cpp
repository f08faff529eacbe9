// Temperature reads against the module simulator on a pseudo-terminal.
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/acquisition/displaygrid.h"
#include "core/acquisition/temperaturedecode.h"
#include "ui/shell/controls.h"
#include "ui/shell/statusview.h"
#include "link/commport.h"
#include "link/linkmaster.h"
#include "sensors.h"
#include "simtool.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>

using namespace kx;

namespace {

constexpr int kAddress = 1;

// What a box shows for the sensor at `position` of a channel of the
// simulator started with --fixed.
QString Expected(int channel, int position)
{
    const quint16 raw = kxsim::temperatureRegister(kxsim::fixedTemperature(kAddress, channel, position));
    return TemperatureText(raw, QLocale::system().decimalPoint());
}

// The tool started on the simulator's line, with fixed temperatures.
struct Line : SimTool {
    using SimTool::SimTool;
    bool start(int sensors, const QStringList& extra = {})
    {
        return SimTool::start(QStringList{"--fixed", "--sensors", QString::number(sensors)} + extra);
    }
    QLineEdit* box(int group, int k) { return tool.grid()->box(group, k); }
    int sensors() { return tool.sensors(); }

    // Every box of the group holds the channel's value, in black.
    bool holds(int group, int channel)
    {
        for (int k = 0; k < sensors(); ++k) {
            if (box(group, k)->text() != Expected(channel, k + 1) || TextColor(box(group, k)) != QColor(Qt::black)) {
                qWarning("group %d box %d: %s", group, k, qPrintable(box(group, k)->text()));
                return false;
            }
        }
        return true;
    }
    // Every box of the group holds either the channel's value or a red blank:
    // nothing in it is wrong.
    bool nothingWrong(int group, int channel)
    {
        for (int k = 0; k < sensors(); ++k) {
            QLineEdit* b = box(group, k);
            const bool blank = b->text().isEmpty() && TextColor(b) == QColor(Qt::red);
            if (!blank && b->text() != Expected(channel, k + 1))
                return false;
        }
        return true;
    }
    QStringList snapshot()
    {
        QStringList texts;
        for (int g = 1; g <= 10; ++g) {
            for (int k = 0; k < sensors(); ++k)
                texts << box(g, k)->text() + TextColor(box(g, k)).name();
        }
        return texts << tool.stateText();
    }
};

} // namespace

class TestAcquisitionSim : public QObject {
    Q_OBJECT
private slots:
    void singleReadAndPassFillTheRightGroups();
    void longRepliesAtLowBaudArriveWhole();
    void faultyReplyToOneChannelHarmsNoOtherGroup_data();
    void faultyReplyToOneChannelHarmsNoOtherGroup();
    void replyAfterThePassChangesNoGroup();
};

void TestAcquisitionSim::singleReadAndPassFillTheRightGroups()
{
    Line line("1,10,40,1", 9600);
    QVERIFY(line.start(40));
    line.tool.setText("txtChannel", "4");
    QVERIFY(line.tool.click("comDoOnce"));
    QVERIFY(line.holds(4, 4));
    QVERIFY(line.box(5, 0)->text() == QLatin1String("0"));

    QVERIFY(line.tool.click("cmdOnceDo1"));
    for (int g = 1; g <= 10; ++g)
        QVERIFY2(line.holds(g, g), qPrintable(QStringLiteral("group %1").arg(g)));
    QCOMPARE(line.tool.box("txtChannel")->text(), QStringLiteral("10"));
    QCOMPARE(line.sim.requests().size(), 11);
}

// 160 sensors at 4800 baud: 325-byte replies that need 677 ms on the line.
void TestAcquisitionSim::longRepliesAtLowBaudArriveWhole()
{
    Line line("1,10,160,1", 4800);
    QVERIFY(line.start(160));
    QVERIFY(line.tool.click("cmdOnceDo1"));
    for (int g = 1; g <= 10; ++g)
        QVERIFY2(line.holds(g, g), qPrintable(QStringLiteral("group %1").arg(g)));

    line.tool.setText("txtChannel", "7");
    line.tool.grid()->blank(7);
    QVERIFY(line.tool.click("comDoOnce"));
    QVERIFY(line.holds(7, 7));
}

void TestAcquisitionSim::faultyReplyToOneChannelHarmsNoOtherGroup_data()
{
    QTest::addColumn<QString>("fault");
    // 40 registers at 4800 baud: 177 ms on the line, a 300 ms deadline; the
    // late reply starts about 80 ms before it and ends about 95 ms after it.
    QTest::newRow("starts before the deadline, ends after it") << "late:200";
    QTest::newRow("bytes beyond the reply") << "extra:9";
    QTest::newRow("cut short") << "short:40";
    QTest::newRow("no answer") << "no-answer";
}

void TestAcquisitionSim::faultyReplyToOneChannelHarmsNoOtherGroup()
{
    QFETCH(QString, fault);
    Line line("1,5,40,1", 4800);
    QVERIFY(line.start(40, {"--fault", fault + ",fc=3,channel=3"}));
    QVERIFY(line.tool.click("cmdOnceDo1"));
    for (int g : {1, 2, 4, 5})
        QVERIFY2(line.holds(g, g), qPrintable(QStringLiteral("group %1").arg(g)));
    QVERIFY(line.nothingWrong(3, 3));
    QCOMPARE(line.sim.requests().size(), 5);
}

void TestAcquisitionSim::replyAfterThePassChangesNoGroup()
{
    Line line("1,3,40,1", 9600);
    QVERIFY(line.start(40, {"--fault", "late:700,fc=3,channel=3"}));
    // A single read first: the line has carried a reply before the pass.
    line.tool.setText("txtChannel", "2");
    QVERIFY(line.tool.click("comDoOnce"));
    QVERIFY(line.holds(2, 2));

    qint64 strayBytes = 0;
    QObject::connect(line.tool.link(), &LinkMaster::recorded, [&](const LinkRecord& r) {
        if (r.type == LinkRecord::Type::Stray)
            strayBytes += r.bytes.size();
    });
    QVERIFY(line.tool.click("cmdOnceDo1"));
    QVERIFY(line.holds(1, 1));
    QVERIFY(line.holds(2, 2));
    const QStringList afterPass = line.snapshot();
    // Channel 3's reply has gone out and come whole when no request waited
    // for it: its bytes are stray bytes, and nothing read them into any group.
    QVERIFY(line.sim.waitForReplies(4, 5000));
    QTRY_COMPARE_WITH_TIMEOUT(strayBytes, qint64(85), 5000);
    QCOMPARE(line.snapshot(), afterPass);
    QVERIFY(line.nothingWrong(3, 3));
    QVERIFY(line.box(3, 0)->text().isEmpty());
}

QTEST_MAIN(TestAcquisitionSim)
#include "test_acquisition_sim.moc"
