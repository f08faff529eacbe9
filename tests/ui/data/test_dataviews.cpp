// The data views in the window: the two controls on the page "数据查询",
// the grid's tool tips and the ways to open frmData.
#include "core/acquisition/temperaturedecode.h"
#include "core/protocol/crc16.h"
#include "freespace.h"
#include "memorycommport.h"
#include "toolfixture.h"
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/acquisition/displaygrid.h"
#include "ui/data/copytableview.h"
#include "ui/data/datawindow.h"
#include "ui/data/dataviews.h"
#include "ui/data/readingmodels.h"
#include "ui/shell/tabcontrol.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

using namespace kx;

namespace {

// Has to agree with the 40 in the settings text given to ToolFixture, since the table's row count
// is compared with it.
constexpr int kSensors = 40;
const QDateTime kTime(QDate(2026, 12, 15), QTime(12, 1, 33, 250));

// The window on a memory port, every reading stamped 12:01:33.
struct Window {
    // Declared before the tool, which gets its address in start(), so the port is destroyed after
    // it.
    MemoryCommPort port;
    ToolFixture tool{"1,10,40,1", "4,9600"};

    Window()
    {
        tool.start(&port);
        // Set before a test decodes anything, so that the time in the tips can be compared as
        // fixed text.
        views().setClock([] { return kTime; });
        tool.window().tabs()->setCurrentIndex(0);
        tool.window().show();
    }
    DataViews& views() { return *tool.window().dataViews(); }
    AcquisitionController& acq() { return *tool.window().acquisition(); }
    QWidget* control(const QString& name) { return tool.window().findChild<QWidget*>(name); }

    // A whole reply for the group: sensor 21 at 23.69, sensor 7 not wired,
    // sensor 9 without a valid reading.
    void decode(int group)
    {
        QByteArray reply("\x01\x03", 2);
        // 2 * 40 is 80 and fits the single length byte; with more than 127 sensors it would not.
        reply.append(char(2 * kSensors));
        for (int k = 0; k < kSensors; ++k) {
            // k counts from 0 and sensor numbers from 1: k 6 is 7#, k 8 is 9#, k 20 is 21#.
            // Registers hold hundredths of a degree, so the other sensors run from 20.00 (2000) to
            // 20.39 (2039).
            const quint16 r = k == 6 ? kRegisterNotWired : k == 8 ? kRegisterNoReading : k == 20 ? 2369 : 2000 + k;
            reply.append(char(r >> 8));
            reply.append(char(r & 0xFF));
        }
        acq().DoData(WithCrc(reply), group, kSensors);
    }
};

// Lets expected texts be written with a dot: where the system uses a comma, 23.69 becomes 23,69.
// The copy is needed because replace() changes its string in place.
QString Local(const QString& text)
{
    return QString(text).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

} // namespace

class TestDataViews : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row. The tip's text is
    // application-wide, so one left showing could pass for the next row's answer.
    void cleanup() { QToolTip::hideText(); }

    void controlsStandInFreeSpace();
    void toolTips_data();
    void toolTips();
    void doubleClickOpensTheChannel_data();
    void doubleClickOpensTheChannel();
    void buttonOpensTheWindowThatFollowsTheReads();
    void noReadingIsShownAsSuch();
};

void TestDataViews::controlsStandInFreeSpace()
{
    Window w;
    QWidget* page = w.tool.window().tabs()->page(0);
    const QList<QPair<QString, QString>> controls{
        {"chkRecord", "记录数据"}, {"cmdDataTable", "数据表"}, {"cmdTrend", "趋势图"}, {"cmdReport", "生成报告"}};
    for (const auto& [name, caption] : controls) {
        auto* button = qobject_cast<QAbstractButton*>(w.control(name));
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->text(), caption);
        QVERIFY(button->isVisibleTo(page));
        // geometry() is in the parent's coordinates, hence the comparison with the parent's own
        // rect and not the page's.
        QVERIFY(button->parentWidget()->rect().contains(button->geometry()));
        // Nothing else on the page shares a pixel with it, but the frames it stands in.
        const QWidget* other = OverlappingWidget(button, page);
        QVERIFY2(!other, qPrintable(QStringLiteral("%1 covers %2").arg(name, other ? other->objectName() : "")));
    }
}

void TestDataViews::toolTips_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("tip");
    QTest::newRow("box") << "txtValue4(20)" << Local("温度组4 21#：23.69 ℃（12:01:33）");
    QTest::newRow("label") << "lblValue4(6)" << "温度组4 7#：未接线（12:01:33）";
    QTest::newRow("box without a valid reading") << "txtValue4(8)" << "温度组4 9#：无有效读数（12:01:33）";
    QTest::newRow("blanked box") << "txtValue5(20)" << "温度组5 21#：读取中";
    QTest::newRow("box before the first read") << "txtValue6(39)" << "温度组6 40#：尚未读取";
}

