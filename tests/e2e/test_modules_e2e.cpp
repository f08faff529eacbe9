// Several modules on one simulated line: the bus scan finds them and
// nothing else, and a round of every module reads, records and counts each
// of them under its own address while the grid shows its own module.
#include "core/acquisition/modulereadings.h"
#include "core/acquisition/temperaturedecode.h"
#include "core/monitor/linkmonitor.h"
#include "core/settings/modulelist.h"
#include "sensors.h"
#include "simtool.h"
#include "testfiles.h"
#include "ui/acquisition/displaygrid.h"
#include "ui/data/copytableview.h"
#include "ui/data/datawindow.h"
#include "ui/data/dataviews.h"
#include "ui/settings/busscanwindow.h"
#include "unixonly.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QSet>
#include <QTableView>
#include <QTest>

using namespace kx;

namespace {

constexpr int kSensors = 4;
const QStringList kThreeModules{"--module", "1", "--module", "5", "--module", "9"};

// "address,channel,sensor,temperature,state" of every line of the records,
// without their times.
QSet<QString> Recorded(const QString& folder)
{
    QSet<QString> lines;
    const QDir records(QDir(folder).filePath("records"));
    for (const QString& name : records.entryList({"*.csv"}, QDir::Files)) {
        const QList<QByteArray> file = ReadFileBytes(records.filePath(name)).split('\n');
        for (const QByteArray& line : file.mid(1)) {
            const QString text = QString::fromUtf8(line).trimmed();
            if (!text.isEmpty())
                lines.insert(text.section(QLatin1Char(','), 1));
        }
    }
    return lines;
}

QString FixedText(int address, int channel, int sensor, const QString& decimalPoint)
{
    return TemperatureText(kxsim::temperatureRegister(kxsim::fixedTemperature(address, channel, sensor)),
                           decimalPoint);
}

} // namespace

class TestModulesEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void scanFindsTheModulesAndNothingElse_data();
    void scanFindsTheModulesAndNothingElse();
    void roundReadsEveryModule_data();
    void roundReadsEveryModule();
};

void TestModulesEndToEnd::scanFindsTheModulesAndNothingElse_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::newRow("three modules") << QStringList{};
    QTest::newRow("and garbage at 3") << QStringList{"--fault", "garbage:7,addr=3"};
    QTest::newRow("and garbage at 7, a corrupt reply of 5")
        << QStringList{"--fault", "garbage:20,addr=7", "--fault", "corrupt:3,addr=5,count=1"};
}

void TestModulesEndToEnd::scanFindsTheModulesAndNothingElse()
{
    KX_NOT_UNDER_WINE("Wine's COM port signals no arrival (EV_RXCHAR) from the terminal, and a probe's "
                      "deadline passes before the reply is read");
    QFETCH(QStringList, faults);
    SimTool line("1,1,40,1", 9600);
    QVERIFY(line.start(kThreeModules + faults));
    QVERIFY(line.tool.click("cmdScanBus"));
    line.tool.setText("txtScanLast", "12");
    line.tool.press("cmdScanStart");
    const BusScanWindow* scan = line.tool.window().busScanWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!scan->scanning(), 20000);

    const FoundModulesModel& found = scan->found();
    QStringList rows;
    for (const FoundModule& m : found.modules())
        rows << QStringLiteral("%1 %2").arg(m.address).arg(StatusName(m.verdict));
    // A module whose reply failed its check is not found; it answers the
    // next scan.
    const QStringList expected = faults.join(' ').contains("corrupt") ? QStringList{"1 正常", "9 正常"}
                                                                       : QStringList{"1 正常", "5 正常", "9 正常"};
    QCOMPARE(rows, expected);
    // Every address asked once.
    QCOMPARE(line.tool.window().linkMonitor().stats().counters(LinkStatsModel::kBusScan).requests, 12);
    QVERIFY(line.tool.dialogs.messages.isEmpty());
}

void TestModulesEndToEnd::roundReadsEveryModule_data()
{
    QTest::addColumn<QString>("station"); // txtStationID: the module the grid shows
    QTest::newRow("grid on the first module") << "1";
    QTest::newRow("grid on a module in the middle") << "5";
}

