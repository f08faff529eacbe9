#include "ui/acquisition/displaygrid.h"
#include "ui/acquisition/groupcanvas.h"
#include "ui/shell/controls.h"
#include "ui/shell/panelcachestyle.h"
#include "ui/shell/statusview.h"
#include "ui/shell/tabcontrol.h"
#include "memorycommport.h"
#include "paintcounter.h"
#include "toolfixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace kx;

namespace {

// The largest difference of one colour channel between two images of one size.
int LargestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

// The window shown with the page of the grid in front.
bool ShowGrid(MainWindow& window)
{
    window.tabs()->setCurrentIndex(0);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

} // namespace

class TestDisplayGrid : public QObject {
    Q_OBJECT
private slots:
    void keptPanelsLookAsDrawnAfresh_data();
    void keptPanelsLookAsDrawnAfresh();
    void commandPanelLooksAsDrawnAfresh();
    void keptPanelsFollowThePalette();
    void decodedValueIsBlack_data();
    void decodedValueIsBlack();
    void textColourLeavesTheOtherColours();
    void textColourAsSetPaletteGivesIt_data();
    void textColourAsSetPaletteGivesIt();
    void groupTextsLookAsShaped_data();
    void groupTextsLookAsShaped();
    void changedBoxesRepaintAlone();
    void opaqueControlsLookAsTheyDid_data();
    void opaqueControlsLookAsTheyDid();
};

void TestDisplayGrid::keptPanelsLookAsDrawnAfresh_data()
{
    QTest::addColumn<QByteArray>("modSet");
    QTest::newRow("1 x 1") << QByteArray("1,1,1,1");
    QTest::newRow("10 x 40") << QByteArray("1,10,40,1");
    QTest::newRow("10 x 160: boxes overlap") << QByteArray("1,10,160,1");
}

void TestDisplayGrid::keptPanelsLookAsDrawnAfresh()
{
    QFETCH(QByteArray, modSet);
    ToolFixture tool(modSet);
    MemoryCommPort port;
    MainWindow& window = tool.start(&port);
    QVERIFY(ShowGrid(window));
    DisplayGrid& grid = *tool.grid();
    // Red blanks, black values and the designed "0" side by side.
    grid.blank(1);
    for (int k = 0; k < grid.sensors(); ++k)
        grid.setValue(2, k, QStringLiteral("%1.25").arg(k - 20));

    auto* frame3 = window.findChild<QWidget*>("Frame3");
    const QImage kept = frame3->grab().toImage();
    // Every box is drawn from a few panels: one per colour, not one per box.
    QVERIFY(grid.style()->cachedPanels() > 0);
    QVERIFY(grid.style()->cachedPanels() <= 4);
    grid.style()->setCaching(false);
    const QImage afresh = frame3->grab().toImage();
    grid.style()->setCaching(true);
    // A kept panel is laid over what is beneath it in one step instead of
    // line by line; where antialiased corners overlap that may round one
    // level apart, never more.
    QCOMPARE(kept.size(), afresh.size());
    QVERIFY2(LargestDifference(kept, afresh) <= 1, qPrintable(QString::number(LargestDifference(kept, afresh))));
}

// A panel is found again by its palette's key: a palette whose colours
// change is a new palette, with panels of its own.
void TestDisplayGrid::keptPanelsFollowThePalette()
{
    ToolFixture tool("1,10,40,1");
    MemoryCommPort port;
    MainWindow& window = tool.start(&port);
    QVERIFY(ShowGrid(window));
    DisplayGrid& grid = *tool.grid();
    grid.blank(1);
    auto* frame3 = window.findChild<QWidget*>("Frame3");
    const QImage before = frame3->grab().toImage();
    QPalette palette = window.palette();
    palette.setColor(QPalette::Base, QColor(250, 250, 200));
    window.setPalette(palette);
    const QImage kept = frame3->grab().toImage();
    grid.style()->setCaching(false);
    const QImage afresh = frame3->grab().toImage();
    grid.style()->setCaching(true);
    QVERIFY(kept != before);
    QVERIFY2(LargestDifference(kept, afresh) <= 1, qPrintable(QString::number(LargestDifference(kept, afresh))));
}

// txtCommand, repainted at every request, keeps its wide panel as the grid
// keeps its boxes'.
void TestDisplayGrid::commandPanelLooksAsDrawnAfresh()
{
    ToolFixture tool;
    MemoryCommPort port;
    MainWindow& window = tool.start(&port);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLineEdit* command = tool.status()->txtCommand();
    command->setText(QStringLiteral("01 03 00 00 00 A0 C5 A6"));
    auto* style = dynamic_cast<PanelCacheStyle*>(command->style());
    QVERIFY(style);
    QWidget* frame = command->parentWidget();
    const QImage kept = frame->grab().toImage();
    QCOMPARE(style->cachedPanels(), 1);
    style->setCaching(false);
    const QImage afresh = frame->grab().toImage();
    style->setCaching(true);
    QCOMPARE(kept.size(), afresh.size());
    QVERIFY2(LargestDifference(kept, afresh) <= 1, qPrintable(QString::number(LargestDifference(kept, afresh))));
}

void TestDisplayGrid::decodedValueIsBlack_data()
{
    // Steps on box 0 of group 1: "blank", "red" (the group painted red, its
    // texts kept) or a value.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::newRow("blanked, then a value") << QStringList{"blank", "25.12"} << "25.12" << QColor(Qt::black);
    QTest::newRow("blanked, then the value it had") << QStringList{"25.12", "blank", "25.12"} << "25.12"
                                                     << QColor(Qt::black);
    QTest::newRow("painted red, then the value it shows") << QStringList{"25.12", "red", "25.12"} << "25.12"
                                                           << QColor(Qt::black);
    QTest::newRow("a value twice") << QStringList{"25.12", "25.12"} << "25.12" << QColor(Qt::black);
    QTest::newRow("blanked twice") << QStringList{"25.12", "blank", "blank"} << "" << QColor(Qt::red);
    QTest::newRow("a value, then blanked") << QStringList{"未接线", "blank"} << "" << QColor(Qt::red);
}

void TestDisplayGrid::decodedValueIsBlack()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    ToolFixture tool("1,10,40,1");
    MemoryCommPort port;
    tool.start(&port);
    DisplayGrid& grid = *tool.grid();
    for (const QString& step : steps) {
        if (step == QLatin1String("blank"))
            grid.blank(1);
        else if (step == QLatin1String("red"))
            grid.setColor(1, grid.sensors(), Qt::red);
        else
            grid.setValue(1, 0, step);
    }
    QCOMPARE(grid.box(1, 0)->text(), text);
    QCOMPARE(TextColor(grid.box(1, 0)), color);
    // The rest of the group follows the blanks only.
    QCOMPARE(grid.box(1, 1)->text().isEmpty(), steps.contains("blank"));
}

