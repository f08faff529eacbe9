// The trend window frmTrend in the window: opened from the page and from the
// data window, its lines and their gaps, the channel's figures, zoom, the
// picture, and drawing only when shown.
#include "core/acquisition/trendhistory.h"
#include "core/protocol/crc16.h"
#include "memorycommport.h"
#include "readonlyfolder.h"
#include "toolfixture.h"
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/data/copytableview.h"
#include "ui/data/datawindow.h"
#include "ui/data/dataviews.h"
#include "ui/data/trendchart.h"
#include "ui/data/trendwindow.h"
#include "ui/shell/tabcontrol.h"
#include "unixonly.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QValueAxis>

#include <memory>

using namespace kx;

namespace {

constexpr int kSensors = 40;
const QDateTime kStart(QDate(2026, 12, 15), QTime(12, 0, 0));
using Cells = QList<QPair<int, int>>; // (column, row) of the data table

// The window on a memory port; the clock goes on by 3 s at each look.
struct Window {
    MemoryCommPort port;
    ToolFixture tool{"1,10,40,1", "4,9600"};
    std::shared_ptr<QDateTime> clock = std::make_shared<QDateTime>(kStart);

    Window()
    {
        tool.start(&port);
        views().setClock([clock = clock] {
            *clock = clock->addSecs(3);
            return *clock;
        });
        tool.window().tabs()->setCurrentIndex(0);
        tool.window().show();
    }
    DataViews& views() { return *tool.window().dataViews(); }
    AcquisitionController& acq() { return *tool.window().acquisition(); }
    TrendWindow* trend() { return tool.window().findChild<TrendWindow*>("frmTrend"); }
    TrendChart& chart() { return trend()->trend(); }

    // A reply of module `address` for the group: every sensor at 20.00 + its
    // number / 100, sensor 21 at `sensor21`.
    void decode(int group, quint16 sensor21 = 2369, quint8 address = 1)
    {
        acq().Req.address = address;
        QByteArray reply("\x01\x03", 2);
        reply.append(char(2 * kSensors));
        for (int k = 0; k < kSensors; ++k) {
            const quint16 r = k == 20 ? sensor21 : quint16(2000 + k);
            reply.append(char(r >> 8));
            reply.append(char(r & 0xFF));
        }
        acq().DoData(WithCrc(reply), group, kSensors);
    }
    // Chooses cells of the data table and presses its trend button.
    void trendOfCells(const Cells& cells)
    {
        tool.click("cmdDataTable");
        CopyTableView* table = views().dataWindow().tblData();
        table->clearSelection();
        for (const auto& [column, row] : cells)
            table->selectionModel()->select(table->model()->index(row, column), QItemSelectionModel::Select);
        views().dataWindow().findChild<QPushButton*>("cmdDataTrend")->click();
    }
};

// The names of the lines that have an entry in the legend (the legend shows
// a marker once it has laid it out).
QStringList LegendNames(QChart* chart)
{
    QStringList names;
    for (QLegendMarker* marker : chart->legend()->markers())
        if (marker->isVisible())
            names << marker->label();
    return names;
}

// The pieces of a line as their point counts: "3 2".
QString Pieces(TrendChart& chart, const QString& name)
{
    QStringList counts;
    for (QLineSeries* series : chart.seriesOf(name))
        counts << QString::number(series->count());
    return counts.join(QLatin1Char(' '));
}

} // namespace

class TestTrendWindow : public QObject {
    Q_OBJECT
private slots:
    void buttonOpensTheChannelFigures();
    void cellsOfTheDataWindow_data();
    void cellsOfTheDataWindow();
    void gapsBreakTheLine();
    void zoomAndReset();
    void opensWhollyOnTheScreenOfTheMainWindow();
    void drawsOnlyWhenShownAndInBatches();
    void savesThePicture();
    void pictureThatCannotBeWritten();
};

