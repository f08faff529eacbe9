#include "ui/acquisition/displaygrid.h"
#include "ui/acquisition/groupcanvas.h"
#include "ui/shell/tabcontrol.h"
#include "memorycommport.h"
#include "paintcounter.h"
#include "toolfixture.h"

#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QGlyphRun>
#include <QMimeData>
#include <QPainter>
#include <QTextLayout>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace kx;

namespace {

bool ShowGrid(MainWindow& window)
{
    window.tabs()->setCurrentIndex(0);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// Frame3 as the window shows it.
QImage Frame3(MainWindow& window)
{
    QCoreApplication::processEvents();
    auto* frame3 = window.findChild<QWidget*>("Frame3");
    return window.grab(QRect(frame3->mapTo(&window, QPoint()), frame3->size())).toImage();
}

// The layout's text in one line, as a line edit lays it out.
QTextLine LayOut(QTextLayout& layout)
{
    QTextOption option = layout.textOption();
    option.setTextDirection(Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line;
}

void SetDrawing(DisplayGrid& grid, bool on)
{
    for (int g = 1; g <= 10; ++g)
        grid.canvas(g)->setDrawing(on);
}

} // namespace

// The canvases draw the boxes of the temperature groups; what the window
// shows has to be, to the pixel, what the boxes painting themselves show.
class TestGroupCanvas : public QObject {
    Q_OBJECT
private slots:
    void groupLooksAsItsBoxesPaintThemselves_data();
    void groupLooksAsItsBoxesPaintThemselves();
    void screenShowsWhatBoxesPaint_data();
    void screenShowsWhatBoxesPaint();
    void focusedBoxPaintsItself();
    void changesAroundAHiddenPageShow();
    void boxStillRendersItself_data();
    void boxStillRendersItself();
    void boxWithAStyleSheetSettles();
    void textHeightIsTheLineEditsOwn_data();
    void textHeightIsTheLineEditsOwn();
    void inkHoldsEveryPixelOfTheText_data();
    void inkHoldsEveryPixelOfTheText();
    void glyphRunDrawsAsTheLayout_data();
    void glyphRunDrawsAsTheLayout();
};

void TestGroupCanvas::groupLooksAsItsBoxesPaintThemselves_data()
{
    QTest::addColumn<QByteArray>("modSet");
    QTest::addColumn<QString>("change"); // what happens to the grid after a pass of values
    for (const char* modSet : {"1,1,1,1", "1,10,40,1", "1,10,160,1"}) {
        for (const char* change : {"none", "selection", "wider than its box", "a palette of its own",
                                   "window palette", "group disabled", "hidden box", "font taller than its box",
                                   "see-through style sheet"})
            QTest::addRow("%s, %s", modSet, change) << QByteArray(modSet) << QString::fromLatin1(change);
    }
}

void TestGroupCanvas::groupLooksAsItsBoxesPaintThemselves()
{
    QFETCH(QByteArray, modSet);
    QFETCH(QString, change);
    ToolFixture tool(modSet);
    MemoryCommPort port;
    MainWindow& window = tool.start(&port);
    QVERIFY(ShowGrid(window));
    DisplayGrid& grid = *tool.grid();
    // Group 1 blanked (red, empty), group 2 decoded, the others as designed.
    grid.blank(1);
    const QStringList texts{"23.69", "-12.50", "未接线", "未识别", "125.00", "0", "-0.06"};
    for (int k = 0; k < grid.sensors(); ++k)
        grid.setValue(2, k, texts[k % texts.size()]);
    QLineEdit* box = grid.box(2, 0) ? grid.box(2, 0) : grid.box(1, 0);
    if (change == QLatin1String("selection")) {
        box->setSelection(1, 2);
        QVERIFY(box->hasSelectedText());
    } else if (change == QLatin1String("wider than its box")) {
        box->setText(QStringLiteral("-1234567.890123"));
    } else if (change == QLatin1String("a palette of its own")) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, Qt::yellow);
        box->setPalette(palette);
    } else if (change == QLatin1String("window palette")) {
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(230, 240, 250));
        palette.setColor(QPalette::Base, QColor(250, 250, 200));
        window.setPalette(palette);
    } else if (change == QLatin1String("group disabled")) {
        box->parentWidget()->setEnabled(false);
    } else if (change == QLatin1String("hidden box")) {
        box->hide();
    } else if (change == QLatin1String("see-through style sheet")) {
        // Over the box beneath it, where the columns of a group overlap:
        // that box shows through.
        if (QLineEdit* above = grid.box(2, std::min(20, grid.sensors() - 1)))
            box = above;
        box->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    } else if (change == QLatin1String("font taller than its box")) {
        // Its glyphs reach beyond the box's contents, which clip them.
        QFont font = box->font();
        font.setPixelSize(box->height());
        box->setFont(font);
        box->setText(QStringLiteral("-9Ag_|"));
    }
    QVERIFY(grid.canvas(1)->isDrawing());
    const QImage drawn = Frame3(window);
    SetDrawing(grid, false);
    const QImage painted = Frame3(window);
    QCOMPARE(drawn, painted);
    // And back: the canvas draws what it drew.
    SetDrawing(grid, true);
    QCOMPARE(Frame3(window), drawn);
}

