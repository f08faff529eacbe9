#include "link/commport.h"
#include "core/protocol/frames.h"
#include "link/linkmaster.h"
#include "ui/serials/importcontroller.h"
#include "ui/serials/observationwindow.h"
#include "simtool.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace kx;

namespace {

constexpr int kTimeoutMs = 15000;
const QStringList kSimArgs{QStringLiteral("--baud"), QStringLiteral("9600")};

// The simulator's serial numbers of one channel of module 1, in sensor order
// (a fresh module holds sensor k at position k).
QStringList SimSerials(int channel)
{
    QStringList serials;
    for (const QString& line : SimProcess::listSerials(KX_SIM_PATH, kSimArgs)) {
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() >= 11 && f.at(0) == QLatin1String("1") && f.at(1).toInt() == channel)
            serials.append(f.mid(3, 8).join(QLatin1Char(' ')));
    }
    return serials;
}

// The quoted serial numbers of a read-back listing, in position order.
QStringList ListedSerials(const QString& listing)
{
    QStringList serials;
    for (const QString& line : listing.split(QStringLiteral("\r\n"))) {
        if (line.size() == 25 && line.startsWith(QLatin1Char('"')) && line.endsWith(QLatin1Char('"')))
            serials.append(line.mid(1, 23));
    }
    return serials;
}

} // namespace

class TestImportEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void readBackSaveImportAndWriteToAnotherChannel();
    void refusedRestartStopsTheAutomaticImport();
};

void TestImportEndToEnd::readBackSaveImportAndWriteToAnotherChannel()
{
    const QStringList channel1 = SimSerials(1).mid(0, 20);
    QCOMPARE(channel1.size(), 20);
    QVERIFY(SimSerials(4).mid(0, 20) != channel1);

    SimTool line;
    QVERIFY(line.start(kSimArgs));
    ToolFixture& tool = line.tool;
    QDir(tool.folder()).mkpath(QStringLiteral("txt"));
    ObservationText& window = tool.observation()->text();
    int replies = 0;
    QObject::connect(tool.link(), &LinkMaster::finished, [&](const LinkExchange& e) { replies += e.ok(); });

    // Read back the first 20 positions of channel 1 and save them.
    tool.setText("txtSta", "1");
    tool.setText("txtChnId", "1");
    tool.setText("TXTsensorID", "20");
    QVERIFY(tool.click("cmdReadSensorID"));
    QTRY_COMPARE_WITH_TIMEOUT(replies, 1, kTimeoutMs);
    QCOMPARE(ListedSerials(window.text()), channel1);
    const QString file = tool.folder() + QStringLiteral("/txt/channel1.txt");
    tool.dialogs.saveAnswers << file;
    QVERIFY(tool.click("cmdSaveSn"));
    QVERIFY(QFile::exists(file));

    // Import the file: the listing and entry 1 in the check window.
    tool.dialogs.openAnswers << file;
    QVERIFY(tool.click("cmdOpenFile"));
    QVERIFY2(tool.dialogs.messages.isEmpty(), qPrintable(tool.dialogs.texts().join('|')));
    QCOMPARE(tool.window().importer()->imported().ImportedCount, 20);
    QVERIFY(window.text().startsWith(QStringLiteral("本次共导入20个序列号\r\n")));
    QVERIFY(!window.text().contains(QStringLiteral("[无效]")));
    for (int i = 0; i < 8; ++i)
        QCOMPARE(tool.box(QStringLiteral("txtSenseSn(%1)").arg(i))->text(), channel1.first().split(' ').at(i));

    // Write them all into channel 4 with the automatic import.
    tool.setText("txtInputAddid", "1");
    tool.setText("txtObjChannelID", "4");
    tool.setText("txtTimer5", "150");
    replies = 0;
    QVERIFY(tool.click("cmdWriteAllSn"));
    QTRY_COMPARE_WITH_TIMEOUT(tool.dialogs.texts(), QStringList{QStringLiteral("操作结束")}, kTimeoutMs);
    QVERIFY(!tool.Timer5()->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(replies, 20, kTimeoutMs);
    QCOMPARE(window.text().count(QStringLiteral("#位置 [成功]")), 20);
    QVERIFY(!window.text().contains(QStringLiteral("[失败]")));

    // Channel 4 now holds channel 1's serial numbers in the same positions.
    tool.setText("txtChnId", "4");
    QVERIFY(tool.click("cmdReadSensorID"));
    QTRY_COMPARE_WITH_TIMEOUT(replies, 21, kTimeoutMs);
    QCOMPARE(ListedSerials(window.text()), channel1);
    QCOMPARE(tool.dialogs.texts(), QStringList{QStringLiteral("操作结束")});
}

void TestImportEndToEnd::refusedRestartStopsTheAutomaticImport()
{
    SimTool line;
    QVERIFY(line.start(kSimArgs));
    ToolFixture& tool = line.tool;
    SimProcess& sim = line.sim;
    const auto isWrite = [](const QByteArray& f) { return f.size() == 15 && f.at(1) == 0x22 && f.at(2) == 0x0C; };
    const auto writesLogged = [&] {
        const QList<QByteArray> requests = sim.requests();
        return int(std::count_if(requests.cbegin(), requests.cend(), isWrite));
    };

    // A running automatic import of 40 entries into channel 4.
    QStringList lines{QStringLiteral("40")};
    for (const QString& serial : SimSerials(1).mid(0, 40))
        lines << QLatin1Char('"') + serial + QLatin1Char('"');
    const QString file = tool.filePath(QStringLiteral("list.txt"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    out.close();
    tool.dialogs.openAnswers << file;
    QVERIFY(tool.click("cmdOpenFile"));
    tool.setText("txtObjChannelID", "4");
    tool.setText("txtTimer5", "100");
    QVERIFY(tool.click("cmdWriteAllSn"));
    QTRY_VERIFY_WITH_TIMEOUT(writesLogged() >= 2, kTimeoutMs);

    // A start refused for its interval stops it.
    tool.setText("txtTimer5", "abc");
    QVERIFY(tool.click("cmdWriteAllSn"));
    QCOMPARE(tool.dialogs.texts().size(), 1);
    QVERIFY(!tool.Timer5()->isActive());

    // A read-back of 60 positions keeps the line busy for several of the old
    // intervals; it completes undisturbed, and no write follows its request.
    tool.setText("txtSta", "1");
    tool.setText("txtChnId", "1");
    tool.setText("TXTsensorID", "60");
    QVERIFY(tool.click("cmdReadSensorID"));
    ObservationText& window = tool.observation()->text();
    QTRY_COMPARE_WITH_TIMEOUT(ListedSerials(window.text()).size(), 60, kTimeoutMs);
    const QList<QByteArray> requests = sim.requests();
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.last(), ReadBackFrame(1, 1, 60));
    QCOMPARE(tool.dialogs.texts().size(), 1);
}

QTEST_MAIN(TestImportEndToEnd)
#include "test_import_e2e.moc"