void TestTrendWindow::buttonOpensTheChannelFigures()
{
    Window w;
    w.decode(1);
    w.decode(1);
    w.tool.click("cmdTrend");
    TrendWindow* trend = w.trend();
    QVERIFY(trend);
    QVERIFY(trend->isVisible());
    QVERIFY(trend->isWindow());
    QVERIFY(trend->findChild<QRadioButton*>("optChannel")->isChecked());
    QVERIFY(!trend->findChild<QRadioButton*>("optSensors")->isEnabled());
    QCOMPARE(trend->chartView()->objectName(), QStringLiteral("chartTrend"));
    QChart* chart = trend->chartView()->chart();
    QTRY_COMPARE(LegendNames(chart), QStringList({"设备地址1 通道1 最低", "设备地址1 通道1 平均", "设备地址1 通道1 最高"}));
    QCOMPARE(Pieces(w.chart(), "通道1 最低"), QStringLiteral("2"));
    QCOMPARE(w.chart().seriesOf("通道1 最高").first()->at(0).y(), 23.69);
    QCOMPARE(w.chart().timeAxis()->format(), QStringLiteral("hh:mm:ss"));
    QCOMPARE(w.chart().valueAxis()->titleText(), QStringLiteral("℃"));
    QVERIFY(w.chart().valueAxis()->min() <= 20.0);
    QVERIFY(w.chart().valueAxis()->max() >= 23.69);

    // Another channel from the list.
    w.decode(3);
    auto* channels = trend->findChild<QComboBox*>("cboChannel");
    QCOMPARE(channels->count(), 10);
    channels->setCurrentIndex(2);
    emit channels->activated(2);
    QTRY_COMPARE(LegendNames(chart), QStringList({"设备地址1 通道3 最低", "设备地址1 通道3 平均", "设备地址1 通道3 最高"}));
    QCOMPARE(Pieces(w.chart(), "通道3 平均"), QStringLiteral("1"));
    QVERIFY(w.chart().seriesOf("通道3 平均").first()->pointsVisible()); // a lone point shows as a dot

    // Values of another module in the same lines: the legend names both.
    w.decode(3, 2369, 7);
    w.trend()->refreshNow();
    QTRY_COMPARE(LegendNames(chart), QStringList({"设备地址1、7 通道3 最低", "设备地址1、7 通道3 平均",
                                                  "设备地址1、7 通道3 最高"}));
}

void TestTrendWindow::cellsOfTheDataWindow_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<QStringList>("legend");
    QTest::addColumn<bool>("noted"); // the note says some were left out
    QTest::newRow("two cells of one channel")
        << Cells{{3, 20}, {3, 0}} << QStringList{"通道4 1#", "通道4 21#"} << false;
    QTest::newRow("cells of two channels")
        << Cells{{4, 2}, {1, 6}} << QStringList{"通道2 7#", "通道5 3#"} << false;
    Cells column;
    QStringList first16;
    for (int row = 0; row < kSensors; ++row)
        column.append({5, row});
    for (int row = 0; row < kMaxTrendSensors; ++row)
        first16 << QStringLiteral("通道6 %1#").arg(row + 1);
    QTest::newRow("a whole column: the first 16") << column << first16 << true;
    QTest::newRow("no cell: the figures of the current channel")
        << Cells{} << QStringList{"通道1 最低", "通道1 平均", "通道1 最高"} << false;
}

void TestTrendWindow::cellsOfTheDataWindow()
{
    QFETCH(Cells, cells);
    QFETCH(QStringList, legend);
    QFETCH(bool, noted);
    Window w;
    w.trendOfCells(cells);
    QVERIFY(w.trend() && w.trend()->isVisible());
    QTRY_COMPARE(LegendNames(w.trend()->chartView()->chart()), legend);
    QCOMPARE(w.trend()->findChild<QRadioButton*>("optSensors")->isChecked(), !cells.isEmpty());
    QCOMPARE(w.trend()->findChild<QLabel*>("lblTrendNote")->text().contains("另选的24个未显示"), noted);

    // The channel's figures and back to the cells.
    if (!cells.isEmpty()) {
        w.trend()->findChild<QRadioButton*>("optChannel")->click();
        QTRY_COMPARE(LegendNames(w.trend()->chartView()->chart()).size(), 3);
        w.trend()->findChild<QRadioButton*>("optSensors")->click();
        QTRY_COMPARE(LegendNames(w.trend()->chartView()->chart()), legend);
    }
}