void TestGroupCanvas::screenShowsWhatBoxesPaint_data()
{
    QTest::addColumn<QByteArray>("modSet");
    QTest::newRow("10 x 40") << QByteArray("1,10,40,1");
    QTest::newRow("10 x 160: boxes overlap") << QByteArray("1,10,160,1");
}

// What the window puts on the screen (its backing store, where the canvas
// copies boxes it drew before) against the boxes painting themselves
// there: values drawn, then copied when they come again.
void TestGroupCanvas::screenShowsWhatBoxesPaint()
{
    QFETCH(QByteArray, modSet);
    ToolFixture tool(modSet);
    MemoryCommPort port;
    MainWindow& window = tool.start(&port);
    QVERIFY(ShowGrid(window));
    DisplayGrid& grid = *tool.grid();
    auto* frame3 = window.findChild<QWidget*>("Frame3");
    const QRect area(frame3->mapTo(&window, QPoint()), frame3->size());
    const auto screen = [&] {
        QCoreApplication::processEvents();
        return window.screen()->grabWindow(window.winId()).toImage().copy(area);
    };
    const QStringList texts{"23.69", "-12.50", "未接线", "未识别", "125.00", "0", "-0.06", "23.70"};
    const auto pass = [&](int shift) {
        for (int g = 1; g <= 10; ++g) {
            grid.blank(g);
            QCoreApplication::processEvents();
            for (int k = 0; k < grid.sensors(); ++k)
                grid.setValue(g, k, texts[(k + g + shift) % texts.size()]);
        }
        grid.blank(3);
        return screen();
    };
    pass(0);
    pass(1);
    const QImage drawn = pass(0); // every box as drawn in the first pass
    QVERIFY(!drawn.isNull());
    SetDrawing(grid, false);
    QCOMPARE(pass(0), drawn);
}