void TestDataViews::toolTips()
{
    QFETCH(QString, control);
    QFETCH(QString, tip);
    Window w;
    w.decode(4);
    w.decode(5);
    // Group 5 was decoded just before, so the tip has to give up a reading it already had.
    emit w.acq().groupBlanked(5);
    QWidget* target = w.control(control);
    QVERIFY(target);
    QVERIFY(target->toolTip().isEmpty()); // answered when asked, never stored per box
    const QPoint at(target->width() / 2, target->height() / 2);
    QHelpEvent event(QEvent::ToolTip, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    QCOMPARE(QToolTip::text(), tip);
}

void TestDataViews::doubleClickOpensTheChannel_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QPoint>("at"); // relative to the control; null: its middle
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row"); // -1: the channel's column, no sensor
    QTest::newRow("box") << "txtValue4(20)" << QPoint() << 3 << 20;
    QTest::newRow("label") << "lblValue6(0)" << QPoint() << 5 << 0;
    // Frames count from 0 and the groups of the value boxes from 1: FrameShow(2) is column 2,
    // whereas txtValue4 is column 3. The x of -5 counts from the frame's right edge.
    QTest::newRow("group frame, beside its boxes") << "FrameShow(2)" << QPoint(-5, 5) << 2 << -1;
}

void TestDataViews::doubleClickOpensTheChannel()
{
    QFETCH(QString, control);
    QFETCH(QPoint, at);
    QFETCH(int, column);
    QFETCH(int, row);
    Window w;
    QWidget* target = w.control(control);
    QVERIFY(target);
    // isNull() also holds for (0, 0), so a row cannot ask for the top left corner itself.
    QPoint point = at.isNull() ? target->rect().center() : at;
    if (point.x() < 0)
        point.rx() += target->width();
    QTest::mouseDClick(target, Qt::LeftButton, {}, point);

    DataWindow& data = w.views().dataWindow();
    QVERIFY(data.isVisible());
    const QModelIndex current = data.tblData()->currentIndex();
    QCOMPARE(current.column(), column);
    // The frame names no sensor, so there the whole column must be selected and no row is
    // compared.
    if (row >= 0)
        QCOMPARE(current.row(), row);
    else
        QVERIFY(data.tblData()->selectionModel()->isColumnSelected(column));
}

void TestDataViews::buttonOpensTheWindowThatFollowsTheReads()
{
    Window w;
    w.tool.click("cmdDataTable");
    auto* data = w.tool.window().findChild<DataWindow*>("frmData");
    QVERIFY(data);
    QVERIFY(data->isVisible());
    // findChild() reaches it only as a descendant of the main window, yet it has to stand as a
    // window of its own.
    QVERIFY(data->isWindow());
    // Both models are fetched once and read again after the decode, so the window must fill these
    // same models and not replace them.
    QAbstractItemModel* table = data->findChild<CopyTableView*>("tblData")->model();
    QAbstractItemModel* summary = data->findChild<CopyTableView*>("tblSummary")->model();
    QCOMPARE(table->columnCount(), 10);
    QCOMPARE(table->rowCount(), kSensors);
    QCOMPARE(summary->rowCount(), 10);

    w.decode(2);
    QCOMPARE(table->index(20, 1).data().toString(), Local("23.69"));
    // Summary row 1 is channel 2. Only 7#, not wired, is listed as a fault; 9#, without a valid
    // reading, is not.
    QCOMPARE(summary->index(1, ChannelSummaryModel::Faults).data().toString(), QStringLiteral("7#"));
    emit w.acq().groupBlanked(2);
    QCOMPARE(table->index(20, 1).data().toString(), QString());
}

// The grid keeps its designed 0.00 for a sensor without a valid reading;
// the data window says "无读数" on its own background and leaves it out of
// the channel's figures.
void TestDataViews::noReadingIsShownAsSuch()
{
    Window w;
    w.decode(2);
    QCOMPARE(w.tool.window().grid().box(2, 8)->text(), Local("0.00"));

    DataWindow& data = w.views().dataWindow();
    data.show();
    CopyTableView* table = data.tblData();
    const QModelIndex cell = table->model()->index(8, 1);
    QCOMPARE(cell.data().toString(), QStringLiteral("无读数"));
    table->scrollTo(cell);
    const QRect rect = table->visualRect(cell);
    // visualRect() is in viewport coordinates, so the viewport is grabbed and not the table; the
    // scrollTo() before it brings the cell into the picture.
    const QImage drawn = table->viewport()->grab().toImage();
    QCOMPARE(drawn.pixelColor(rect.left() + 2, rect.center().y()), NoReadingBackground());

    QAbstractItemModel* summary = data.tblSummary()->model();
    const auto figure = [summary](int column) { return summary->index(1, column).data().toString(); };
    QCOMPARE(figure(ChannelSummaryModel::NoReading), QStringLiteral("1"));
    // 40 sensors less 7# and 9# leave 38. Their registers add up to 77115, and 77115 / 38 gives
    // the mean of 20.29 below; a 0.00 counted as a 39th value would pull it down to 19.77.
    QCOMPARE(figure(ChannelSummaryModel::Normal), QStringLiteral("38"));
    QCOMPARE(figure(ChannelSummaryModel::Lowest), Local("20.00"));
    // The mean of the 38 temperatures, without a 0.00 among them.
    QCOMPARE(figure(ChannelSummaryModel::Mean), Local("20.29"));
}

QTEST_MAIN(TestDataViews)
#include "test_dataviews.moc"