// Sensor 21 of channel 4 is not wired in the third read, the fifth read of
// the channel brings no reply: three pieces, one legend entry, no zero.
void TestTrendWindow::gapsBreakTheLine()
{
    Window w;
    w.trendOfCells({{3, 20}, {3, 0}});
    w.decode(4);
    w.decode(4);
    w.decode(4, kRegisterNotWired);
    w.decode(4);
    emit w.acq().passStarted();
    emit w.acq().groupBlanked(4);
    emit w.acq().passFinished(true);
    w.decode(4, kRegisterNotRecognised);
    w.decode(4);
    w.decode(4);
    w.trend()->refreshNow();
    QCOMPARE(Pieces(w.chart(), "通道4 21#"), QStringLiteral("2 1 2"));
    QCOMPARE(Pieces(w.chart(), "通道4 1#"), QStringLiteral("4 3"));
    QTRY_COMPARE(LegendNames(w.trend()->chartView()->chart()), QStringList({"设备地址1 通道4 1#", "设备地址1 通道4 21#"}));
    for (QLineSeries* series : w.chart().seriesOf("通道4 21#"))
        for (const QPointF& p : series->points())
            QCOMPARE(p.y(), 23.69);
}

void TestTrendWindow::zoomAndReset()
{
    Window w;
    for (int i = 0; i < 20; ++i)
        w.decode(1, quint16(2000 + 100 * i));
    w.tool.click("cmdTrend");
    QChart* chart = w.trend()->chartView()->chart();
    QVERIFY(QTest::qWaitForWindowExposed(w.trend()));
    QTRY_VERIFY(chart->plotArea().width() > 100);
    const QDateTime first = w.chart().timeAxis()->min();
    const QDateTime last = w.chart().timeAxis()->max();
    QCOMPARE(first, kStart.addSecs(3));
    QCOMPARE(last, kStart.addSecs(60));

    // A rectangle over the middle of the plot.
    const QRectF plot = chart->plotArea();
    chart->zoomIn(QRectF(plot.left() + plot.width() / 4, plot.top(), plot.width() / 2, plot.height()));
    QVERIFY(!w.chart().following());
    QTRY_VERIFY(w.chart().timeAxis()->min() > first);
    QVERIFY(w.chart().timeAxis()->max() < last);
    const QDateTime zoomedMax = w.chart().timeAxis()->max();
    // New reads keep the range the operator chose.
    w.decode(1);
    w.trend()->refreshNow();
    QCOMPARE(w.chart().timeAxis()->max(), zoomedMax);

    w.trend()->findChild<QPushButton*>("cmdResetZoom")->click();
    QVERIFY(w.chart().following());
    QCOMPARE(w.chart().timeAxis()->min(), first);
    QCOMPARE(w.chart().timeAxis()->max(), kStart.addSecs(63));
    QVERIFY(w.chart().valueAxis()->max() >= 39.0);
}

// Reads while the window is hidden change nothing in it until it shows;
// while it shows they are drawn together by the timer, not one by one.
void TestTrendWindow::drawsOnlyWhenShownAndInBatches()
{
    Window w;
    w.decode(1);
    w.tool.click("cmdTrend");
    QLineSeries* mean = w.chart().seriesOf("通道1 平均").first();
    QCOMPARE(mean->count(), 1);
    w.trend()->hide();
    w.decode(1);
    w.decode(1);
    QCoreApplication::processEvents();
    QCOMPARE(mean->count(), 1);
    w.trend()->show();
    QCOMPARE(w.chart().seriesOf("通道1 平均").first()->count(), 3);

    w.decode(1);
    w.decode(1);
    w.decode(2); // a channel not shown
    QCOMPARE(w.chart().seriesOf("通道1 平均").first()->count(), 3);
    QTRY_COMPARE(w.chart().seriesOf("通道1 平均").first()->count(), 5);
}

