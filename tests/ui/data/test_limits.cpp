// The alarm limits in the data window: frmLimits edits and saves them,
// cells beyond them are on their own colours, the line below the summary
// counts them and names the highest and lowest value, the list by
// temperature puts the hottest first, and the report lists them.
#include "core/acquisition/temperaturedecode.h"
#include "core/protocol/crc16.h"
#include "memorycommport.h"
#include "testfiles.h"
#include "toolfixture.h"
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/data/copytableview.h"
#include "ui/data/dataviews.h"
#include "ui/data/datawindow.h"
#include "ui/data/limitswindow.h"
#include "ui/data/readingmodels.h"
#include "ui/data/reportcontroller.h"
#include "ui/data/sensorlistmodel.h"
#include "ui/data/trendchart.h"
#include "ui/data/trendwindow.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

using namespace kx;

namespace {

constexpr int kSensors = 4;

quint16 Degrees(double celsius)
{
    const int hundredths = int(std::lround(celsius * 100));
    return quint16(hundredths < 0 ? 65536 + hundredths : hundredths);
}

QString Local(const QString& text)
{
    return QString(text).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

// The window of 4 channels of 4 sensors on a memory port, with Limits.set
// as given (none for an empty text).
struct Window {
    MemoryCommPort port;
    ToolFixture tool{"1,4,4,1", "4,9600"};

    explicit Window(const QByteArray& limitsFile = QByteArray())
    {
        if (!limitsFile.isEmpty() && !WriteFileBytes(tool.filePath("Limits.set"), limitsFile))
            qFatal("cannot write Limits.set");
        tool.start(&port);
    }
    DataViews& views() { return *tool.window().dataViews(); }
    DataWindow& data()
    {
        DataWindow& window = views().dataWindow();
        window.show();
        return window;
    }
    void decode(int group, const QVector<quint16>& registers)
    {
        QByteArray reply("\x01\x03", 2);
        reply.append(char(2 * registers.size()));
        for (quint16 r : registers) {
            reply.append(char(r >> 8));
            reply.append(char(r & 0xFF));
        }
        tool.window().acquisition()->DoData(WithCrc(reply), group, kSensors);
    }
    // Channel 1: 20, 36, -6, not wired; channel 2: 31.25, no reading, 0, 29.
    void decodeBoth()
    {
        decode(1, {Degrees(20), Degrees(36), Degrees(-6), kRegisterNotWired});
        decode(2, {Degrees(31.25), kRegisterNoReading, Degrees(0), Degrees(29)});
    }
    LimitsWindow& limits()
    {
        data().findChild<QPushButton*>("cmdLimits")->click();
        return views().limitsWindow();
    }
    QColor drawn(int row, int column)
    {
        CopyTableView* table = data().tblData();
        const QModelIndex cell = table->model()->index(row, column);
        table->scrollTo(cell);
        const QRect rect = table->visualRect(cell);
        return table->viewport()->grab().toImage().pixelColor(rect.left() + 2, rect.center().y());
    }
    QLabel* summaryLine() { return data().lblLimitSummary(); }
};

const QByteArray kLimits = "0,35.00,-5.00\r\n2,30.00,\r\n";

} // namespace

class TestLimits : public QObject {
    Q_OBJECT
private slots:
    void limitsAreSavedOrRefused_data();
    void limitsAreSavedOrRefused();
    void cellsAndSummaryFollowTheLimits();
    void listByTemperature();
    void reportListsTheSensorsBeyondTheLimits();
    void unreadableLimitsFile();
};

void TestLimits::limitsAreSavedOrRefused_data()
{
    QTest::addColumn<QStringList>("boxes"); // "upper 0 35": the box of a scope and its text
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("file"); // Limits.set afterwards
    const QByteArray before = "0,50.00,\r\n";
    QTest::newRow("installation and a channel")
        << QStringList{"upper 0 35", "lower 0 -5", "upper 3 30.5"} << "报警限值保存成功"
        << QByteArray("0,35.00,-5.00\r\n3,30.50,\r\n");
    QTest::newRow("every box emptied: no limits") << QStringList{"upper 0 "} << "报警限值保存成功"
                                                  << QByteArray("0,,\r\n");
    QTest::newRow("not a number") << QStringList{"lower 2 abc"} << "通道2下限必须是 -55 到 125 之间的温度，或留空。"
                                  << before;
    QTest::newRow("beyond the sensors' range")
        << QStringList{"upper 0 130"} << "全部通道上限必须是 -55 到 125 之间的温度，或留空。" << before;
    // Channel 1's own upper limit lies below the installation's lower one.
    QTest::newRow("upper below lower") << QStringList{"upper 1 10", "lower 0 20"} << "通道1的上限低于下限。"
                                       << before;
}

void TestLimits::limitsAreSavedOrRefused()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);
    QFETCH(QByteArray, file);
    Window w("0,50.00,\r\n");
    LimitsWindow& limits = w.limits();
    QVERIFY(limits.isVisible() && limits.isWindow());
    QCOMPARE(limits.upperBox(0)->text(), QStringLiteral("50.00"));
    QVERIFY(limits.lowerBox(4) && !limits.lowerBox(5)); // the shown channels
    for (const QString& box : boxes) {
        const QStringList parts = box.split(' ');
        QLineEdit* edit = parts.at(0) == "upper" ? limits.upperBox(parts.at(1).toInt())
                                                 : limits.lowerBox(parts.at(1).toInt());
        edit->setText(parts.mid(2).join(' '));
    }
    w.tool.dialogs.clear();
    limits.findChild<QPushButton*>("cmdSaveLimits")->click();
    QCOMPARE(w.tool.dialogs.texts(), QStringList{message});
    const bool saved = message == "报警限值保存成功";
    QCOMPARE(w.tool.dialogs.messages.at(0).title,
             saved ? QStringLiteral("系统提示") : QStringLiteral("KX7300E多通道温度采集模块工具软件"));
    QCOMPARE(ReadFileBytes(w.tool.filePath("Limits.set")), file);
    QCOMPARE(w.views().limits() == *ParseAlarmLimits(file), true);
}