void TestDisplayGrid::textColourLeavesTheOtherColours()
{
    ToolFixture tool("1,10,40,1");
    MemoryCommPort port;
    tool.start(&port);
    DisplayGrid& grid = *tool.grid();
    // Box 0 has a background of its own.
    QLineEdit* own = grid.box(1, 0);
    QPalette palette = own->palette();
    palette.setColor(QPalette::Base, Qt::yellow);
    own->setPalette(palette);

    grid.blank(1);
    grid.setValue(1, 1, QStringLiteral("25.12"));
    QCOMPARE(TextColor(own), QColor(Qt::red));
    QCOMPARE(own->palette().color(QPalette::Base), QColor(Qt::yellow));
    QCOMPARE(TextColor(grid.box(1, 1)), QColor(Qt::black));
    // Every other colour of a box that changed colour is what a box that
    // never did has.
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        if (role != QPalette::Text && role != QPalette::NoRole)
            QCOMPARE(grid.box(1, 1)->palette().color(QPalette::ColorRole(role)),
                     grid.box(2, 1)->palette().color(QPalette::ColorRole(role)));
    }
}

void TestDisplayGrid::textColourAsSetPaletteGivesIt_data()
{
    // Steps: "blank", "red" (the group painted red, its texts kept), "window"
    // (the window gets another palette, which reaches every box) or a value.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("a pass") << QStringList{"blank", "25.12"};
    QTest::newRow("two passes") << QStringList{"blank", "25.12", "blank", "25.13"};
    QTest::newRow("painted red with its text") << QStringList{"25.12", "red", "25.12"};
    QTest::newRow("the window's palette changes between") << QStringList{"blank", "window", "25.12", "blank"};
    QTest::newRow("the window's palette changes on a red box") << QStringList{"25.12", "red", "window"};
}

// Box 1 of group 1 goes through the grid, box 1 of group 2 gets each colour
// by the ordinary QWidget::setPalette: both end with the same palette, and a
// changed box is drawn anew (by its group's canvas).
void TestDisplayGrid::textColourAsSetPaletteGivesIt()
{
    QFETCH(QStringList, steps);
    ToolFixture tool("1,10,40,1");
    MemoryCommPort port;
    MainWindow& window = tool.start(&port);
    QVERIFY(ShowGrid(window));
    DisplayGrid& grid = *tool.grid();
    QLineEdit* box = grid.box(1, 1);
    QLineEdit* reference = grid.box(2, 1);
    PaintCounter paints;
    paints.watch(grid.canvas(1));
    for (const QString& step : steps) {
        const int before = paints.paints;
        const QColor was = TextColor(box);
        if (step == QLatin1String("blank")) {
            grid.blank(1);
            SetTextColor(reference, Qt::red);
        } else if (step == QLatin1String("red")) {
            grid.setColor(1, grid.sensors(), Qt::red);
            SetTextColor(reference, Qt::red);
        } else if (step == QLatin1String("window")) {
            QPalette palette = window.palette();
            palette.setColor(QPalette::Base, QColor(250, 250, 200));
            palette.setColor(QPalette::Text, Qt::blue);
            window.setPalette(palette);
        } else {
            grid.setValue(1, 1, step);
            SetTextColor(reference, Qt::black);
        }
        QCOMPARE(box->palette(), reference->palette());
        QCOMPARE(box->palette().resolveMask(), reference->palette().resolveMask());
        if (TextColor(box) != was)
            QTRY_VERIFY(paints.paints > before);
    }
}