// A box with the focus shows its cursor and what is typed, a box with text
// dragged over it where the text would go: its group's canvas steps aside.
void TestGroupCanvas::focusedBoxPaintsItself()
{
    ToolFixture tool("1,10,40,1");
    MemoryCommPort port;
    MainWindow& window = tool.start(&port);
    QVERIFY(ShowGrid(window));
    QApplication::setActiveWindow(&window);
    DisplayGrid& grid = *tool.grid();
    QLineEdit* box = grid.box(3, 5);
    GroupCanvas* canvas = grid.canvas(3);
    QTest::mouseClick(box, Qt::LeftButton);
    QTRY_VERIFY(box->hasFocus());
    QVERIFY(!canvas->isDrawing());
    QVERIFY(!canvas->isVisible());
    QVERIFY(grid.canvas(4)->isDrawing()); // the other groups are drawn as before
    QTest::keyClicks(box, QStringLiteral("7"));
    QCOMPARE(box->text(), QStringLiteral("07"));

    grid.box(4, 0)->setFocus();
    QTRY_VERIFY(canvas->isDrawing());
    QVERIFY(canvas->isVisible());
    QVERIFY(!grid.canvas(4)->isDrawing());
    window.findChild<QWidget*>("cmdOnceDo1")->setFocus();
    QTRY_VERIFY(grid.canvas(4)->isDrawing());
    // Text dragged over a box shows where it would go.
    QMimeData text;
    text.setText(QStringLiteral("1"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    QVERIFY(!canvas->isDrawing());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(box, &leave);
    QVERIFY(canvas->isDrawing());
    const QImage drawn = Frame3(window);
    SetDrawing(grid, false);
    QCOMPARE(Frame3(window), drawn);
}

// A value set just before the page is hidden (its repaint still pending),
// while it is hidden, and once it is back: the window shows each.
void TestGroupCanvas::changesAroundAHiddenPageShow()
{
    ToolFixture tool("1,10,40,1");
    MemoryCommPort port;
    MainWindow& window = tool.start(&port);
    QVERIFY(ShowGrid(window));
    DisplayGrid& grid = *tool.grid();
    const auto shown = [&] {
        QCoreApplication::processEvents();
        return window.screen()->grabWindow(window.winId()).toImage();
    };
    grid.setValue(1, 0, QStringLiteral("11.11"));
    window.tabs()->setCurrentIndex(1);
    grid.setValue(1, 1, QStringLiteral("22.22"));
    shown();
    grid.setValue(1, 2, QStringLiteral("33.33"));
    window.tabs()->setCurrentIndex(0);
    shown();
    grid.setValue(1, 3, QStringLiteral("44.44"));
    const QImage drawn = shown();
    SetDrawing(grid, false);
    QCOMPARE(shown(), drawn);
    SetDrawing(grid, true);
    grid.setValue(1, 4, QStringLiteral("55.55"));
    window.hide();
    grid.setValue(1, 5, QStringLiteral("66.66"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage again = shown();
    SetDrawing(grid, false);
    QCOMPARE(shown(), again);
}

void TestGroupCanvas::boxStillRendersItself_data()
{
    QTest::addColumn<QByteArray>("modSet");
    QTest::addColumn<int>("k");
    QTest::newRow("box 0") << QByteArray("1,1,1,1") << 0;
    // Made with the grid, and first painting itself when grabbed (with 10
    // sensors no box covers another).
    QTest::newRow("box 9 of 10") << QByteArray("1,10,10,1") << 9;
}

// A box grabbed alone (as a test or a screen reader may) renders itself,
// as the window shows it.
void TestGroupCanvas::boxStillRendersItself()
{
    QFETCH(QByteArray, modSet);
    QFETCH(int, k);
    ToolFixture tool(modSet);
    MemoryCommPort port;
    MainWindow& window = tool.start(&port);
    QVERIFY(ShowGrid(window));
    DisplayGrid& grid = *tool.grid();
    grid.setValue(1, k, QStringLiteral("23.69"));
    QLineEdit* box = grid.box(1, k);
    QVERIFY(grid.canvas(1)->isDrawing());
    QVERIFY(box->updatesEnabled());
    QCoreApplication::processEvents();
    const QImage alone = box->grab().toImage();
    const QImage shown = window.grab(QRect(box->mapTo(&window, QPoint()), box->size())).toImage();
    QCOMPARE(alone.convertToFormat(shown.format()), shown);
}

// A box with a style sheet of its own renders itself for the canvas, and
// is given the boxes' style as it first does: once, after which the canvas
// is left alone, not painted again and again.
void TestGroupCanvas::boxWithAStyleSheetSettles()
{
    ToolFixture tool("1,10,40,1");
    MemoryCommPort port;
    MainWindow& window = tool.start(&port);
    QVERIFY(ShowGrid(window));
    DisplayGrid& grid = *tool.grid();
    PaintCounter canvas;
    canvas.watch(grid.canvas(2));
    grid.box(2, 3)->setStyleSheet(QStringLiteral("color: blue"));
    grid.setValue(2, 3, QStringLiteral("23.69"));
    QTRY_VERIFY(canvas.paints > 0);
    // A repaint asked for is done in the next turn of the event loop: a
    // canvas that asked for one at each paint would be painted at each.
    const auto turns = [](int n) {
        for (int i = 0; i < n; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    turns(3); // the box's new style may bring one more
    const int settled = canvas.paints;
    turns(10);
    QCOMPARE(canvas.paints, settled);
    QCOMPARE(grid.box(2, 3)->text(), QStringLiteral("23.69"));
}

void TestGroupCanvas::textHeightIsTheLineEditsOwn_data()
{
    QTest::addColumn<QString>("text");
    for (const char* text : {"", "0", "23.69", "-12.50", "未接线", "未识别", "温度组10", "23.69℃", "1#", "é",
                             "e\xCC\x81", "\xE0\xB8\x81\xE0\xB8\xB4", "Ag_|"})
        QTest::newRow(text) << QString::fromUtf8(text);
}

// The larger of the text's box and the font's height, as a line edit
// measures it, for the grid's font and for the application's.
void TestGroupCanvas::textHeightIsTheLineEditsOwn()
{
    QFETCH(QString, text);
    ToolFixture tool("1,10,40,1");
    MemoryCommPort port;
    tool.start(&port);
    TextMeasures heights;
    for (const QFont& font : {tool.grid()->box(1, 0)->font(), QApplication::font()}) {
        const QFontMetrics metrics(font);
        // Twice: the second time from what was kept.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(heights.height(text, font), std::max(metrics.boundingRect(text).height(), metrics.height()));
    }
}

void TestGroupCanvas::inkHoldsEveryPixelOfTheText_data()
{
    QTest::addColumn<QString>("text");
    for (const char* text : {"0", "23.69", "-12.50", "125.00", "未接线", "未识别", "温度组10", "23.69℃", "Ag_|", "1 #",
                             "WjÅ", "{}"})
        QTest::newRow(text) << QString::fromUtf8(text);
}

// Where the canvas draws a text without a clip, nothing of it may fall
// outside the ink box: drawn alone, every pixel it changes lies inside,
// in the grid's font, the application's and a large italic one.
void TestGroupCanvas::inkHoldsEveryPixelOfTheText()
{
    QFETCH(QString, text);
    ToolFixture tool("1,1,1,1");
    MemoryCommPort port;
    tool.start(&port);
    QFont large = QApplication::font();
    large.setPixelSize(29);
    large.setItalic(true);
    TextMeasures measures;
    for (const QFont& font : {tool.grid()->box(1, 0)->font(), QApplication::font(), large}) {
        QTextLayout layout(text, font);
        const QTextLine line = LayOut(layout);
        const QRect ink = measures.ink(text, font, line);
        if (ink.isEmpty())
            continue; // not known: the canvas clips
        const QPoint origin(40, 30);
        QImage image(200, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        layout.draw(&painter, origin);
        painter.end();
        QRect touched;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    touched |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY2(!touched.isEmpty(), qPrintable(font.toString()));
        QVERIFY2(ink.translated(origin).contains(touched),
                 qPrintable(QStringLiteral("%1: ink %2,%3 %4x%5, drawn %6,%7 %8x%9")
                                .arg(font.toString())
                                .arg(ink.x() + origin.x()).arg(ink.y() + origin.y()).arg(ink.width()).arg(ink.height())
                                .arg(touched.x()).arg(touched.y()).arg(touched.width()).arg(touched.height())));
    }
}

void TestGroupCanvas::glyphRunDrawsAsTheLayout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("run"); // drawn as a run in the grid's font
    for (const char* text : {"0", "23.69", "-12.50", "125.00", "-0.06", "1#", "fi"})
        QTest::newRow(text) << QString::fromUtf8(text) << true;
    // Kerned pairs, a mark, characters of another face.
    for (const char* text : {"AV", "To", "WA.", "e\xCC\x81", "未接线", "未识别"})
        QTest::newRow(text) << QString::fromUtf8(text) << false;
}

// A text drawn as a run of glyphs is drawn as its layout would draw it, to
// the pixel, in the grid's font and in larger ones; a font that shapes its
// text is always laid out.
void TestGroupCanvas::glyphRunDrawsAsTheLayout()
{
    QFETCH(QString, text);
    QFETCH(bool, run);
    ToolFixture tool("1,1,1,1");
    MemoryCommPort port;
    tool.start(&port);
    const QFont grid = tool.grid()->box(1, 0)->font();
    QVERIFY(grid.styleStrategy() & QFont::PreferNoShaping);
    QFont larger = grid;
    larger.setPixelSize(23);
    QFont italic = grid;
    italic.setItalic(true);
    italic.setPointSizeF(grid.pointSizeF() * 1.7);
    TextMeasures measures;
    bool anyRun = false;
    for (const QFont& font : {grid, larger, italic, QApplication::font()}) {
        QTextLayout layout(text, font);
        const QTextLine line = LayOut(layout);
        QGlyphRun glyphs;
        qreal width = 0;
        qreal ascent = 0;
        QRect ink;
        if (!measures.line(text, font, &glyphs, &width, &ascent, &ink)) {
            QVERIFY(!run || font != grid);
            continue;
        }
        QVERIFY(font.styleStrategy() & QFont::PreferNoShaping);
        anyRun = true;
        QCOMPARE(width, line.naturalTextWidth());
        QCOMPARE(ascent, line.ascent());
        const auto drawn = [&](const std::function<void(QPainter&, const QPointF&)>& draw) {
            QImage image(160, 80, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setPen(Qt::black);
            painter.translate(7, 3); // as on the canvas, and at fractions of a pixel
            for (const QPointF& at : {QPointF(3, 5), QPointF(3.25, 40), QPointF(80.5, 22)})
                draw(painter, at);
            return image;
        };
        QCOMPARE(drawn([&](QPainter& p, const QPointF& at) { p.drawGlyphRun(at, glyphs); }),
                 drawn([&](QPainter& p, const QPointF& at) { layout.draw(&p, at); }));
    }
    QCOMPARE(anyRun, run);
}

QTEST_MAIN(TestGroupCanvas)
#include "test_groupcanvas.moc"