void TestTrendWindow::savesThePicture()
{
    Window w;
    w.decode(1);
    w.tool.click("cmdTrend");
    const QString chosen = QDir(w.tool.folder()).filePath("pictures/trend"); // no suffix, a new folder
    w.tool.dialogs.saveAnswers << chosen;
    w.trend()->findChild<QPushButton*>("cmdSavePng")->click();
    const Dialogs::FileRequest request = w.tool.dialogs.fileRequests.last();
    QCOMPARE(request.folder, QDir(w.tool.folder()).filePath("reports"));
    QVERIFY(request.fileName.startsWith("趋势图_") && request.fileName.endsWith(".png"));
    const QImage picture(chosen + ".png");
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), w.trend()->chartView()->grab().size());
    QVERIFY(w.tool.dialogs.messages.isEmpty());
    QCOMPARE(QDir(w.tool.folder() + "/pictures").entryList(QDir::Files), QStringList({"trend.png"}));

    // The next dialog starts where this one went; a cancel writes nothing.
    w.trend()->findChild<QPushButton*>("cmdSavePng")->click();
    QCOMPARE(w.tool.dialogs.fileRequests.last().folder, QDir(w.tool.folder()).filePath("pictures"));
    QCOMPARE(QDir(w.tool.folder() + "/pictures").entryList(QDir::Files), QStringList({"trend.png"}));
}

void TestTrendWindow::pictureThatCannotBeWritten()
{
    KX_UNIX_ONLY("an unwritable folder: Unix permission bits and seteuid");
    Window w;
    w.tool.click("cmdTrend");
    const QString folder = QDir(w.tool.folder()).filePath("locked");
    QVERIFY(QDir().mkpath(folder));
    OpenTheWayThrough(w.tool.folder());
    w.tool.dialogs.saveAnswers << folder + "/trend.png";
    {
        ReadOnlyFolder locked(folder);
        w.trend()->findChild<QPushButton*>("cmdSavePng")->click();
    }
    QCOMPARE(w.tool.dialogs.messages.size(), 1);
    QVERIFY(w.tool.dialogs.messages.first().text.contains("trend.png"));
    QVERIFY(QDir(folder).isEmpty());
}

// Wherever the main window stands, the trend window opens over it and
// wholly on its screen, shrunk to the screen when it is larger.
void TestTrendWindow::opensWhollyOnTheScreenOfTheMainWindow()
{
    Window w;
    QWidget& main = w.tool.window();
    const QRect screen = main.screen()->availableGeometry();
    main.move(screen.right() - main.width() / 3, screen.bottom() - main.height() / 3);
    w.tool.click("cmdTrend");
    TrendWindow* trend = w.trend();
    QVERIFY(trend->isVisible());
    QCOMPARE(trend->screen(), main.screen());
    QVERIFY2(screen.contains(trend->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                            .arg(trend->frameGeometry().x())
                            .arg(trend->frameGeometry().y())
                            .arg(trend->frameGeometry().width())
                            .arg(trend->frameGeometry().height())
                            .arg(screen.width())
                            .arg(screen.height())));
    QVERIFY(trend->geometry().intersects(main.geometry()));

    // Pushed off the screen and shown again: back on it.
    trend->hide();
    trend->move(screen.right() + 100, screen.top());
    trend->show();
    QVERIFY(screen.contains(trend->frameGeometry()));
}

QTEST_MAIN(TestTrendWindow)
#include "test_trendwindow.moc"