void TestLimits::cellsAndSummaryFollowTheLimits()
{
    Window w(kLimits);
    w.decodeBoth();
    // Above the installation's 35 and channel 2's own 30: warm; below -5:
    // cold. A sensor not wired or without a valid reading keeps its colour,
    // 0.00 and 29.00 within the limits have none.
    QCOMPARE(w.drawn(1, 0), AboveLimitBackground());
    QCOMPARE(w.drawn(2, 0), BelowLimitBackground());
    QCOMPARE(w.drawn(3, 0), NotWiredBackground());
    QCOMPARE(w.drawn(0, 1), AboveLimitBackground());
    QCOMPARE(w.drawn(1, 1), NoReadingBackground());
    const QColor plain = w.drawn(0, 0);
    QCOMPARE(w.drawn(2, 1), plain);
    QCOMPARE(w.drawn(3, 1), plain);
    QVERIFY(plain != AboveLimitBackground() && plain != BelowLimitBackground());

    // The line follows the readings once the event loop gets to it.
    QTRY_COMPARE(w.summaryLine()->text(), Local("报警限值：上限 35.00 ℃，下限 -5.00 ℃；通道2 上限 30.00 ℃。"
                                    "超上限 2 个，超下限 1 个；最高 36.00 通道1 2#；最低 -6.00 通道1 3#"));
    // The channel's highest above its limit and lowest below: on the limits' colours.
    QAbstractItemModel* summary = w.data().tblSummary()->model();
    QCOMPARE(summary->index(0, SummaryHighest).data(Qt::BackgroundRole).value<QColor>(), AboveLimitBackground());
    QCOMPARE(summary->index(0, SummaryLowest).data(Qt::BackgroundRole).value<QColor>(), BelowLimitBackground());
    QVERIFY(!summary->index(1, SummaryLowest).data(Qt::BackgroundRole).isValid());

    // New limits take effect at once, and a new reply is held against them.
    LimitsWindow& limits = w.limits();
    limits.upperBox(0)->setText("40");
    limits.upperBox(2)->clear();
    limits.findChild<QPushButton*>("cmdSaveLimits")->click();
    QCOMPARE(w.drawn(1, 0), plain);
    QCOMPARE(w.drawn(0, 1), plain);
    QCOMPARE(w.drawn(2, 0), BelowLimitBackground());
    w.decode(1, {Degrees(45), Degrees(36), Degrees(-6), kRegisterNotWired});
    QCOMPARE(w.drawn(0, 0), AboveLimitBackground());
    // The line follows the readings once the event loop gets to it.
    QTRY_COMPARE(w.summaryLine()->text(), Local("报警限值：上限 40.00 ℃，下限 -5.00 ℃。"
                                    "超上限 1 个，超下限 1 个；最高 45.00 通道1 1#；最低 -6.00 通道1 3#"));
}