void TestDisplayGrid::groupTextsLookAsShaped_data()
{
    QTest::addColumn<QString>("text");
    for (const char* text : {"0", "23.69", "-12.50", "125.00", "-0.06", "23,69", "未接线", "未识别", "1#", "160#", "温度组10"})
        QTest::newRow(text) << QString::fromUtf8(text);
}

// The groups draw their texts without the shaper; they look exactly as the
// same texts shaped.
void TestDisplayGrid::groupTextsLookAsShaped()
{
    QFETCH(QString, text);
    ToolFixture tool("1,10,40,1");
    MemoryCommPort port;
    tool.start(&port);
    const QFont unshaped = tool.grid()->box(1, 0)->font();
    QCOMPARE(int(unshaped.styleStrategy() & QFont::PreferNoShaping), int(QFont::PreferNoShaping));
    QFont shaped = unshaped;
    shaped.setStyleStrategy(QFont::PreferDefault);
    const auto draw = [&text](const QFont& font) {
        QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(3, 25), text);
        return image;
    };
    QCOMPARE(draw(unshaped), draw(shaped));
}


// With 160 sensors the boxes of a group cover its labels; a pass that blanks
// and fills the boxes has the group's canvas draw them, once for the blanks
// and once for the values, and repaints neither the boxes nor the labels or
// the frame beneath them.
void TestDisplayGrid::changedBoxesRepaintAlone()
{
    ToolFixture tool("1,10,160,1");
    MemoryCommPort port;
    QVERIFY(ShowGrid(tool.start(&port)));
    DisplayGrid& grid = *tool.grid();
    PaintCounter canvas, boxes, beneath;
    canvas.watch(grid.canvas(1));
    beneath.watch(grid.groupFrame(1));
    for (int k = 0; k < grid.sensors(); ++k) {
        boxes.watch(grid.box(1, k));
        beneath.watch(grid.label(1, k));
    }
    grid.blank(1);
    QTRY_COMPARE(canvas.paints, 1);
    for (int k = 0; k < grid.sensors(); ++k)
        grid.setValue(1, k, QStringLiteral("20.%1").arg(k % 100, 2, 10, QLatin1Char('0')));
    QTRY_COMPARE(canvas.paints, 2);
    QCoreApplication::processEvents();
    QCOMPARE(canvas.paints, 2);
    QCOMPARE(boxes.paints, 0);
    QCOMPARE(beneath.paints, 0);
}

// The controls that change at every request or tick are opaque, so that
// they are repainted alone; each must still look as the application's style
// drew it over the frame beneath it, to the pixel.
void TestDisplayGrid::opaqueControlsLookAsTheyDid_data()
{
    QTest::addColumn<QString>("name"); // objectName, or txtState's scroll bar (", long": a reply to scroll)
    QTest::newRow("txtCommand") << "txtCommand";
    QTest::newRow("txtChannel") << "txtChannel";
    QTest::newRow("a grid box") << "txtValue1(0)";
    QTest::newRow("lblLinkResult") << "lblLinkResult";
    QTest::newRow("lblCounter") << "lblCounter";
    QTest::newRow("txtState's scroll bar, nothing to scroll") << "txtState scroll bar";
    QTest::newRow("txtState's scroll bar, a long reply") << "txtState scroll bar, long";
}

void TestDisplayGrid::opaqueControlsLookAsTheyDid()
{
    QFETCH(QString, name);
    ToolFixture tool("1,10,40,1");
    MemoryCommPort port;
    MainWindow& window = tool.start(&port);
    QVERIFY(ShowGrid(window));
    tool.status()->setCommandText(QStringLiteral("01 03 00 00 00 A0 C5 A6"));
    tool.status()->lblLinkResult()->setText(QStringLiteral("正常 (12 ms)"));
    tool.status()->setStateText(name.endsWith(QLatin1String("long")) ? QString(" 01").repeated(325) : QString());
    QWidget* control = name.startsWith(QLatin1String("txtState"))
                           ? tool.status()->txtState()->verticalScrollBar()
                           : window.findChild<QWidget*>(name);
    QVERIFY(control);
    QVERIFY(control->testAttribute(Qt::WA_OpaquePaintEvent) || control->autoFillBackground());
    const QRect area = QRect(control->mapTo(&window, QPoint(0, 0)), control->size()).adjusted(-3, -3, 3, 3);
    const QImage opaque = window.grab(area).toImage();

    if (qobject_cast<QLineEdit*>(control))
        control->setStyle(nullptr);
    control->setAttribute(Qt::WA_OpaquePaintEvent, false);
    control->setAutoFillBackground(false);
    const QImage drawn = window.grab(area).toImage();
    QCOMPARE(opaque.size(), drawn.size());
    QVERIFY2(LargestDifference(opaque, drawn) <= 1, qPrintable(QString::number(LargestDifference(opaque, drawn))));
}

QTEST_MAIN(TestDisplayGrid)
#include "test_displaygrid.moc"