void TestModulesEndToEnd::roundReadsEveryModule()
{
    QFETCH(QString, station);
    // Two channels of four sensors; the list names a fourth module, at 12,
    // that is not on the line.
    SimTool line("1,2,4,3", 9600);
    QVERIFY(WriteFileBytes(line.tool.filePath(QString::fromLatin1(ModuleListFileName())), "1,5,9,12\r\n"));
    QVERIFY(line.start(kThreeModules + QStringList{"--fixed", "--sensors", QString::number(kSensors)}));
    MainWindow& window = line.tool.window();
    QCOMPARE(window.moduleList().addresses(), (QList<int>{1, 5, 9, 12}));
    line.tool.setText("txtStationID", station);
    window.findChild<QCheckBox*>("chkRecord")->click();
    const LinkStatsModel& stats = window.linkMonitor().stats();
    // Without "全部模块" a pass is the designed one, of the grid's module only.
    QVERIFY(line.tool.click("cmdOnceDo1"));
    const QList<int> designedPass{LinkStatsModel::ChannelKey(station.toInt(), 1),
                                  LinkStatsModel::ChannelKey(station.toInt(), 2)};
    QCOMPARE(stats.keys(), designedPass);

    QVERIFY(line.tool.click("cmdDataTable"));
    DataWindow& data = window.dataViews()->dataWindow();
    data.chkAllModules()->click();
    QVERIFY(line.tool.click("cmdOnceDo1"));

    // Every module recorded under its own address (the lines of the designed
    // pass are among them), and of the silent 12 the one channel asked, with
    // its verdict.
    QSet<QString> expected{QStringLiteral("12,1,,,超时")};
    for (int address : {1, 5, 9})
        for (int ch = 1; ch <= 2; ++ch)
            for (int s = 1; s <= kSensors; ++s)
                expected.insert(QStringLiteral("%1,%2,%3,%4,正常").arg(address).arg(ch).arg(s).arg(
                    FixedText(address, ch, s, QStringLiteral("."))));
    QCOMPARE(Recorded(line.tool.folder()), expected);

    // The grid shows the module txtStationID names, as the designed pass would.
    const QString point = QLocale::system().decimalPoint();
    for (int ch = 1; ch <= 2; ++ch)
        for (int k = 0; k < kSensors; ++k)
            QCOMPARE(line.tool.grid()->box(ch, k)->text(), FixedText(station.toInt(), ch, k + 1, point));

    // The silent module cost one request and is marked in the summary.
    for (int address : {1, 5, 9})
        for (int ch = 1; ch <= 2; ++ch)
            QCOMPARE(stats.counters(LinkStatsModel::ChannelKey(address, ch)).ok, address == station.toInt() ? 2 : 1);
    QCOMPARE(stats.counters(LinkStatsModel::ChannelKey(12, 1)).timeouts, 1);
    QCOMPARE(stats.counters(LinkStatsModel::ChannelKey(12, 2)).requests, 0);
    const QAbstractItemModel* summary = data.tblSummary()->model();
    QCOMPARE(summary->rowCount(), 8);
    QStringList answers;
    for (int r = 0; r < summary->rowCount(); r += 2)
        answers << summary->index(r, 0).data().toString() + " " + summary->index(r, 1).data().toString();
    QCOMPARE(answers, (QStringList{"1 正常", "5 正常", "9 正常", "12 无应答"}));
    QCOMPARE(summary->index(2, 3).data().toString(), QStringLiteral("4")); // 5's channel 1: four read

    // The selector shows each module's sensors.
    QComboBox* selector = data.cboModule();
    QVERIFY(selector->isEnabled());
    selector->setCurrentIndex(selector->findData(9));
    QCOMPARE(data.tblData()->model()->index(2, 1).data().toString(), FixedText(9, 2, 3, point));
    selector->setCurrentIndex(selector->findData(12));
    QCOMPARE(data.tblData()->model()->index(2, 1).data().toString(), QString());
    QVERIFY(line.tool.dialogs.messages.isEmpty());
}

QTEST_MAIN(TestModulesEndToEnd)
#include "test_modules_e2e.moc"