// The hottest first; a cell that holds no temperature (not wired, no valid
// reading, never read) comes last whichever way the list is sorted and is
// never taken for 0.00.
void TestLimits::listByTemperature()
{
    Window w(kLimits);
    w.decodeBoth();
    DataWindow& data = w.data();
    data.chkSortByTemperature()->setChecked(true);
    QAbstractItemModel* list = data.tblData()->model();
    QCOMPARE(list->rowCount(), 4 * kSensors);
    const auto rows = [list] {
        QStringList shown;
        for (int row = 0; row < list->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < SensorListModel::ColumnCount; ++column)
                cells << list->index(row, column).data().toString();
            shown << cells.join(' ').trimmed();
        }
        return shown.mid(0, 9);
    };
    QCOMPARE(rows(), QStringList({"通道1 2# " + Local("36.00") + " 超上限", "通道2 1# " + Local("31.25") + " 超上限",
                                  "通道2 4# " + Local("29.00") + " 正常", "通道1 1# " + Local("20.00") + " 正常",
                                  "通道2 3# " + Local("0.00") + " 正常", "通道1 3# " + Local("-6.00") + " 超下限",
                                  "通道1 4# 未接线 未接线", "通道2 2# 无读数 无读数", "通道3 1#"}));
    QCOMPARE(w.drawn(0, SensorListModel::Value), AboveLimitBackground());

    data.tblData()->horizontalHeader()->setSortIndicator(SensorListModel::Value, Qt::AscendingOrder);
    QCOMPARE(rows().mid(0, 8), QStringList({"通道1 3# " + Local("-6.00") + " 超下限", "通道2 3# " + Local("0.00") + " 正常",
                                            "通道1 1# " + Local("20.00") + " 正常", "通道2 4# " + Local("29.00") + " 正常",
                                            "通道2 1# " + Local("31.25") + " 超上限", "通道1 2# " + Local("36.00") + " 超上限",
                                            "通道1 4# 未接线 未接线", "通道2 2# 无读数 无读数"}));

    // The list follows the reads: a sensor read hotter than all moves to the top.
    data.tblData()->horizontalHeader()->setSortIndicator(SensorListModel::Value, Qt::DescendingOrder);
    w.decode(3, {Degrees(50), kRegisterNoReading, Degrees(1), Degrees(2)});
    QCOMPARE(rows().at(0), "通道3 1# " + Local("50.00") + " 超上限");

    // The trend of the rows chosen in the list is of their sensors.
    data.tblData()->selectRow(0);
    data.tblData()->selectionModel()->select(list->index(2, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    data.findChild<QPushButton*>("cmdDataTrend")->click();
    const TrendSelection chosen = w.views().trendWindow().trend().selection();
    QCOMPARE(chosen.sensors, (QList<SensorRef>{SensorRef{2, 0}, SensorRef{3, 0}}));

    // A double-click on a group asks for its column: the table by channels again.
    w.views().openDataWindow(2, 1);
    QVERIFY(!data.chkSortByTemperature()->isChecked());
    QCOMPARE(data.tblData()->currentIndex(), data.tblData()->model()->index(1, 1));
}

void TestLimits::reportListsTheSensorsBeyondTheLimits()
{
    Window w(kLimits);
    w.decodeBoth();
    QStringList lines;
    for (const ReportBlock& block : w.views().report().content()) {
        if (block.kind == ReportBlock::Kind::Table && block.text == "超限传感器")
            for (const QStringList& row : block.rows)
                lines << row.join(' ');
        else if (block.kind == ReportBlock::Kind::Text && block.text.startsWith("报警限值"))
            lines << block.text;
    }
    QCOMPARE(lines, QStringList({Local("报警限值：上限 35.00 ℃，下限 -5.00 ℃；通道2 上限 30.00 ℃"),
                                 "通道1 2# " + Local("36.00") + " 超上限", "通道1 3# " + Local("-6.00") + " 超下限",
                                 "通道2 1# " + Local("31.25") + " 超上限"}));
}

// A Limits.set that cannot be read is said at start-up; the tool goes on
// without limits, and saving new ones replaces the file.
void TestLimits::unreadableLimitsFile()
{
    Window w("0,35.00,-5.00\r\n3,hot,\r\n");
    QCOMPARE(w.tool.dialogs.texts(),
             QStringList{"报警限值文件 Limits.set 第 2 行的限值不是 -55 到 125 之间的温度。\n"
                         "报警限值未载入，可在数据表的“报警限值…”中重新设置。"});
    QVERIFY(w.views().limits().isEmpty());
    w.decodeBoth();
    QCOMPARE(w.drawn(1, 0), w.drawn(0, 0));
    LimitsWindow& limits = w.limits();
    QVERIFY(limits.upperBox(0)->text().isEmpty());
    limits.upperBox(0)->setText("35");
    limits.findChild<QPushButton*>("cmdSaveLimits")->click();
    QCOMPARE(ReadFileBytes(w.tool.filePath("Limits.set")), QByteArray("0,35.00,\r\n"));
    QCOMPARE(w.drawn(1, 0), AboveLimitBackground());
}

QTEST_MAIN(TestLimits)
#include "test_limits.moc"
